/*
 * Takes one MAX banner through creation, loading, showing, hiding and destruction, with a few
 * flags recording how far it has come. Preparing creates it hidden, and the load callback then
 * either completes a waiting show or leaves it hidden and ready. A show that comes too early is
 * remembered in showAfterLoad. The flags are updated before the native calls they belong to,
 * because callbacks are accepted or dropped by them.
 */
#include "sdk/ads/AlMaxBannerProvider.h"

namespace Vantorin::Advertisements::AppLovinMAX {

using ::Engine::Services::MaxAdInfo;
using ::Engine::Services::MaxErrorInfo;
using ::Engine::Services::MaxSdk;

// ---- loading and showing ----

void AlMaxBannerProvider::PrepareInternal() {
    if (!IsSdkInitialized() || bannerLoaded || isBannerCreatePending) return;
    // Created but neither loaded nor pending means that the last load failed. That banner is
    // removed first, since the new one uses the same id.
    if (bannerCreated) {
        bannerCreated = false;
        NativeDestroyBanner();
    }
    // Set before the native call, as OwnsCallback drops load callbacks while bannerCreated is
    // false.
    bannerCreated = true;
    isBannerCreatePending = true;
    isBannerVisible = false;
    NativeCreateBanner();
    // Created hidden, so that it loads off screen.
    NativeHideBanner();
}

void AlMaxBannerProvider::ShowInternal() {
    // Set ahead of every branch, so that a load finishing later comes back here and completes the
    // show.
    showAfterLoad = true;
    // If the banner was loaded for "a" and the data is now "b", it is dropped and created anew.
    // The flags have to be cleared first, or PrepareInternal would return at once. A banner loaded
    // with no show waiting has no recorded data, so a first show that brings some also reloads.
    if (bannerLoaded && lastLoadedCustomData != currentCustomData) {
        Log::Info(::Engine::Format("{0} Reloading banner because customData changed", preamble()));
        bannerCreated = false;
        isBannerCreatePending = false;
        bannerLoaded = false;
        isBannerVisible = false;
        lastLoadedCustomData.reset();
        NativeDestroyBanner();
    } else if (IsReady()) {
        NativeSetBannerCustomData(currentCustomData.value_or(std::string()));
        NativeShowBanner();
        isBannerVisible = true;
        lastLoadedCustomData = currentCustomData;
        // The request is fulfilled; left set, it would make the next refresh callback run the
        // whole show again.
        showAfterLoad = false;
        CurrentResult()->SetWasSuccess(true);
        SetState(AdState::Showing);
        return;
    } else {
        Log::Info(::Engine::Format("{0} Banner showing queued (preparing first)", preamble()));
    }
    // Reached by the reload and by the queued show. If a creation is already pending this does
    // nothing, and that load completes the show.
    PrepareInternal();
}

// Also cancels a queued show. The banner stays created and loaded, so a later show with the same
// data needs no load.
void AlMaxBannerProvider::Hide() {
    Log::Info(preamble() + " Hiding banner");
    isBannerVisible = false;
    showAfterLoad = false;
    if (IsSdkInitialized() && bannerCreated) NativeHideBanner();
    SetState(AdState::Hidden);
}

void AlMaxBannerProvider::Destroy() {
    Log::Info(preamble() + " Destroying banner");
    lastLoadedCustomData.reset();
    isBannerCreatePending = false;
    bannerLoaded = false;
    isBannerVisible = false;
    showAfterLoad = false;
    // Cleared before the native call, so that a late load callback for this banner is no longer
    // taken as ours.
    const bool wasCreated = std::exchange(bannerCreated, false);
    if (wasCreated) NativeDestroyBanner();
    SetState(AdState::Default);
}

// ---- plugin callbacks ----

void AlMaxBannerProvider::BindEvents() {
    Subscribe<AlMaxBannerProvider>(MaxSdk::OnBannerAdLoadedEvent, &AlMaxBannerProvider::OnAdLoaded);
    Subscribe<AlMaxBannerProvider>(MaxSdk::OnBannerAdLoadFailedEvent, &AlMaxBannerProvider::OnAdLoadFailed);
    Subscribe<AlMaxBannerProvider>(MaxSdk::OnBannerAdClickedEvent, &AlMaxBannerProvider::OnAdClicked);
    Subscribe<AlMaxBannerProvider>(MaxSdk::OnBannerAdRevenuePaidEvent, &AlMaxBannerProvider::OnRevenuePaid);
}

void AlMaxBannerProvider::OnAdLoaded(const std::string& adUnitId, const MaxAdInfo& adInfo) {
    if (!OwnsCallback(adUnitId)) return;
    Log::Info(::Engine::Format("{0} {1} AdUnit = {2} {3}", preamble(), "OnAdLoaded", adUnitId, ExpandAdInfo(&adInfo)));
    // Tells a first load from a refresh, which arrives through the same callback.
    const bool wasLoaded = bannerLoaded;
    bannerLoaded = true;
    SetExpectedRevenue(adInfo.Revenue);
    isBannerCreatePending = false;
    if (showAfterLoad) {
        // Must precede ShowInternal: with the data recorded as equal it takes the ready branch,
        // whereas a difference would destroy the banner just loaded and start over.
        lastLoadedCustomData = currentCustomData;
        ShowInternal();
        return;
    }
    if (wasLoaded && isBannerVisible) return;  // MAX refreshed the banner on screen
    isBannerVisible = false;
    NativeHideBanner();
    const AdState state = State();
    // A banner hidden while it was still loading becomes Ready on its first load; a refresh of one
    // already hidden leaves the state at Hidden.
    if (state == AdState::PreInitialization || state == AdState::Preparing || state == AdState::PrepareFailed ||
        (!wasLoaded && state == AdState::Hidden))
        SetState(AdState::Ready);
}

void AlMaxBannerProvider::OnAdLoadFailed(const std::string& adUnitId, const MaxErrorInfo& errorInfo) {
    if (!OwnsCallback(adUnitId)) return;
    Log::Info(::Engine::Format("{0} OnBannerLoadedFailed AdUnit = {1} {2}", preamble(), adUnitId,
                               ExpandErrorInfo(&errorInfo)));
    isBannerCreatePending = false;
    if (bannerLoaded) return;  // a failed refresh keeps the banner on screen
    // Drops the queued show, so that a later successful preparation does not bring up a banner by
    // itself.
    showAfterLoad = false;
    SetState(AdState::PrepareFailed);
}

void AlMaxBannerProvider::OnAdClicked(const std::string& adUnitId, const MaxAdInfo& adInfo) {
    Log::Info(::Engine::Format("{0} ClickOnBanner AdUnit = {1} {2}", preamble(), adUnitId, ExpandAdInfo(&adInfo)));
    SetState(AdState::Clicked);
}

// ---- plugin calls ----

bool AlMaxBannerProvider::IsSdkInitialized() const { return MaxSdk::IsInitialized(); }
void AlMaxBannerProvider::NativeCreateBanner() {
    MaxSdk::CreateBanner(Ids().bannerId, ::Engine::Services::MaxBannerPosition::BottomCenter);
}
void AlMaxBannerProvider::NativeHideBanner() { MaxSdk::HideBanner(Ids().bannerId); }
void AlMaxBannerProvider::NativeDestroyBanner() { MaxSdk::DestroyBanner(Ids().bannerId); }
void AlMaxBannerProvider::NativeSetBannerCustomData(const std::string& data) {
    MaxSdk::SetBannerCustomData(Ids().bannerId, data);
}
void AlMaxBannerProvider::NativeShowBanner() { MaxSdk::ShowBanner(Ids().bannerId); }

}  // namespace Vantorin::Advertisements::AppLovinMAX
