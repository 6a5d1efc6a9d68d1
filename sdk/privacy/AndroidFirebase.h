#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/privacy/IFirebase.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Firebase::Android {

// Analytics over the app's "com.prellix.sdk.firebase.core.Analytics". Derives the analytics consent
// from the consent service once Core runs: granted when the Firebase template is granted and the age
// record allows it (a denial from a non-strict age answer counts as allowed). Until both the legal and
// the age side are known nothing is told to the Android side. Main thread; the app instance id
// arrives on the platform thread and is handed over.
class AndroidFirebase : public IFirebase, public Privacy::IConsentConsumer {
public:
    static constexpr const char* FirebaseAnalyticsJavaClass = "com.prellix.sdk.firebase.core.Analytics";
    static constexpr const char* UsercentricsID = "diWdt4yLB";
    static constexpr const char* GoogleAnalyticsUsercentricsID = "GqhZxB-iiydzEk";
    static constexpr const char* AllowAdPersonalizationSignalsUserProperty = "allow_personalized_ads";

    ~AndroidFirebase() override;

    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const EventParameters& parameters) override;
    void LogEventOnce(const std::string& eventName) override;
    void SetConsent(bool hasConsent) override;
    void SetUserId(const std::string& userID) override;
    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) override;
    void SetSessionTimeoutDuration(std::int64_t seconds) override;
    std::optional<std::string> AppInstanceId() const override { return appInstanceId_; }
    void SetAppInstanceId(std::optional<std::string> value) override { appInstanceId_ = std::move(value); }
    bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override;

    bool HasConsent() const override { return hasConsent_; }
    bool HasAskedForConsent() const override { return hasAskedForConsent_; }
    ::Engine::Event<bool>& HasConsentChanged() override { return hasConsentChanged_; }

    static bool IsConsentReady(Privacy::ConsentStatus status, bool asked) {
        return status != Privacy::ConsentStatus::Unknown || asked;
    }
    // The bundle of the parameters, values of unsupported kinds left out.
    static ::Engine::Android::JavaObject CreateAndroidBundleFromDictionary(const EventParameters& parameters);

private:
    void OnCoreInitialized();
    void InitializeConsentHandling();
    void OnConsentChanged(Privacy::ConsentType consentType);
    void OnAskForConsentFailed(std::string error);
    void CheckConsent();
    void ManageAllowAdPersonalizationSignals(Privacy::ConsentStatus googleAnalyticsStatus,
                                             const Privacy::Consent& ageRecord);
    void ManageConsent(Privacy::ConsentStatus firebaseStatus, const Privacy::Consent& ageRecord);
    void CheckConsentForLogEvent() const;
    void Unsubscribe();
    void CallStatic(const std::string& method, const std::vector<::Engine::Android::JavaValue>& args) const;

    std::unique_ptr<::Engine::Android::JavaClass> javaClass;
    std::weak_ptr<Privacy::IConsentService> consentService;
    bool hasConsent_ = false;
    bool hasAskedForConsent_ = false;
    ::Engine::Event<bool> hasConsentChanged_;
    bool isInitialized_ = false;
    std::optional<std::string> appInstanceId_;
    ::Engine::EventToken coreInitializedToken_ = 0;
};

// The managed side of "com.prellix.sdk.firebase.core.EngineProxyListener".
class AndroidFirebaseNativeProxy {
public:
    static constexpr const char* ListenerInterface = "com.prellix.sdk.firebase.core.EngineProxyListener";
    static std::shared_ptr<::Engine::Android::JavaProxy> Create();
    // On the main thread: the app instance id reaches the analytics service, when there is one.
    static void AppInstanceIdReceived(const std::string& appInstanceId);
};

}  // namespace Vantorin::Firebase::Android
