/*
 * Runs calls one at a time on a worker thread that stands in for the Android platform thread,
 * optionally after a number of frames. Immediate calls go straight into the worker's queue;
 * delayed ones wait in a list that the main thread checks in each Update phase and then passes on.
 * The worker thread and the frame hook are both set up on first use. Worker queue and delay list
 * have separate mutexes, and neither is held while a posted action runs.
 */
#include "platform/android/PlatformThread.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Time.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Engine::Android {

namespace {

// ---- the worker ----

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    // True while a call taken off the queue is still running. An empty queue alone would let Flush
    // return too early.
    bool busy = false;
    bool stopping = false;
    std::thread thread;
    // Stays the default id, which matches no running thread, until Run starts. It is atomic
    // because IsPlatformThread reads it without the mutex.
    std::atomic<std::thread::id> id{};

    // Drops queued calls but waits for the one that is running. The join is outside the lock
    // because the worker needs the mutex to finish its loop.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Run() {
        id = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            auto call = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // Released during the call, so that it can post further calls itself.
            lock.unlock();
            try {
                // An exception that left the thread function would end the process, so a standard
                // exception is logged and the loop goes on.
                call();
            } catch (const std::exception& e) {
                Debug::LogError(std::string("Android platform thread: a call failed: ") + e.what());
            }
            call = nullptr;  // release what the call held before telling anyone it is done
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }

    void Enqueue(std::function<void()> call) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            // Started under the lock, so two threads posting at once cannot both create the
            // worker.
            if (!thread.joinable()) thread = std::thread([this] { Run(); });
            queue.push_back(std::move(call));
        }
        wake.notify_one();
    }
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

// ---- frame delays ----

struct Delayed {
    std::int64_t dueFrame;  // -1: counted from the first frame the main thread sees it
    int frames;
    std::function<void()> action;
};

struct DelayList {
    std::mutex mutex;
    std::vector<Delayed> items;
    std::atomic<bool> hooked{false};
};

DelayList& Delays() {
    static DelayList list;
    return list;
}

// Moves the due actions out under the lock and runs them after it, so an action may add new
// delays. Those wait for a later pass.
void RunDueDelays() {
    auto& delays = Delays();
    const auto frame = Time::frameCount();
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(delays.mutex);
        for (auto it = delays.items.begin(); it != delays.items.end();) {
            // This frame counts as the first: with a delay of 3 first seen at frame 100 the action
            // is due at 102, and with a delay of 1 it runs right away.
            if (it->dueFrame < 0) it->dueFrame = frame + it->frames - 1;
            if (it->dueFrame <= frame) {
                due.push_back(std::move(it->action));
                it = delays.items.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& action : due) {
        try {
            action();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

void EnsureHooked() {
    auto& delays = Delays();
    // The exchange lets one caller through, so the hook is added once however many requests
    // arrive.
    if (delays.hooked.exchange(true)) return;
    // Late in the Update phase, so work due this frame runs after the frame's own hand-overs.
    FrameHooks::Add(
        FramePhase::Update, [] { RunDueDelays(); }, 1000);
}

}  // namespace

// A delay below 1 becomes 1. On the main thread a delay of 2 asked for in frame 100 is due at 102;
// from another thread the due frame is left open for RunDueDelays to set.
void FrameDelays::RunOnMainThread(int frames, std::function<void()> action) {
    auto& delays = Delays();
    const bool onMain = MainThreadQueue::IsMainThread();
    {
        std::lock_guard lock(delays.mutex);
        const int count = frames < 1 ? 1 : frames;
        delays.items.push_back(Delayed{onMain ? Time::frameCount() + count : -1, count, std::move(action)});
    }
    if (onMain)
        EnsureHooked();
    else if (!delays.hooked)
        MainThreadQueue::Post([] { EnsureHooked(); });
}

std::size_t FrameDelays::PendingCount() {
    auto& delays = Delays();
    std::lock_guard lock(delays.mutex);
    return delays.items.size();
}

// The frame hook stays in place, so delays added afterwards still run.
void FrameDelays::Reset() {
    auto& delays = Delays();
    std::lock_guard lock(delays.mutex);
    delays.items.clear();
}

// ---- the platform thread ----

namespace {
// Calls released by a frame delay after a reset belong to the run before it.
std::atomic<unsigned> generation{0};
}  // namespace

void PlatformThread::Post(std::function<void()> call, int afterFrames) {
    if (afterFrames <= 0) {
        TheWorker().Enqueue(std::move(call));
        return;
    }
    // Reset clears the delay list, but RunDueDelays may already have taken this action out of it.
    // Comparing the number keeps such a call from reaching the worker.
    const unsigned postedIn = generation;
    FrameDelays::RunOnMainThread(afterFrames, [postedIn, call = std::move(call)]() mutable {
        if (generation == postedIn) TheWorker().Enqueue(std::move(call));
    });
}

void PlatformThread::CallListener(std::shared_ptr<SimulatedObject> listener, std::string method,
                                  std::vector<JavaValue> args, int afterFrames) {
    if (!listener) return;
    Post(
        [listener = std::move(listener), method = std::move(method), args = std::move(args)] {
            // Caught here rather than in the worker loop so that the log can name the listener's
            // class and method.
            try {
                listener->Invoke(method, args);
            } catch (const std::exception& e) {
                Debug::LogError("Android listener " + listener->className + "." + method + " failed: " + e.what());
            }
        },
        afterFrames);
}

// Waits for queued and running calls, not for those still behind a frame delay. On the platform
// thread it returns at once, since the call asking would be waiting for itself.
void PlatformThread::Flush() {
    auto& worker = TheWorker();
    if (IsPlatformThread()) return;
    std::unique_lock lock(worker.mutex);
    worker.idle.wait(lock, [&] { return worker.stopping || (worker.queue.empty() && !worker.busy); });
}

bool PlatformThread::IsPlatformThread() { return TheWorker().id.load() == std::this_thread::get_id(); }

std::size_t PlatformThread::PendingCount() {
    auto& worker = TheWorker();
    std::size_t queued;
    {
        std::lock_guard lock(worker.mutex);
        queued = worker.queue.size() + (worker.busy ? 1 : 0);
    }
    return queued + FrameDelays::PendingCount();
}

// The generation goes up first, so delayed calls already taken from the list are turned away
// before the queue is cleared. It then waits for the running call, except on the platform thread,
// where that call is the caller.
void PlatformThread::Reset() {
    ++generation;
    FrameDelays::Reset();
    auto& worker = TheWorker();
    std::unique_lock lock(worker.mutex);
    worker.queue.clear();
    if (!IsPlatformThread()) worker.idle.wait(lock, [&] { return worker.stopping || !worker.busy; });
}

}  // namespace Engine::Android
