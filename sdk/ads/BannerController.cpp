/*
 * Runs banners through three static coroutines that hold the controller weakly: a gated prepare,
 * the refresh loop and one tick of that loop. ShowAsync turns away double shows and ShowInternal
 * starts the loop; a tick waits for the gate, asks the selector, readies the pick and ends in
 * ShowChosenProvider. `cts` cancels the loop and, when empty, says that none runs. isShowRequested
 * survives a hide for a fullscreen ad or a focus loss, and the handlers at the end use it to start
 * a new loop.
 */
#include "sdk/ads/BannerController.h"

#include "platform/core/Waits.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <exception>
#include <stdexcept>
#include <vector>
#include <utility>

namespace Vantorin::Advertisements::Banners {

namespace {
constexpr const char* SwapTimer = "SwapTimer";
constexpr const char* ShowBannerAsyncName = "ShowBannerAsync";

// Frees the gate when the holder's scope ends, however it ends.
class GateHold {
public:
    // Make one only after WaitAsync has let the caller in: the destructor releases without asking,
    // so an earlier hold would free a slot that belongs to another holder.
    explicit GateHold(std::shared_ptr<::Engine::OneSlotGate> gate) : gate_(std::move(gate)) {}
    ~GateHold() { gate_->Release(); }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;

private:
    // Shared, so there is still a gate to release when the controller goes during the hold.
    std::shared_ptr<::Engine::OneSlotGate> gate_;
};
// Runs `step` on every provider but `except` that has the capability C; one that throws is logged as
// `failure` and the others still run.
template <class C, class Step>
void ForEachProviderWith(const std::vector<BannerController::Provider>& providers,
                         const BannerController::Provider& except, const char* failure, Step step) {
    for (const auto& provider : providers) {
        // A provider type need not offer the capability, so the object is asked at run time. A
        // null `except` spares no real provider, and a null entry in the list comes out as null on
        // either branch and is skipped.
        auto* capable = provider == except ? nullptr : dynamic_cast<C*>(provider.get());
        if (!capable) continue;
        try {
            step(*capable);
        } catch (const std::exception& error) {
            Log::InfoFormat(failure, BannerController::Tag, ClassNameOf(provider.get()), std::string(error.what()));
        }
    }
}

// {0} receives Tag, which has brackets of its own, so the line starts with
// "[[Advertisements:BannerController]]".
constexpr const char* HideFailure = "[{0}] Exception while hiding {1}: {2}";
}  // namespace

// ---- working life ----

BannerController::BannerController() {
    // Read before any subscription, since SubscribeToHost looks at destroyBannersOnFocusLost.
    // Without a node the members keep 25000 ms and false.
    if (const auto node = AdvertisementsExtensions::ConfigNode()) {
        refreshTime = node->bannerRefreshTimeMs;
        destroyBannersOnFocusLost = node->destroyBannersOnFocusLost;
    }
    Core::Deinitialized().Add(this, &BannerController::Cleanup);
    if (Core::IsInitialized())
        SubscribeToHost();
    else
        Core::InitializationSucceeded().Add(this, &BannerController::OnCoreInitialized);
}

// The events were given a bare pointer to this object, so the handlers have to come off before it
// goes. Cancelling the loop also ends a delay it may be waiting in.
BannerController::~BannerController() {
    Core::Deinitialized().Remove(this, &BannerController::Cleanup);
    Core::InitializationSucceeded().Remove(this, &BannerController::OnCoreInitialized);
    UnsubscribeFromHost();
    StopRefreshLoop();
    for (const auto& provider : providers) DetachProviderStateChangedHandler(provider);
    // Detached separately, which also covers a current provider that is not in `providers`.
    DetachProviderStateChangedHandler(CurrentProvider());
}

// Needs a shared_ptr that already owns the object, as shared_from_this throws std::bad_weak_ptr
// otherwise; no show or prepare can therefore start from the constructor.
BannerController::Owner BannerController::WeakSelf() {
    return std::static_pointer_cast<BannerController>(shared_from_this());
}

void BannerController::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(this, &BannerController::OnCoreInitialized);
    SubscribeToHost();
}

void BannerController::SubscribeToHost() {
    const auto service = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    if (!service) return;
    // Drops an earlier subscription, so a repeated call does not leave the handlers on twice.
    UnsubscribeFromHost();
    host_ = service;
    service->ApplicationQuit().Add(this, &BannerController::Cleanup);
    if (destroyBannersOnFocusLost) service->ApplicationFocus().Add(this, &BannerController::OnApplicationFocus);
}

void BannerController::UnsubscribeFromHost() {
    const auto service = host_.lock();
    // Emptied first, so a second call finds no service and returns.
    host_.reset();
    if (!service) return;
    try {
        service->ApplicationQuit().Remove(this, &BannerController::Cleanup);
        service->ApplicationFocus().Remove(this, &BannerController::OnApplicationFocus);
    } catch (const std::logic_error&) {
        // A host that has stopped took its events, and these handlers, with it; a destructor must not throw.
    }
}

// Runs when Core stops and when the application quits. Forgetting the request keeps a later focus
// or ad event from bringing the banner back; no provider is asked to hide.
void BannerController::Cleanup() {
    isShowRequested = false;
    // Off the main thread the host's events are left alone; host_ then stays set and the
    // destructor takes the handlers off.
    if (Utility::ThreadUtility::IsMainThread()) UnsubscribeFromHost();
    StopRefreshLoop();
    ClearShowGuards();
}

std::shared_ptr<IBannerAdResult> BannerController::GetDefaultResult() {
    return std::make_shared<BannerAdResult>(currentPlacement);
}

// ---- provider state handlers ----

void BannerController::AttachProviderStateChangedHandler(const Provider& provider) {
    if (!provider) return;
    // Removing before adding leaves one handler however often a provider is attached; two would
    // pass the same state on twice.
    provider->StateChanged().Remove(this, &BannerController::PreparationStateHandler);
    provider->StateChanged().Add(this, &BannerController::PreparationStateHandler);
}

// Takes off the base class's handler and both filters, so callers need not know whether the
// provider was being prepared or shown.
void BannerController::DetachProviderStateChangedHandler(const Provider& provider) {
    if (!provider) return;
    AdUnitController::DetachProviderStateChangedHandler(provider);
    provider->StateChanged().Remove(this, &BannerController::PreparationStateHandler);
    provider->StateChanged().Remove(this, &BannerController::ShowStateHandler);
}

void BannerController::PreparationStateHandler(AdState state) {
    if (state == AdState::Preparing || state == AdState::PrepareFailed || state == AdState::Ready)
        StateChangedHandler(state);
}

// Ready and Hidden fall to `default`: a banner on screen that reloads itself does not make the
// controller announce a new preparation.
void BannerController::ShowStateHandler(AdState state) {
    switch (state) {
        case AdState::WillShow:
        case AdState::Showing:
        case AdState::ShowFailed:
        case AdState::Clicked:
        case AdState::Finished: StateChangedHandler(state); break;
        default: break;
    }
}

// ---- prepare ----

::Engine::Task<> BannerController::PrepareInternal(std::string placement, bool immediate) {
    return RunGatedPrepare(WeakSelf(), preparationGate, std::move(placement), immediate);
}

::Engine::Task<> BannerController::RunGatedPrepare(Owner owner, std::shared_ptr<::Engine::OneSlotGate> gate,
                                                   std::string placement, bool immediate) {
    ::Engine::CancellationToken lifecycle;
    // The token is copied out and `self` dropped, so waiting for the gate does not keep the
    // controller alive.
    if (const auto self = owner.lock())
        lifecycle = self->LifecycleCancellationToken();
    else
        co_return;
    try {
        const auto admitted = gate->WaitAsync(lifecycle);
        co_await admitted;
    } catch (const ::Engine::OperationCanceledException&) {
        co_return;
    }
    const GateHold hold(gate);
    if (lifecycle.IsCancellationRequested()) co_return;
    ::Engine::Task<> prepare;
    // The qualified call goes straight to the base's preparation; a virtual one would come back
    // here and wait for the slot this coroutine holds. The gate stays taken until the load has
    // been awaited.
    if (auto self = owner.lock())
        prepare = self->AdUnitControllerBase::PrepareInternal(std::move(placement), immediate);
    else
        co_return;
    co_await prepare;
}

// ---- show ----

::Engine::Task<> BannerController::ShowAsync(std::string placement) {
    // The returned task is complete in every case: the work goes on in the loop, and a
    // std::exception ends in the log.
    try {
        const AdState state = State();
        // The flags catch a second show while the first tick is still selecting or loading, before
        // a provider has reported WillShow.
        if (isCurrentlyShowing || isShowPending || state == AdState::WillShow || state == AdState::Showing) {
            Log::InfoFormat("[{0}:{1}:ShowAsync] ShowAsync was called while showing or pending, ignoring.",
                            Advertisements, Name());
            return ::Engine::Tasks::CompletedTask();
        }
        isShowPending = true;
        if (prepareTask.IsValid() && !prepareTask.IsCompleted()) {
            Log::InfoFormat("[{0}:{1}:ShowAsync] Cancelling pending prepare before immediate show.", Advertisements,
                            Name());
            // The prepare may hold the gate the first tick needs; cancelling it spares the show
            // the wait for the whole load.
            if (cancelTokenSource) cancelTokenSource->Cancel();
        }
        ShowInternal(std::move(placement));
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}:{2}]: Exception while showing banner {3}. Stack {4}", Advertisements, Name(),
                         "ShowAsync", std::string(error.what()), std::string());
        // A guard left set would make later shows be ignored.
        ClearShowGuards();
    }
    return ::Engine::Tasks::CompletedTask();
}

void BannerController::ShowInternal(std::string placement) {
    // Noted before the deferral below, so the end of the ad or the return of the focus knows what
    // to show.
    isShowRequested = true;
    requestedPlacement = placement;
    if (isFullscrenAdShown || isApplicationUnfocused) {
        Log::Info(
            "[Advertisements:BannerController:ShowInternal] Deferring banner while a fullscreen ad is shown or the "
            "application is unfocused");
        // No loop starts here, so guards left up by ShowAsync would block the next show. The
        // request itself is kept.
        ClearShowGuards();
        return;
    }
    // Ends an older loop before `cts` gets a new source, so two loops do not refresh side by side.
    StopRefreshLoop();
    currentPlacement = placement;
    isCurrentlyShowing = true;
    cts.emplace();
    RunRefreshLoop(WeakSelf(), std::move(placement), cts->Token()).Forget();
}

::Engine::Task<> BannerController::RunRefreshLoop(Owner owner, std::string placement,
                                                  ::Engine::CancellationToken token) {
    try {
        while (true) {
            if (token.IsCancellationRequested()) break;
            Log::InfoFormat("{0} {1} Calling {2}", Tag, SwapTimer, ShowBannerAsyncName);
            std::shared_ptr<::Engine::OneSlotGate> gate;
            // Only the gate is taken along; keeping `self` over the tick would hold the controller
            // through a whole selection and load.
            if (const auto self = owner.lock())
                gate = self->preparationGate;
            else
                co_return;
            // A tick that throws costs one refresh, and the delay follows as usual. A cancellation
            // is logged as an error only if it is not the loop's own.
            try {
                const auto tick = ShowBannerAsync(owner, gate, placement, token);
                co_await tick;
            } catch (const ::Engine::OperationCanceledException& cancelled) {
                if (!token.IsCancellationRequested())
                    Log::ErrorFormat("{0} Exception while performing {1} in {2}: {3}", Tag, "ShowInternal", SwapTimer,
                                     std::string(cancelled.what()));
            } catch (const std::exception& error) {
                Log::ErrorFormat("{0} Exception while performing {1} in {2}: {3}", Tag, "ShowInternal", SwapTimer,
                                 std::string(error.what()));
            }
            if (token.IsCancellationRequested()) break;
            std::int32_t delayMs = 0;
            // The delay counts from the end of the tick: with 25000 ms, a tick that takes 2 s puts
            // 27 s between two tick starts.
            if (const auto self = owner.lock())
                delayMs = self->refreshTime;
            else
                co_return;
            Log::InfoFormat("{0} {1} Starting delay of {2} ms", Tag, SwapTimer, delayMs);
            try {
                // Dividing by 1000.0 keeps the fraction: 1500 ms become 1.5 s, where whole-number
                // division would give 1.
                const auto delay = ::Engine::Tasks::WaitRealSeconds(delayMs / 1000.0, token);
                co_await delay;
            } catch (const ::Engine::OperationCanceledException&) {
                break;
            }
        }
        Log::InfoFormat("{0} {1} Swap timer cancelled", Tag, SwapTimer);
    } catch (const ::Engine::OperationCanceledException& cancelled) {
        if (!token.IsCancellationRequested())
            Log::ErrorFormat("{0} Exception while running {1}: {2}", Tag, "StartShowBannerTask",
                             std::string(cancelled.what()));
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Exception while running {1}: {2}", Tag, "StartShowBannerTask", std::string(error.what()));
    }
}

::Engine::Task<> BannerController::ShowBannerAsync(Owner owner, std::shared_ptr<::Engine::OneSlotGate> gate,
                                                   std::string placement, ::Engine::CancellationToken token) {
    const auto admitted = gate->WaitAsync(token);
    co_await admitted;
    // Held until the tick ends, over selecting, loading and showing, so a gated prepare cannot
    // start in between.
    const GateHold hold(gate);

    Selector selector;
    std::vector<Provider> candidates;
    // Copies let the tick work with one selector and one list across its waits, even if the
    // controller goes meanwhile.
    if (const auto self = owner.lock()) {
        selector = self->currentSelector;
        candidates = self->providers;
    } else {
        co_return;
    }
    if (!selector) {
        Log::InfoFormat("[{0}:{1}] Current selector is nul ", Advertisements, ShowBannerAsyncName);
        co_return;
    }
    const auto selection = selector->SelectProvider(candidates, placement, false, token);
    const Provider provider = co_await selection;
    // The selector may answer after a hide has cancelled the loop; its pick is then dropped.
    if (token.IsCancellationRequested()) co_return;
    if (!provider) {
        Log::InfoFormat("[{0}:{1}] Current provider is null (returned from selector {2}), cannot show.", Advertisements,
                        ShowBannerAsyncName, ClassNameOf(selector.get()));
        co_return;
    }
    const auto readying = EnsureProviderReady(provider, placement, token);
    const bool ready = co_await readying;
    if (!ready || token.IsCancellationRequested()) co_return;
    Log::InfoFormat("[{0}:{1}] Selector {2} returned {3}, isReady = {4}", Advertisements, ShowBannerAsyncName,
                    ClassNameOf(selector.get()), ClassNameOf(provider.get()), provider->IsReady());
    if (token.IsCancellationRequested()) co_return;
    // Nothing is awaited between the last token check and this call, so a hide on the main thread
    // cannot slip in between.
    if (const auto self = owner.lock()) self->ShowChosenProvider(provider, placement);
}

void BannerController::ShowChosenProvider(const Provider& provider, const std::string& placement) {
    try {
        if (const Provider current = CurrentProvider(); current && current != provider)
            DetachProviderStateChangedHandler(current);
        SetCurrentProvider(provider);
        // Also clears the show handler of the last tick when the same provider is picked again, so
        // one remains after the Add. It goes on before Show, to catch states reported during that
        // call.
        DetachProviderStateChangedHandler(provider);
        provider->StateChanged().Add(this, &BannerController::ShowStateHandler);
        Log::InfoFormat("[{0}:{1}] Calling Show() using provider '{2}'.", Advertisements, ShowBannerAsyncName,
                        ClassNameOf(provider.get()));
        // No custom data goes as none, not as an empty text: a banner loaded without any would reload.
        if (CurrentCustomData().empty())
            provider->Show(placement);
        else
            ShowProvider(provider, placement, CurrentCustomData());
        // Hiding follows the show, so the old banner stays until the new one has been asked for. A
        // throw from Show skips this step.
        ForEachProviderWith<IHideableAdProvider>(providers, provider, HideFailure,
                                                 [](IHideableAdProvider& other) { other.Hide(); });
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}:{2}] Exception while showing {3}.", Advertisements, Name(), "ShowInternal",
                         std::string(error.what()));
    }
}

// ---- hide, destroy, finish ----

void BannerController::ClearShowGuards() {
    isCurrentlyShowing = false;
    isShowPending = false;
}

void BannerController::StopRefreshLoop() {
    if (!cts) return;
    // Dropped before the cancel: a callback that starts a new loop must not have its source replaced.
    auto running = std::move(*cts);
    cts.reset();
    running.Cancel();
}

// Leaves isShowRequested alone, which lets the banner return after an ad or a focus loss; Hide
// clears it first and so makes the hiding last.
void BannerController::HideBanners() {
    ClearShowGuards();
    ForEachProviderWith<IHideableAdProvider>(providers, nullptr, HideFailure,
                                             [](IHideableAdProvider& banner) { banner.Hide(); });
    StopRefreshLoop();
}

void BannerController::Hide() {
    isShowRequested = false;
    HideBanners();
}

void BannerController::Destroy() {
    isShowRequested = false;
    ForEachProviderWith<IDestroyableAdProvider>(providers, nullptr, "[{0}] Exception while destroying {1}: {2}",
                                                [](IDestroyableAdProvider& banner) { banner.Destroy(); });
    StopRefreshLoop();
    ClearShowGuards();
}

// A finish without a result gets the default one, so the selector and the subscribers have a
// placement to read.
void BannerController::HandleFinish(std::shared_ptr<IBannerAdResult> result) {
    if (!result) result = GetDefaultResult();
    if (const Provider current = CurrentProvider()) {
        const auto& provider = *current;
        if (result) result->SetProviderType(::Engine::TypeRegistry::Instance().Of(typeid(provider)));
        // The provider stays current but is not followed until a later tick shows it and puts the
        // handler back.
        DetachProviderStateChangedHandler(current);
    }
    // The selector hears of the finish before the subscribers, who may react by asking for another
    // show.
    if (currentSelector && result) currentSelector->OnFinished(*result);
    EmitFinished(result);
}

// ---- fullscreen ads and focus ----

void BannerController::OnAdEvent(const Events::FullscreenAdShownEvent&) {
    isFullscrenAdShown = true;
    HideBanners();
}

void BannerController::OnAdEvent(const Events::FullscreenAdHiddenEvent&) {
    isFullscrenAdShown = false;
    // Restarts only if no loop runs. While the application is still unfocused, ShowInternal defers
    // once more and the return of the focus starts the loop.
    if (isShowRequested && !cts) ShowInternal(requestedPlacement);
}

// Subscribed only when destroyBannersOnFocusLost is set; otherwise isApplicationUnfocused stays
// false and defers nothing.
void BannerController::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        isApplicationUnfocused = true;
        HideBanners();
        return;
    }
    isApplicationUnfocused = false;
    // If the focus returns while a fullscreen ad is still up, ShowInternal defers again and
    // FullscreenAdHiddenEvent brings the banner back.
    if (isShowRequested && !cts) {
        Log::Info("[Advertisements:BannerController] Showing banner again");
        ShowInternal(requestedPlacement);
    }
}

}  // namespace Vantorin::Advertisements::Banners
