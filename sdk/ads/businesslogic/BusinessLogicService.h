#pragma once

#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/businesslogic/AdImpressionTracking.h"
#include "sdk/ads/businesslogic/BasicAnalyticsTracking.h"
#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"
#include "sdk/ads/businesslogic/IBusinessLogicService.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements {
class IAdvertisementsService;
}
namespace Vantorin::Attribution {
class IAttributionService;
}

namespace Vantorin::BusinessLogic {

// The ad-revenue business logic: wires the ads service's impressions and its units' events, Firebase's
// remote configuration and the attribution's conversion data to the two trackers, which send the
// events. Made and started by Core; main thread. Binding happens once, at Initialize: a source that
// appears later is not bound. A fetch answer that arrives after Deinitialize is dropped.
class BusinessLogicService : public CoreService, public virtual IBusinessLogicService {
public:
    static constexpr const char* RewardedAdType = "rewarded";
    static constexpr const char* InterstitialAdType = "interstitial";
    static constexpr const char* BannerAdType = "banner";

    ~BusinessLogicService() override;

    void TrackCustomAdImpression(const Advertisements::IAdImpressionInfo& adImpressionInfo) override;

    // Null before Initialize.
    const std::shared_ptr<AdImpressionTracking>& ImpressionTracking() const { return adImpressionTracking; }
    const std::shared_ptr<BasicAnalyticsTracking>& AnalyticsTracking() const { return analyticsTracking; }

    // Looked up on first use and kept once found; null without an ads service.
    std::shared_ptr<Advertisements::IAdvertisementsService> AdService();
    std::shared_ptr<Advertisements::IInterstitialController> InterstitialController();
    std::shared_ptr<Advertisements::IRewardedController> RewardedController();
    std::shared_ptr<Advertisements::IBannerController> BannerController();

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void BindAds();
    void UnbindAds();

    void InterstitialWillShow();
    void InterstitialFinished(const Advertisements::IInterstitialAdResult& result);
    void InterstitialClicked();
    void RewardedWillShow();
    void RewardedReady();
    void RewardedFinished(const Advertisements::IRewardedAdResult& result);
    void RewardedClicked();
    void BannerClicked();
    template <class Controller>
    void TrackClick(const char* handler, const std::shared_ptr<Controller>& controller);

    void RemoteConfigFetched(const Firebase::RemoteConfigValues& map);
    void RemoteConfigFailed();
    void RemoteConfigUpdated(const Firebase::RemoteConfigValues& map, const std::vector<std::string>& changedKeys);
    void SetConfiguration();

    std::shared_ptr<AdImpressionTracking> adImpressionTracking;
    std::shared_ptr<BasicAnalyticsTracking> analyticsTracking;
    std::shared_ptr<Configuration::BusinessLogicConfigNode> configNode;
    std::shared_ptr<const Firebase::RemoteConfigValues> remoteConfig;
    std::shared_ptr<Advertisements::IAdvertisementsService> adService;
    std::shared_ptr<Advertisements::IInterstitialController> interstitialController;
    std::shared_ptr<Advertisements::IRewardedController> rewardedController;
    std::shared_ptr<Advertisements::IBannerController> bannerController;
    std::shared_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService;
    std::shared_ptr<Attribution::IAttributionService> attributionService;
    // What fetch callbacks reach this service through; reset at Deinitialize.
    std::shared_ptr<BusinessLogicService*> callbackTarget_;
};

}  // namespace Vantorin::BusinessLogic
