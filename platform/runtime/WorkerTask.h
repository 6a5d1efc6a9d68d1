#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/runtime/ThreadPool.h"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine::Tasks {

// Runs `work` on a worker of the pool (the process-wide one unless another is given) and returns a task
// for its outcome. The task reads as finished from the moment the work ends, on the worker; its awaiters
// always continue on the main thread, in the next Update phase. A result or failure of the work becomes
// the task's; an OperationCanceledException makes it canceled, as does a pool that no longer takes work
// (the application quitting).
//
// The work runs off the main thread: it must own what it touches (take it by value) and leave scene
// objects and engine textures alone. Nothing stops it once it runs; a caller that is gone by then simply
// is not resumed (a bound member coroutine), and the result is dropped with the task.
template <class F>
requires std::invocable<F&>
auto RunOnWorker(F work, ThreadPool& pool = ThreadPool::Default()) -> Task<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    auto state = std::make_shared<Detail::StateOf<T>>();
    auto run = [state, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                state->TrySetSucceeded(true);
            } else {
                state->TrySetResult(work(), true);
            }
        } catch (const OperationCanceledException&) {
            state->TrySetCanceled(true);
        } catch (...) {
            state->TrySetException(std::current_exception(), true);
        }
    };
    if (!pool.Queue(std::move(run))) state->TrySetCanceled(false);
    return Task<T>(state);
}

}  // namespace Engine::Tasks
