/*
 * Puts the ads provider interface over the static Fennet classes, keeping only the settings and
 * the start-up callback in the provider itself. Init hands over the MAX ids and network type
 * before it starts Fennet, whose completion event leads back to the stored callback.
 */
#include "studio/ads/FennetAdsProvider.h"

#include "platform/runtime/TypeRegistry.h"
#include "platform/services/MaxSdk.h"
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"
#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetAdsManager.h"

namespace VorlGames::VorlAds::Runtime {

using Fennet::FennetAdsManager;
using Fennet::Ads::AdsNetworkApplovinMaxSdk;
using Fennet::Ads::AdsUnits;

// The event is global and holds this provider's address, so the handler must not outlive it.
FennetAdsProvider::~FennetAdsProvider() {
    Fennet::OnInitializationCompleted.Remove(this, &FennetAdsProvider::OnFennetInitialized);
}

void FennetAdsProvider::Init(Action onComplete) {
    onInitialization = std::move(onComplete);
    // Removing first keeps a repeated Init from subscribing the handler twice.
    Fennet::OnInitializationCompleted.Remove(this, &FennetAdsProvider::OnFennetInitialized);
    Fennet::OnInitializationCompleted.Add(this, &FennetAdsProvider::OnFennetInitialized);
    if (enableApplovinMaxSdk) {
        AdsNetworkApplovinMaxSdk::SetIdForAdUnit(AdsUnits::Interstitial, androidApplovinMaxSdkInterstitialId);
        AdsNetworkApplovinMaxSdk::SetIdForAdUnit(AdsUnits::Rewarded, androidApplovinMaxSdkRewardedId);
        AdsNetworkApplovinMaxSdk::SetIdForAdUnit(AdsUnits::Banner, androidApplovinMaxSdkBannerId);
        // The types must be registered before the lookup by name below can find the network.
        Fennet::Ads::RegisterAdsNetworkTypes();
        FennetAdsManager::SetIdForAd(
            "applovin_maxsdk", Engine::TypeRegistry::Instance().FindByFullName(AdsNetworkApplovinMaxSdk::FullTypeName));
    }
    Fennet::Initialize(androidFennetKey, false);
}

// The success flag is ignored, so a failed start-up also completes the caller.
void FennetAdsProvider::OnFennetInitialized(bool) {
    if (onInitialization) onInitialization();
}

void FennetAdsProvider::UpdateConsent(bool isConsent) {
    if (enableApplovinMaxSdk) Engine::Services::MaxSdk::SetHasUserConsent(isConsent);
}

bool FennetAdsProvider::ShowInterstitial(Action onFail, Action onComplete) {
    // The callbacks change places here: success goes first. Both have the same type, so the
    // compiler would not notice a mix-up.
    return FennetAdsManager::ShowInterstitial(std::move(onComplete), std::move(onFail), "gameover");
}

bool FennetAdsProvider::ShowRewarded(Action onFail, Action onComplete) {
    return FennetAdsManager::ShowRewardedVideo(std::move(onComplete), std::move(onFail));
}

bool FennetAdsProvider::ShowBanner() { return FennetAdsManager::ShowBanner(); }

void FennetAdsProvider::HideBanner() { FennetAdsManager::HideBanner(); }

}  // namespace VorlGames::VorlAds::Runtime
