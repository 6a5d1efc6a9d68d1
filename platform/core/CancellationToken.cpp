/*
 * Implements cooperative cancellation around a shared CancellationState. A source owns the state
 * and cancels it, tokens share it to ask or to register callbacks, and a registration refers to it
 * weakly and removes its callback when disposed. Cancelling happens once: the flag is set, then
 * the callbacks registered so far run on the cancelling thread. Timers and linked sources end in
 * the same Cancel.
 */
#include "platform/core/CancellationToken.h"

#include "platform/core/TaskScheduler.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace Engine {

namespace Tasks::Detail {

class CancellationState {
public:
    // The acquire load pairs with the release store in Cancel, so a thread that sees the flag also
    // sees what was written before the cancellation.
    bool IsCanceled() const { return canceled_.load(std::memory_order_acquire); }

    // 0 when already cancelled (the caller runs the callback itself).
    std::uint64_t Add(std::function<void()>& callback) {
        std::lock_guard lock(mutex_);
        // Checked under the lock that Cancel holds while it sets the flag and takes the list. A
        // callback is thus either in that list or refused here, never lost in between.
        if (IsCanceled()) return 0;
        const auto id = nextId_++;
        callbacks_.push_back({id, std::move(callback)});
        return id;
    }

    void Remove(std::uint64_t id) {
        // Declared before the lock so that it is destroyed after the unlock. Destroying the
        // callback's captures can run other code, which may come back to this state and would
        // deadlock on the mutex.
        std::function<void()> removed;
        std::lock_guard lock(mutex_);
        for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
            if (it->id == id) {
                removed = std::move(it->callback);
                callbacks_.erase(it);
                break;
            }
        }
    }

    void Cancel() {
        std::vector<Entry> callbacks;
        {
            std::lock_guard lock(mutex_);
            if (IsCanceled()) return;
            canceled_.store(true, std::memory_order_release);
            // The callbacks are taken out here and run after the unlock, so they may register or
            // dispose on this same state. From this point Remove no longer finds them, and
            // disposing a registration does not hold its callback back.
            callbacks.swap(callbacks_);
        }
        // A throwing callback does not keep the others from running. The first exception is
        // rethrown at the end and later ones are dropped.
        std::exception_ptr first;
        for (auto& entry : callbacks) {
            try {
                entry.callback();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
    }

    std::uint64_t NextTimerGeneration() { return ++timerGeneration_; }
    std::uint64_t TimerGeneration() const { return timerGeneration_.load(); }

private:
    struct Entry {
        std::uint64_t id;
        std::function<void()> callback;
    };
    mutable std::mutex mutex_;
    std::atomic<bool> canceled_{false};
    std::vector<Entry> callbacks_;
    std::uint64_t nextId_ = 1;
    std::atomic<std::uint64_t> timerGeneration_{0};
};

void CancelFromTimer(const std::shared_ptr<CancellationState>& state, std::uint64_t generation) {
    // Only the latest timer counts. After CancelAfter(5) and then CancelAfter(10) the generation
    // is 2, so the first timer, carrying 1, does nothing when it fires.
    if (state->TimerGeneration() == generation) state->Cancel();
}

}  // namespace Tasks::Detail

using Tasks::Detail::CancellationState;

OperationCanceledException::OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
OperationCanceledException::OperationCanceledException(const std::string& message) : std::runtime_error(message) {}

CancellationRegistration::CancellationRegistration(std::weak_ptr<CancellationState> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // The callback held so far is removed first. Once its id is overwritten, nothing could
        // unregister it any more.
        Dispose();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration() { Dispose(); }

void CancellationRegistration::Dispose() {
    if (id_ == 0) return;
    // When the state is already gone its callbacks went with it, and there is nothing to remove.
    if (auto state = state_.lock()) state->Remove(id_);
    id_ = 0;
    state_.reset();
}

CancellationToken::CancellationToken(std::shared_ptr<CancellationState> state) : state_(std::move(state)) {}

bool CancellationToken::IsCancellationRequested() const { return state_ && state_->IsCanceled(); }

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_ || !callback) return {};
    // Add takes the callback by reference and moves from it only when it accepts it, so after a
    // refusal it is still intact and is run at once on the calling thread.
    const auto id = state_->Add(callback);
    if (id == 0) {
        callback();
        return {};
    }
    return CancellationRegistration(state_, id);
}

// The links live here and not in the state. Tokens share only the state, so once the last owner is
// gone the links are disposed, even if tokens remain.
struct CancellationTokenSource::Owner {
    std::shared_ptr<CancellationState> state = std::make_shared<CancellationState>();
    std::vector<CancellationRegistration> links;
};

CancellationTokenSource::CancellationTokenSource() : owner_(std::make_shared<Owner>()) {}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource source;
    // The parents' callbacks hold the state weakly, so a long-lived parent token does not keep a
    // finished linked source alive.
    std::weak_ptr<CancellationState> weak = source.owner_->state;
    for (const auto& token : tokens) {
        if (!token.CanBeCanceled()) continue;
        // One cancelled parent is enough, so the remaining tokens need no link. If a parent is
        // cancelled just after this check, Register runs the callback at once and the source is
        // still cancelled.
        if (token.IsCancellationRequested()) {
            source.Cancel();
            break;
        }
        source.owner_->links.push_back(token.Register([weak] {
            if (auto state = weak.lock()) state->Cancel();
        }));
    }
    return source;
}

CancellationToken CancellationTokenSource::Token() const { return CancellationToken(owner_->state); }

bool CancellationTokenSource::IsCancellationRequested() const { return owner_->state->IsCanceled(); }

void CancellationTokenSource::Cancel() { owner_->state->Cancel(); }

void CancellationTokenSource::CancelAfter(double seconds, bool ignoreTimeScale) {
    if (IsCancellationRequested()) return;
    // Taking a new generation makes timers from earlier calls out of date, so a repeated call
    // replaces the delay.
    const auto generation = owner_->state->NextTimerGeneration();
    Tasks::Detail::AddCancelTimer(owner_->state, generation, seconds, ignoreTimeScale);
}

}  // namespace Engine
