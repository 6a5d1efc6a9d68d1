#pragma once

#include "platform/core/Task.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Engine {

// A task completed by hand. Completing it never runs a continuation inline: the task reads as
// finished at once, and its awaiters resume in the next Update phase on the main thread. So a
// source resolved inside an event handler continues its awaiters only after the handler and
// the raise returned. Any thread may complete it; the first completion wins.
//
// Copies share one source. When the last copy goes away without completing it, its task
// becomes canceled, so awaiters are not left waiting for something nobody can deliver.
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : producer_(std::make_shared<Producer>()) {}

    Engine::Task<T> Task() const { return Engine::Task<T>(producer_->state); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        return producer_->state->TrySetResult(std::move(value), true);
    }
    template <class U = T>
    requires(std::is_void_v<U>) bool TrySetResult() { return producer_->state->TrySetSucceeded(true); }
    bool TrySetException(std::exception_ptr error) { return producer_->state->TrySetException(std::move(error), true); }
    bool TrySetCanceled() { return producer_->state->TrySetCanceled(true); }

    // The Set forms throw std::logic_error when the source was already completed.
    template <class U = T>
    requires(!std::is_void_v<U>) void SetResult(U value) { Check(TrySetResult(std::move(value))); }
    template <class U = T>
    requires(std::is_void_v<U>) void SetResult() { Check(TrySetResult()); }
    void SetException(std::exception_ptr error) { Check(TrySetException(std::move(error))); }
    void SetCanceled() { Check(TrySetCanceled()); }

    bool IsCompleted() const { return producer_->state->IsCompleted(); }

private:
    struct Producer {
        std::shared_ptr<Tasks::Detail::StateOf<T>> state = std::make_shared<Tasks::Detail::StateOf<T>>();
        Producer() = default;
        Producer(const Producer&) = delete;
        Producer& operator=(const Producer&) = delete;
        ~Producer() { state->TrySetCanceled(true); }
    };

    static void Check(bool completed) {
        if (!completed) throw std::logic_error("The completion source was already completed");
    }

    std::shared_ptr<Producer> producer_;
};

}  // namespace Engine
