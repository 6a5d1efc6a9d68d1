#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCompletionSource.h"

#include <memory>

namespace Engine {

// Admits one holder at a time. WaitAsync's task finishes once the caller holds the slot, which it
// keeps until it calls Release; the next waiter, in the order they came, then gets it and resumes in
// the next Update phase (completion sources never continue inline). A cancelled wait leaves the
// queue and ends with OperationCanceledException at the awaiter; a waiter that was already given the
// slot keeps it, so it must release it.
//
// Destroying the gate cancels the waits still queued. Waits may be cancelled from any thread; the
// slot is given and released on the main thread.
class OneSlotGate {
public:
    OneSlotGate();
    OneSlotGate(const OneSlotGate&) = delete;
    OneSlotGate& operator=(const OneSlotGate&) = delete;
    ~OneSlotGate();

    Task<> WaitAsync(CancellationToken token = {});
    // Hands the slot to the next waiter, or frees it. Releasing a free gate does nothing.
    void Release();

    bool IsHeld() const;
    int WaiterCount() const;

private:
    struct State;
    // Shared with the cancellation callbacks, which hold it weakly.
    std::shared_ptr<State> state_;
};

}  // namespace Engine
