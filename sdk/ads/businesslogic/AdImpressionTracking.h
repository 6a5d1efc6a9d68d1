#pragma once

#include "sdk/ads/AdResults.h"
#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"
#include "sdk/ads/businesslogic/EventHistory.h"
#include "sdk/ads/businesslogic/LifetimeRevenue.h"
#include "sdk/ads/businesslogic/ThresholdCalculator.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <memory>
#include <set>
#include <string>

namespace Vantorin::Firebase {
class IFirebaseService;
}
namespace Vantorin::Attribution {
class IAttributionService;
}
namespace Vantorin::Facebook {
class IFacebookService;
}
namespace Vantorin::TikTokAppEvents {
class ITikTokAppEventsService;
}

namespace Vantorin::BusinessLogic {

// Turns every paid impression into impression events for Firebase, the attribution service and
// Facebook, adds its revenue to the lifetime revenue and reports the revenue thresholds and the
// dynamic revenue event to the four sinks (any of which may be missing).
//
// Main thread. An impression handed in on another thread is handed whole to the main thread, where
// its impression events go out before its threshold events. Held through a shared_ptr by the business
// logic service; a hand-over that arrives after it is gone does nothing.
class AdImpressionTracking : public std::enable_shared_from_this<AdImpressionTracking> {
public:
    static constexpr const char* AdSourcePrefsKey = "QMSDK_ad_source";
    static constexpr double DefaultDynamicAdRevenueThreshold = 0.05;

    explicit AdImpressionTracking(const Configuration::BusinessLogicConfigNode& configNode);

    void TrackAdImpression(const Advertisements::IAdImpressionInfo& impressionData);
    // config: the kept remote configuration, or null when no fetch succeeded.
    void SetConfiguration(const Configuration::BusinessLogicConfigNode& configNode,
                          const Firebase::RemoteConfigValues* config);

    const std::shared_ptr<EventHistory>& History() const { return eventHistory; }
    double LifetimeRevenueValue() const { return lifetimeRevenue->Revenue(); }
    double DynamicAdRevenueThreshold() const { return dynamicAdRevenueThreshold; }
    const ThresholdCalculator& MmpThresholdCalculator() const { return *mmpThresholdCalculator; }

private:
    void RevenueStep(double revenue);
    void SendImpressionEvents(const Advertisements::IAdImpressionInfo& impressionData);
    void SendFirebaseThreshold(float threshold);
    void SendMmpThreshold(float threshold);
    void SendFacebookThreshold(float threshold);
    void SendTikTokThreshold(float threshold);
    void SendDynamicAdRevenueEvent();
    bool IsFbWhitelisted() const;
    bool IsMmpWhitelisted() const;

    std::shared_ptr<EventHistory> eventHistory;
    std::shared_ptr<LifetimeRevenue> lifetimeRevenue;
    std::unique_ptr<ThresholdCalculator> firebaseThresholdCalculator, mmpThresholdCalculator,
        facebookThresholdCalculator, tikTokThresholdCalculator;
    std::set<std::string> mmpWhitelist, mmpBlacklist, facebookWhitelist, facebookBlacklist;
    bool dynamicAdRevenueFacebook = false;
    bool dynamicAdRevenueMmp = false;
    bool dynamicAdRevenueTikTok = false;
    double dynamicAdRevenueThreshold = DefaultDynamicAdRevenueThreshold;
    bool dynamicAdRevenueReached = false;
    std::shared_ptr<Firebase::IFirebaseService> firebaseService;
    std::shared_ptr<Attribution::IAttributionService> attributionService;
    std::shared_ptr<Facebook::IFacebookService> facebookService;
    std::shared_ptr<TikTokAppEvents::ITikTokAppEventsService> tikTokAppEventsService;
};

}  // namespace Vantorin::BusinessLogic
