#include "studio/ads/AdsManager.h"

namespace VorlGames::VorlAds::Runtime {

void AdsManager::Start() {
    if (initializeOnStart) Init();
}

// The advertising service and its ad units join with the SDK's advertising module; until then there
// is nothing to bind to.
void AdsManager::Init() { initialized = true; }

bool AdsManager::ShowInterstitial(Action onFail, Action onComplete) {
    interstitialSuccessAction = std::move(onComplete);
    interstitialFailAction = std::move(onFail);
    auto fail = std::move(interstitialFailAction);
    interstitialFailAction = nullptr;
    if (fail) fail();
    return false;
}

bool AdsManager::ShowRewarded(Action onFail, Action onComplete) {
    (void)onFail;
    (void)onComplete;
    return false;
}

bool AdsManager::ShowBanner() { return false; }

void AdsManager::HideBanner() {}

}  // namespace VorlGames::VorlAds::Runtime
