/*
 * Counts holders and turns the first entry and the last exit into steps of the state machine and
 * the activity window; entries and exits in between only move the count. An entry runs through
 * EnterActivityState and EnterState, continues in OnActiveStateChanged once the state arrives, and
 * ends in FinishEntering after the window is shown. An exit hides the window first, then leaves
 * the state and ends in CallExitCallback. When the state machine is not ready, a waiting flag
 * records the pending step and its events resume it. Callers' callbacks are queued meanwhile and
 * answered together.
 */
#include "sdk/foundation/core/ActivityService.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>

namespace Vantorin {
namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// Looked up anew at each use and null without a UI service; showing and hiding both count a null
// window as success.
std::shared_ptr<UI::IActivityWindow> ActivityWindow() {
    const auto ui = Core::GetService<UI::IUIService>();
    return ui ? ui->GetWindow<UI::IActivityWindow>() : nullptr;
}

void Answer(std::vector<IActivityService::Callback>& pending, bool result) {
    // Taken first: a callback may enter or exit again.
    auto callbacks = std::move(pending);
    // An entry or exit made from inside a callback lands in this emptied list and waits for its
    // own answer instead of joining the round below.
    pending.clear();
    for (auto& callback : callbacks)
        if (callback) callback(result);
}

}  // namespace

ActivityService::ActivityService() : entered(std::make_unique<Semaphore>()) {}

ActivityService::~ActivityService() = default;

// The service must be owned by a shared_ptr: otherwise weak_from_this is empty and the returned
// step does nothing.
ActivityService::Step ActivityService::Bound(void (ActivityService::*method)()) {
    return [weak = weak_from_this(), method] {
        if (auto self = weak.lock()) (self.get()->*method)();
    };
}

bool ActivityService::IsEntered() const { return entered && entered->IsLocked(); }

// A missing config and a blank configured key both give an empty string, which EnterState treats
// as not configured.
std::string ActivityService::StateKey() const { return config ? config->activityStateKey : std::string(); }

// Neighbouring services are optional: subscriptions are made to those present, and success is
// reported either way. They have to be in Core before this runs, because nothing here subscribes
// to them later.
void ActivityService::InitializeService(InitializationCallback callback) {
    const auto loaded = Core::Config();
    config = loaded ? loaded->GetConfigNode<ActivityConfig>(ActivityConfig::ConfigKey) : nullptr;
    // Without the section in the loaded configuration the defaults apply, so the state key is
    // "activity".
    if (!config) config = std::make_shared<ActivityConfig>();
    entered = std::make_unique<Semaphore>();
    // The handlers hold only a weak reference, so the events of longer-lived services do not keep
    // this service alive.
    const std::weak_ptr<ActivityService> weak = weak_from_this();
    if (const auto states = Core::States()) {
        subscribedStates_ = states;
        activeStateChangedToken_ = states->ActiveStateChanged().Add([weak](StatePtr previous, StatePtr current) {
            if (auto self = weak.lock()) self->OnActiveStateChanged(std::move(previous), std::move(current));
        });
        startSucceededToken_ = states->StartSucceeded().Add([weak] {
            if (auto self = weak.lock()) self->OnStartSucceeded();
        });
    }
    if (const auto plugins = Core::Plugins(); plugins && plugins->System()) {
        subscribedPlugins_ = plugins;
        disableTouchesToken_ = plugins->System()->DisableAllTouches().Add([weak] {
            if (auto self = weak.lock()) self->Enter();
        });
        enableTouchesToken_ = plugins->System()->EnableAllTouches().Add([weak] {
            if (auto self = weak.lock()) self->Exit();
        });
    }
    callback(true);
}

// Unsubscribes from the very services used at initialisation, which are remembered weakly; Core
// may hold others by now, and the tokens would mean nothing to them.
void ActivityService::DeinitializeService(DeinitializationCallback callback) {
    if (const auto states = subscribedStates_.lock()) {
        states->ActiveStateChanged().Remove(activeStateChangedToken_);
        states->StartSucceeded().Remove(startSucceededToken_);
    }
    if (const auto plugins = subscribedPlugins_.lock(); plugins && plugins->System()) {
        plugins->System()->DisableAllTouches().Remove(disableTouchesToken_);
        plugins->System()->EnableAllTouches().Remove(enableTouchesToken_);
    }
    subscribedStates_.reset();
    subscribedPlugins_.reset();
    activeStateChangedToken_ = startSucceededToken_ = disableTouchesToken_ = enableTouchesToken_ = 0;
    // Without the semaphore HolderCount gives 0 and IsEntered false, so late callbacks see no
    // holders.
    entered.reset();
    config.reset();
    callback();
}

void ActivityService::FinishEntering(bool result) {
    // Lowered before the answers go out: an Enter made from a callback then raises the count from
    // 1 to 2 and is answered true at once, not queued for an entry that has already ended.
    isEntering = false;
    Log::InfoFormat("Activity finish entering with result '{0}'", BoolText(result));
    Answer(enterCallback, result);
}

// Answers the holders that left earlier as well as the last one, since their callbacks have been
// kept in the same list.
void ActivityService::CallExitCallback(bool result) {
    Log::InfoFormat("Activity call exit callback with result '{0}'", BoolText(result));
    Answer(exitCallback, result);
}

void ActivityService::Enter(bool withTransition, Callback callback) {
    Log::Info("Activity Enter");
    // The latest entry decides, even one that joins an entry still waiting for its state.
    enterWithTransition = withTransition;
    if (!entered) entered = std::make_unique<Semaphore>();
    entered->Raise();
    if (isAwaitingStateTransitionDuringExit) {
        // The exit still waiting for its transition is cancelled; the activity never ended.
        isAwaitingStateTransitionDuringExit = false;
        CallExitCallback(false);
        if (callback) callback(true);
        return;
    }
    // The first entry moves the count from 0 to 1 and goes on below. A second makes it 2 and
    // either shares the answer of the entry in progress or, if that has finished, gets true
    // immediately.
    if (HolderCount() >= 2) {
        Log::InfoFormat("Activity was already entered. Raising entered state to '{0}'", HolderCount());
        if (isEntering)
            enterCallback.push_back(std::move(callback));
        else if (callback)
            callback(true);
        return;
    }
    // Set before the state machine is asked, because OnActiveStateChanged accepts the activity
    // state only while this is true, and the state may arrive within the call.
    isEntering = true;
    enterCallback.push_back(std::move(callback));
    if (Core::States()) {
        EnterActivityState();
        return;
    }
    const std::weak_ptr<ActivityService> weak = weak_from_this();
    ShowActivityWindow(
        [weak] {
            if (auto self = weak.lock()) self->FinishEntering(true);
        },
        Bound(&ActivityService::OnShowCancelled));
}

// Asks for the state now or leaves a flag behind. Shutting down and not yet started share one
// flag, as both end with StartSucceeded; a running transition has its own, taken up by
// OnActiveStateChanged.
void ActivityService::EnterActivityState() {
    const auto states = Core::States();
    if (!states) return;
    if (states->IsShuttingDown()) {
        Log::Warning(
            "Activity attempting to enter activity state while state machine is shutting down. This is a prohibited "
            "action.");
        isAwaitingStateMachineStartup = true;
        return;
    }
    if (!states->IsStarted()) {
        Log::Info("Activity awaiting for state machine startup.");
        isAwaitingStateMachineStartup = true;
        return;
    }
    if (states->IsSwitchingState()) {
        Log::Info("Activity awaiting for end of state transition.");
        isAwaitingStateTransition = true;
        return;
    }
    EnterState();
}

void ActivityService::EnterState() {
    const std::string key = StateKey();
    if (key.empty()) {
        Log::Error("Activity State in activity config is not configured. Check ActivityConfig.");
        // The state can never arrive: answer the waiting entries rather than leave them waiting.
        if (isEntering) FinishEntering(false);
        return;
    }
    Log::InfoFormat("Enter ActivityState '{0}'", key);
    if (const auto states = Core::States()) states->EnterState(key);
}

void ActivityService::OnStartSucceeded() {
    if (!isAwaitingStateMachineStartup) return;
    isAwaitingStateMachineStartup = false;
    // Goes through all the checks again, since a machine that has just started may still be
    // switching to its first state and the entry then moves on to the transition wait.
    EnterActivityState();
}

void ActivityService::OnActiveStateChanged(StatePtr previous, StatePtr current) {
    const auto states = Core::States();
    // A change reported in the middle of a switch leaves the flags alone, so the wait lasts until
    // a report comes with the switch over.
    if ((states && states->IsSwitchingState()) || Core::IsDeinitializing()) return;
    if (isAwaitingStateTransition) {
        // Cleared before EnterState, so a state change raised from within that call is not taken
        // for the awaited one again.
        isAwaitingStateTransition = false;
        if (wasActivityStateAborted) {
            wasActivityStateAborted = false;
            // The entry was answered before the interruption, so the window comes back without
            // callbacks.
            if (const auto window = ActivityWindow()) window->ShowWithoutTransition();
        }
        EnterState();
        return;
    }
    if (current && isEntering && current->Identifier() == StateKey()) {
        Log::InfoFormat("ActivityState became active over '{0}'", previous ? previous->Identifier() : std::string());
        OnActivityStateArrived(current);
    }
}

void ActivityService::OnActivityStateArrived(const StatePtr& state) {
    if (HolderCount() == 0 && !isAwaitingStateTransitionDuringExit) {
        Log::Warning(
            "Activity State became active without use of Core.Activity service. This is not recommended.Use "
            "'Core.Activity.Enter' instead of manipulating ActivityState yourself.");
        return;
    }
    // Held before the window is shown, so that an exit made meanwhile finds the state to leave.
    if (!activityState) HoldState(state);
    if (isAwaitingStateTransitionDuringExit) {
        // The exit that waited is carried out now; the entries it overtook will never be shown.
        isAwaitingStateTransitionDuringExit = false;
        isAwaitingStateTransition = false;
        if (isEntering) FinishEntering(false);
        isEntering = false;
        HideWindowAndLeaveState(lastExitStateWithTransition);
        return;
    }
    const std::weak_ptr<ActivityService> weak = weak_from_this();
    ShowActivityWindow(
        [weak] {
            if (auto self = weak.lock()) self->FinishEntering(true);
        },
        [weak] {
            auto self = weak.lock();
            if (!self || !self->activityState) return;
            self->OnShowCancelled();
            // Read again because the answers sent by OnShowCancelled may have led to an exit that
            // already released the state. The local copy keeps it alive through ExitState.
            if (const auto held = self->activityState) {
                if (const auto states = Core::States()) states->ExitState(held);
                self->ReleaseState();
            }
        });
}

void ActivityService::HoldState(const StatePtr& state) {
    activityState = state;
    const std::weak_ptr<ActivityService> weak = weak_from_this();
    stateExitedToken_ = state->Exited().Add([weak](StatePtr exited) {
        if (auto self = weak.lock()) self->OnActivityStateExited(std::move(exited));
    });
}

// With no state held this just clears the token.
void ActivityService::ReleaseState() {
    if (activityState) activityState->Exited().Remove(stateExitedToken_);
    stateExitedToken_ = 0;
    activityState.reset();
}

// Reached when the state ends while still held, which means not through our own exit, as
// HideWindowAndLeaveState releases first. With holders left, the window is hidden and the next
// finished state change enters the state again.
void ActivityService::OnActivityStateExited(StatePtr) {
    ReleaseState();
    if (HolderCount() == 0) return;
    Log::Info("ActivityState exited. It will be resumed once next state is loaded.");
    wasActivityStateAborted = true;
    isAwaitingStateTransition = true;
    if (const auto window = ActivityWindow()) window->HideWithoutTransition();
}

void ActivityService::OnShowCancelled() {
    if (HolderCount() == 0) return;
    Log::Error("Something is interfering with ActivityWindow while Activity is using it. This should never happen!");
    FinishEntering(false);
}

void ActivityService::ShowActivityWindow(Step success, Step failure) {
    const auto window = ActivityWindow();
    // With no window, or one already visible, there is nothing to wait for, so the success step
    // runs inside this call.
    if (!window || window->IsVisible()) {
        if (success) {
            Log::Info("Activity cannot show ActivityWindow. Reporting successful show anyways.");
            success();
        }
        return;
    }
    Log::Info("Activity show ActivityWindow");
    if (enterWithTransition)
        window->Show(std::move(success), std::move(failure));
    else
        window->ShowWithoutTransition(std::move(success), std::move(failure));
}

void ActivityService::Exit(bool withTransition, Callback callback) {
    Log::Info("Activity Exit");
    // Queued before the release, so a failing release can answer it; on an exit that is not the
    // last it stays queued until the final one.
    exitCallback.push_back(std::move(callback));
    try {
        if (!entered) entered = std::make_unique<Semaphore>();
        entered->Release();
    } catch (const std::exception& error) {
        CallExitCallback(false);
        Log::ErrorFormat("Trying to exit Activity when it was not entered.\n {0}", std::string(error.what()));
        return;
    }
    if (HolderCount() > 0) {
        Log::InfoFormat("Activity entered state released. Current entered state is '{0}'", HolderCount());
        return;
    }
    // Kept for an exit that has to wait, as OnActivityStateArrived carries it out after this
    // argument is gone.
    lastExitStateWithTransition = withTransition;
    const auto states = Core::States();
    // The two waits come first: the state has not been asked for yet, so the exit only drops the
    // request and answers the entry false and itself true.
    if (isAwaitingStateMachineStartup) {
        isAwaitingStateMachineStartup = false;
        Log::Info("Exit Activity during state during state machine startup wait");
        if (isEntering) FinishEntering(false);
        CallExitCallback(true);
    } else if (isAwaitingStateTransition) {
        isAwaitingStateTransition = false;
        Log::Info("Exit Activity during state transition wait");
        if (isEntering) FinishEntering(false);
        CallExitCallback(true);
    } else if (activityState) {
        HideWindowAndLeaveState(withTransition);
    } else if (states && states->IsSwitchingState()) {
        // The state is requested but not here yet. The callback stays queued until the state
        // arrives and the exit is carried out, or a new Enter cancels it.
        isAwaitingStateTransitionDuringExit = true;
    } else {
        HideWindowAndLeaveState(withTransition);
    }
}

void ActivityService::HideWindowAndLeaveState(bool withTransition) {
    const StatePtr captured = activityState;
    // Unsubscribed before ExitState, or our own exit would come back through OnActivityStateExited
    // as an interruption.
    ReleaseState();
    const std::weak_ptr<ActivityService> weak = weak_from_this();
    Step success = [weak, captured] {
        auto self = weak.lock();
        if (!self) return;
        Log::InfoFormat("Hide Activity Window Success. Leaving ActivityState '{0}'",
                        captured ? captured->Identifier() : std::string());
        if (captured)
            if (const auto states = Core::States()) states->ExitState(captured);
        self->CallExitCallback(true);
    };
    Step failure = [weak, captured] {
        auto self = weak.lock();
        if (!self) return;
        Log::Info("Hide Activity Window Fail.");
        // If somebody entered while the window was hiding, the state is left active for that
        // holder.
        if (self->HolderCount() == 0 && captured) {
            Log::Info("Leaving ActivityState on exit cancel");
            if (const auto states = Core::States()) states->ExitState(captured);
        }
        self->CallExitCallback(false);
    };
    const auto window = ActivityWindow();
    if (!window) {
        Log::Info("Activity cannot hide ActivityWindow. Reporting successful hide anyways.");
        success();
        return;
    }
    Log::Info("Activity hide ActivityWindow");
    if (withTransition)
        window->Hide(std::move(success), std::move(failure));
    else
        window->HideWithoutTransition(std::move(success), std::move(failure));
}

}  // namespace Vantorin
