/*
 * Declares the tracker together with the state it keeps between calls: the services, the click
 * switches, the device-class flag and the event history. It is built from a configuration node
 * alone and works from then on; SetConfiguration may follow any number of times as remote values
 * arrive. The tracking calls use whatever the latest configuration left behind.
 */
#pragma once

#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"
#include "sdk/ads/businesslogic/EventHistory.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/privacy/IAttributionService.h"

#include <memory>
#include <string>

namespace Vantorin::Firebase {
// A forward declaration is enough for the shared pointers below; the source file includes the full
// interfaces because it calls them.
class IFirebaseService;
}
namespace Vantorin::Facebook {
class IFacebookService;
}
namespace Vantorin::TikTokAppEvents {
class ITikTokAppEventsService;
}

namespace Vantorin::BusinessLogic {

// Reports ad fills, displays, failures and clicks, the attribution's conversion data as Firebase user
// properties, and the device-class events. Main thread; any sink may be missing.
class BasicAnalyticsTracking {
public:
    static constexpr const char* HighPerformanceDeviceEventName = "high_performance_device";
    static constexpr const char* HighPerformanceDevicesRemoteConfigKey = "HIGH_PERFORMANCE_DEVICES";
    // The three tracking keys are switches for single sinks and matter only once the device counts
    // as high performance.
    static constexpr const char* HighPerformanceFacebookTrackingKey = "HIGH_PERFORMANCE_FACEBOOK_TRACKING";
    static constexpr const char* HighPerformanceTikTokTrackingKey = "HIGH_PERFORMANCE_TIKTOK_TRACKING";
    static constexpr const char* HighPerformanceAppsFlyerTrackingKey = "HIGH_PERFORMANCE_APPSFLYER_TRACKING";
    static constexpr double TabletDiagonalInches = 7.0;

    explicit BasicAnalyticsTracking(const Configuration::BusinessLogicConfigNode& configNode);

    // Pass null for remoteConfig when there are no remote values; the node's switches then apply
    // unchanged.
    void SetConfiguration(const Configuration::BusinessLogicConfigNode& configNode,
                          const Firebase::RemoteConfigValues* remoteConfig);

    void TrackAdFill(const std::string& adType);
    void TrackAdDisplay(const std::string& adType, const std::string& placement);
    void TrackAdFail(const std::string& adType, const std::string& placement);
    void TrackAdClick(bool isCrossPromotion);

    void ConversionDataReceived(const Attribution::AttributionData& conversionData);
    void ConversionDataFail(const std::string& error);

    // A screen of at least 7 inches across; a failing display query counts as no tablet.
    static bool IsTablet();

    const std::shared_ptr<EventHistory>& History() const { return eventHistory; }
    // False until a remote list contains the device's model, and false again once a later list
    // lacks it.
    bool IsHighPerformanceDevice() const { return isHighPerformanceDevice; }

private:
    void SendHighPerformanceDeviceEvents(const Firebase::RemoteConfigValues* remoteConfig);

    std::shared_ptr<EventHistory> eventHistory;
    // Looked up once at construction, so a service registered afterwards is not picked up. Each
    // may be null.
    std::shared_ptr<Firebase::IFirebaseService> firebaseService;
    std::shared_ptr<Facebook::IFacebookService> facebookService;
    std::shared_ptr<TikTokAppEvents::ITikTokAppEventsService> tikTokAppEventsService;
    std::shared_ptr<Attribution::IAttributionService> attributionService;
    // The constructor overwrites these six from the node, so the initial values here do not last
    // beyond it.
    bool facebookMediationClickedEvents = false;
    bool mmpMediationClickedEvents = false;
    bool tiktokMediationClickedEvents = false;
    bool facebookCrossPromotionClickedEvents = false;
    bool mmpCrossPromotionClickedEvents = false;
    bool tiktokCrossPromotionClickedEvents = false;
    bool isHighPerformanceDevice = false;
};

}  // namespace Vantorin::BusinessLogic
