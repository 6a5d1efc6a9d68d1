#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

// A fixed set of worker threads running queued work items in order of arrival. A work item that throws
// is logged to the engine console and the worker goes on. Shutdown stops taking new items, lets the
// workers finish everything queued before it, and joins them; the destructor does the same.
class ThreadPool {
public:
    explicit ThreadPool(int workerCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // False (and the item is dropped) once shutdown has begun.
    bool Queue(std::function<void()> work);
    // Idempotent and safe from several threads. Called from one of the pool's own workers it only stops
    // the intake; a pool destroyed by its own worker lets its workers finish on their own (the queue they
    // share outlives the pool object).
    void Shutdown();
    int WorkerCount() const { return static_cast<int>(workers_.size()); }
    bool IsCurrentThreadWorker() const;

    // The process-wide pool: between 2 and 8 workers (by the hardware's thread count), started on first
    // use. The application shuts it down at quit (ShutdownDefault), before the objects its work items
    // may touch are gone; at exit it is shut down again as a last resort.
    static ThreadPool& Default();
    static bool QueueUserWorkItem(std::function<void()> work);
    static void ShutdownDefault();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> queue;
        bool stopping = false;
    };
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::thread> workers_;
    std::vector<std::thread::id> workerIds_;  // fixed at construction; join() clears the threads' own ids
    std::mutex joinMutex_;
};

}  // namespace Engine
