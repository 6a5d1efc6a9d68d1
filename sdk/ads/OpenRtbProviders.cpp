/*
 * Takes an ad unit from auction to finished show. Prepare builds a bid request and gives the
 * service a callback, OnAuction turns the answer into readiness and revenue, and Show opens a new
 * result record and asks the service to display the ad. The listener events then fill in that
 * record and move the state on. Answers and events capture a weak pointer and pass through
 * OnMainThread, so the provider's fields need no lock. Initialize comes first, because it
 * registers the unit with the service and subscribes to the events. The banner also tracks what is
 * already on screen, apart from a newer fill.
 */
#include "sdk/ads/OpenRtbProviders.h"

#include "platform/runtime/Guid.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/ads/OpenRtbListeners.h"
#include "sdk/ads/OpenRtbRequests.h"
#include "sdk/ads/OpenRtbService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Vantorin::Advertisements::OpenRtb {

namespace {

constexpr const char* AdNetwork = "brightfin";
constexpr const char* AdUnitId = "openrtb";

// Empty text counts as blank, since all_of is true for an empty range. The unsigned char parameter
// matters: isspace is undefined for the negative values a plain char can hold.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string MediationName() { return CoreModuleInfo::HasKey("ironsource") ? "LevelPlay" : "AlMAX"; }

const ::Engine::TypeInfo* TypeOfObject(const void* object, const std::type_info& type) {
    (void)object;
    return ::Engine::TypeRegistry::Instance().Of(type);
}

}  // namespace

// ---- common ----

template <class T>
std::shared_ptr<OpenRtbService> BiddingAdProviderBase<T>::Service() {
    return Core::GetService<OpenRtbService>();
}

// The weak pointer is locked when the step runs on the main thread, not when it is queued. A
// provider destroyed in between is skipped, and one that is alive stays alive until the step
// returns.
template <class T>
template <class Derived, class Step>
void BiddingAdProviderBase<T>::OnMainThread(const std::weak_ptr<Derived>& provider, Step step) {
    Utility::ThreadUtility::ExecuteOnMainThread([provider, step = std::move(step)] {
        if (const auto alive = provider.lock()) step(*alive);
    });
}

template <class T>
void BiddingAdProviderBase<T>::RegisterAndAskForIdentifier() {
    if (const auto service = Service()) service->RegisterClient(adUnit, PartnerId);
    // Only a granted answer is final. After a refusal or a failed request, the next Initialize
    // asks again, so consent given later is picked up.
    if (ifaResult && ifaResult->ConsentStatus == Privacy::ConsentStatus::Granted) return;
    const auto identifiers = Core::GetService<AdvertisingId::IAdvertisingIdService>();
    if (!identifiers) return;
    ::Engine::Task<AdvertisingId::AdvertisingIdInfo> answer;
    // This covers a request that throws before it returns a task; failures during the wait are
    // caught in AskForIdentifier. Either way the provider keeps working with the identifier it
    // has.
    try {
        answer = identifiers->GetAdvertisingIdInfoAsync();
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} :: {1}", "OpenRtbProvider", std::string(error.what()));
        return;
    }
    AskForIdentifier(this->weak_from_this(), std::move(answer)).Forget();
}

template <class T>
::Engine::Task<> BiddingAdProviderBase<T>::AskForIdentifier(std::weak_ptr<BiddingAdProviderBase> owner,
                                                            ::Engine::Task<AdvertisingId::AdvertisingIdInfo> answer) {
    // Stays empty when the wait is cancelled or fails, and the early return below then leaves the
    // previous identifier and tracking flag untouched.
    std::optional<AdvertisingId::AdvertisingIdInfo> info;
    try {
        info = co_await answer;
    } catch (const ::Engine::OperationCanceledException&) {
        // The service stopped before the platform answered: nothing to apply.
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} :: {1}", "OpenRtbProvider", std::string(error.what()));
    }
    if (!info) co_return;
    // The three fields change together in one main thread step, so a Prepare there never pairs a
    // new identifier with an old tracking flag.
    OnMainThread(owner, [info = *info](BiddingAdProviderBase& self) {
        self.ifaResult = info;
        self.ifa = info.Id;
        self.trackingAllowed = info.ConsentStatus == Privacy::ConsentStatus::Granted;
    });
}

// Falls back to the default while SetBidFloor has not been called or was given a blank currency,
// so a request carries a currency even when no floor was set.
template <class T>
std::string BiddingAdProviderBase<T>::BidCurrency() const {
    return IsBlank(bidCurr) ? DefaultBidCurrency : bidCurr;
}

template <class T>
std::string BiddingAdProviderBase<T>::NewRequestId() const {
    return ::Engine::Guid::NewGuid().ToString();
}

// The placement comes from the latest Show, so currentResult must be set before an impression is
// reported; without one the placement is empty. The caller passes the revenue because the banner
// reports the content on screen, which can differ from expectedRevenue_.
template <class T>
void BiddingAdProviderBase<T>::ReportImpression(double revenue, const std::string& adFormat) {
    const auto service = Core::GetService<IAdvertisementsService>();
    if (!service) return;
    const std::string placement = currentResult ? currentResult->Placement() : std::string();
    service->AdImpression().Raise(AdImpressionInfo(MediationName(), placement, revenue, AdNetwork, adFormat, AdUnitId));
}

// ---- fullscreen ----

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::Initialize() {
    this->RegisterAndAskForIdentifier();
    const std::weak_ptr<Self> weak = Weak();
    const std::string unit = this->adUnit;
    // Adds one handler and remembers the event with its token, so that Deinitialize can undo
    // exactly these subscriptions. The raw event pointer stays valid because the listener's events
    // are static. A second Initialize without Deinitialize would handle each event twice.
    const auto subscribe = [this, weak, unit](::Engine::Event<const std::string&>& event, void (Self::*handler)()) {
        // The unit is checked on the Android side's thread; the provider is touched only on the main thread.
        const auto token = event.Add([weak, unit, handler](const std::string& eventUnit) {
            if (eventUnit != unit) return;
            Self::OnMainThread(weak, [handler](Self& self) { (self.*handler)(); });
        });
        subscriptions_.emplace_back(&event, token);
    };
    subscribe(FullscreenAdListener::shown, &Self::OnShown);
    subscribe(FullscreenAdListener::clicked, &Self::OnClicked);
    // Interstitials leave this event alone, as they have no reward to record.
    if (rewarded_) subscribe(FullscreenAdListener::completed, &Self::OnRewardEarned);
    subscribe(FullscreenAdListener::autoplayBlocked, &Self::OnAutoplayBlocked);
    subscribe(FullscreenAdListener::closed, &Self::OnClosed);
}

// Stops new events, but steps already queued for the main thread still run while the provider
// lives. The state and the last result are left as they were.
template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::Deinitialize() {
    for (const auto& [event, token] : subscriptions_) event->Remove(token);
    subscriptions_.clear();
    this->isReady_ = false;
}

// A call during a running auction is ignored. Otherwise the floor, currency and identifier are
// read now, so later changes to them count from the next Prepare. Readiness from an earlier fill
// stays until the new answer arrives.
template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::Prepare(const std::string&) {
    if (this->State() == AdState::Preparing) return;
    auto request =
        FullscreenBidRequestFactory::Create(this->NewRequestId(), this->ifa, this->trackingAllowed, this->adUnit,
                                            this->BidFloor(), this->BidCurrency(), 0, videoType_, rewarded_);
    const std::weak_ptr<Self> weak = Weak();
    BiddingCallback answer = [weak](const BiddingResult& result) {
        Self::OnMainThread(weak, [result](Self& self) { self.OnAuction(result); });
    };
    if (const auto service = this->Service())
        service->StartAuction(this->adUnit, std::move(request), std::move(answer));
    this->SetState(AdState::Preparing);
}

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnAuction(const BiddingResult& result) {
    // Readiness and revenue first: the state's handlers read them.
    if (result.isFilled) {
        this->isReady_ = true;
        // Divides the winning price by a thousand to get the revenue of one impression: a winPrice
        // of 2.5 becomes 0.0025.
        this->expectedRevenue_ = result.winPrice / 1000.0f;
        this->SetState(AdState::Ready);
    } else {
        this->expectedRevenue_ = 0;
        this->isReady_ = false;
        this->SetState(AdState::PrepareFailed);
    }
}

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::Show(const std::string& placement, const std::string&) {
    // Each show gets its own record, set as currentResult before any state change, so state
    // handlers and later events work on this show and not on the previous one.
    auto result = std::make_shared<Record>(placement);
    // typeid on the dereferenced object gives the concrete provider class, although this code sits
    // in the shared template.
    result->SetProviderType(TypeOfObject(this, typeid(*this)));
    this->currentResult = result;
    if (!this->isReady_) {
        result->SetWasSuccess(false);
        SetRewarded(false);
        result->SetErrorDescription(notReadyText_);
        this->SetState(AdState::ShowFailed);
        return;
    }
    // Must come before DisplayAd: the listener drops events while no unit is active, and the view
    // may report from another thread as soon as it opens.
    FullscreenAdListener::SetActiveAdUnit(this->adUnit);
    this->SetState(AdState::WillShow);
    if (const auto service = this->Service()) service->DisplayAd(this->adUnit);
}

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::SetRewarded(bool value) {
    // The compile-time test keeps SetWasRewarded out of the interstitial version, whose result
    // type need not have that method.
    if constexpr (std::is_base_of_v<IRewardedAdResult, T>) {
        if (this->currentResult) this->currentResult->SetWasRewarded(value);
    } else {
        (void)value;
    }
}

// The record is marked before the state changes, so a handler of Showing already reads the
// success. The impression follows with the revenue OnAuction stored.
template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnShown() {
    if (this->currentResult) this->currentResult->SetWasSuccess(true);
    this->SetState(AdState::Showing);
    this->ReportImpression(this->expectedRevenue_, adFormat_);
}

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnClicked() {
    if (this->currentResult) this->currentResult->SetWasClicked(true);
    this->SetState(AdState::Clicked);
}

// Only marks the record; the state does not move until the view closes, so the reward is normally
// in place when Finished is raised.
template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnRewardEarned() {
    Log::Info("Open RTB video ad completed.");
    SetRewarded(true);
}

// Ends the show as a failure and takes back a reward. The fill is used up too, so another Show
// fails until an auction is won.
template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnAutoplayBlocked() {
    if (this->currentResult) {
        this->currentResult->SetWasSuccess(false);
        this->currentResult->SetErrorDescription("Autoplay blocked");
    }
    SetRewarded(false);
    this->isReady_ = false;
    this->SetState(AdState::ShowFailed);
}

template <class T, class Record>
void BiddingFullscreenAdProvider<T, Record>::OnClosed() {
    if (this->currentResult) this->currentResult->SetWasSuccess(true);
    // The fill is spent before Finished is raised, so a handler that checks IsReady there sees
    // that a new Prepare is needed.
    this->isReady_ = false;
    this->SetState(AdState::Finished);
}

// The template bodies live in this .cpp, so other sources can link only to the versions
// instantiated here. A provider with a new result type needs its own line.
template class BiddingAdProviderBase<IInterstitialAdResult>;
template class BiddingAdProviderBase<IRewardedAdResult>;
template class BiddingAdProviderBase<IBannerAdResult>;
template class BiddingFullscreenAdProvider<IInterstitialAdResult, InterstitialAdResult>;
template class BiddingFullscreenAdProvider<IRewardedAdResult, RewardedAdResult>;

// ---- banner ----

BiddingBannerAdProvider::BiddingBannerAdProvider()
    : BiddingAdProviderBase(AdUnit), currentBannerSize(BannerAdSizeResolver::GetStandardBannerSize()) {}

// Banner events carry no ad unit, so unlike the fullscreen handlers these forward every event
// without a filter.
void BiddingBannerAdProvider::Initialize() {
    RegisterAndAskForIdentifier();
    const auto weak = Weak();
    shownToken_ = BannerAdListener::shown.Add(
        [weak] { OnMainThread(weak, [](BiddingBannerAdProvider& self) { self.OnShown(); }); });
    clickedToken_ = BannerAdListener::clicked.Add(
        [weak] { OnMainThread(weak, [](BiddingBannerAdProvider& self) { self.OnClicked(); }); });
    renderFailedToken_ = BannerAdListener::renderFailed.Add([weak](const std::string& text) {
        OnMainThread(weak, [text](BiddingBannerAdProvider& self) { self.OnRenderFailed(text); });
    });
    SetStateWithoutNotify(AdState::PreInitialization);
}

void BiddingBannerAdProvider::Deinitialize() {
    // Each token goes back to its initial 0 as it is removed, so a repeated call does not pass a
    // stale one.
    BannerAdListener::shown.Remove(std::exchange(shownToken_, 0));
    BannerAdListener::clicked.Remove(std::exchange(clickedToken_, 0));
    BannerAdListener::renderFailed.Remove(std::exchange(renderFailedToken_, 0));
    ClearContent();
}

// Forgets both the waiting fill and the content on screen, so Show fails until the next won
// auction. The size and the last result stay.
void BiddingBannerAdProvider::ClearContent() {
    isReady_ = false;
    hasActiveBannerContent = false;
    trackImpressionOnNextShown = false;
    activeRevenue = 0;
    expectedRevenue_ = 0;
}

// Refreshing leaves the content on screen and its activeRevenue alone; only a later Show replaces
// them.
void BiddingBannerAdProvider::Prepare(const std::string&) {
    if (State() == AdState::Preparing) return;
    currentBannerSize = BannerAdSizeResolver::GetPrimaryRequestedSize();
    auto request = BannerBidRequestFactory::Create(NewRequestId(), ifa, trackingAllowed, BidFloor(), BidCurrency(), 0);
    const auto weak = Weak();
    BiddingCallback answer = [weak](const BiddingResult& result) {
        OnMainThread(weak, [result](BiddingBannerAdProvider& self) { self.OnAuction(result); });
    };
    if (const auto service = Service()) service->StartAuction(adUnit, std::move(request), std::move(answer));
    SetState(AdState::Preparing);
}

void BiddingBannerAdProvider::OnAuction(const BiddingResult& result) {
    if (result.isFilled) {
        std::shared_ptr<IBiddingClient> client;
        const auto service = Service();
        // The response may call for another size than the one requested, so the size is settled
        // here, before Ready is raised. Without a client the requested size stands.
        if (service && service->TryGetClient(adUnit, client))
            currentBannerSize = BannerAdSizeResolver::GetDisplaySize(client->LastResponse(), currentBannerSize);
        isReady_ = true;
        expectedRevenue_ = result.winPrice / 1000.0f;
        SetState(AdState::Ready);
        return;
    }
    isReady_ = false;
    trackImpressionOnNextShown = false;
    // A failed refresh must not erase the value of a banner still on screen. With content worth
    // 0.002 showing, both revenues are kept; with none, both become 0.
    if (!hasActiveBannerContent) expectedRevenue_ = activeRevenue = 0;
    SetState(AdState::PrepareFailed);
}

void BiddingBannerAdProvider::Show(const std::string& placement, const std::string&) {
    auto result = std::make_shared<BannerAdResult>(placement);
    result->SetProviderType(TypeOfObject(this, typeid(*this)));
    currentResult = result;
    // Either source is enough: a fill not yet shown, or content that was shown before and can be
    // displayed again.
    if (!isReady_ && !hasActiveBannerContent) {
        result->SetWasSuccess(false);
        result->SetErrorDescription("Banner was not ready");
        SetState(AdState::ShowFailed);
        return;
    }
    SetState(AdState::WillShow);
    // Kept in a local because isReady_ is cleared just below, while the choice between displaying
    // and redisplaying comes later.
    const bool freshFill = isReady_;
    if (freshFill) {
        isReady_ = false;
        hasActiveBannerContent = true;
        // Copied because the next auction overwrites expectedRevenue_ while this banner may still
        // be on screen.
        activeRevenue = expectedRevenue_;
        trackImpressionOnNextShown = true;
    } else {
        // Old content goes back on screen: its own revenue is restored and no second impression is
        // counted.
        expectedRevenue_ = activeRevenue;
        trackImpressionOnNextShown = false;
    }
    const auto service = Service();
    if (!service) return;
    // Showing again must show what was on screen, not a fill that came later and was never shown.
    if (freshFill)
        service->DisplayBanner(adUnit, currentBannerSize.widthDp, currentBannerSize.heightDp);
    else
        service->RedisplayBanner(adUnit, currentBannerSize.widthDp, currentBannerSize.heightDp);
}

void BiddingBannerAdProvider::OnShown() {
    if (currentResult) currentResult->SetWasSuccess(true);
    SetState(AdState::Showing);
    if (!trackImpressionOnNextShown) return;
    // Cleared before reporting, so one fill counts once: if the view reports "shown" twice, only
    // the first raises an impression.
    trackImpressionOnNextShown = false;
    ReportImpression(activeRevenue, "banner");
}

void BiddingBannerAdProvider::OnClicked() {
    if (currentResult) currentResult->SetWasClicked(true);
    SetState(AdState::Clicked);
}

// Drops a waiting fill along with the broken content, and does so before ShowFailed is raised, so
// handlers find the banner not ready. Blank text from the view is replaced by a fixed message.
void BiddingBannerAdProvider::OnRenderFailed(const std::string& text) {
    if (const auto service = Service()) service->DestroyBanner(adUnit);
    ClearContent();
    if (currentResult) {
        currentResult->SetWasSuccess(false);
        currentResult->SetErrorDescription(IsBlank(text) ? "Banner render failed" : text);
    }
    SetState(AdState::ShowFailed);
}

// Keeps the content and any waiting fill, so Show can bring the banner back without an auction. An
// impression still pending is given up.
void BiddingBannerAdProvider::Hide() {
    trackImpressionOnNextShown = false;
    if (const auto service = Service()) service->HideBanner(adUnit);
    SetState(AdState::Hidden);
}

// Unlike Hide, this also discards the content and the fill, so the next Show needs a newly won
// auction, though both end in Hidden.
void BiddingBannerAdProvider::Destroy() {
    if (const auto service = Service()) service->DestroyBanner(adUnit);
    ClearContent();
    SetState(AdState::Hidden);
}

}  // namespace Vantorin::Advertisements::OpenRtb
