#pragma once

#include "sdk/ads/IAdvertisementsService.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <memory>

namespace VorlGames::VorlAds::Runtime {

// The game's ads facade over the SDK's advertising service: interstitials, rewarded ads and a banner,
// one pending pair of callbacks per fullscreen kind (a new request replaces the pair before it).
// Before Init, or without the service, no ad unit is known: interstitial requests fail at once,
// rewarded and banner requests answer false. While a fullscreen ad shows, the facade holds the
// game's waiting screen.
class AdsManager : public Common::PersistentSingleton<AdsManager> {
public:
    using Action = std::function<void()>;

    // Scene settings.
    bool initializeOnStart = false;
    bool bannersEnabled = false;
    // A development run without an ads service: an interstitial without a unit completes at once and
    // a rewarded request is rewarded at once without a show. Off in the game.
    bool developmentRunShortcut = false;

    // Takes the service's three ad units from the SDK core and listens to their results.
    void Init();
    // True when the request went to the interstitial unit; false (after running onFail) without one.
    bool ShowInterstitial(Action onFail, Action onComplete);
    // False without a rewarded unit; neither callback runs then.
    bool ShowRewarded(Action onFail, Action onComplete);
    bool ShowBanner();
    void HideBanner();

    bool IsInitialized() const { return initialized; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnInterstitialFinished(const Vantorin::Advertisements::IInterstitialAdResult& result);
    void OnInterstitialShowFailed();
    void OnRewardedFinished(const Vantorin::Advertisements::IRewardedAdResult& result);
    void OnRewardedShowFailed();
    void OnFullscreenAdShown(bool shown);
    void Unsubscribe();
    void RewardedFailed();

    bool initialized = false;
    std::shared_ptr<Vantorin::Advertisements::IAdvertisementsService> advertsService;
    std::shared_ptr<Vantorin::Advertisements::IRewardedController> rewardedController;
    std::shared_ptr<Vantorin::Advertisements::IInterstitialController> interstitialController;
    std::shared_ptr<Vantorin::Advertisements::IBannerController> bannerController;
    Action rewardedSuccessAction;
    Action rewardedFailAction;
    Action interstitialSuccessAction;
    Action interstitialFailAction;
};

}  // namespace VorlGames::VorlAds::Runtime
