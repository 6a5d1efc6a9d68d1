/*
 * Asks the app's Java manager for an age signal and delivers the answer to a callback on the main
 * thread. The wrapper forwards a check to the proxy, which stores the callback in a slot shared by
 * the whole process and passes Java a fresh listener. The listener moves both texts of the answer
 * to the main thread, where they are logged, reported to analytics and turned into the result.
 */
#include "sdk/privacy/AndroidUserAgeRangeNativeProxy.h"

#include "platform/android/AndroidBridge.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/UserAgeRangeAnalytics.h"

#include <memory>
#include <utility>

namespace Vantorin::Privacy::UserAgeRange::Android {

using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;

namespace {

// Never destroyed: a check still waiting at exit keeps its callback somewhere reachable.
UserAgeRangeNativeProxyWrapper::Callback& StoredCallback() {
    static auto* callback = new UserAgeRangeNativeProxyWrapper::Callback;
    return *callback;
}

// A new listener for every request; the platform holds it until it answers.
std::shared_ptr<::Engine::Android::JavaProxy> MakeListener() {
    auto listener = std::make_shared<::Engine::Android::JavaProxy>(AndroidUserAgeRangeNativeProxy::ListenerInterface);
    listener->Implement("UserAgeRangeCallback", [](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("UserAgeRangeCallback", args, {JavaKind::String, JavaKind::String});
        // The texts are copied into the task, since the argument list belongs to the Java call and
        // may be gone when the task runs.
        Utility::ThreadUtility::ExecuteOnMainThread([status = args[0].AsString(), reason = args[1].AsString()] {
            AndroidUserAgeRangeNativeProxy::OnUserAgeRangeCallback(status, reason);
        });
        return JavaValue();
    });
    return listener;
}

}  // namespace

void AndroidUserAgeRangeNativeProxy::CheckAgeRange(std::int32_t requiredAge,
                                                   UserAgeRangeNativeProxyWrapper::Callback callback) {
    // Stored before Java is called, so a quick answer finds it. If check A is followed by check B
    // before any answer, B's callback replaces A's and receives both answers.
    StoredCallback() = std::move(callback);
    ::Engine::Android::JavaClass manager(ManagerClass);
    manager.CallStatic("getAgeSignal", {requiredAge, JavaValue(MakeListener())});
    manager.Dispose();
}

void AndroidUserAgeRangeNativeProxy::OnUserAgeRangeCallback(const std::string& ageRangeStatus,
                                                            const std::string& reason) {
    Log::InfoFormat("{0}::{1} AgeRangeStatus: {2}, Reason: {3}", "AndroidUserAgeRangeNativeProxy",
                    "OnUserAgeRangeCallback", ageRangeStatus, reason);
    UserAgeRangeAnalytics::LogAgeComplianceResult(ageRangeStatus, reason);
    // Calls a copy of the slot, so a callback that starts another check can replace the stored one
    // without destroying the function being run. An empty slot skips just this step; the log and
    // analytics have already had the answer.
    if (const auto callback = StoredCallback()) callback(UserAgeRangeResult(ageRangeStatus));
}

void AndroidUserAgeRangeNativeProxy::ResetForTests() { StoredCallback() = nullptr; }

void AndroidUserAgeRangeNativeProxyWrapper::CheckAgeRangeResult(std::int32_t ageRange, Callback callback) {
    Log::InfoFormat("{0} {1} Age => {2}", "AndroidUserAgeRangeNativeProxyWrapper", "CheckAgeRangeResult", ageRange);
    proxy_.CheckAgeRange(ageRange, std::move(callback));
}

}  // namespace Vantorin::Privacy::UserAgeRange::Android
