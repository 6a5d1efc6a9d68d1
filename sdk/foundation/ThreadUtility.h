#pragma once

#include "platform/core/Task.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantorin::Utility {

// Hands work from other threads to the main thread. Producers append to one callback list with
// compare-and-swap; the SDK's per-frame host takes the whole list over in one atomic exchange and
// runs it once per frame. No locks.
class ThreadUtility {
public:
    using Callback = std::function<void()>;

    // Records the calling thread as the main thread; the SDK's load hook calls it after the first scene.
    static void SetMainThreadId();
    static bool IsMainThread();

    // On the main thread the callback runs at once; elsewhere it waits for the next drain. Until the
    // id is recorded every thread counts as another thread.
    static void ExecuteOnMainThread(Callback callback);
    // Runs what was queued, in arrival order; what arrives meanwhile waits for the next drain. Each
    // callback is guarded, so one that throws is logged and the rest still run.
    static void InvokeAwaitingCallbacks();

    // The queued callbacks, in arrival order (a snapshot).
    static std::vector<Callback> AwaitingCallbacks();
    static bool WasDispatched();

    // Runs the method on a new thread named `threadName` and then calls `callback` there; the
    // outcome is logged as "[Thread / name] Result: ...". The caller owns the returned thread.
    static std::thread RunMethodInThread(Callback targetMethod, std::string threadName, Callback callback = {});
    // The same for a method that returns a task, which the thread waits for.
    static std::thread RunMethodInThreadAsync(std::function<::Engine::Task<>()> targetMethod, std::string threadName,
                                              Callback callback = {});

    // Back to the state at process start: queue empty, never drained, no main thread. For tests.
    static void ResetForTests();
};

}  // namespace Vantorin::Utility
