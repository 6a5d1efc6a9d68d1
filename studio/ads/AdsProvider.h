#pragma once

#include <functional>

namespace VorlGames::VorlAds::Runtime {

// A source of interstitial, rewarded and banner ads with consent, chosen as a settings asset.
// A caller calls Init once, then UpdateConsent and the show and hide operations.
class AdsProvider {
public:
    using Action = std::function<void()>;

    virtual ~AdsProvider() = default;
    virtual void Init(Action onComplete) = 0;
    virtual void UpdateConsent(bool isConsent) = 0;
    virtual bool ShowInterstitial(Action onFail, Action onComplete) = 0;
    virtual bool ShowRewarded(Action onFail, Action onComplete) = 0;
    virtual bool ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

}  // namespace VorlGames::VorlAds::Runtime
