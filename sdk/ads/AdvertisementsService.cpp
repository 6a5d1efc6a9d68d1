/*
 * Finds the ad kinds of the build through the type registry and creates one controller for each,
 * held in a list keyed by the native type of the result interface. Initialize fills that list
 * once, either by a direct call or through the first lookup in GetAdUnitControllerByType.
 * Deinitialize stops the controllers, and a shared service also hooks it to the application's quit
 * event.
 */
#include "sdk/ads/AdvertisementsService.h"

#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/ReflectionUtility.h"

namespace Vantorin::Advertisements {

using Configuration::AdvertisementsConfigNode;

std::vector<AdvertisementsService::Type> AdvertisementsService::GetAdResultTypes() {
    // Registration comes first, since all the searches below read the registry.
    RegisterAdvertisementsTypes();
    auto& registry = ::Engine::TypeRegistry::Instance();
    const Type controllerDefinition = registry.FindByFullName(AdUnitControllerTypeName);
    std::vector<Type> units;
    for (const Type resultType : Utility::ReflectionUtility::GetInheritingTypes(TypeOf<IAdResult>(), true, true)) {
        // Only interfaces stand for an ad kind; classes that implement them are found by the same
        // search and dropped here.
        if (!resultType->IsInterface()) continue;
        const Type controller = CloseGenericType(controllerDefinition, resultType);
        // A kind counts only if some class implements the controller type closed over it, so
        // callers can expect a controller class for each type returned.
        if (controller && !Utility::ReflectionUtility::GetInheritingTypes(controller).empty())
            units.push_back(resultType);
    }
    return units;
}

std::shared_ptr<AdvertisementsConfigNode> AdvertisementsService::Node() const {
    // Once Initialize has found a node the service stays with it, even if the configuration is
    // replaced later. Before that, or if none was found, each call asks for the current one.
    return configNode ? configNode : AdvertisementsExtensions::ConfigNode();
}

// Builds a readable name for logs: a type named "Pair`2" closed over A and B gives "Pair<A, B>",
// while its open definition gives just "Pair". Null gives an empty string.
std::string AdvertisementsService::GetTypeLabel(Type type) {
    if (!type) return std::string();
    std::string label = type->Name();
    if (const auto tick = label.find('`'); tick != std::string::npos) label.erase(tick);
    if (type->IsGenericType() && !type->IsGenericTypeDefinition()) {
        label += "<";
        bool first = true;
        for (const Type argument : type->GenericArguments()) {
            if (!first) label += ", ";
            label += argument ? argument->Name() : std::string();
            first = false;
        }
        label += ">";
    }
    return label;
}

void AdvertisementsService::Initialize() {
    // Deinitialize does not clear this flag, so a later call does not build the controllers again.
    if (isInitialized_) return;
    configNode = AdvertisementsExtensions::ConfigNode();
    if (configNode && configNode->adUnitConfigs.empty()) {
        Log::InfoFormat("[{0}] No ad unit configurations found, creating defaults", "AdvertisementsService");
        configNode->InitializeTypes();
    }
    // Must be set before any controller starts. A controller that looks up another one during its
    // own Initialize would otherwise find no list and enter this method again.
    controllerDict.emplace();
    const Type controllerDefinition = ::Engine::TypeRegistry::Instance().FindByFullName(AdUnitControllerTypeName);
    for (const Type resultType : GetAdResultTypes()) {
        std::shared_ptr<IAdUnitControllerBase> controller;
        const Type closed = CloseGenericType(controllerDefinition, resultType);
        const auto classes = closed ? Utility::ReflectionUtility::GetInheritingTypes(closed) : std::vector<Type>();
        if (classes.size() > 1)
            Log::InfoFormat("[{0}:{1}] Multiple controller types found for {2},", "AdvertisementsService", "Initialize",
                            resultType->Name());
        if (classes.empty()) {
            Log::InfoFormat("[{0}:{1}] Failed creating a type of controller for {2}", "AdvertisementsService",
                            "Initialize", resultType->Name());
        } else {
            // With several candidates the first one found is used, and the others are only
            // mentioned in the log above.
            controller = classes.front()->CreateInstance<IAdUnitControllerBase>();
            if (!controller)
                Log::InfoFormat("[{0}:{1}] Failed creating an instance of {2}", "AdvertisementsService", "Initialize",
                                GetTypeLabel(closed));
        }
        if (controller && resultType->NativeType()) {
            // Added before it is initialized, so a lookup made from within its Initialize already
            // finds it.
            controllerDict->emplace_back(std::type_index(*resultType->NativeType()), controller);
            controller->Initialize();
        } else {
            Log::InfoFormat("[{0}] Controller not created for {1}", "AdvertisementsService", resultType->Name());
        }
        if (controllerDict->empty()) Log::InfoFormat("[{0}] No suitable providers found", "AdvertisementsService");
    }
    isInitialized_ = true;

    // The controllers stop with the application; a service that is not shared (a test's) is stopped by its owner.
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    // Empty when no shared_ptr owns this service, and the quit hook is then skipped. The handler
    // holds only this weak reference, so the event neither keeps the service alive nor calls one
    // that is gone.
    const std::weak_ptr<AdvertisementsService> self = weak_from_this();
    if (host && !self.expired()) {
        try {
            host->ApplicationQuit().Add([self] {
                if (const auto service = self.lock()) service->Deinitialize();
            });
        } catch (const std::exception& error) {
            Log::ErrorFormat("[{0}] Could not follow the application quit: {1}", "AdvertisementsService",
                             std::string(error.what()));
        }
    }
}

void AdvertisementsService::Deinitialize() {
    // No list means Initialize never ran, so there is nothing to stop. The controllers stay in the
    // list afterwards and can still be looked up.
    if (!controllerDict) return;
    for (const auto& [resultType, controller] : *controllerDict)
        if (controller) controller->Deinitialize();
}

std::shared_ptr<IAdUnitControllerBase> AdvertisementsService::GetAdUnitControllerByType(std::type_index resultType) {
    // The first lookup builds the controllers of all kinds, not just the one asked for. A kind
    // without a controller is logged and gives null, which callers must check.
    if (!controllerDict) Initialize();
    for (const auto& [type, controller] : *controllerDict)
        if (type == resultType) return controller;
    Log::InfoFormat("[{0}:{1}] could not find an instance of controller for result type {2}", "AdvertisementsService",
                    "GetAdUnitController", ClassNameOf(resultType));
    return nullptr;
}

}  // namespace Vantorin::Advertisements
