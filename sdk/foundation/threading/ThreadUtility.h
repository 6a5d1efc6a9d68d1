#pragma once

#include "platform/core/Task.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantorin::Utility {

// Hands work from other threads to the main thread. Producers extend the callback list with a
// compare-and-swap; the SDK's per-frame host takes the whole list over in one atomic exchange and runs
// it once per frame. No locks.
class ThreadUtility {
public:
    using Callback = std::function<void()>;

    // Records the calling thread as the main thread; the SDK's load hook calls it after the first scene.
    static void SetMainThreadId();
    // Until the main thread is recorded every thread counts as another thread.
    static bool IsMainThread();
    // A small number of our own for every thread that asks (1, 2, ...), fixed for its life.
    static std::int32_t CurrentThreadId();

    // On the main thread the callback runs before this returns; elsewhere it waits for the next drain.
    static void ExecuteOnMainThread(Callback callback);
    // Runs every callback queued before the call, in arrival order (main thread); what arrives
    // meanwhile waits for the next drain. Each callback is guarded: one that throws is logged and the
    // rest of the batch still runs.
    static void InvokeAwaitingCallbacks();

    // The queued callbacks, in arrival order (a snapshot).
    static std::vector<Callback> AwaitingCallbacks();
    static bool WasDispatched() { return wasDispatched.load(); }

    // A new thread named after `name` runs the method, then `callback` on that thread; the outcome is
    // logged as "[Thread / name] Result: ...". The caller owns the thread (join or detach).
    static std::thread RunMethodInThread(std::string name, Callback targetMethod, Callback callback);
    // As above for a method returning a task; the thread waits for the task to end.
    static std::thread RunMethodInThreadAsync(std::string name, std::function<::Engine::Task<>()> targetMethod,
                                              Callback callback);

    // Back to the state at process start: queue empty, never drained, no main thread. For tests.
    static void ResetForTests();

private:
    using CallbackList = std::vector<Callback>;

    static inline std::atomic<bool> wasDispatched{false};
    static inline std::atomic<std::int32_t> mainThreadId{0};  // 0: not recorded yet
    static inline std::atomic<std::int64_t> lastDrainFrame{-1};
    static inline std::atomic<std::shared_ptr<const CallbackList>> awaitingCallbacks{
        std::make_shared<const CallbackList>()};
};

}  // namespace Vantorin::Utility
