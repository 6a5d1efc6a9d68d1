#pragma once

// Tasks on C++20 coroutines.
//
// A function returning Task<T> starts at once and runs synchronously to its first real
// suspension. Awaiting a task that already finished does not suspend at all, so long runs of
// synchronously completing awaits use no stack. Continuations always run on the main thread:
// a task finishing on the main thread resumes its awaiters right there (through a loop that
// keeps chains of completions flat); one finishing elsewhere posts them to the main-thread
// queue, which runs in the next Update phase. Exceptions travel to the awaiter and are
// rethrown at co_await; an OperationCanceledException makes the task canceled.
//
// A coroutine member function of a class derived from Engine::Object is bound to its object:
// when the object is destroyed while the coroutine waits, the coroutine is never resumed again;
// its frame is destroyed at once and its task ends canceled, so its awaiters see a
// cancellation. A coroutine with such an object among its parameters (by reference or pointer,
// first or not) is bound the same way to the first one, and a member coroutine of a helper held in
// such an object's memory (a member of a component) is bound to that object.
//
// A task that faulted and was never observed (awaited, Result/Exception read, or marked with
// Forget) reports through the unobserved handler when its last handle goes away.
//
// g++ 12: build lambdas with captures in a statement before the co_await; no co_await inside
// brace initialisation; coroutine lambdas capture nothing; coroutine parameters by value.

#include "platform/core/CancellationToken.h"
#include "platform/core/Ref.h"

#include <atomic>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

template <class T = void>
class Task;

namespace detail {
// A bound coroutine suspended on something: linked into its owner's life while it waits.
struct BoundWait {
    Life* life = nullptr;
    BoundWait* prev = nullptr;
    BoundWait* next = nullptr;

    BoundWait() = default;
    BoundWait(const BoundWait&) = delete;
    BoundWait& operator=(const BoundWait&) = delete;

    void Link(Life& owner) noexcept {
        life = &owner;
        prev = nullptr;
        next = owner.boundWaits;
        if (next) next->prev = this;
        owner.boundWaits = this;
    }
    void Unlink() noexcept {
        if (!life) return;
        if (prev)
            prev->next = next;
        else
            life->boundWaits = next;
        if (next) next->prev = prev;
        life = nullptr;
        prev = next = nullptr;
    }
    // Called once the owner is gone, after unlinking: ends the coroutine without resuming it.
    virtual void EndForOwner() noexcept = 0;

protected:
    ~BoundWait() { Unlink(); }
};
}  // namespace detail

namespace Tasks {

using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
// Replaces the handler for failures nobody observed; an empty handler restores the default
// (Debug::LogException). Returns the previous handler. May be called on any thread.
UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);

}  // namespace Tasks

namespace Tasks::Detail {

void ReportUnobserved(std::exception_ptr error) noexcept;
bool IsCancellation(const std::exception_ptr& error) noexcept;
std::exception_ptr MakeCanceled();

// What to run when a task finishes: a suspended coroutine (owned while pending) or a callback.
struct Continuation {
    std::coroutine_handle<> handle;
    std::function<void()> callback;
    bool onMainThread = true;  // callbacks only; handles always resume on the main thread
    // Set for a coroutine bound to an object: once the object is gone it is destroyed, not resumed.
    std::shared_ptr<const Engine::detail::Life> owner;
};

// Runs a continuation now, or, when one is already running on this thread, right after it.
void Continue(Continuation continuation);
// Queues a continuation for the main thread's next Update phase.
void PostContinuation(Continuation continuation);
// Destroys a pending continuation's coroutine without running it.
void Discard(Continuation& continuation) noexcept;

// While alive, continuations started on this thread queue up and run when the outermost
// scope ends, instead of nesting on the stack.
class ResumeScope {
public:
    ResumeScope();
    ~ResumeScope();
    ResumeScope(const ResumeScope&) = delete;
    ResumeScope& operator=(const ResumeScope&) = delete;

private:
    bool owner_;
};

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase();

    TaskStatus Status() const noexcept { return status_.load(std::memory_order_acquire); }
    bool IsCompleted() const noexcept { return Status() != TaskStatus::Pending; }

    // False when the task already finished (the caller goes on at once). The id is stored
    // under the lock, before any other thread could run the continuation.
    bool AddContinuation(Continuation continuation, std::uint64_t& id);
    void RemoveContinuation(std::uint64_t id) noexcept;
    // Removes a pending continuation and tells whether it was still there (not yet dispatched).
    bool TakeContinuation(std::uint64_t id) noexcept;

    // async: continuations are posted to the next Update phase instead of running here.
    bool TrySetSucceeded(bool async);
    bool TrySetException(std::exception_ptr error, bool async);
    bool TrySetCanceled(bool async);
    // Ends a pending task as canceled and destroys its waiting coroutines without running
    // anything (test teardown).
    void Abandon() noexcept;

    std::exception_ptr Exception() const;
    void MarkObserved() noexcept;
    void MarkForgotten();
    // Rethrows the failure of a finished task; reading a pending one is a logic error.
    void ThrowIfFailed() const;

protected:
    // Derived states store their value between these two.
    bool BeginCompletion(std::unique_lock<std::mutex>& lock);
    void EndCompletion(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error, bool async);

private:
    struct Entry {
        std::uint64_t id;
        Continuation continuation;
    };
    void Dispatch(std::vector<Entry>& entries, bool async);

    mutable std::mutex mutex_;
    std::atomic<TaskStatus> status_{TaskStatus::Pending};
    std::exception_ptr error_;
    std::vector<Entry> continuations_;
    std::uint64_t nextId_ = 1;
    bool observed_ = false;
    bool forgotten_ = false;
};

template <class T>
class TaskState final : public TaskStateBase {
public:
    template <class U>
    bool TrySetResult(U&& value, bool async) {
        std::unique_lock<std::mutex> lock;
        if (!BeginCompletion(lock)) return false;
        value_.emplace(std::forward<U>(value));
        EndCompletion(lock, TaskStatus::Succeeded, nullptr, async);
        return true;
    }

    // Copyable results can be read by every awaiter; move-only ones go to the first reader.
    T GetResult() {
        MarkObserved();
        ThrowIfFailed();
        if constexpr (std::is_copy_constructible_v<T>)
            return *value_;
        else
            return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

template <class T>
using StateOf = std::conditional_t<std::is_void_v<T>, TaskStateBase, TaskState<T>>;

template <class P>
concept RoutinePromise = requires(P& p, std::coroutine_handle<> h) {
    { p.MakeResumer(h) } -> std::convertible_to<std::function<void()>>;
};

template <class P>
concept BoundPromise = requires(P& p) {
    { p.owner } -> std::convertible_to<std::shared_ptr<Engine::detail::Life>>;
};

template <class T>
class TaskAwaiter final : Engine::detail::BoundWait {
public:
    explicit TaskAwaiter(std::shared_ptr<StateOf<T>> state) noexcept : state_(std::move(state)) {}
    TaskAwaiter(TaskAwaiter&& other) noexcept : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    TaskAwaiter& operator=(const TaskAwaiter&) = delete;
    TaskAwaiter& operator=(TaskAwaiter&&) = delete;
    // A coroutine destroyed while suspended here (a stopped routine) takes its registration along.
    ~TaskAwaiter() {
        if (id_ != 0) state_->RemoveContinuation(id_);
    }

    bool await_ready() const noexcept { return !state_ || state_->IsCompleted(); }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> awaiting) {
        Continuation continuation;
        if constexpr (RoutinePromise<P>) {
            continuation.callback = awaiting.promise().MakeResumer(awaiting);
        } else {
            continuation.handle = awaiting;
            if constexpr (BoundPromise<P>) {
                if (const auto& owner = awaiting.promise().owner) {
                    continuation.owner = owner;
                    if (!owner->object) {
                        // Started on an object already gone: ends in the next Update, unresumed.
                        PostContinuation(std::move(continuation));
                        return true;
                    }
                    if (!state_->AddContinuation(std::move(continuation), id_)) return false;
                    frame_ = awaiting;
                    Link(*owner);
                    return true;
                }
            }
        }
        return state_->AddContinuation(std::move(continuation), id_);
    }

    T await_resume() {
        Unlink();
        if (!state_) throw std::logic_error("Awaited an empty task");
        if constexpr (std::is_void_v<T>) {
            MarkAndCheck();
        } else {
            return state_->GetResult();
        }
    }

private:
    void MarkAndCheck() {
        state_->MarkObserved();
        state_->ThrowIfFailed();
    }

    // This awaiter lives in the frame, so nothing of it is touched after the frame goes. When the
    // continuation was already dispatched, the resume it is queued for destroys the frame instead.
    void EndForOwner() noexcept override {
        if (!state_->TakeContinuation(id_)) return;
        id_ = 0;
        frame_.destroy();
    }

    std::shared_ptr<StateOf<T>> state_;
    std::uint64_t id_ = 0;
    std::coroutine_handle<> frame_;
};

template <class T>
struct TaskPromise;

}  // namespace Tasks::Detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = Tasks::Detail::TaskPromise<T>;
    using State = Tasks::Detail::StateOf<T>;

    Task() noexcept = default;
    explicit Task(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

    bool IsValid() const noexcept { return state_ != nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }

    // An empty task reads as pending.
    TaskStatus Status() const noexcept { return state_ ? state_->Status() : TaskStatus::Pending; }
    bool IsCompleted() const noexcept { return Status() != TaskStatus::Pending; }
    bool IsCompletedSuccessfully() const noexcept { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const noexcept { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const noexcept { return Status() == TaskStatus::Canceled; }

    // The failure of a faulted or canceled task (null otherwise); counts as observing it.
    std::exception_ptr Exception() const {
        if (!state_) return nullptr;
        state_->MarkObserved();
        return state_->Exception();
    }

    // The result of a finished task: rethrows its failure; throws std::logic_error while pending.
    T GetResult() const {
        if (!state_) throw std::logic_error("Read the result of an empty task");
        if constexpr (std::is_void_v<T>) {
            state_->MarkObserved();
            state_->ThrowIfFailed();
        } else {
            return state_->GetResult();
        }
    }
    template <class U = T>
    requires(!std::is_void_v<U>) U Result()
    const { return GetResult(); }

    // Nobody will await this task: a failure goes to the unobserved handler when it happens.
    void Forget() const {
        if (state_) state_->MarkForgotten();
    }

    Tasks::Detail::TaskAwaiter<T> operator co_await() const noexcept { return Tasks::Detail::TaskAwaiter<T>(state_); }

    // Any task can be viewed as Task<> (for WhenAll/WhenAny over mixed result types).
    template <class U = T>
    requires(!std::is_void_v<U>) operator Task<>() const noexcept { return Task<>(state_); }

    const std::shared_ptr<State>& StateHandle() const noexcept { return state_; }

    friend bool operator==(const Task& a, const Task& b) noexcept { return a.state_ == b.state_; }

private:
    std::shared_ptr<State> state_;
};

namespace Tasks::Detail {

template <class T>
struct PromiseCommon {
    std::shared_ptr<StateOf<T>> state = std::make_shared<StateOf<T>>();
    std::exception_ptr error;
    // The object a member coroutine belongs to (see the top of this file).
    std::shared_ptr<Engine::detail::Life> owner;

    PromiseCommon() = default;
    // Binds to the first engine object among the parameters, the implicit object parameter of a
    // member coroutine included, by reference or by pointer; failing that, to the object whose
    // memory holds a helper the coroutine is a member of.
    template <class... Args>
    explicit PromiseCommon(Args&... args) {
        (BindTo(args), ...);
        if (!owner) BindToHolderOfFirst(args...);
    }
    PromiseCommon(const PromiseCommon&) = delete;
    PromiseCommon& operator=(const PromiseCommon&) = delete;
    // Still holding the state means the frame was destroyed before it finished: waiters see a
    // cancellation rather than hang.
    ~PromiseCommon() {
        if (state) state->TrySetCanceled(true);
    }

    Task<T> get_return_object() { return Task<T>(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

private:
    // g++ 12 hands the implicit object parameter over with a type the type traits do not see
    // through, so objects are told by their address.
    template <class A>
    void BindTo(A& arg) {
        if (owner) return;
        if constexpr (std::is_convertible_v<decltype(std::addressof(arg)), const Engine::Object*>) {
            owner = Engine::detail::LifeOf(*std::addressof(arg));
        } else if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>) {
            if constexpr (std::is_convertible_v<std::remove_cvref_t<A>, const Engine::Object*>)
                if (arg) owner = Engine::detail::LifeOf(*arg);
        }
    }
    // A member coroutine of a helper that an engine object holds in its own memory.
    template <class A, class... Rest>
    void BindToHolderOfFirst(A& first, Rest&...) {
        if constexpr (std::is_class_v<std::remove_cvref_t<A>>)
            owner = Engine::detail::LifeHolding(static_cast<const void*>(std::addressof(first)), sizeof(first));
    }
    void BindToHolderOfFirst() {}
};

// The frame goes away first (parameters released), then the outcome is published.
template <class T>
struct TaskFinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise<T>> frame) noexcept {
        auto& promise = frame.promise();
        auto state = std::move(promise.state);
        auto error = promise.error;
        if constexpr (std::is_void_v<T>) {
            frame.destroy();
            if (error)
                state->TrySetException(error, false);
            else
                state->TrySetSucceeded(false);
        } else {
            auto result = std::move(promise.result);
            frame.destroy();
            if (error || !result)
                state->TrySetException(
                    error ? error : std::make_exception_ptr(std::logic_error("Task ended without a result")), false);
            else
                state->TrySetResult(std::move(*result), false);
        }
    }
    void await_resume() const noexcept {}
};

template <class T>
struct TaskPromise : PromiseCommon<T> {
    using PromiseCommon<T>::PromiseCommon;
    std::optional<T> result;
    void return_value(T value) { result.emplace(std::move(value)); }
    TaskFinalAwaiter<T> final_suspend() noexcept { return {}; }
};

template <>
struct TaskPromise<void> : PromiseCommon<void> {
    using PromiseCommon<void>::PromiseCommon;
    void return_void() noexcept {}
    TaskFinalAwaiter<void> final_suspend() noexcept { return {}; }
};

}  // namespace Tasks::Detail

namespace Tasks {

inline Task<> CompletedTask() {
    auto state = std::make_shared<Detail::TaskStateBase>();
    state->TrySetSucceeded(false);
    return Task<>(state);
}

template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    auto state = std::make_shared<Detail::TaskState<std::decay_t<T>>>();
    state->TrySetResult(std::forward<T>(value), false);
    return Task<std::decay_t<T>>(state);
}

template <class T = void>
Task<T> FromException(std::exception_ptr error) {
    auto state = std::make_shared<Detail::StateOf<T>>();
    state->TrySetException(std::move(error), false);
    return Task<T>(state);
}

template <class T = void>
Task<T> FromCanceled() {
    auto state = std::make_shared<Detail::StateOf<T>>();
    state->TrySetCanceled(false);
    return Task<T>(state);
}

}  // namespace Tasks

}  // namespace Engine
