#pragma once

#include "platform/core/Event.h"
#include "platform/core/TaskCompletionSource.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Vantorin::Firebase {

enum class FetchStatus : std::int32_t { Ready = 0, Running = 1, Success = 2, Fail = 3, Canceled = 4 };
const char* ToString(FetchStatus status);

// One remote-config fetch: started once however often Start is called (the lock is held only while
// a start decides and triggers the native fetch), completed by the first signal. A later signal
// still records its status but completes nothing and raises nothing. Completion resumes awaiters in
// the next frame; the events run within the signal, on the signalling (main) thread.
class FirebaseAsyncFetchOperation {
public:
    using Config = std::shared_ptr<const RemoteConfigValues>;

    explicit FirebaseAsyncFetchOperation(std::function<void()> fetchDelegate);

    void Start();
    void SignalSuccess(Config config);
    void SignalFail();
    void SignalCanceled();
    // Only a running fetch is cancelled.
    void Cancel();

    FetchStatus Status() const { return status_.load(); }
    bool IsRunning() const { return Status() == FetchStatus::Running; }
    bool IsCompleted() const;
    // The live map on success, null on failure or cancellation.
    ::Engine::Task<Config> Task() const { return fetchToken.Task(); }

    ::Engine::Event<const RemoteConfigValues&>& Succeeded() { return succeeded_; }
    ::Engine::Event<>& Failed() { return failed_; }
    ::Engine::Event<>& Canceled() { return canceled_; }

private:
    bool TryBeginFetch();
    void SetStatus(FetchStatus value);

    ::Engine::TaskCompletionSource<Config> fetchToken;
    std::function<void()> fetchDelegate;
    std::mutex fetchLock;
    ::Engine::Event<const RemoteConfigValues&> succeeded_;
    ::Engine::Event<> failed_;
    ::Engine::Event<> canceled_;
    std::atomic<FetchStatus> status_{FetchStatus::Ready};
};

}  // namespace Vantorin::Firebase
