#pragma once

#include "studio/common/Singleton.h"

#include <functional>

namespace VorlGames::VorlAds::Runtime {

// The game's ads facade over the SDK's advertising service: interstitials, rewarded ads and a banner,
// one pending pair of callbacks per fullscreen kind. Until the advertising service exists no ad unit
// is known: interstitial requests fail at once, rewarded and banner requests answer false.
class AdsManager : public Common::PersistentSingleton<AdsManager> {
public:
    using Action = std::function<void()>;

    // Scene settings.
    bool initializeOnStart = false;
    bool bannersEnabled = false;

    // Binds the facade to the advertising service obtained through the SDK core.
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

private:
    bool initialized = false;
    Action interstitialSuccessAction;
    Action interstitialFailAction;
};

}  // namespace VorlGames::VorlAds::Runtime
