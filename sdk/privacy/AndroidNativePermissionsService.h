#pragma once

#include "platform/android/AndroidBridge.h"
#include "platform/android/RuntimePermissions.h"
#include "sdk/privacy/INativePermissionsService.h"

#include <memory>
#include <string>

namespace Vantorin::NativePermissions::Android {

// The listener of "com.prellix.nativepermissions.PermissionProxy", which the app's requester calls for
// each permission it wants, and the answer listener of the requests made. Both arrive on other threads
// and are handed to the main thread while this object exists.
class AndroidPermissionsProxy {
public:
    static constexpr const char* ListenerInterface = "com.prellix.nativepermissions.PermissionProxy";
    static constexpr const char* RequesterJavaClass = "com.prellix.nativepermissions.PermissionRequester";
    static constexpr const char* RequestAllPermissionsJavaMethodName = "requestAllPermissions";

    // Registers the listener and hands the package name to the requester; the Android side's errors
    // reach the caller, and no proxy is made then.
    static std::shared_ptr<AndroidPermissionsProxy> Create();

    ::Engine::Event<const NativePermission&> PermissionRequestCompleted;

    // Shows the platform's request on the main thread.
    void RequestPermission(const std::string& permission);

private:
    AndroidPermissionsProxy() = default;
    void OnAnswer(const std::string& permission, PermissionStatus status);

    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
    std::shared_ptr<::Engine::Android::PermissionAnswerListener> callbacks;
};

// Runtime permissions over the app's requester. Not a CoreService: it keeps its own started flag,
// which stays set once Initialize succeeded; Deinitialize does nothing. Main thread.
class AndroidNativePermissionsService : public virtual INativePermissionsService {
public:
    ~AndroidNativePermissionsService() override;

    bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override {}

    ::Engine::Event<const NativePermission&>& PermissionRequestCompleted() override {
        return permissionRequestCompleted_;
    }
    bool IsPermissionGranted(const std::string& permissionName) const override;
    void RequestRuntimePermission(const std::string& permission) override;

private:
    void OnPermissionRequestCompleted(const NativePermission& permission);

    std::shared_ptr<AndroidPermissionsProxy> nativeProxy;
    bool isInitialized_ = false;
    // Ours rather than the proxy's, so that subscribers from before Initialize hear the answers.
    ::Engine::Event<const NativePermission&> permissionRequestCompleted_;
};

}  // namespace Vantorin::NativePermissions::Android
