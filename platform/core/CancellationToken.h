#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

// Thrown at the awaiter of a cancelled task or wait. A task whose body lets it escape ends
// canceled rather than faulted, and is never reported as an unobserved failure.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException();
    explicit OperationCanceledException(const std::string& message);
};

namespace Tasks::Detail {
class CancellationState;
}

// Keeps a callback registered on a token; destroying it (or Dispose) removes the callback.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<Tasks::Detail::CancellationState> state, std::uint64_t id);
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration();

    void Dispose();
    bool IsRegistered() const { return id_ != 0; }

private:
    std::weak_ptr<Tasks::Detail::CancellationState> state_;
    std::uint64_t id_ = 0;
};

// A cheap, copyable view of a source's cancellation. The default token can never be cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<Tasks::Detail::CancellationState> state);

    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const;

    // The callback runs once, on the thread that cancels, inside Cancel. On a token that is
    // already cancelled it runs at once and the registration comes back empty.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

private:
    std::shared_ptr<Tasks::Detail::CancellationState> state_;
};

// Copies share one source. Linked sources stop following their parents once the last copy
// of the linked source is gone.
class CancellationTokenSource {
public:
    CancellationTokenSource();

    static CancellationTokenSource CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens);
    static CancellationTokenSource CreateLinkedTokenSource(const CancellationToken& a, const CancellationToken& b) {
        return CreateLinkedTokenSource(std::vector<CancellationToken>{a, b});
    }

    CancellationToken Token() const;
    bool IsCancellationRequested() const;

    // Runs the registered callbacks in registration order. When callbacks throw, all still run
    // and the first exception is rethrown afterwards. Cancelling twice does nothing.
    void Cancel();

    // Cancels once that many seconds have passed on the frame clock (scaled game time, or real
    // time with ignoreTimeScale), checked in the Update phase. A later call replaces the timer.
    void CancelAfter(double seconds, bool ignoreTimeScale = false);

private:
    struct Owner;
    std::shared_ptr<Owner> owner_;
};

}  // namespace Engine
