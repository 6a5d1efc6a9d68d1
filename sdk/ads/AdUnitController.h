/*
 * Runs one ad unit through its cycle of prepare, show, finish and next prepare. A show waits for a
 * source in RunShowAsync, starts it in ShowInternal and ends in HandleFinish, which failures reach
 * through HandleShowFailed. HandleFinish lets go of the source, reports the result and schedules
 * the deferred work and the next prepare. The flags isShowPending and isCurrentlyShowing, shared
 * with the base class, keep a second show or prepare out meanwhile. The coroutines are static and
 * take a weak owner, which they must lock again after every wait.
 */
#pragma once

#include "platform/core/Application.h"
#include "platform/core/TaskCombinators.h"
#include "platform/runtime/Format.h"
#include "sdk/ads/AdEvents.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitControllerBase.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements {

// The ad unit controller callers drive: prepare, readiness, show, the unit's events, the retry
// back-off and the work deferred to the end of a show. Concrete controllers supply the empty result
// of their kind. Held by the ads service through a shared_ptr; every asynchronous step holds it
// weakly and ends quietly once it is gone. Main thread only.
template <class T>
class AdUnitController : public AdUnitControllerBase<T> {
    using Base = AdUnitControllerBase<T>;

public:
    using typename Base::Provider;
    using PrepareCallback = typename IAdUnitController<T>::PrepareCallback;
    using ResultCallback = typename IAdUnitController<T>::ResultCallback;
    using Base::Advertisements;

    static constexpr const char* DefaultPlacement = "default";

    // The source is shared and may outlive the controller, and its subscription was made with a
    // plain this pointer, so it has to be removed here.
    ~AdUnitController() override { DetachShowStateHandler(); }

    ::Engine::Event<>& Ready() final { return ready_; }
    ::Engine::Event<>& PrepareFailed() final { return prepareFailed_; }
    ::Engine::Event<>& WillShow() final { return willShow_; }
    ::Engine::Event<>& Showing() final { return showing_; }
    ::Engine::Event<>& ShowFailed() final { return showFailed_; }
    ::Engine::Event<>& Clicked() final { return clicked; }
    ::Engine::Event<const T&>& Finished() final { return finished_; }

    // Invoked when a prepare starts while no ad is on screen; unset unless a caller sets it.
    std::function<void()> Preparing;

    bool IsShowing() const final { return this->isCurrentlyShowing; }
    bool IsReady() const override;
    // A provider of that class (or a derived one, when asked) is ready.
    bool IsProviderReady(const ::Engine::TypeInfo* providerType, bool includeDerivedTypes) const {
        return AdvertisementsExtensions::IsProviderReady<T>(this, providerType, includeDerivedTypes);
    }

    void Prepare() final { Prepare(std::string(DefaultPlacement)); }
    void Prepare(const std::string& placement) override;
    void Prepare(PrepareCallback prepareCallback) final {
        Prepare(std::move(prepareCallback), std::string(DefaultPlacement));
    }
    void Prepare(PrepareCallback prepareCallback, const std::string& placement) final;

    void Show() final { Show(std::string(DefaultPlacement), std::string()); }
    void Show(const std::string& placement) final { Show(placement, std::string()); }
    void Show(const std::string& placement, const std::string& customData) final;
    void Show(ResultCallback resultCallback) final {
        Show(std::move(resultCallback), std::string(DefaultPlacement), std::string());
    }
    void Show(ResultCallback resultCallback, const std::string& placement) final {
        Show(std::move(resultCallback), placement, std::string());
    }
    void Show(ResultCallback resultCallback, const std::string& placement, const std::string& customData) final;

    // The next retry wait in milliseconds.
    std::int32_t RetryDelayInterval() const { return retryDelayInterval; }

protected:
    AdUnitController() = default;

    const std::string& CurrentCustomData() const { return currentCustomData; }
    // When true, both waits of a show are bounded by ShowTimeoutMs: the one for a prepare already
    // running and the one for the show's own prepare. An override that returns false lets a show
    // wait until those tasks complete.
    virtual bool UseImmediateShowPrepareTimeout() const { return true; }

    void StateChangedHandler(AdState newState) override;
    void HandleFinish(std::shared_ptr<T> result) override;
    void HandleShowFailed(std::string reason) override;
    virtual void ShowInternal(std::string placement);
    virtual ::Engine::Task<> ShowAsync(std::string placement) { return RunShowAsync(Weak(), std::move(placement)); }
    // A show asked while one is on screen or pending: logged with a running count.
    virtual void ReportIgnoredShow(const std::string& placement) {
        (void)placement;
        // The same counter also grows in RunShowAsync, and nothing in this class resets it, so the
        // logged number covers the controller's whole life.
        ++showIgnoredCount;
        Log::InfoFormat("[{0}:{1}:Show] Show was called while showing or pending, ignoring (count={2}).",
                        Advertisements, Name(), showIgnoredCount);
    }

    void EmitFinished(const std::shared_ptr<T>& result);
    void RaiseFullscreenAdShown();
    void RaiseFullscreenAdHidden(const T& result);

private:
    using Owner = std::weak_ptr<AdUnitController>;

    struct RetryRange {
        std::int32_t minimum;
        std::int32_t maximum;
    };

    // Needs a shared_ptr that already owns the controller, so it must not be called from a
    // constructor or destructor, where shared_from_this throws.
    Owner Weak() {
        auto self = this->shared_from_this();
        return std::static_pointer_cast<AdUnitController>(self);
    }
    std::string Name() const { return ClassNameOf(this); }
    // The flags cover the stretches in which the source has not reported a state yet: pending
    // while RunShowAsync waits for a prepare, showing from just before the source is asked to
    // show. The state check adds a source that reports WillShow or Showing by itself.
    bool IsShowInProgress() const {
        const AdState state = this->State();
        return this->isCurrentlyShowing || this->isShowPending || state == AdState::WillShow ||
               state == AdState::Showing;
    }
    // For these sources a ready ad counts for one placement only, so being ready is not enough to
    // reuse it for a different one.
    static bool IsPlacementBound(const Provider& provider) {
        return dynamic_cast<const ICrossPromoProvider*>(provider.get()) ||
               dynamic_cast<const IPlacementAwareAdProvider*>(provider.get());
    }
    // The shortcut test of Prepare and RunShowAsync: when it holds, the ad at hand is used and no
    // new selection is started.
    bool CurrentIsReadyAndPlacementFree() const {
        const auto& provider = this->CurrentProvider();
        return provider && !IsPlacementBound(provider) && provider->IsReady();
    }
    // Falls back to 1500 ms without a configuration node. A configured 0 or negative value becomes
    // 1, so the wait is always positive.
    std::int32_t ShowTimeoutMs() const {
        const auto node = AdvertisementsExtensions::ConfigNode();
        return std::max<std::int32_t>(1, node ? node->timeoutShowPrepareAfterMs : 1500);
    }
    ::Engine::CancellationToken CurrentToken() const {
        return this->cancelTokenSource ? this->cancelTokenSource->Token() : ::Engine::CancellationToken();
    }
    bool CurrentTokenCancelled() const {
        return this->cancelTokenSource && this->cancelTokenSource->IsCancellationRequested();
    }

    // The waiting prepare callbacks are answered before the Ready event is raised. During a show
    // this call is deferred to RunDelayedExecutions.
    void OnReady() {
        this->SendPrepareCallback(true);
        ready_.Raise();
    }
    void AttachShowStateHandler(const Provider& provider);
    void HandleShowProviderStateChanged(AdState state);
    void DetachShowStateHandler();

    static ::Engine::Task<> RunPrepare(Owner owner, std::string placement);
    static ::Engine::Task<> DelayedPrepareCall(Owner owner, std::string placement);
    static ::Engine::Task<> RunShow(Owner owner, std::string placement);
    static ::Engine::Task<> RunShowAsync(Owner owner, std::string placement);
    static ::Engine::Task<> WaitForPendingPrepareBeforeImmediateShow(Owner owner);
    static ::Engine::Task<> RunDelayedExecutions(Owner owner);

    ::Engine::Event<> ready_, prepareFailed_, willShow_, showing_, showFailed_, clicked;
    ::Engine::Event<const T&> finished_;
    // Bounds of the retry wait. Doubling from 1000 gives 2000, 4000 and so on up to 128000; the
    // next step, 256000, would pass the maximum of 240000, so the wait stays at 128000.
    RetryRange retryDelayIntervalRange{1000, 240000};
    std::int32_t retryDelayInterval = 1000;
    // Work held back until a show has ended. StateChangedHandler fills it and RunDelayedExecutions
    // runs and empties it.
    std::vector<std::function<void()>> executeOnFinished;
    std::int32_t showIgnoredCount = 0;
    // The source being shown, set by AttachShowStateHandler and cleared at the finish. It is kept
    // apart from the current provider, which may be a different one by the time the show ends.
    Provider showProvider;
    // Set as soon as an end of the show is being handled, so that HandleShowProviderStateChanged
    // ignores a Finished or ShowFailed that StateChangedHandler has already dealt with. Attaching
    // to a source for a new show clears it.
    bool showCompletionHandled = false;
    bool showSequenceRunning_ = false;
    std::string currentCustomData;
};

// ---- readiness and prepare ----

template <class T>
bool AdUnitController<T>::IsReady() const {
    // One ready source is enough, whether or not it is the current one. A true result therefore
    // does not promise that the next show skips its prepare, since RunShowAsync looks at the
    // current source alone.
    const auto& current = this->CurrentProvider();
    if (current && current->IsReady()) return true;
    for (const auto& provider : this->providers)
        if (provider && provider->IsReady()) return true;
    Log::InfoFormat("[{0}] isReady returning false, as no provider is ready (current provider: {1})", Name(),
                    ClassNameOf(current.get()));
    return false;
}

template <class T>
void AdUnitController<T>::Prepare(PrepareCallback prepareCallback, const std::string& placement) {
    // During a show the callback is answered at once and never stored. It gets false while the
    // show is still pending or has no source; otherwise the current source's readiness decides,
    // and for a placement-bound source the placement must also match the one in use.
    if (IsShowInProgress()) {
        if (!prepareCallback) return;
        const auto& current = this->CurrentProvider();
        if (this->isShowPending || !current) {
            prepareCallback(false);
            return;
        }
        prepareCallback(current->IsReady() && (!IsPlacementBound(current) || placement == this->currentPlacement));
        return;
    }
    if (prepareCallback) {
        // Callbacks that arrive before an outcome are chained instead of replaced: after calls
        // with A, B and C, one outcome runs A, then B, then C with the same value.
        if (auto earlier = std::move(this->prepareResultCallback)) {
            this->prepareResultCallback = [earlier = std::move(earlier),
                                           later = std::move(prepareCallback)](bool result) {
                earlier(result);
                later(result);
            };
        } else {
            this->prepareResultCallback = std::move(prepareCallback);
        }
    }
    // Answers every callback stored so far without starting a prepare. The Ready event is not
    // raised on this path, and the current placement stays as it was.
    if (CurrentIsReadyAndPlacementFree()) {
        this->SendPrepareCallback(true);
        return;
    }
    Prepare(placement);
}

template <class T>
void AdUnitController<T>::Prepare(const std::string& placement) {
    RunPrepare(Weak(), placement).Forget();
}

template <class T>
::Engine::Task<> AdUnitController<T>::RunPrepare(Owner owner, std::string placement) {
    auto self = owner.lock();
    if (!self) co_return;
    const std::string name = self->Name();
    if (self->IsShowInProgress()) {
        Log::InfoFormat("[{0}:{1}:Prepare] Prepare was called while showing or pending, is not allowed", Advertisements,
                        name);
        co_return;
    }
    // Stored before the check for a running prepare. A call that finds one running starts nothing,
    // but it still changes the placement that a later retry reads.
    self->currentPlacement = placement;
    const auto& running = self->prepareTask;
    if (running.IsValid() && !running.IsCompleted()) {
        Log::InfoFormat("[{0}:{1}:Prepare] Prepare() was already running, doing nothing", Advertisements, name);
        co_return;
    }
    try {
        self->prepareTask = self->PrepareInternal(placement, false);
        const auto task = self->prepareTask;
        // The task is copied and the strong reference dropped before the wait; otherwise a long
        // prepare would keep the controller alive after the service has let it go.
        self.reset();
        co_await task;
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}]: Exception while preparing:{2}. Stack:{3}", Advertisements, name,
                         std::string(error.what()), std::string());
    }
}

template <class T>
::Engine::Task<> AdUnitController<T>::DelayedPrepareCall(Owner owner, std::string placement) {
    std::string name;
    ::Engine::CancellationToken token;
    std::int32_t interval = 0;
    if (auto self = owner.lock()) {
        name = self->Name();
        // The token is taken before the wait, so cancelling the source that was current at that
        // moment ends this retry, even if the controller has been given a new token source since.
        token = self->CurrentToken();
        interval = self->retryDelayInterval;
    } else {
        co_return;
    }
    try {
        const auto wait = ::Engine::Tasks::WaitRealSeconds(interval / 1000.0, token);
        co_await wait;
    } catch (const ::Engine::OperationCanceledException&) {
        co_return;
    }
    if (token.IsCancellationRequested()) co_return;
    auto self = owner.lock();
    if (!self) co_return;
    try {
        const std::int32_t current = self->retryDelayInterval;
        // The wait has already passed with the old interval; doubling sets the next one. With 1000
        // this call prepares after 1000 ms and leaves 2000 behind; with 128000 the value stays.
        // The prepare after a finished show also comes through here and doubles the interval in
        // the same way, until a Ready resets it.
        if (self->retryDelayIntervalRange.maximum >= 2 * current) {
            Log::InfoFormat("[{0}:{1}] Retrying prepare after {2} ms, increasing time to {3}", Advertisements, name,
                            current, 2 * current);
            self->retryDelayInterval = 2 * current;
        } else {
            Log::InfoFormat("[{0}:{1}] Retrying prepare after {2} ms.", Advertisements, name, current);
        }
        self->Prepare(placement);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}] Exception {2}", Advertisements, "DelayedPrepareCall", std::string(error.what()));
    }
}

// ---- states ----

template <class T>
void AdUnitController<T>::StateChangedHandler(AdState newState) {
    // Extra logging for the three states that mark a show's progress, printed before the flags
    // change, so it shows their values from before this state.
    if (Base::DebugProviderStateChanges() &&
        (newState == AdState::WillShow || newState == AdState::Showing || newState == AdState::Finished)) {
        const auto& current = this->CurrentProvider();
        Log::InfoFormat(
            "[{0}:{1}] StateChangedHandler newState={2} provider={3} hash={4} showPending={5} isShowing={6}",
            Advertisements, Name(), ToString(newState), ClassNameOf(current.get()),
            current ? std::to_string(reinterpret_cast<std::uintptr_t>(current.get())) : std::string("null"),
            this->isShowPending, this->isCurrentlyShowing);
    }
    switch (newState) {
        case AdState::Preparing:
            if (!this->isCurrentlyShowing && Preparing) Preparing();
            break;
        // Here the event comes before the callbacks, the reverse of OnReady. A retry follows only
        // if retrying is switched on, the current token is not cancelled and there is at least one
        // source to try.
        case AdState::PrepareFailed:
            prepareFailed_.Raise();
            this->SendPrepareCallback(false);
            if (this->retryPrepareOnFailed && !CurrentTokenCancelled() && !this->providers.empty())
                DelayedPrepareCall(Weak(), this->currentPlacement).Forget();
            break;
        case AdState::Ready:
            // A successful load ends the back-off, so the next failure waits the minimum of 1000
            // ms again.
            retryDelayInterval = retryDelayIntervalRange.minimum;
            if (this->isCurrentlyShowing) {
                // One deferred notification however many Readys arrive during the show.
                executeOnFinished.clear();
                executeOnFinished.push_back([owner = Weak()] {
                    if (const auto self = owner.lock()) self->OnReady();
                });
            } else {
                OnReady();
            }
            break;
        // Only the pending flag changes here. The WillShow event is raised by ShowInternal, so it
        // does not depend on the source reporting this state.
        case AdState::WillShow: this->isShowPending = false; break;
        case AdState::Showing:
            this->isCurrentlyShowing = true;
            this->isShowPending = false;
            showing_.Raise();
            break;
        case AdState::ShowFailed: HandleShowFailed("Show Failed"); break;
        case AdState::Clicked: clicked.Raise(); break;
        // Returns instead of breaking, so Finished is not passed on through the StateChanged raise
        // below; callers learn of it from the Finished event and their result callbacks.
        // ShowFailed does reach that raise, after its whole finish has run.
        case AdState::Finished: {
            showCompletionHandled = true;
            const auto& current = this->CurrentProvider();
            HandleFinish(current ? current->CurrentResult() : nullptr);
            return;
        }
        case AdState::PreInitialization:
        case AdState::Hidden:
        case AdState::Default: break;
    }
    this->StateChanged().Raise(newState);
}

// ---- show ----

template <class T>
void AdUnitController<T>::Show(ResultCallback resultCallback, const std::string& placement,
                               const std::string& customData) {
    Log::InfoFormat("[{0}:{1}] Received Show with callback", Advertisements, Name());
    // The callback is stored before the show is attempted and chained behind earlier ones, which
    // run first. If the attempt is ignored because another show is in progress, the callback stays
    // stored and is answered with that show's result.
    if (resultCallback) {
        if (auto earlier = std::move(this->finishedCallback)) {
            this->finishedCallback = [earlier = std::move(earlier),
                                      later = std::move(resultCallback)](const T& result) {
                earlier(result);
                later(result);
            };
        } else {
            this->finishedCallback = std::move(resultCallback);
        }
    }
    Show(placement, customData);
}

template <class T>
void AdUnitController<T>::Show(const std::string& placement, const std::string& customData) {
    if (IsShowInProgress()) {
        ReportIgnoredShow(placement);
        return;
    }
    this->currentPlacement = placement;
    // The placement travels through the coroutines as an argument, but the custom data is read
    // from this field when ShowInternal finally calls the source.
    currentCustomData = customData;
    // Catches calls made while the flags are already down but the sequence has not returned. For
    // example, with no source available HandleShowFailed clears both flags and then runs the
    // result callbacks; a callback that calls Show again passes the first check and is stopped
    // here.
    if (showSequenceRunning_ || (this->showTask.IsValid() && !this->showTask.IsCompleted())) {
        Log::ErrorFormat("[{0}] Show called while another Show was running. This error can be ignored.",
                         Advertisements);
        return;
    }
    RunShow(Weak(), placement).Forget();
}

template <class T>
::Engine::Task<> AdUnitController<T>::RunShow(Owner owner, std::string placement) {
    auto self = owner.lock();
    if (!self) co_return;
    try {
        // A sequence that ends within this call has no task stored yet; the flag marks it as running.
        self->showSequenceRunning_ = true;
        const auto task = self->ShowAsync(placement);
        self->showSequenceRunning_ = false;
        self->showTask = task;
        // From here on only the stored task represents the show; holding the strong reference
        // across the wait would keep the controller alive until the sequence ends.
        self.reset();
        co_await task;
    } catch (const std::exception& error) {
        if (const auto alive = owner.lock()) alive->showSequenceRunning_ = false;
        Log::ErrorFormat("[{0}] Exception when calling Show {1}", Advertisements, std::string(error.what()));
    }
}

template <class T>
::Engine::Task<> AdUnitController<T>::RunShowAsync(Owner owner, std::string placement) {
    auto self = owner.lock();
    if (!self) co_return;
    const std::string name = self->Name();
    try {
        if (self->IsShowInProgress()) {
            ++self->showIgnoredCount;
            Log::InfoFormat("[{0}:{1}:ShowAsync] ShowAsync was called while showing or pending, ignoring (count={2}).",
                            Advertisements, name, self->showIgnoredCount);
            co_return;
        }
        // Raised before the first wait, so that other Show and Prepare calls are turned away while
        // this one waits. Each path out of the sequence must lower it again, either directly or
        // through the finish.
        self->isShowPending = true;
        if (self->prepareTask.IsValid() && !self->prepareTask.IsCompleted()) {
            Log::InfoFormat("[{0}:{1}:ShowAsync] Waiting for pending prepare before immediate show.", Advertisements,
                            name);
            const auto waiting = WaitForPendingPrepareBeforeImmediateShow(owner);
            self.reset();
            co_await waiting;
            self = owner.lock();
            if (!self) co_return;
        }
        // Checked after the wait, because the prepare that was running may have produced a usable
        // source. A placement-bound source is prepared again for this placement even when it is
        // ready.
        if (!self->CurrentIsReadyAndPlacementFree()) {
            self->prepareTask = self->PrepareInternal(placement, true);
            const auto prepare = self->prepareTask;
            if (self->UseImmediateShowPrepareTimeout()) {
                const std::int32_t timeoutMs = self->ShowTimeoutMs();
                const auto timeout = ::Engine::Tasks::WaitRealSeconds(timeoutMs / 1000.0, self->CurrentToken());
                const auto token = self->CurrentToken();
                const auto first = ::Engine::Tasks::WhenAny(::Engine::Task<>(prepare), timeout);
                self.reset();
                co_await first;
                self = owner.lock();
                if (!self) co_return;
                // The prepare lost the race against the timer, or another prepare has taken its
                // place. A cancelled token means the show was called off, so it ends without a
                // result; otherwise it is a timeout and is reported as a failed show.
                if (!prepare.IsCompleted() || self->prepareTask != prepare) {
                    if (token.IsCancellationRequested()) {
                        self->isShowPending = false;
                        co_return;
                    }
                    Log::InfoFormat("[{0}:{1}:ShowAsync] Immediate prepare timed out after {2}ms.", Advertisements,
                                    name, timeoutMs);
                    // The order matters: cancelling tells the unfinished prepare to stop, and
                    // clearing the current source makes HandleShowFailed build a fresh failed
                    // result instead of writing into the record of a source that never showed.
                    if (self->cancelTokenSource) self->cancelTokenSource->Cancel();
                    self->SetCurrentProvider(nullptr);
                    self->HandleShowFailed(::Engine::Format("Show prepare timed out after {0}ms", timeoutMs));
                    co_return;
                }
            }
            self.reset();
            // After the race the prepare is already complete, and awaiting it again brings out an
            // exception it may hold. Without a timeout this is the actual wait, however long it
            // takes.
            co_await prepare;
            self = owner.lock();
            if (!self) co_return;
            if (self->CurrentTokenCancelled()) {
                self->isShowPending = false;
                co_return;
            }
        }
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}:{2}]: Exception while preparing {3}. Stack {4}", Advertisements, name, "Show",
                         std::string(error.what()), std::string());
        // The reference may have been dropped before the wait that threw, so it is taken again.
        // The sequence then goes on to ShowInternal, which uses whatever source is current or
        // reports that there is none.
        self = owner.lock();
        if (!self) co_return;
    }
    self->ShowInternal(placement);
}

template <class T>
::Engine::Task<> AdUnitController<T>::WaitForPendingPrepareBeforeImmediateShow(Owner owner) {
    ::Engine::Task<> pending;
    std::int32_t timeoutMs = 0;
    bool bounded = false;
    std::string name;
    if (const auto self = owner.lock()) {
        if (!self->prepareTask.IsValid() || self->prepareTask.IsCompleted()) co_return;
        pending = self->prepareTask;
        bounded = self->UseImmediateShowPrepareTimeout();
        timeoutMs = self->ShowTimeoutMs();
        name = self->Name();
    } else {
        co_return;
    }
    if (bounded) {
        // This timer takes no token, so a cancellation does not shorten it. Together with the
        // timeout of the show's own prepare, a show can wait two full periods before it fails:
        // 1500 + 1500 = 3000 ms with the default.
        const auto timeout = ::Engine::Tasks::WaitRealSeconds(timeoutMs / 1000.0);
        const auto first = ::Engine::Tasks::WhenAny(pending, timeout);
        co_await first;
        if (!pending.IsCompleted()) {
            Log::InfoFormat(
                "[{0}:{1}:ShowAsync] Pending prepare timed out after {2}ms; switching to immediate show selection.",
                Advertisements, name, timeoutMs);
            // Cancels the slow prepare and returns normally; RunShowAsync then checks the current
            // source and, if needed, starts an immediate selection.
            if (const auto self = owner.lock(); self && self->cancelTokenSource) self->cancelTokenSource->Cancel();
            co_return;
        }
    }
    // In the bounded case the task is already complete and this only passes on its exception,
    // which RunShowAsync catches.
    co_await pending;
}

template <class T>
void AdUnitController<T>::ShowInternal(std::string placement) {
    const std::string name = Name();
    try {
        // Held as a copy, because a source that finishes within the call below is cleared from the
        // controller while this method still uses it.
        const Provider provider = this->CurrentProvider();
        if (!provider) {
            Log::InfoFormat("[{0}:{1}:{2}] Current provider is null (returned from selector {3}), cannot show.",
                            Advertisements, "ShowInternal", name,
                            this->currentSelector ? ClassNameOf(this->currentSelector.get()) : std::string());
            HandleShowFailed("No provider available");
            return;
        }
        if (provider->IsReady())
            Log::InfoFormat("[{0}:{1}:{2}] Calling Show() using provider '{3}'.", Advertisements, name, "ShowInternal",
                            ClassNameOf(provider.get()));
        else
            Log::InfoFormat(
                "[{0}:{1}:{2}] Warning: Calling Show() when provider '{3}' is not ready. Please check .IsReady or use "
                "Prepare callback "
                "before calling Show().",
                Advertisements, name, "ShowInternal", ClassNameOf(provider.get()));
        // The handler must be attached before the source is asked to show, or an end reported
        // during that call would be missed. The showing flag is up before WillShow is raised, so a
        // subscriber sees IsShowing as true and cannot start a second show.
        AttachShowStateHandler(provider);
        this->isCurrentlyShowing = true;
        willShow_.Raise();
        Base::ShowProvider(provider, placement, currentCustomData);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}:{2}] Exception while showing {3}. Stack {4}", Advertisements, name, "ShowInternal",
                         std::string(error.what()), std::string());
        HandleShowFailed("Exception while showing: " + std::string(error.what()));
    }
}

template <class T>
void AdUnitController<T>::AttachShowStateHandler(const Provider& provider) {
    if (!provider) return;
    if (showProvider && showProvider != provider)
        showProvider->StateChanged().Remove(this, &AdUnitController::HandleShowProviderStateChanged);
    showProvider = provider;
    showCompletionHandled = false;
    // Removing before adding keeps a single subscription when the same source is shown again.
    provider->StateChanged().Remove(this, &AdUnitController::HandleShowProviderStateChanged);
    provider->StateChanged().Add(this, &AdUnitController::HandleShowProviderStateChanged);
}

template <class T>
void AdUnitController<T>::HandleShowProviderStateChanged(AdState state) {
    // Handles only the two ends of a show. The flag is set before the finish runs, because the
    // finish calls out to subscribers and clears showProvider.
    if (showCompletionHandled || !showProvider) return;
    if (state == AdState::Finished) {
        showCompletionHandled = true;
        HandleFinish(showProvider->CurrentResult());
    } else if (state == AdState::ShowFailed) {
        showCompletionHandled = true;
        HandleShowFailed("Show Failed");
    }
}

template <class T>
void AdUnitController<T>::DetachShowStateHandler() {
    if (showProvider) showProvider->StateChanged().Remove(this, &AdUnitController::HandleShowProviderStateChanged);
    showProvider = nullptr;
}

template <class T>
void AdUnitController<T>::HandleShowFailed(std::string reason) {
    // The flags drop before ShowFailed is raised, so its subscribers already see the show as over.
    // A failed show still goes through HandleFinish, which gives waiting callbacks a result and
    // schedules the next prepare.
    this->isCurrentlyShowing = false;
    this->isShowPending = false;
    showCompletionHandled = true;
    showFailed_.Raise();
    const Provider provider = this->CurrentProvider();
    if (auto result = provider ? provider->CurrentResult() : nullptr) {
        result->SetWasSuccess(false);
        // With an empty description and the reason "Show Failed" the text becomes "Show Failed
        // Provider was: " followed by the source's class name.
        result->SetErrorDescription(result->ErrorDescription() + reason +
                                    " Provider was: " + ClassNameOf(provider.get()));
        HandleFinish(std::move(result));
        return;
    }
    Log::InfoFormat("[{0}:{1}] Show failed with reason: {2}", Advertisements, Name(), reason);
    HandleFinish(this->GetFailedResult(std::move(reason)));
}

template <class T>
void AdUnitController<T>::HandleFinish(std::shared_ptr<T> result) {
    // Copied first, because DetachShowStateHandler clears the field while the source is still
    // needed for the comparison below.
    const Provider shown = showProvider;
    this->isCurrentlyShowing = false;
    this->isShowPending = false;
    // A missing record is replaced by the default result. If that is null as well, the selector
    // and the Finished event are skipped and EmitFinished drops the stored callbacks.
    if (!result) result = this->GetDefaultResult();
    if (result) {
        const Provider& served = shown ? shown : this->CurrentProvider();
        if (served) {
            const auto& provider = *served;
            // Takes the dynamic class of the source, so the record names the concrete provider
            // rather than its interface.
            result->SetProviderType(::Engine::TypeRegistry::Instance().Of(typeid(provider)));
        }
        const auto* record = dynamic_cast<const AdResultBase*>(result.get());
        Log::InfoFormat("[{0}:{1}] Finished state reached with result :{2}", Advertisements, Name(),
                        record ? record->ToString() : std::string());
    }
    // The finished source is let go before anyone is told, so a callback that asks for the current
    // provider or starts a new prepare does not meet the used one. If the current provider has
    // changed during the show, the new one is kept.
    if (shown) this->DetachProviderStateChangedHandler(shown);
    DetachShowStateHandler();
    if (shown && this->CurrentProvider() == shown) this->SetCurrentProvider(nullptr);
    if (this->currentSelector && result) this->currentSelector->OnFinished(*result);
    EmitFinished(result);
    RunDelayedExecutions(Weak()).Forget();
}

template <class T>
void AdUnitController<T>::EmitFinished(const std::shared_ptr<T>& result) {
    // The raise and the callbacks are guarded apart: a throwing subscriber must not leave this show's
    // callbacks waiting for the next show's result.
    try {
        if (result) finished_.Raise(*result);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}] Exception while invoking finish callbacks: {2}", Advertisements, Name(),
                         std::string(error.what()));
    }
    try {
        if (result)
            this->SendResultCallback(*result);
        else
            this->finishedCallback = nullptr;
    } catch (const std::exception& error) {
        this->finishedCallback = nullptr;
        Log::ErrorFormat("[{0}:{1}] Exception while invoking finish callbacks: {2}", Advertisements, Name(),
                         std::string(error.what()));
    }
}

template <class T>
::Engine::Task<> AdUnitController<T>::RunDelayedExecutions(Owner owner) {
    std::string name;
    if (const auto self = owner.lock()) name = self->Name();
    try {
        co_await ::Engine::Tasks::NextFrame();
        auto self = owner.lock();
        if (!self) co_return;
        // Runs over a copy, since an action raises Ready to outside code that may change the list
        // through StateChangedHandler. The frame before it lets the finish callbacks return first.
        auto deferred = self->executeOnFinished;
        for (const auto& action : deferred)
            if (action) action();
        self->executeOnFinished.clear();
        self.reset();
        co_await ::Engine::Tasks::NextFrame();
        self = owner.lock();
        if (!self) co_return;
        // The next prepare starts one more frame later and then waits the current retry interval,
        // 1000 ms if no retry has raised it since the last Ready.
        if (self->prepareOnFinished && !self->CurrentTokenCancelled())
            DelayedPrepareCall(owner, self->currentPlacement).Forget();
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}:{2}] Exception while executing delayed events {3}", Advertisements, name,
                         "RunDelayedExecutions", std::string(error.what()));
    }
}

template <class T>
void AdUnitController<T>::RaiseFullscreenAdShown() {
    // Nothing is broadcast when the application is not playing, nor when the ads service cannot be
    // found.
    if (!::Engine::Application::isPlaying()) return;
    if (const auto service = Core::GetService<AdvertisementsService>())
        service->template RaiseEvent<Events::FullscreenAdShownEvent>();
}

template <class T>
void AdUnitController<T>::RaiseFullscreenAdHidden(const T&) {
    if (!::Engine::Application::isPlaying()) return;
    if (const auto service = Core::GetService<AdvertisementsService>())
        service->template RaiseEvent<Events::FullscreenAdHiddenEvent>();
}

}  // namespace Vantorin::Advertisements
