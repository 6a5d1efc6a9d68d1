#include "sdk/crosspromo/AdUnitControllerBase.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/Exceptions.h"

namespace Vantorin::CrossPromo {

std::string AdUnitControllerBase::DefaultPlacement() const {
    const auto config = Core::Config();
    const auto node = config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey) : nullptr;
    const auto configuration = node ? node->GetAdUnitConfiguration(SupportedAdUnit()) : nullptr;
    return configuration ? configuration->defaultPlacementIdentifier : std::string();
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>&) { isAvailable = true; }

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string&) { return false; }

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) Exceptions::Throw(::Engine::ArgumentException("Value cannot be null. (Parameter 'placement')"));
}

}  // namespace Vantorin::CrossPromo
