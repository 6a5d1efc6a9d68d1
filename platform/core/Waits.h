#pragma once

// Frame-timed waits. Each returns a task that is already running when the call returns, so it
// can be awaited (from a task or a routine) or raced with WhenAny. Waits are tested in the
// Update phase, never in the frame they were created in; time counts from that frame's end.
// A cancelled token completes the wait with OperationCanceledException at the awaiter: at once
// when it was cancelled before the call, otherwise in the next Update phase.
// A wait nobody holds any more (its awaiter was destroyed) stops being tested.
// Create waits on the main thread; one created elsewhere is registered at the next Update.

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"

#include <functional>

namespace Engine::Tasks {

// Resumes in the next frame's Update phase.
Task<> NextFrame(CancellationToken token = {});
// Resumes in this frame's EndOfFrame phase (the next frame's when that phase already runs).
Task<> EndOfFrame(CancellationToken token = {});
// Scaled game time (stands still while the time scale is 0), or real time with ignoreTimeScale.
// Zero or less waits one frame.
Task<> Delay(double seconds, bool ignoreTimeScale = false, CancellationToken token = {});
inline Task<> Delay(double seconds, CancellationToken token) { return Delay(seconds, false, std::move(token)); }
inline Task<> WaitScaledSeconds(double seconds, CancellationToken token = {}) {
    return Delay(seconds, false, std::move(token));
}
inline Task<> WaitRealSeconds(double seconds, CancellationToken token = {}) {
    return Delay(seconds, true, std::move(token));
}
// The predicate is tested once per frame in the Update phase, starting with the next frame.
// An exception from it fails the wait. Build a capturing lambda in a statement before co_await.
Task<> WaitUntilTrue(std::function<bool()> predicate, CancellationToken token = {});
Task<> WaitWhileTrue(std::function<bool()> predicate, CancellationToken token = {});

}  // namespace Engine::Tasks
