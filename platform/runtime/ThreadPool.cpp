/*
 * Worker threads loop over one queue kept in a shared State, whose mutex guards both the queue and
 * the stop flag. Queue adds an item and wakes one worker, while Shutdown sets the flag, wakes them
 * all and joins them. A worker leaves its loop only when the flag is set and the queue is empty.
 */
#include "platform/runtime/ThreadPool.h"

#include "platform/core/Debug.h"

#include <algorithm>
#include <exception>

namespace Engine {

ThreadPool::ThreadPool(int workerCount) {
    const int count = std::max(workerCount, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back(Run, state_);
    // Nothing can be queued before the constructor returns, so no work item sees this list
    // half-filled.
    for (const auto& worker : workers_) workerIds_.push_back(worker.get_id());
}

ThreadPool::~ThreadPool() {
    Shutdown();
    // Still joinable only when the pool is destroyed by one of its own workers.
    for (auto& worker : workers_)
        if (worker.joinable()) worker.detach();
}

bool ThreadPool::Queue(std::function<void()> work) {
    if (!work) return false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return false;
        state_->queue.push_back(std::move(work));
    }
    state_->wake.notify_one();
    return true;
}

bool ThreadPool::IsCurrentThreadWorker() const {
    const auto self = std::this_thread::get_id();
    return std::find(workerIds_.begin(), workerIds_.end(), self) != workerIds_.end();
}

void ThreadPool::Shutdown() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // A thread cannot join itself, so a worker returns here.
    if (IsCurrentThreadWorker()) return;
    // Serialises callers; a later one finds the threads no longer joinable.
    std::lock_guard lock(joinMutex_);
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
}

void ThreadPool::Run(std::shared_ptr<State> state) {
    while (true) {
        // Declared inside the loop so an item's captures are released before the next wait.
        std::function<void()> work;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&state] { return state->stopping || !state->queue.empty(); });
            if (state->queue.empty()) return;  // stopping and drained
            work = std::move(state->queue.front());
            state->queue.pop_front();
        }
        try {
            work();
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        } catch (...) {
            Debug::LogError("A thread pool work item failed with an unknown exception.");
        }
    }
}

ThreadPool& ThreadPool::Default() {
    // A hardware count of 0 (unknown) gives 2 workers, 16 gives 8.
    static ThreadPool pool(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)));
    return pool;
}

bool ThreadPool::QueueUserWorkItem(std::function<void()> work) { return Default().Queue(std::move(work)); }

void ThreadPool::ShutdownDefault() { Default().Shutdown(); }

}  // namespace Engine
