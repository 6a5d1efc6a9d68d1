/*
 * Runs coroutines step by step for an owner and settles how each one ends. Start registers a
 * shared control record and runs the first step; later wakeups come back through ResumeRoutine,
 * which passes a completed or stopped routine to Finish. Finish detaches it from the host,
 * destroys the frame, records the outcome and then publishes it to whoever asked for completion. A
 * stop requested during a step is carried out once that step returns, because an executing frame
 * cannot be destroyed.
 */
#include "platform/core/Routine.h"

#include "platform/core/Debug.h"

#include <algorithm>

namespace Engine {

namespace Tasks::Detail {

// State shared by the host, the handles and pending wakeups. An empty root means the frame is
// gone, a null host means it is no longer listed, and outcome stays Pending until Finish.
struct RoutineControl {
    RoutineHost* host = nullptr;
    const Object* context = nullptr;
    Routine::Handle root;
    bool running = false;
    bool stopRequested = false;
    TaskStatus outcome = TaskStatus::Pending;
    std::exception_ptr error;
    std::shared_ptr<TaskStateBase> completion;

    void Detach() {
        if (host) host->Detach(this);
    }
};

namespace {

void Publish(RoutineControl& c) {
    auto completion = c.completion;
    if (!completion) return;
    switch (c.outcome) {
        case TaskStatus::Succeeded: completion->TrySetSucceeded(false); break;
        case TaskStatus::Faulted: completion->TrySetException(c.error, false); break;
        default: completion->TrySetCanceled(false); break;
    }
}

void LogFailure(const std::exception_ptr& error, const Object* context) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Debug::LogException(e, context);
    } catch (...) {
        Debug::LogError("A routine threw an exception of unknown type", context);
    }
}

// Takes error by value because it may come from the promise inside the frame destroyed here. Root
// is emptied before the destroy, so a destructor that tries to stop or resume this routine finds
// nothing to act on.
void Finish(const std::shared_ptr<RoutineControl>& c, std::exception_ptr error) {
    c->Detach();
    auto root = std::exchange(c->root, {});
    c->stopRequested = true;
    const bool ranToEnd = root && root.done();
    if (root) root.destroy();  // locals and nested routines go now
    if (error && !IsCancellation(error)) {
        c->outcome = TaskStatus::Faulted;
        c->error = error;
        LogFailure(error, c->context);
    } else {
        // A routine that reached its end through a cancellation exception still counts as
        // canceled, and is not logged.
        c->outcome = ranToEnd && !error ? TaskStatus::Succeeded : TaskStatus::Canceled;
    }
    Publish(*c);
}

void StopControl(const std::shared_ptr<RoutineControl>& c) {
    if (!c->root) return;
    c->stopRequested = true;
    if (c->running)
        c->Detach();  // ends at its next suspension
    else
        Finish(c, nullptr);
}

}  // namespace

void ResumeRoutine(const std::shared_ptr<RoutineControl>& control, std::coroutine_handle<> frame) {
    // Own reference, so the record outlives the step even if the host drops its entry meanwhile.
    auto c = control;
    if (!c->root || c->stopRequested || c->running) return;
    ResumeScope scope;
    c->running = true;
    frame.resume();
    c->running = false;
    if (!c->root) return;
    // Tests the root, not the resumed frame, which may belong to a nested routine. Being done wins
    // over a stop request: a routine that stops itself and then returns without suspending counts
    // as succeeded.
    if (c->root.done())
        Finish(c, c->root.promise().error);
    else if (c->stopRequested)
        Finish(c, nullptr);
}

}  // namespace Tasks::Detail

using Tasks::Detail::RoutineControl;

void Routine::FinalAwaiter::await_suspend(Handle frame) noexcept {
    auto& promise = frame.promise();
    // A root has no parent and just stays suspended, so that ResumeRoutine sees it done. During
    // starting, the parent continues by itself, and queueing it too would resume it twice.
    if (!promise.parent || promise.starting) return;
    // Queued behind the running step, never nested: the parent destroys this frame.
    Tasks::Detail::Continuation c;
    c.callback = promise.MakeResumer(promise.parent);
    Tasks::Detail::Continue(std::move(c));
}

bool Routine::NestedAwaiter::await_suspend(Handle parent) {
    auto& promise = child.promise();
    promise.parent = parent;
    // Sharing the control makes wakeups of the child obey the same stop flag as the root.
    promise.control = parent.promise().control;
    promise.starting = true;
    child.resume();
    promise.starting = false;
    // False lets the parent carry on at once when the child finished in its first step.
    return !child.done();
}

void Routine::NestedAwaiter::await_resume() {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

bool RoutineHandle::IsRunning() const { return control_ && control_->root && !control_->stopRequested; }

Task<> RoutineHandle::Completion() const {
    if (!control_) return Tasks::CompletedTask();
    auto& c = *control_;
    if (!c.completion) {
        c.completion = std::make_shared<Tasks::Detail::TaskStateBase>();
        c.completion->MarkObserved();
        // The routine ended before anyone asked, so its stored outcome is delivered now; otherwise
        // Finish does it.
        if (c.outcome != TaskStatus::Pending) Tasks::Detail::Publish(c);
    }
    return Task<>(c.completion);
}

RoutineHost::~RoutineHost() { StopAll(); }

RoutineHandle RoutineHost::Start(Routine routine) {
    auto frame = routine.Release();
    if (!frame) return {};
    auto c = std::make_shared<RoutineControl>();
    c->host = this;
    c->context = context_;
    c->root = frame;
    // Must precede the first step, since waits build their resumers from this control.
    frame.promise().control = c;
    routines_.push_back(c);
    RoutineHandle handle;
    handle.control_ = c;
    Tasks::Detail::ResumeRoutine(c, frame);
    return handle;
}

void RoutineHost::Stop(const RoutineHandle& handle) {
    auto c = handle.control_;
    // Finishing clears host, so this check covers ended routines as well as those of another host.
    if (!c || c->host != this) return;
    Tasks::Detail::ResumeScope scope;  // whoever awaited it resumes after the stop completed
    Tasks::Detail::StopControl(c);
}

void RoutineHost::StopAll() {
    Tasks::Detail::ResumeScope scope;
    // Destructors of stopped routines may start new ones here; those are stopped too.
    while (!routines_.empty()) {
        // Iterates over a separate list, so routines started by destructors cannot invalidate the
        // loop; they land in routines_ for the next pass.
        auto list = std::exchange(routines_, {});
        for (auto& c : list) {
            c->host = nullptr;
            c->stopRequested = true;  // none of them may resume while the others are stopped
        }
        // A routine that called StopAll from its own step is skipped here; ResumeRoutine finishes
        // it when the step returns.
        for (auto& c : list)
            if (c->root && !c->running) Tasks::Detail::Finish(c, nullptr);
    }
}

void RoutineHost::Detach(RoutineControl* control) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [control](const auto& c) { return c.get() == control; });
    // Erasing drops the host's reference, so the caller must hold another for the write below.
    if (it != routines_.end()) routines_.erase(it);
    control->host = nullptr;
}

}  // namespace Engine
