#pragma once

#include "studio/ads/AdsProvider.h"

#include <string>

namespace VorlGames::VorlAds::Runtime {

// Ads from the Fennet SDK, with the AppLovin MAX network when it is enabled.
class FennetAdsProvider : public AdsProvider {
public:
    // Settings; placeholders until the app is registered with the networks.
    std::string androidFennetKey = "placeholder-fennet-app-key";
    bool enableApplovinMaxSdk = true;
    std::string androidApplovinMaxSdkInterstitialId = "placeholder-max-interstitial-unit";
    std::string androidApplovinMaxSdkRewardedId = "placeholder-max-rewarded-unit";
    std::string androidApplovinMaxSdkBannerId = "placeholder-max-banner-unit";

    ~FennetAdsProvider() override;

    void Init(Action onComplete) override;
    void UpdateConsent(bool isConsent) override;
    bool ShowInterstitial(Action onFail, Action onComplete) override;
    bool ShowRewarded(Action onFail, Action onComplete) override;
    bool ShowBanner() override;
    void HideBanner() override;

private:
    void OnFennetInitialized(bool success);

    Action onInitialization;
};

}  // namespace VorlGames::VorlAds::Runtime
