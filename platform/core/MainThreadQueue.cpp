/*
 * Gathers continuations from any thread under one mutex and runs them in batches on the thread
 * that calls Drain. Post wraps a plain function as a continuation, so functions and waiting
 * coroutines share one list and keep their order. Drain and Clear swap the whole list out and work
 * on it unlocked, so what they run or destroy can post again without a deadlock.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/core/Task.h"
#include "platform/core/TaskScheduler.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {
namespace {

// First touched during static initialisation (below), which runs on the process's main thread.
std::atomic<std::thread::id>& MainThread() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Function-local statics are built on first use, so other files can post during their own static
// initialisation.
std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}
// Touch the list only with QueueMutex held.
std::vector<Tasks::Detail::Continuation>& Queue() {
    static std::vector<Tasks::Detail::Continuation> queue;
    return queue;
}

// Anything that posts work links this file, so the scheduler's frame hooks are always in place.
const bool hooksRegistered = (MainThread(), TaskScheduler::RegisterFrameHooks());

}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    // An empty function would throw when called, so it is never queued.
    if (!action) return;
    Tasks::Detail::Continuation c;
    c.callback = std::move(action);
    Tasks::Detail::PostContinuation(std::move(c));
}

bool MainThreadQueue::IsMainThread() {
    return std::this_thread::get_id() == MainThread().load(std::memory_order_relaxed);
}

void MainThreadQueue::BindToCurrentThread() { MainThread().store(std::this_thread::get_id()); }

std::size_t MainThreadQueue::PendingCount() {
    std::lock_guard lock(QueueMutex());
    return Queue().size();
}

void MainThreadQueue::Drain() {
    (void)hooksRegistered;
    std::vector<Tasks::Detail::Continuation> batch;
    {
        std::lock_guard lock(QueueMutex());
        batch.swap(Queue());
    }
    for (auto& c : batch) Tasks::Detail::Continue(std::move(c));
}

void MainThreadQueue::Clear() {
    std::vector<Tasks::Detail::Continuation> dropped;
    {
        std::lock_guard lock(QueueMutex());
        dropped.swap(Queue());
    }
    for (auto& c : dropped) Tasks::Detail::Discard(c);
}

namespace Tasks::Detail {

void PostContinuation(Continuation continuation) {
    std::lock_guard lock(QueueMutex());
    Queue().push_back(std::move(continuation));
}

}  // namespace Tasks::Detail

}  // namespace Engine
