#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/privacy/UsercentricsNativeProxyWrapper.h"

#include <memory>
#include <string>

namespace Vantorin::Privacy::Usercentrics::Android {

// The app's "com.vantorin.privacy.usercentrics.CoreUsercentrics". Its listener methods arrive on the
// platform thread and only hand their arguments to the main thread, where the last show callback and
// the last location callback stored get the answer. Each request replaces the callback of its kind.
//
// The listener, and with it the stored callbacks, belongs to the platform while it holds it: a
// request the platform drops unanswered releases its callback (and whatever waits on it) instead of
// keeping it alive through this proxy.
class AndroidUsercentricsNativeProxy {
public:
    static constexpr const char* PlatformClass = "com.vantorin.privacy.usercentrics.CoreUsercentrics";
    static constexpr const char* ListenerInterface =
        "com.vantorin.privacy.usercentrics.engineproxy.EngineProxyListener";

    void ShowFirstLayerIfNeeded(UsercentricsNativeProxyWrapper::ConsentCallback callback);
    void ShowSecondLayer(UsercentricsNativeProxyWrapper::ConsentCallback callback);
    void CheckCountryAndRegion(UsercentricsNativeProxyWrapper::LocalizationCallback callback);
    void ReinitializeConsent(const std::string& alternativeRuleSetId);
    bool UsingAlternativeRuleSet();
    void ResetRuleSet();

private:
    struct Callbacks {
        UsercentricsNativeProxyWrapper::ConsentCallback show;
        UsercentricsNativeProxyWrapper::LocalizationCallback location;

        void OnResponseReceived(const std::string& responseJsonString) const;
        void OnResponseFailed(const std::string& errorMessage) const;
        void OnGetLocalizationSucceeded(const std::string& countryCode, const std::string& regionCode) const;
        void OnGetLocalizationFailed(const std::string& errorMessage) const;
    };
    struct Listener {
        std::shared_ptr<::Engine::Android::JavaProxy> proxy;
        std::shared_ptr<Callbacks> callbacks;
    };

    // The listener the platform still holds, or a new one.
    Listener CurrentListener();
    // Calls a method of the platform object.
    static ::Engine::Android::JavaValue CallPlatform(const std::string& method,
                                                     const std::vector<::Engine::Android::JavaValue>& args);

    std::weak_ptr<::Engine::Android::JavaProxy> listener_;
    std::weak_ptr<Callbacks> callbacks_;
};

class AndroidUsercentricsNativeProxyWrapper : public UsercentricsNativeProxyWrapper {
public:
    void ShowFirstLayerIfNeeded(ConsentCallback callback) override;
    void ShowSecondLayer(ConsentCallback callback) override;
    void ReinitializeConsent(const std::string& alternativeRuleSetId) override;
    bool UsingAlternativeRuleSet() override;
    void ResetRuleSet() override;
    void CheckCountryAndRegion(LocalizationCallback callback) override;

private:
    AndroidUsercentricsNativeProxy proxy_;
};

}  // namespace Vantorin::Privacy::Usercentrics::Android
