/*
 * Drives one cross-promo ad at a time from preparation through showing to its result, with the ad
 * state as the record of progress. Preparing takes an ad at once if the service has one; otherwise
 * a coroutine polls until one is available, the wait is cancelled or the provider is gone. Showing
 * fetches the ad again for the requested placement, subscribes to its events and lets those events
 * move the state and fill the result record. The current placement is shared by both paths, so a
 * running wait follows whichever placement was set last. Callbacks and the coroutine hold the
 * provider weakly, so it must be owned by a shared_ptr.
 */
#include "sdk/crosspromo/adsprovider/CrossPromoProviderBase.h"

#include "platform/core/Waits.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>

namespace Vantorin::Advertisements::CrossPromoProvider {

using CrossPromo::CrossPromoService;

// Removes both the engine-level handlers and the ad's handlers. A wait still running needs no call
// here: it finds its weak pointer expired after its next sleep and returns.
CrossPromoProviderCommon::~CrossPromoProviderCommon() {
    Unsubscribe();
    UnSubscribeAd();
}

// Can be repeated: each token is zeroed once used, and zero means nothing is subscribed. The quit
// handler is removed only while its host still exists.
void CrossPromoProviderCommon::Unsubscribe() {
    if (deinitializedToken_) Core::Deinitialized().Remove(std::exchange(deinitializedToken_, 0));
    if (auto* host = quitHost_.get(); host && quitToken_) host->ApplicationQuitEvent.Remove(quitToken_);
    quitToken_ = 0;
    quitHost_ = nullptr;
}

std::shared_ptr<CrossPromoService> CrossPromoProviderCommon::Service() { return Core::GetService<CrossPromoService>(); }

// True only while a wait runs without an ad; once an ad is held, preparation has nothing left to
// deliver even if the coroutine has not yet returned.
bool CrossPromoProviderCommon::RequiresPreparationCompletion() const { return IsWaiting() && !currentAd; }

bool CrossPromoProviderCommon::IsReadyCommon() const {
    const auto service = Service();
    if (!service) {
        Log::Error("[Advertisements:CrossPromoProvider] No Cross-Promotion service found.");
        return false;
    }
    // Without a placement, any ad of this unit counts; with one, the service is asked about that
    // placement only.
    if (!currentPlacement || currentPlacement->empty()) return service->IsAdAvailable(AdUnit());
    return service->IsAdAvailable(AdUnit(), *currentPlacement);
}

bool CrossPromoProviderCommon::IsOfflineFill() const {
    const AdState state = State();
    // From WillShow to Clicked the ad itself tells which placement it was filled from, so the
    // answer does not change if the network drops or returns mid-show. Before and after that, the
    // requested placement decides, then the network state.
    if (currentAd && (state == AdState::WillShow || state == AdState::Showing || state == AdState::Clicked)) {
        const auto info = currentAd->DisplayedAdInfo();
        return info && info->PlacementIdentifier() == OfflineFillIdentifier;
    }
    if (currentPlacement == OfflineFillIdentifier) return true;
    return CrossPromo::NetworkHandler::IsNetworkNotReachable();
}

// ---- prepare ----

void CrossPromoProviderCommon::PrepareCommon(const std::string& placement) {
    const auto service = Service();
    if (!service) {
        Log::ErrorFormat("[{0}:Prepare] No cross promo service sound, aborting", LogPrefix());
        return;
    }
    // The flag is set only when the queues were really prepared, so a call made before the service
    // is initialized leaves the work to a later one.
    if (!DownloadStarted() && service->IsInitialized()) {
        service->PrepareQueues();
        DownloadStarted() = true;
    }
    if (State() == AdState::PreInitialization) SetState(AdState::Preparing);
    Log::InfoFormat("[{0}:Prepare] placement : {1}", LogPrefix(), placement);
    if (currentPlacement && *currentPlacement != placement)
        Log::InfoFormat("[{0}:{1}] CrossPromo Placement changed", LogPrefix(), "Prepare");
    currentPlacement = placement;

    // Availability and fetching are separate steps, so GetAd may still give nothing here; that
    // ends in PrepareFailed, not in a wait.
    if (IsReadyCommon()) {
        GetAndSubscribeAd();
        SetState(currentAd ? AdState::Ready : AdState::PrepareFailed);
        return;
    }
    // Created on the first prepare that has to wait and reused by later ones, so the shutdown
    // handlers are added once and not per call.
    if (!token) {
        token.emplace();
        // The handlers hold the token's source, never the provider.
        ::Engine::CancellationTokenSource source = *token;
        deinitializedToken_ = Core::Deinitialized().Add([source]() mutable { source.Cancel(); });
        // If the host service is absent, of another type or has no behaviour, only the
        // Deinitialized event cancels the wait.
        const auto host = std::dynamic_pointer_cast<::Vantorin::Engine::EngineBehaviourHostService>(
            Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>());
        if (auto* behaviour = host ? host->Behaviour() : nullptr) {
            quitHost_ = behaviour;
            quitToken_ = behaviour->ApplicationQuitEvent.Add([source]() mutable { source.Cancel(); });
        }
    }
    // One wait at a time. If "a" is being waited for and "b" is prepared, no second task starts:
    // currentPlacement is already "b", and the running loop asks for it at its next poll.
    if (!IsWaiting()) {
        StartWaitTask(token->Token());
    } else {
        Log::InfoFormat("[{0}:{0}:Prepare] Wait for Ad task was not null (still waiting).", LogPrefix());
    }
}

void CrossPromoProviderCommon::StartWaitTask(::Engine::CancellationToken cancellation) {
    Log::InfoFormat("[{0}:{0}:StartWaitTask] Starting task.", LogPrefix());
    // The task is kept in the provider, so it gets a weak pointer; a strong one would make the two
    // keep each other alive.
    waitTask = RunWait(weak_from_this(), std::move(cancellation));
}

::Engine::Task<> CrossPromoProviderCommon::RunWait(std::weak_ptr<CrossPromoProviderCommon> weak,
                                                   ::Engine::CancellationToken cancellation) {
    std::string failure;
    try {
        co_await WaitForAdReady(weak, std::move(cancellation));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The provider may have gone during the wait, so it is locked again before its log prefix is
    // used.
    const auto self = weak.lock();
    if (!failure.empty() && self)
        Log::ErrorFormat("[{0}:{1}] exception: {2}", self->LogPrefix(), "StartWaitTask", failure);
}

::Engine::Task<> CrossPromoProviderCommon::WaitForAdReady(std::weak_ptr<CrossPromoProviderCommon> weak,
                                                          ::Engine::CancellationToken cancellation) {
    // Polls every 20 ms until the core is up. The provider is checked after each sleep because it
    // may be destroyed meanwhile.
    while (!Core::IsInitialized()) {
        co_await ::Engine::Tasks::WaitRealSeconds(0.02);
        if (weak.expired()) co_return;
    }
    {
        const auto self = weak.lock();
        if (!self) co_return;
        Log::InfoFormat("[{0}:{1}] Starting wait for ad, state is {2}, isReady={3}", self->LogPrefix(),
                        "WaitForAdReady", ToString(self->State()), self->IsReadyCommon());
        self->SetState(AdState::Preparing);
    }
    // The first check comes before any sleep. The strong reference lives only in the inner block
    // and is released before the co_await; held across it, it would keep the provider alive for
    // the whole wait.
    for (int polls = 0;; ++polls) {
        {
            const auto self = weak.lock();
            if (!self) co_return;
            if (self->IsReadyCommon() || cancellation.IsCancellationRequested()) break;
            // Logs after the first and third sleeps only, so a long wait does not flood the log.
            if (polls == 1 || polls == 3) Log::InfoFormat("[{0}:WaitForAdReady] Waiting for ad.", self->LogPrefix());
        }
        // retryDelay is in milliseconds: 500 would give 0.5 seconds.
        co_await ::Engine::Tasks::WaitRealSeconds(retryDelay / 1000.0);
    }
    const auto self = weak.lock();
    // A cancelled wait returns without fetching an ad or changing the state.
    if (!self || cancellation.IsCancellationRequested()) co_return;
    // Another prepare or show may have fetched an ad while this coroutine slept. It set the state
    // itself, so neither is touched here.
    if (self->currentAd) {
        Log::InfoFormat("[{0}:WaitForAdReady] Ad already set, skipping subscription refresh.", self->LogPrefix());
        co_return;
    }
    self->GetAndSubscribeAd();
    if (self->currentAd) {
        Log::InfoFormat("[{0}:{0}] WaitForAdReady completed, ad is ready. isReady= {1}", self->LogPrefix(),
                        self->IsReadyCommon());
        self->SetState(AdState::Ready);
    } else {
        self->SetState(AdState::PrepareFailed);
    }
}

// ---- show ----

void CrossPromoProviderCommon::ShowCommon(const std::string& placement) {
    if (currentPlacement && *currentPlacement != placement)
        Log::InfoFormat("[{0}:{1}] CrossPromo Placement changed : was {2} new {3}", LogPrefix(), "Show",
                        *currentPlacement, placement);
    // Must precede GetAndSubscribeAd, which asks the service for this placement.
    currentPlacement = placement;
    Log::InfoFormat("[{0}:{1}] CrossPromo showing ad", LogPrefix(), "Show");
    // Dropped before the placement is written, so that the placement is not lost with the previous
    // show's result.
    DropResult();
    GetAndSubscribeAd();
    if (!placement.empty()) CurrentResultRecord().SetPlacement(placement);
    if (!currentAd) {
        Log::ErrorFormat("[{0}:{0}:Show] No ad to show", LogPrefix());
        SetState(AdState::ShowFailed);
        return;
    }
    // Set before Show, because a Shown event raised during that call would move the state to
    // Showing and WillShow would then overwrite it.
    SetState(AdState::WillShow);
    // Parameters belong to the show they were added before.
    for (const auto& [key, value] : trackingParams) currentAd->AddTrackingParam(key, value);
    // Not reached when there was no ad, so the parameters stay queued for the next show.
    trackingParams.clear();
    currentAd->Show();
}

// ---- the ad and its events ----

void CrossPromoProviderCommon::GetAndSubscribeAd() {
    // The tokens belong to the ad held now, so they are removed before currentAd is replaced.
    UnSubscribeAd();
    const auto service = Service();
    currentAd = service ? service->GetAd(AdUnit(), currentPlacement.value_or(std::string())) : nullptr;
    Log::InfoFormat("[{0}] Getting and subscribing ad. New ad exists ? {1}", LogPrefix(), currentAd != nullptr);
    SubscribeAd();
}

void CrossPromoProviderCommon::SubscribeAd() {
    if (!currentAd) return;
    const std::weak_ptr<CrossPromoProviderCommon> weak = weak_from_this();
    // Wraps a member function so that an event arriving after the provider is gone does nothing.
    const auto on = [weak](void (CrossPromoProviderCommon::*handler)()) {
        return [weak, handler] {
            if (const auto self = weak.lock()) ((*self).*handler)();
        };
    };
    // The order Shown, ShowFailed, Clicked, Hidden is what UnSubscribeAd relies on when it removes
    // tokens by index; change both together.
    adTokens_ = {currentAd->Shown.Add(on(&CrossPromoProviderCommon::OnAdShownHandler)),
                 currentAd->ShowFailed.Add(on(&CrossPromoProviderCommon::OnFailedToShowHandler)),
                 currentAd->Clicked.Add(on(&CrossPromoProviderCommon::OnClickedHandler)),
                 currentAd->Hidden.Add(on(&CrossPromoProviderCommon::OnHiddenHandler))};
}

void CrossPromoProviderCommon::UnSubscribeAd() {
    // The list is empty when nothing is subscribed, so a repeated call removes nothing.
    if (currentAd && adTokens_.size() == 4) {
        currentAd->Shown.Remove(adTokens_[0]);
        currentAd->ShowFailed.Remove(adTokens_[1]);
        currentAd->Clicked.Remove(adTokens_[2]);
        currentAd->Hidden.Remove(adTokens_[3]);
    }
    adTokens_.clear();
}

void CrossPromoProviderCommon::OnAdShownHandler() {
    Log::InfoFormat("[{0}:{0}:OnAdShownHandler] ", LogPrefix());
    CurrentResultRecord().SetWasSuccess(true);
    SetState(AdState::Showing);
}

void CrossPromoProviderCommon::OnFailedToShowHandler() {
    Log::InfoFormat("[{0}:{0}:OnFailedToShowHandler] ", LogPrefix());
    // The record is completed before SetState and dropped after it, so it is still there while the
    // state changes to ShowFailed.
    auto& result = CurrentResultRecord();
    result.SetWasSuccess(false);
    result.SetErrorDescription(std::string("[") + LogPrefix() + "] Failed to show Ad");
    UnSubscribeAd();
    SetState(AdState::ShowFailed);
    DropResult();
}

void CrossPromoProviderCommon::OnClickedHandler() {
    CurrentResultRecord().SetWasClicked(true);
    SetState(AdState::Clicked);
}

// Success is written here too, so a hidden ad counts as shown even if no Shown event came first.
// The ad is released before Finished is set, and the record is kept.
void CrossPromoProviderCommon::OnHiddenHandler() {
    CurrentResultRecord().SetWasSuccess(true);
    UnSubscribeAd();
    currentAd.reset();
    SetState(AdState::Finished);
}

}  // namespace Vantorin::Advertisements::CrossPromoProvider
