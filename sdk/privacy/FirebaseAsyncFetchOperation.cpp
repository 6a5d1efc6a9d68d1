/*
 * Takes one fetch from Ready to Running and on to an end state, and reports that end through a
 * task and an event. Start claims the Ready state under the lock and runs the delegate; whoever
 * receives the answer then calls one of the signal methods. Each signal stores its status first
 * and then tries to set the task's result, and that attempt decides whether its event is raised.
 */
#include "sdk/privacy/FirebaseAsyncFetchOperation.h"

#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Firebase {

namespace {
constexpr const char* OperationName = "FirebaseAsyncFetchOperation";
}

const char* ToString(FetchStatus status) {
    switch (status) {
        case FetchStatus::Ready: return "Ready";
        case FetchStatus::Running: return "Running";
        case FetchStatus::Success: return "Success";
        case FetchStatus::Fail: return "Fail";
        case FetchStatus::Canceled: return "Canceled";
    }
    return "Unknown";
}

FirebaseAsyncFetchOperation::FirebaseAsyncFetchOperation(std::function<void()> fetchDelegate)
    : fetchDelegate(std::move(fetchDelegate)) {
    Log::InfoFormat("Created new {0}", std::string(OperationName));
}

bool FirebaseAsyncFetchOperation::IsCompleted() const {
    const FetchStatus s = Status();
    return s == FetchStatus::Success || s == FetchStatus::Fail || s == FetchStatus::Canceled;
}

void FirebaseAsyncFetchOperation::SetStatus(FetchStatus value) {
    status_ = value;
    Log::InfoFormat("Fetching status change: '{0}'.", std::string(ToString(value)));
}

bool FirebaseAsyncFetchOperation::TryBeginFetch() {
    if (Status() != FetchStatus::Ready) return false;
    SetStatus(FetchStatus::Running);
    return true;
}

// The delegate runs while fetchLock is held and std::mutex is not recursive, so the delegate must
// not call Start on this operation again. The signal methods take no lock, so it may signal before
// it returns.
void FirebaseAsyncFetchOperation::Start() {
    std::lock_guard lock(fetchLock);
    if (TryBeginFetch() && fetchDelegate) fetchDelegate();
}

// With a null config the status becomes Success and the task completes with null, but no event is
// raised, since there is no map to refer to.
void FirebaseAsyncFetchOperation::SignalSuccess(Config config) {
    Log::InfoFormat("{0} {1}.", std::string(OperationName), std::string("SignalSuccess"));
    // Stored before the result is tried, so event handlers already read the final status.
    SetStatus(FetchStatus::Success);
    if (fetchToken.TrySetResult(config) && config) succeeded_.Raise(*config);
}

void FirebaseAsyncFetchOperation::SignalFail() {
    Log::InfoFormat("{0} {1}.", std::string(OperationName), std::string("SignalFail"));
    SetStatus(FetchStatus::Fail);
    if (fetchToken.TrySetResult(nullptr)) failed_.Raise();
}

void FirebaseAsyncFetchOperation::SignalCanceled() {
    Log::InfoFormat("{0} {1}.", std::string(OperationName), std::string("SignalCanceled"));
    SetStatus(FetchStatus::Canceled);
    if (fetchToken.TrySetResult(nullptr)) canceled_.Raise();
}

void FirebaseAsyncFetchOperation::Cancel() {
    if (IsRunning()) SignalCanceled();
}

}  // namespace Vantorin::Firebase
