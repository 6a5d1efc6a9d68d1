/*
 * Each fetch gives the Java side a fresh listener, whose callback moves the answer to the main
 * thread. There it becomes an AdvertisingIdInfo for the service that Core holds at that moment,
 * which caches it and completes the waiting request. The answer is therefore not bound to the
 * object that started the fetch.
 */
#include "sdk/privacy/AndroidAdvertisingIdService.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

namespace Vantorin::AdvertisingId::Android {

using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;

void AndroidAdvertisingIdService::FetchAdvertisingIdInfo() {
    Log::InfoFormat("{0}::FetchAdvertisingIdInfo", ClassName());
    // This local ends with the function, but the listener's callback captures nothing from it and
    // can run later.
    const AndroidAdvertisingIdNativeProxy proxy;
    ::Engine::Android::JavaClass advertisingId("com.vantorin.gaid.GoogleAdvertisingId");
    advertisingId.CallStatic("fetchAdvertisingIdInfo", {JavaValue(proxy.Listener())});
    advertisingId.Dispose();
}

AndroidAdvertisingIdNativeProxy::AndroidAdvertisingIdNativeProxy()
    : listener_(std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface)) {
    listener_->Implement("AdvertisingIdInfoReceived", [](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("AdvertisingIdInfoReceived", args,
                                           {JavaKind::Boolean, JavaKind::String, JavaKind::String});
        // The arguments are read before the hand-over and captured by value, so the queued work
        // does not depend on the callback's argument list.
        Utility::ThreadUtility::ExecuteOnMainThread(
            [limited = args[0].AsBool(), id = args[1].AsString(), error = args[2].AsString()] {
                AdvertisingIdInfoReceived(limited, id, error);
            });
        return JavaValue();
    });
}

void AndroidAdvertisingIdNativeProxy::AdvertisingIdInfoReceived(bool isLimitAdTrackingEnabled, const std::string& id,
                                                                const std::string& errorMessage) {
    Log::InfoFormat("{0}::AdvertisingIdInfoReceived isLimitAdTrackingEnabled: {1} id: {2} errorMessage: {3}",
                    "AndroidAdvertisingIdNativeProxy", isLimitAdTrackingEnabled, id, errorMessage);
    const auto service = Core::GetService<AndroidAdvertisingIdService>();
    if (!service) return;
    AdvertisingIdInfo info;
    info.IsSupported = true;
    // The limit flag alone decides, also when an error text came with it.
    info.ConsentStatus = isLimitAdTrackingEnabled ? Privacy::ConsentStatus::Denied : Privacy::ConsentStatus::Granted;
    // The identifier is passed on even when tracking is limited: true with "abc" gives Denied and
    // Id "abc", so readers must check the status.
    info.Id = id;
    info.ErrorMessage = errorMessage;
    service->OnAdvertisingIdInfoReceived(std::move(info));
}

}  // namespace Vantorin::AdvertisingId::Android
