#pragma once

#include <cstddef>
#include <functional>

namespace Engine {

// Hands work to the main thread. Anything posted runs in the main thread's next Update phase
// (after the task waits of that frame); work posted while the queue is being drained waits for
// the following frame, so a callback that posts itself again cannot stall a frame.
class MainThreadQueue {
public:
    // Any thread. An exception thrown by the action is logged and the drain goes on.
    static void Post(std::function<void()> action);

    // The main thread is the one that started the process, unless the frame loop binds another.
    static bool IsMainThread();
    static void BindToCurrentThread();

    static std::size_t PendingCount();

    // Frame loop side (called from the task scheduler's Update hook).
    static void Drain();
    // Drops queued work without running it; coroutines waiting in it are destroyed.
    static void Clear();
};

}  // namespace Engine
