#include "sdk/ads/AdvertisementsService.h"

#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/ReflectionUtility.h"

namespace Vantorin::Advertisements {

using Configuration::AdvertisementsConfigNode;

std::vector<AdvertisementsService::Type> AdvertisementsService::GetAdResultTypes() {
    RegisterAdvertisementsTypes();
    auto& registry = ::Engine::TypeRegistry::Instance();
    const Type controllerDefinition = registry.FindByFullName(AdUnitControllerTypeName);
    std::vector<Type> units;
    for (const Type resultType : Utility::ReflectionUtility::GetInheritingTypes(TypeOf<IAdResult>(), true, true)) {
        if (!resultType->IsInterface()) continue;
        const Type controller = CloseGenericType(controllerDefinition, resultType);
        if (controller && !Utility::ReflectionUtility::GetInheritingTypes(controller).empty()) units.push_back(resultType);
    }
    return units;
}

std::shared_ptr<AdvertisementsConfigNode> AdvertisementsService::Node() const {
    return configNode ? configNode : AdvertisementsExtensions::ConfigNode();
}

void AdvertisementsService::Initialize() {
    if (isInitialized) return;
    configNode = AdvertisementsExtensions::ConfigNode();
    if (configNode && configNode->adUnitConfigs.empty()) {
        Log::InfoFormat("[{0}] No ad unit configurations found, creating defaults", "AdvertisementsService");
        configNode->InitializeTypes();
    }
    controllerDict.emplace();
    isInitialized = true;
}

void AdvertisementsService::Deinitialize() {
    if (!controllerDict) return;
    for (const auto& [resultType, controller] : *controllerDict)
        if (controller) controller->Deinitialize();
}

std::shared_ptr<IAdUnitControllerBase> AdvertisementsService::GetAdUnitControllerByType(std::type_index resultType) {
    if (!controllerDict) Initialize();
    for (const auto& [type, controller] : *controllerDict)
        if (type == resultType) return controller;
    Log::InfoFormat("[{0}:{1}] could not find an instance of controller for result type {2}", "AdvertisementsService", "GetAdUnitController",
                    ClassNameOf(resultType));
    return nullptr;
}

}  // namespace Vantorin::Advertisements
