#pragma once

#include "platform/android/AndroidBridge.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Android {

// The Android side's own thread. Simulations call our listeners from here, never from the main
// thread, one call at a time in the order they were posted. A call may wait a number of frames of the
// main loop first, so a test times an answer in frames; Flush waits until every call that is due has
// been delivered, so no test sleeps.
//
//   PlatformThread::CallListener(listener, "OnReviewFlowFinished", {}, 3);  // released in frame 3
//   host.Step(3);
//   PlatformThread::Flush();  // delivered now; what it handed to the main thread runs next frame
class PlatformThread {
public:
    // Runs `call` on the platform thread: at once, or in the Update phase `afterFrames` frames from
    // now. An exception from it is logged.
    static void Post(std::function<void()> call, int afterFrames = 0);
    // Invokes a method of a listener (a JavaProxy) on the platform thread.
    static void CallListener(std::shared_ptr<SimulatedObject> listener, std::string method, std::vector<JavaValue> args,
                             int afterFrames = 0);
    // Waits until every call released so far has run (calls still waiting for their frame stay
    // queued). Returns at once on the platform thread itself.
    static void Flush();
    static bool IsPlatformThread();
    // Calls not delivered yet, waiting for their frame or queued.
    static std::size_t PendingCount();
    // Drops every call not delivered yet (waits for one that is running).
    static void Reset();
};

// Work for the main thread `frames` frames from now (at least one), run in that frame's Update phase.
// Simulated plugins answer through it. Any thread may add work; from another thread the count starts
// with the next frame the main thread sees.
class FrameDelays {
public:
    static void RunOnMainThread(int frames, std::function<void()> action);
    static std::size_t PendingCount();
    // Drops work not run yet.
    static void Reset();
};

}  // namespace Engine::Android
