/*
 * Connects the ad interfaces to the AppLovin MAX service. Initialize subscribes to the service's
 * ready report and, for users without an age restriction, starts the service; the report then
 * triggers the first loads and attaches the ad event handlers. A show call stores the caller's
 * callbacks and returns at once, and later events run them and request the next ad. Ad unit ids
 * and the key are static state shared by all instances, while the callback pair belongs to the
 * instance.
 */
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"

#include "platform/core/Debug.h"
#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetSettings.h"

namespace Fennet::Ads {

using Engine::Debug;
using Engine::Services::MaxSdk;

std::function<void()> AdsNetworkApplovinMaxSdk::OnFinishedSdkInitialization = [] {};

namespace {
struct Ids {
    std::string _interstitialAdUnitIdentifier = "_interstitial_unit_";
    std::string _rewardedAdUnitIdentifier = "_rewarded_unit_";
    std::string _bannerAdUnitIdentifier = "_banner_unit_";
    std::string _sdkKey = std::string(FennetSettings::ApplovinMaxSdkKey);
};
// Built on first use, so the ids can be set before a network instance exists.
Ids& S() {
    static Ids ids;
    return ids;
}
}  // namespace

// The service's events are static and hold handlers bound to this object, so all of them must be
// removed before it goes away.
AdsNetworkApplovinMaxSdk::~AdsNetworkApplovinMaxSdk() {
    MaxSdk::OnSdkInitializedEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnSdkInitialized);
    Unsubscribe();
}

void AdsNetworkApplovinMaxSdk::Initialize() {
    // Subscribed before InitializeSdk so that a report made during that call is not missed. An
    // age-restricted user still gets this subscription, but the service is not started from here.
    MaxSdk::OnSdkInitializedEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnSdkInitialized);
    if (Fennet::IsAgeRestrictedUser()) {
        Debug::Log("MaxSdk Is Age Restricted User so ignore initialize");
        return;
    }
    MaxSdk::InitializeSdk();
}

void AdsNetworkApplovinMaxSdk::OnSdkInitialized(const Engine::Services::MaxSdkConfiguration&) {
    Debug::Log("MaxSDK initialized, preloading ads");
    // Runs ahead of the preloads, so a handler that calls SetIdForAdUnit determines which units
    // the first loads request.
    if (OnFinishedSdkInitialization) OnFinishedSdkInitialization();
    PreloadInterstitial();
    PreloadRewardedVideos();
    // Removed first, so a second report of the service never doubles the handlers.
    Unsubscribe();
    MaxSdk::OnRewardedAdLoadedEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdLoaded);
    MaxSdk::OnRewardedAdLoadFailedEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdLoadFailed);
    MaxSdk::OnRewardedAdFailedToDisplayEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdDisplayFailed);
    MaxSdk::OnRewardedAdHiddenEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdHidden);
    MaxSdk::OnRewardedAdReceivedRewardEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdReceivedReward);
    MaxSdk::OnInterstitialLoadedEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdLoaded);
    MaxSdk::OnInterstitialLoadFailedEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdLoadFailed);
    MaxSdk::OnInterstitialAdFailedToDisplayEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdDisplayFailed);
    MaxSdk::OnInterstitialHiddenEvent.Add(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdHidden);
}

// Must mirror the subscriptions made in OnSdkInitialized. A handler added there but not removed
// here would be doubled by a second report and would outlive the object.
void AdsNetworkApplovinMaxSdk::Unsubscribe() {
    MaxSdk::OnRewardedAdLoadedEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdLoaded);
    MaxSdk::OnRewardedAdLoadFailedEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdLoadFailed);
    MaxSdk::OnRewardedAdFailedToDisplayEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdDisplayFailed);
    MaxSdk::OnRewardedAdHiddenEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdHidden);
    MaxSdk::OnRewardedAdReceivedRewardEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnRewardedAdReceivedReward);
    MaxSdk::OnInterstitialLoadedEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdLoaded);
    MaxSdk::OnInterstitialLoadFailedEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdLoadFailed);
    MaxSdk::OnInterstitialAdFailedToDisplayEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdDisplayFailed);
    MaxSdk::OnInterstitialHiddenEvent.Remove(this, &AdsNetworkApplovinMaxSdk::OnInterstitialAdHidden);
}

// Returning true means that the show was requested, not that the ad was seen. The outcome arrives
// later through OnInterstitialAdHidden or OnInterstitialAdDisplayFailed.
bool AdsNetworkApplovinMaxSdk::ShowInterstitial(AdCallback onCompleted, AdCallback onFailed) {
    if (HasInterstitial()) {
        // Stored before the service is called, so an event raised during the call already finds
        // them.
        _onCompleted = std::move(onCompleted);
        _onFailed = std::move(onFailed);
        MaxSdk::ShowInterstitial(S()._interstitialAdUnitIdentifier);
        return true;
    }
    Debug::Log("MaxSdk Interstitial is not ready");
    // A refusal asks for a load to serve a later attempt. The callbacks are left unused, which
    // lets AdsManager try another network and report the failure itself.
    PreloadInterstitial();
    return false;
}

void AdsNetworkApplovinMaxSdk::PreloadInterstitial() {
    Debug::Log("MaxSdk preloading interstitial, ad unit: " + S()._interstitialAdUnitIdentifier);
    MaxSdk::LoadInterstitial(S()._interstitialAdUnitIdentifier);
}

bool AdsNetworkApplovinMaxSdk::HasInterstitial() {
    return MaxSdk::IsInterstitialReady(S()._interstitialAdUnitIdentifier);
}

bool AdsNetworkApplovinMaxSdk::ShowRewardedVideo(AdCallback onCompleted, AdCallback onFailed) {
    if (HasRewardedVideo()) {
        // Interstitial and rewarded ads share this one pair, so a new show of either kind replaces
        // whatever is still held.
        _onCompleted = std::move(onCompleted);
        _onFailed = std::move(onFailed);
        Debug::Log("MaxSdk: ShowRewardedVideo");
        MaxSdk::ShowRewardedAd(S()._rewardedAdUnitIdentifier);
        return true;
    }
    Debug::Log("MaxSDK Rewarded Video is not ready");
    PreloadRewardedVideos();
    return false;
}

void AdsNetworkApplovinMaxSdk::PreloadRewardedVideos() {
    Debug::Log("MaxSdk preloading rewarded video, ad unit: " + S()._rewardedAdUnitIdentifier);
    MaxSdk::LoadRewardedAd(S()._rewardedAdUnitIdentifier);
}

bool AdsNetworkApplovinMaxSdk::HasRewardedVideo() { return MaxSdk::IsRewardedAdReady(S()._rewardedAdUnitIdentifier); }

void AdsNetworkApplovinMaxSdk::ShowBanner() {
    const std::string& unit = S()._bannerAdUnitIdentifier;
    // The banner is created anew on each show because HideBanner destroys it, and its background
    // is set before it becomes visible.
    MaxSdk::CreateBanner(unit, Engine::Services::MaxBannerPosition::BottomCenter);
    MaxSdk::SetBannerBackgroundColor(unit, Engine::Color(0, 0, 0, 1));
    MaxSdk::ShowBanner(unit);
}

void AdsNetworkApplovinMaxSdk::HideBanner() {
    MaxSdk::HideBanner(S()._bannerAdUnitIdentifier);
    MaxSdk::DestroyBanner(S()._bannerAdUnitIdentifier);
}

// The callback is cleared before it runs, so a callback that shows the next ad keeps its new pair.
void AdsNetworkApplovinMaxSdk::Take(AdCallback& callback) {
    if (!callback) return;
    // A moved-from std::function is not guaranteed to be empty, hence the explicit null on the
    // next line. It makes a repeated event for the same show find nothing to run.
    AdCallback run = std::move(callback);
    callback = nullptr;
    run();
}

void AdsNetworkApplovinMaxSdk::OnInterstitialAdLoaded(const std::string&, const AdInfo&) {
    Debug::Log("[AppLovin] Interstitial ad loaded.");
}

void AdsNetworkApplovinMaxSdk::OnInterstitialAdLoadFailed(const std::string&, const ErrorInfo& errorInfo) {
    // The held callbacks are left alone: a failed load is not the outcome of a show.
    PreloadInterstitial();
    Debug::LogError("[AppLovin] Couldn't load interstitial ad. Error Code: " + errorInfo.Message);
}

void AdsNetworkApplovinMaxSdk::OnInterstitialAdDisplayFailed(const std::string&, const ErrorInfo& errorInfo,
                                                             const AdInfo&) {
    // The next load is requested before the caller's code runs, so it does not depend on what the
    // callback does.
    PreloadInterstitial();
    Take(_onFailed);
    Debug::LogError("[AppLovin] Couldn't display interstitial ad. Error Code: " + errorInfo.Message);
}

void AdsNetworkApplovinMaxSdk::OnInterstitialAdHidden(const std::string&, const AdInfo&) {
    PreloadInterstitial();
    // For an interstitial, closing the ad counts as completion; no reward event is involved.
    Take(_onCompleted);
    Debug::Log("[AppLovin] Interstitial ad hidden.");
}

void AdsNetworkApplovinMaxSdk::OnRewardedAdLoaded(const std::string&, const AdInfo&) {
    Debug::Log("[AppLovin] Rewarded ad loaded.");
}

void AdsNetworkApplovinMaxSdk::OnRewardedAdLoadFailed(const std::string&, const ErrorInfo& errorInfo) {
    PreloadRewardedVideos();
    Debug::LogError("[AppLovin] Couldn't load rewarded ad. Error Code: " + errorInfo.Message);
}

void AdsNetworkApplovinMaxSdk::OnRewardedAdDisplayFailed(const std::string&, const ErrorInfo& errorInfo,
                                                         const AdInfo&) {
    PreloadRewardedVideos();
    // Emptying _onFailed here also keeps a later hidden event from reporting the same failure
    // again.
    Take(_onFailed);
    Debug::LogError("[AppLovin] Couldn't display a rewarded ad. Error Code: " + errorInfo.Message);
}

void AdsNetworkApplovinMaxSdk::OnRewardedAdHidden(const std::string&, const AdInfo&) {
    PreloadRewardedVideos();
    // If the reward came first, _onCompleted is already empty and closing runs nothing. If the ad
    // closes with both callbacks still held, no reward has arrived and _onFailed runs. A caller
    // that passed only one of the two gets no failure call here.
    if (_onCompleted && _onFailed) Take(_onFailed);
    Debug::Log("[AppLovin] Rewarded ad hidden.");
}

void AdsNetworkApplovinMaxSdk::OnRewardedAdReceivedReward(const std::string&, const Engine::Services::MaxReward&,
                                                          const AdInfo&) {
    // Completion is reported on the reward rather than on closing. Taking the callback also tells
    // OnRewardedAdHidden that the reward was given.
    Take(_onCompleted);
    Debug::Log("[AppLovin] Rewarded ad receive success.");
}

// The new id applies from the next service call. Readiness checks then ask about the new unit, so
// an ad loaded under the old id no longer counts.
void AdsNetworkApplovinMaxSdk::SetIdForAdUnit(AdsUnits unit, const std::string& id) {
    switch (unit) {
        case AdsUnits::Interstitial: S()._interstitialAdUnitIdentifier = id; break;
        case AdsUnits::Rewarded: S()._rewardedAdUnitIdentifier = id; break;
        case AdsUnits::Banner: S()._bannerAdUnitIdentifier = id; break;
    }
}

void AdsNetworkApplovinMaxSdk::OverrideSdkKey(const std::string& sdkKey) { S()._sdkKey = sdkKey; }
const std::string& AdsNetworkApplovinMaxSdk::SdkKey() { return S()._sdkKey; }

// The result refers to the shared storage, so a later SetIdForAdUnit changes the string that the
// caller sees. A value outside the enumerators falls through to the banner id.
const std::string& AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits unit) {
    switch (unit) {
        case AdsUnits::Interstitial: return S()._interstitialAdUnitIdentifier;
        case AdsUnits::Rewarded: return S()._rewardedAdUnitIdentifier;
        case AdsUnits::Banner: break;
    }
    return S()._bannerAdUnitIdentifier;
}

// Existing instances keep their subscriptions and callbacks; only the static state is restored.
void AdsNetworkApplovinMaxSdk::ResetForTests() {
    S() = Ids{};
    OnFinishedSdkInitialization = [] {};
}

}  // namespace Fennet::Ads
