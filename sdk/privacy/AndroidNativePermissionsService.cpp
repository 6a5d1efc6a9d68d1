/*
 * Connects Android's runtime permission requests with the app's Java requester and reports the
 * answers as events. Initialize makes a proxy, which gives the Java requester the package name and
 * a listener. From then on a request comes either from Java through that listener or from
 * RequestRuntimePermission, and both take the same path to the platform. An answer is handed to
 * the main thread, raised by the proxy and raised again by the service for its own subscribers. A
 * request before Initialize is dropped with a warning, while IsPermissionGranted asks the platform
 * directly and needs no proxy.
 */
#include "sdk/privacy/AndroidNativePermissionsService.h"

#include "platform/android/SimulatedDevice.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/MainThreadHandOver.h"

namespace Vantorin::NativePermissions::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;
using Utility::ThreadUtility;

// ---- proxy ----

std::shared_ptr<AndroidPermissionsProxy> AndroidPermissionsProxy::Create() {
    std::shared_ptr<AndroidPermissionsProxy> made(new AndroidPermissionsProxy());
    // The handlers below are stored in objects that the proxy itself owns. A strong pointer in
    // them would close a cycle and the proxy would never be destroyed, so they capture this weak
    // one.
    const std::weak_ptr<AndroidPermissionsProxy> weak = made;
    made->listener_ = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    made->listener_->Implement("RequestPermission", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("RequestPermission", args, {JavaKind::String});
        if (const auto proxy = weak.lock()) proxy->RequestPermission(args[0].AsString());
        return JavaValue();
    });

    made->callbacks = std::make_shared<::Engine::Android::PermissionAnswerListener>();
    // Runs on the thread that delivers the answer, so it only copies the permission name and
    // leaves the raising of the event to the main thread.
    const auto denied = [weak](const std::string& permission) {
        Privacy::OnMainThreadWhileAlive(weak, [permission](AndroidPermissionsProxy& proxy) {
            proxy.OnAnswer(permission, PermissionStatus::Denied);
        });
    };
    made->callbacks->Denied.Add(denied);
    // Neither has a handler of its own: both are denials to the caller.
    made->callbacks->DeniedPermanently.Add(denied);
    made->callbacks->Dismissed.Add(denied);
    made->callbacks->Granted.Add([weak](const std::string& permission) {
        Privacy::OnMainThreadWhileAlive(weak, [permission](AndroidPermissionsProxy& proxy) {
            proxy.OnAnswer(permission, PermissionStatus::Granted);
        });
    });

    JavaClass player(::Engine::Android::PlayerClassName);
    const JavaObject activity = player.GetStaticObject("currentActivity");
    const std::string packageName = activity.CallString("getPackageName");
    const JavaObject requester = JavaObject::New(RequesterJavaClass);
    // Must stay last: the requester can call the listener as soon as it has it, so the listener's
    // handler and the answer handlers have to be in place by now.
    requester.Call(RequestAllPermissionsJavaMethodName, {JavaValue(packageName), JavaValue(made->listener_)});
    // The handles are released on the way out, also when a call threw.
    return made;
}

void AndroidPermissionsProxy::RequestPermission(const std::string& permission) {
    // The task may run after the proxy is gone. Held weakly, the answer listener is gone by then
    // too, and the request is skipped instead of being shown with nobody to hear the answer.
    const std::weak_ptr<::Engine::Android::PermissionAnswerListener> answers = callbacks;
    ThreadUtility::ExecuteOnMainThread([permission, answers] {
        if (const auto held = answers.lock()) ::Engine::Android::RuntimePermissions::Request(permission, held);
    });
}

void AndroidPermissionsProxy::OnAnswer(const std::string& permission, PermissionStatus status) {
    PermissionRequestCompleted.Raise(NativePermission{permission, status});
}

// ---- service ----

AndroidNativePermissionsService::~AndroidNativePermissionsService() {
    // The proxy is still null when Initialize was never called or threw the first time.
    if (nativeProxy)
        nativeProxy->PermissionRequestCompleted.Remove(this,
                                                       &AndroidNativePermissionsService::OnPermissionRequestCompleted);
}

void AndroidNativePermissionsService::Initialize() {
    // Made before the old proxy is touched: when Create throws, a service that was already
    // initialised keeps its working proxy and its subscription.
    auto proxy = AndroidPermissionsProxy::Create();
    if (nativeProxy)
        nativeProxy->PermissionRequestCompleted.Remove(this,
                                                       &AndroidNativePermissionsService::OnPermissionRequestCompleted);
    nativeProxy = std::move(proxy);
    // The handler is registered with a plain this pointer, which is why the destructor and a
    // repeated Initialize have to take it off again.
    nativeProxy->PermissionRequestCompleted.Add(this, &AndroidNativePermissionsService::OnPermissionRequestCompleted);
    isInitialized_ = true;
}

bool AndroidNativePermissionsService::IsPermissionGranted(const std::string& permissionName) const {
    return ::Engine::Android::RuntimePermissions::IsGranted(permissionName);
}

void AndroidNativePermissionsService::RequestRuntimePermission(const std::string& permission) {
    if (!nativeProxy) {
        Log::WarningFormat("{0} :: {1} :: not initialized, '{2}' was not requested.", "AndroidNativePermissionsService",
                           "RequestRuntimePermission", permission);
        return;
    }
    nativeProxy->RequestPermission(permission);
}

void AndroidNativePermissionsService::OnPermissionRequestCompleted(const NativePermission& permission) {
    permissionRequestCompleted_.Raise(permission);
}

}  // namespace Vantorin::NativePermissions::Android
