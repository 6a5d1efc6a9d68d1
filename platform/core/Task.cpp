/*
 * Carries a task from pending to one final status and runs or discards whatever waits on it. A
 * completion changes the state and takes the continuations under the task's mutex, then dispatches
 * them after unlocking. Continuations resumed in place go through a per-thread queue, so a chain
 * of finishing tasks runs in turn instead of nesting. Failures that nobody observed go to a
 * replaceable process-wide handler, or to the log when none is set.
 */
#include "platform/core/Task.h"

#include "platform/core/Debug.h"
#include "platform/core/MainThreadQueue.h"

#include <algorithm>
#include <deque>

namespace Engine::Tasks {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}
UnobservedExceptionHandler& Handler() {
    static UnobservedExceptionHandler handler;
    return handler;
}

// Rethrowing is the way to recover the type behind an exception_ptr. The pointer must not be null,
// which ReportUnobserved checks first.
void DefaultUnobserved(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("A task failed with an exception of unknown type and nobody awaited it");
    }
}

// The resume loop of one thread (in practice the main thread).
struct ResumeLoop {
    // True while a ResumeScope on this thread is open or draining; new continuations are then
    // queued.
    bool active = false;
    std::deque<Detail::Continuation> pending;
};
thread_local ResumeLoop loop;

void Run(Detail::Continuation& c) noexcept {
    try {
        if (c.handle) {
            // The handle is cleared before use, because the coroutine frame may be gone once
            // resume or destroy returns.
            auto handle = std::exchange(c.handle, {});
            // When the owner's object no longer exists, the coroutine is destroyed without running
            // any more of its body.
            if (c.owner && !c.owner->object)
                handle.destroy();
            else
                handle.resume();
        } else if (c.callback)
            c.callback();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("A task continuation threw an exception of unknown type");
    }
}

}  // namespace

UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) {
    std::lock_guard lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

namespace Detail {

void ReportUnobserved(std::exception_ptr error) noexcept {
    // Cancellation counts as a normal ending and is not reported.
    if (!error || IsCancellation(error)) return;
    UnobservedExceptionHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        // Copied under the lock and called outside it, so a handler may itself replace the handler
        // without deadlock.
        handler = Handler();
    }
    try {
        if (handler)
            handler(error);
        else
            DefaultUnobserved(error);
    } catch (...) {
        // A failing handler must not take the process down from a destructor.
    }
}

bool IsCancellation(const std::exception_ptr& error) noexcept {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::exception_ptr MakeCanceled() { return std::make_exception_ptr(OperationCanceledException()); }

// Only the outermost scope on a thread owns the loop; nested ones leave the draining to it.
ResumeScope::ResumeScope() : owner_(!loop.active) { loop.active = true; }

ResumeScope::~ResumeScope() {
    if (!owner_) return;
    while (!loop.pending.empty()) {
        // Taken off the queue before it runs, since running it may append more. If A's resumption
        // readies B and C, both wait until A returns, then run in that order, and the stack stays
        // flat.
        auto next = std::move(loop.pending.front());
        loop.pending.pop_front();
        Run(next);
    }
    loop.active = false;
}

void Continue(Continuation continuation) {
    if (loop.active) {
        loop.pending.push_back(std::move(continuation));
        return;
    }
    ResumeScope scope;
    Run(continuation);
}

// Ends a waiting coroutine by destroying its frame, without resuming it.
void Discard(Continuation& continuation) noexcept {
    if (continuation.handle) std::exchange(continuation.handle, {}).destroy();
    continuation.callback = nullptr;
}

TaskStateBase::~TaskStateBase() {
    // A failure reported earlier through MarkForgotten or EndCompletion has observed_ set, so it
    // is not reported twice.
    if (Status() == TaskStatus::Faulted && !observed_) ReportUnobserved(error_);
    for (auto& entry : continuations_) Discard(entry.continuation);
}

bool TaskStateBase::AddContinuation(Continuation continuation, std::uint64_t& id) {
    std::lock_guard lock(mutex_);
    // Checked under the same mutex that completion holds, so a continuation is either stored in
    // time to be dispatched or refused. On false, `id` is untouched and the caller must go on by
    // itself.
    if (Status() != TaskStatus::Pending) return false;
    id = nextId_++;
    continuations_.push_back({id, std::move(continuation)});
    return true;
}

void TaskStateBase::RemoveContinuation(std::uint64_t id) noexcept {
    // Declared outside the locked block, so its callback is destroyed after the mutex is released.
    Continuation removed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = continuations_.begin(); it != continuations_.end(); ++it) {
            if (it->id == id) {
                removed = std::move(it->continuation);
                continuations_.erase(it);
                break;
            }
        }
    }
    // The awaiting coroutine is being destroyed by its owner; only forget it.
    removed.handle = {};
}

// True means the caller got the continuation before completion did and now decides the coroutine's
// fate; false means it is no longer stored here.
bool TaskStateBase::TakeContinuation(std::uint64_t id) noexcept {
    Continuation taken;
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::find_if(continuations_.begin(), continuations_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == continuations_.end()) return false;
        taken = std::move(it->continuation);
        continuations_.erase(it);
    }
    taken.handle = {};  // the caller ends the coroutine itself
    return true;
}

// Hands the lock back held in both cases. The first completion wins, and later ones see a final
// status and get false.
bool TaskStateBase::BeginCompletion(std::unique_lock<std::mutex>& lock) {
    lock = std::unique_lock(mutex_);
    return Status() == TaskStatus::Pending;
}

void TaskStateBase::EndCompletion(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error,
                                  bool async) {
    error_ = std::move(error);
    // The error is written before this release store, so a thread that reads the final status with
    // acquire order also sees the error.
    status_.store(status, std::memory_order_release);
    auto entries = std::move(continuations_);
    continuations_.clear();
    std::exception_ptr report;
    // A forgotten task reports its failure at once, without waiting for the destructor.
    if (status == TaskStatus::Faulted && forgotten_ && !observed_) {
        observed_ = true;
        report = error_;
    }
    // Handlers and continuations may call back into this task, which would deadlock if the mutex
    // were still held.
    lock.unlock();
    if (report) ReportUnobserved(report);
    Dispatch(entries, async);
}

void TaskStateBase::Dispatch(std::vector<Entry>& entries, bool async) {
    if (entries.empty()) return;
    const bool inline_ = !async && MainThreadQueue::IsMainThread();
    for (auto& entry : entries) {
        auto& c = entry.continuation;
        // Coroutines and main-thread callbacks run in place only for a synchronous completion on
        // the main thread. Plain callbacks run on whichever thread completes the task, unless
        // `async` asks for posting.
        if (c.handle || c.onMainThread) {
            if (inline_)
                Continue(std::move(c));
            else
                PostContinuation(std::move(c));
        } else if (async) {
            PostContinuation(std::move(c));
        } else {
            Run(c);
        }
    }
}

bool TaskStateBase::TrySetSucceeded(bool async) {
    std::unique_lock<std::mutex> lock;
    if (!BeginCompletion(lock)) return false;
    EndCompletion(lock, TaskStatus::Succeeded, nullptr, async);
    return true;
}

bool TaskStateBase::TrySetException(std::exception_ptr error, bool async) {
    // Guarantees that a failed task has something to rethrow.
    if (!error) error = std::make_exception_ptr(std::logic_error("Task failed without an exception"));
    // A cancellation exception ends the task as Canceled, so it never counts as an unobserved
    // failure.
    const auto status = IsCancellation(error) ? TaskStatus::Canceled : TaskStatus::Faulted;
    std::unique_lock<std::mutex> lock;
    if (!BeginCompletion(lock)) return false;
    EndCompletion(lock, status, std::move(error), async);
    return true;
}

bool TaskStateBase::TrySetCanceled(bool async) {
    std::unique_lock<std::mutex> lock;
    if (!BeginCompletion(lock)) return false;
    EndCompletion(lock, TaskStatus::Canceled, MakeCanceled(), async);
    return true;
}

// Cancels a task that will never be completed. Unlike TrySetCanceled it runs no continuation:
// waiting coroutines are destroyed, outside the lock because their destructors may reach this
// state again.
void TaskStateBase::Abandon() noexcept {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        if (Status() != TaskStatus::Pending) return;
        try {
            error_ = MakeCanceled();
        } catch (...) {}
        status_.store(TaskStatus::Canceled, std::memory_order_release);
        entries = std::move(continuations_);
        continuations_.clear();
    }
    for (auto& entry : entries) Discard(entry.continuation);
}

std::exception_ptr TaskStateBase::Exception() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void TaskStateBase::MarkObserved() noexcept {
    std::lock_guard lock(mutex_);
    observed_ = true;
}

void TaskStateBase::MarkForgotten() {
    std::exception_ptr report;
    {
        std::lock_guard lock(mutex_);
        forgotten_ = true;
        // Covers a failure that came before the forgetting; EndCompletion covers the opposite
        // order.
        if (Status() == TaskStatus::Faulted && !observed_) {
            observed_ = true;
            report = error_;
        }
    }
    if (report) ReportUnobserved(report);
}

// Cancellation is thrown as well, from its stored exception. Throwing here does not mark the
// failure as observed; that takes MarkObserved.
void TaskStateBase::ThrowIfFailed() const {
    const auto status = Status();
    if (status == TaskStatus::Pending) throw std::logic_error("Read the result of a task that has not finished");
    if (status == TaskStatus::Succeeded) return;
    std::rethrow_exception(Exception());
}

}  // namespace Detail
}  // namespace Engine::Tasks
