#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine {

namespace Tasks::Detail {
class CancellationState;
}

// Drives frame-timed waits and the main-thread queue from the frame hooks. Each Update phase
// (ahead of other Update hooks) fires due CancelAfter timers, then completes due waits in the
// order they were registered (their awaiters resume right there), then drains the main-thread
// queue. The EndOfFrame phase completes end-of-frame waits.
class TaskScheduler {
public:
    static constexpr int HookOrder = -100;

    // Test hosts call this between tests (with Time::Reset): pending waits, timers and queued
    // work are dropped without running anything; coroutines suspended on them are destroyed.
    static void Reset();

    // Waits still registered (a wait whose task nobody holds any more is not counted).
    static std::size_t PendingWaitCount();

    // Frame side.
    static void RunUpdate();
    static void RunEndOfFrame();
    static bool RegisterFrameHooks();
};

namespace Tasks::Detail {
// The timer of CancellationTokenSource::CancelAfter; a newer generation replaces an older one.
void AddCancelTimer(std::weak_ptr<CancellationState> state, std::uint64_t generation, double seconds, bool realtime);
}  // namespace Tasks::Detail

}  // namespace Engine
