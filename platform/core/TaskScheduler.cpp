/*
 * Drives frame-based waits and cancellation timers: a wait is a task state that MakeWait lists by
 * phase and that RunWaits completes once its condition holds. The lists hold weak pointers, so a
 * wait lives through its task handles and awaiters and is dropped once they are gone. Nothing here
 * locks the lists; calls from other threads go through MainThreadQueue to reach them. In
 * RunUpdate, timers go before waits, so a wait canceled by a timer in the frame where it would
 * also fall due ends canceled.
 */
#include "platform/core/TaskScheduler.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"

#include <cmath>
#include <vector>

namespace Engine {

namespace Tasks::Detail {
// Shared with CancellationToken.cpp.
void CancelFromTimer(const std::shared_ptr<CancellationState>& state, std::uint64_t generation);
}  // namespace Tasks::Detail

namespace {

using Tasks::Detail::TaskStateBase;

enum class WaitKind { NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, While };

class WaitState final : public TaskStateBase {
public:
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
    double elapsed = 0;
    // Frame in which the wait joined its list. The Update pass skips it in that frame, so
    // NextFrame cannot finish in the frame that asked for it.
    std::int64_t startFrame = 0;
    std::function<bool()> predicate;
    CancellationRegistration registration;
};

struct CancelTimer {
    // Weak, so a long timer doesn't keep a cancellation state alive; RunTimers drops the entry
    // once the state is gone.
    std::weak_ptr<Tasks::Detail::CancellationState> state;
    std::uint64_t generation;
    double seconds;
    bool realtime;
    double elapsed;
    std::int64_t startFrame;
};

struct Lists {
    std::vector<std::weak_ptr<WaitState>> update;
    std::vector<std::weak_ptr<WaitState>> endOfFrame;
    std::vector<CancelTimer> timers;
};
Lists& L() {
    static Lists lists;
    return lists;
}

void Register(const std::shared_ptr<WaitState>& wait) {
    wait->startFrame = Time::frameCount();
    auto& list = wait->kind == WaitKind::EndOfFrame ? L().endOfFrame : L().update;
    list.push_back(wait);
}

Task<> MakeWait(WaitKind kind, double seconds, std::function<bool()> predicate, const CancellationToken& token) {
    auto wait = std::make_shared<WaitState>();
    wait->kind = kind;
    // A NaN length would fail the comparison in IsDue forever. As 0, like a negative length, it is
    // due at the first check.
    wait->seconds = std::isnan(seconds) ? 0.0 : seconds;
    wait->predicate = std::move(predicate);
    if (token.IsCancellationRequested()) {
        wait->TrySetCanceled(false);
        return Task<>(wait);
    }
    if (token.CanBeCanceled()) {
        // The wait owns the registration, so a strong pointer in the callback could keep both
        // alive in a cycle. Canceling with async set posts the awaiters instead of running them
        // inside the code that cancels.
        std::weak_ptr<WaitState> weak = wait;
        wait->registration = token.Register([weak] {
            if (auto w = weak.lock()) w->TrySetCanceled(true);
        });
    }
    if (MainThreadQueue::IsMainThread()) {
        Register(wait);
    } else {
        // The lambda holds the wait strongly until it is listed, and the frame is stamped when the
        // lambda runs, so time spent in the queue doesn't count towards a delay.
        MainThreadQueue::Post([wait] {
            if (!wait->IsCompleted()) Register(wait);
        });
    }
    return Task<>(wait);
}

// True when the wait is due; throws what its predicate throws.
bool IsDue(WaitState& wait) {
    switch (wait.kind) {
        case WaitKind::NextFrame:
        case WaitKind::EndOfFrame: return true;
        case WaitKind::ScaledSeconds:
            // Each call adds one frame's time, so a wait must be tested at most once per frame.
            // The slack absorbs rounding: ten steps of 0.1 add up to just under 1.0 in doubles,
            // which could cost a one-second wait an eleventh frame.
            wait.elapsed += Time::deltaTime();
            return wait.elapsed + kTimeSlack >= wait.seconds;
        case WaitKind::RealSeconds:
            wait.elapsed += Time::unscaledDeltaTime();
            return wait.elapsed + kTimeSlack >= wait.seconds;
        // An empty predicate counts as met, for While too, so such a wait ends at its first check
        // instead of throwing.
        case WaitKind::Until: return !wait.predicate || wait.predicate();
        case WaitKind::While: return !wait.predicate || !wait.predicate();
    }
    return true;
}

// Cleans up before completing, because completion runs awaiters right here: by then the token
// callback is detached and whatever the predicate captured is released.
void Finish(const std::shared_ptr<WaitState>& wait, std::exception_ptr error) {
    wait->registration.Dispose();
    wait->predicate = nullptr;
    if (error)
        wait->TrySetException(error, false);
    else
        wait->TrySetSucceeded(false);
}

// Waits registered while the batch runs stay in the list for later frames.
void RunWaits(std::vector<std::weak_ptr<WaitState>>& list, bool skipCurrentFrame) {
    // Awaiters resumed by Finish may register new waits. Those go into the emptied list and can't
    // disturb this loop.
    auto batch = std::exchange(list, {});
    std::vector<std::weak_ptr<WaitState>> kept;
    kept.reserve(batch.size());
    const auto frame = Time::frameCount();
    for (auto& weak : batch) {
        auto wait = weak.lock();
        if (!wait || wait->IsCompleted()) continue;
        // A skipped wait gathers no time either. With frames of 0.1, a 0.25 delay made in frame 10
        // before this pass reads 0.1 in frame 11, 0.2 in 12, and ends at 0.3 in 13.
        if (skipCurrentFrame && wait->startFrame == frame) {
            kept.push_back(std::move(weak));
            continue;
        }
        bool due = false;
        std::exception_ptr error;
        try {
            due = IsDue(*wait);
        } catch (...) {
            error = std::current_exception();
            due = true;
        }
        if (due)
            Finish(wait, error);
        else
            kept.push_back(std::move(weak));
    }
    kept.insert(kept.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list = std::move(kept);
}

void RunTimers() {
    auto& timers = L().timers;
    auto batch = std::exchange(timers, {});
    std::vector<CancelTimer> kept;
    // Expired timers are collected first and fired after the list is rebuilt, so a cancellation
    // callback may add timers without losing them. The shared pointers keep the states alive until
    // then.
    std::vector<std::pair<std::shared_ptr<Tasks::Detail::CancellationState>, std::uint64_t>> due;
    const auto frame = Time::frameCount();
    for (auto& timer : batch) {
        auto state = timer.state.lock();
        if (!state) continue;
        if (timer.startFrame != frame) {
            timer.elapsed += timer.realtime ? Time::unscaledDeltaTime() : Time::deltaTime();
            if (timer.elapsed + kTimeSlack >= timer.seconds) {
                due.emplace_back(std::move(state), timer.generation);
                continue;
            }
        }
        kept.push_back(std::move(timer));
    }
    kept.insert(kept.end(), std::make_move_iterator(timers.begin()), std::make_move_iterator(timers.end()));
    timers = std::move(kept);
    for (auto& [state, generation] : due) {
        // Caught per timer, so one throwing callback doesn't keep the other due timers from
        // firing.
        try {
            Tasks::Detail::CancelFromTimer(state, generation);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("A cancellation callback threw an exception of unknown type");
        }
    }
}

}  // namespace

void TaskScheduler::RunUpdate() {
    RunTimers();
    RunWaits(L().update, true);
    MainThreadQueue::Drain();
}

// Doesn't skip the current frame: a wait made earlier in this frame ends now, while one made
// during this pass waits for the next frame's end.
void TaskScheduler::RunEndOfFrame() { RunWaits(L().endOfFrame, false); }

bool TaskScheduler::RegisterFrameHooks() {
    // The static initializer runs once, so repeated calls don't add the hooks twice.
    static const bool registered = [] {
        FrameHooks::Add(
            FramePhase::Update, [] { TaskScheduler::RunUpdate(); }, HookOrder);
        FrameHooks::Add(
            FramePhase::EndOfFrame, [] { TaskScheduler::RunEndOfFrame(); }, HookOrder);
        return true;
    }();
    return registered;
}

void TaskScheduler::Reset() {
    // Destroying a coroutine can release more waits or post more work, so repeat until quiet.
    for (int round = 0; round < 1000; ++round) {
        auto update = std::exchange(L().update, {});
        auto endOfFrame = std::exchange(L().endOfFrame, {});
        L().timers.clear();
        // Read before Clear: a round that found queued work is followed by another, since clearing
        // it may destroy coroutines whose canceled tasks post their own awaiters.
        const bool queued = MainThreadQueue::PendingCount() > 0;
        if (update.empty() && endOfFrame.empty() && !queued) return;
        for (auto* list : {&update, &endOfFrame}) {
            for (auto& weak : *list) {
                if (auto wait = weak.lock()) {
                    wait->registration.Dispose();
                    wait->predicate = nullptr;
                    wait->Abandon();
                }
            }
        }
        MainThreadQueue::Clear();
    }
}

// Counts listed waits only. Timers, waits still queued from another thread and the batch RunWaits
// is working through are left out.
std::size_t TaskScheduler::PendingWaitCount() {
    std::size_t count = 0;
    for (auto* list : {&L().update, &L().endOfFrame})
        for (auto& weak : *list)
            if (auto wait = weak.lock(); wait && !wait->IsCompleted()) ++count;
    return count;
}

namespace Tasks::Detail {

void AddCancelTimer(std::weak_ptr<CancellationState> state, std::uint64_t generation, double seconds, bool realtime) {
    if (std::isnan(seconds)) seconds = 0;
    CancelTimer timer{std::move(state), generation, seconds, realtime, 0.0, Time::frameCount()};
    if (MainThreadQueue::IsMainThread()) {
        L().timers.push_back(std::move(timer));
    } else {
        MainThreadQueue::Post([timer]() mutable {
            // Stamped again on the main thread, so the timer starts counting in the frame after it
            // is listed, not from the call.
            timer.startFrame = Time::frameCount();
            L().timers.push_back(std::move(timer));
        });
    }
}

}  // namespace Tasks::Detail

namespace Tasks {

Task<> NextFrame(CancellationToken token) { return MakeWait(WaitKind::NextFrame, 0, nullptr, token); }
Task<> EndOfFrame(CancellationToken token) { return MakeWait(WaitKind::EndOfFrame, 0, nullptr, token); }
Task<> Delay(double seconds, bool ignoreTimeScale, CancellationToken token) {
    return MakeWait(ignoreTimeScale ? WaitKind::RealSeconds : WaitKind::ScaledSeconds, seconds, nullptr, token);
}
Task<> WaitUntilTrue(std::function<bool()> predicate, CancellationToken token) {
    return MakeWait(WaitKind::Until, 0, std::move(predicate), token);
}
Task<> WaitWhileTrue(std::function<bool()> predicate, CancellationToken token) {
    return MakeWait(WaitKind::While, 0, std::move(predicate), token);
}

}  // namespace Tasks

}  // namespace Engine
