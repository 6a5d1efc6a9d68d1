/*
 * Passes a single slot from holder to holder with a mutex-guarded flag and a first-in, first-out
 * queue. WaitAsync takes a free slot at once or queues a waiter, and Release gives the slot to the
 * front one. Whichever of Release, Cancel or the destructor removes a waiter under the lock
 * completes its task, and does so after unlocking.
 */
#include "platform/core/OneSlotGate.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <mutex>
#include <utility>

namespace Engine {

struct OneSlotGate::State {
    struct Waiter {
        std::uint64_t id = 0;
        TaskCompletionSource<> granted;
        CancellationRegistration registration;
    };

    // An id no longer in the queue was already granted or cancelled, so the call does nothing.
    void Cancel(std::uint64_t id) {
        std::optional<Waiter> cancelled;
        {
            std::lock_guard lock(mutex);
            for (auto at = waiters.begin(); at != waiters.end(); ++at)
                if (at->id == id) {
                    cancelled.emplace(std::move(*at));
                    waiters.erase(at);
                    break;
                }
        }
        if (cancelled) cancelled->granted.TrySetCanceled();
    }

    mutable std::mutex mutex;
    bool held = false;
    std::uint64_t nextId = 1;
    std::deque<Waiter> waiters;
};

OneSlotGate::OneSlotGate() : state_(std::make_shared<State>()) {}

OneSlotGate::~OneSlotGate() {
    std::deque<State::Waiter> left;
    {
        std::lock_guard lock(state_->mutex);
        left.swap(state_->waiters);
    }
    // The queue was emptied first, so a cancellation callback arriving now finds no id to act on.
    for (auto& waiter : left) {
        waiter.registration.Dispose();
        waiter.granted.TrySetCanceled();
    }
}

Task<> OneSlotGate::WaitAsync(CancellationToken token) {
    if (token.IsCancellationRequested()) return Tasks::FromCanceled();
    std::uint64_t id = 0;
    Task<> granted;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->held) {
            state_->held = true;
            return Tasks::CompletedTask();
        }
        id = state_->nextId++;
        // Queued before the callback is registered, so a callback that runs at once can find the
        // id.
        state_->waiters.push_back(State::Waiter{id, {}, {}});
        granted = state_->waiters.back().granted.Task();
    }
    if (token.CanBeCanceled()) {
        // Registered outside the lock: on a token cancelled meanwhile the callback runs at once.
        const std::weak_ptr<State> weak = state_;
        auto registration = token.Register([weak, id] {
            if (const auto state = weak.lock()) state->Cancel(id);
        });
        // Looked up again by id, since Release or Cancel may have taken the waiter between the two
        // locks.
        std::lock_guard lock(state_->mutex);
        for (auto& waiter : state_->waiters)
            if (waiter.id == id) {
                waiter.registration = std::move(registration);
                break;
            }
    }
    return granted;
}

void OneSlotGate::Release() {
    State::Waiter next;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->held) return;
        if (state_->waiters.empty()) {
            state_->held = false;
            return;
        }
        // held stays true: the slot goes straight to this waiter, so a WaitAsync call made
        // meanwhile has to queue.
        next = std::move(state_->waiters.front());
        state_->waiters.pop_front();
    }
    next.registration.Dispose();
    next.granted.TrySetResult();
}

bool OneSlotGate::IsHeld() const {
    std::lock_guard lock(state_->mutex);
    return state_->held;
}

int OneSlotGate::WaiterCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->waiters.size());
}

}  // namespace Engine
