#include "sdk/crosspromo/CrossPromoService.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/Log.h"

namespace Vantorin::CrossPromo {

CrossPromoService::CrossPromoService() { RegisterCrossPromoTypes(); }

void CrossPromoService::InitializeService() {
    const auto config = Core::Config();
    configNode = config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey) : nullptr;
    if (!configNode) {
        Log::ErrorFormat("Config {0} was null. This breaks {1} initialization.", "CrossPromoConfigNode", "CrossPromoService");
        return;
    }
}

void CrossPromoService::DeinitializeService() {
    if (WaterfallsSource) WaterfallsSource->Deinitialize();
    configNode.reset();
}

std::shared_ptr<AdUnitConfiguration> CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) const {
    if (static_cast<std::int32_t>(adUnit) < 0 || static_cast<std::int32_t>(adUnit) > 5)
        throw ::Engine::ArgumentOutOfRangeException("adUnit", "The value is not an ad unit.");
    return configNode ? configNode->GetAdUnitConfiguration(adUnit) : nullptr;
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::GetPatternSelectorDataAsync(AdUnit adUnit,
                                                                                             ::Engine::CancellationToken cancellationToken,
                                                                                             std::optional<double> timeoutSeconds) {
    const auto configuration = GetAdUnitConfiguration(adUnit);
    std::string queueName = configuration ? configuration->defaultPlacementIdentifier : std::string();
    return GetPatternSelectorDataAsync(adUnit, std::move(queueName), std::move(cancellationToken), timeoutSeconds);
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::GetPatternSelectorDataAsync(AdUnit adUnit, std::string queueName,
                                                                                             ::Engine::CancellationToken cancellationToken,
                                                                                             std::optional<double> timeoutSeconds) {
    return AwaitSelectorData(WaterfallsSource, adUnit, std::move(queueName), std::move(cancellationToken), timeoutSeconds);
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::AwaitSelectorData(std::shared_ptr<IWaterfallsSource> source, AdUnit adUnit,
                                                                                   std::string queueName, ::Engine::CancellationToken token,
                                                                                   std::optional<double> timeoutSeconds) {
    if (!source) {
        Log::Error("[CP] Waterfall source is not initialized.");
        co_return nullptr;
    }
    auto data = co_await source->GetPatternSelectorDataAsync(adUnit, queueName, std::move(token), timeoutSeconds);
    if (!data)
        Log::WarningFormat("[CP] Waterfall source returned null selector data for ad unit {0} and queue {1}.", ToString(adUnit), queueName);
    co_return data;
}

}  // namespace Vantorin::CrossPromo
