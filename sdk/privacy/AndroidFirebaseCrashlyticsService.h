#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/contracts/CoreServiceContracts.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/CoreService.h"

#include <exception>
#include <memory>
#include <string>

namespace Vantorin::Firebase {

// Crash reporting: custom keys, messages, the user id and reported exceptions. Main thread.
class IFirebaseCrashlyticsService : public virtual ICoreService {
public:
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void SetCustomKey(const std::string& key, std::int32_t value) = 0;
    virtual void SetCustomKey(const std::string& key, float value) = 0;
    virtual void SetCustomKey(const std::string& key, bool value) = 0;
    virtual void LogMessage(const std::string& message) = 0;
    virtual void SetUserId(const std::string& identifier) = 0;
    [[deprecated("LogException(Exception) is obsolete. Use LogException(string) instead.")]] virtual void LogException(
        const std::exception& ex) = 0;
    virtual void LogException(const std::string& exceptionMessage) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;

    // A text would otherwise pick the bool overload.
    void SetCustomKey(const std::string& key, const char* value) { SetCustomKey(key, std::string(value)); }
};

namespace Android {

// Crash reporting over the app's "com.prellix.sdk.firebase.FCrashlytics". Collection follows the
// crash-reporting template of the legal consent: set at start when it is decided, otherwise at every
// later legal change.
class AndroidFirebaseCrashlyticsService : public CoreService, public virtual IFirebaseCrashlyticsService {
public:
    static constexpr const char* FirebaseCrashlyticsJavaClass = "com.prellix.sdk.firebase.FCrashlytics";
    static constexpr const char* UsercentricsID = "42vRvlulK96R-F";

    ~AndroidFirebaseCrashlyticsService() override;

    using IFirebaseCrashlyticsService::SetCustomKey;
    void SetCustomKey(const std::string& key, const std::string& value) override;
    void SetCustomKey(const std::string& key, std::int32_t value) override;
    void SetCustomKey(const std::string& key, float value) override;
    void SetCustomKey(const std::string& key, bool value) override;
    void LogMessage(const std::string& message) override;
    void SetUserId(const std::string& identifier) override;
    void LogException(const std::exception& ex) override;
    void LogException(const std::string& exceptionMessage) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void OnConsentChanged(Privacy::ConsentType consentType);
    // Switches collection for a decided status; false when the status decides nothing.
    bool ApplyStatus(Privacy::ConsentStatus status);
    void CallStatic(const std::string& method, std::vector<::Engine::Android::JavaValue> args);
    void Unsubscribe();

    std::unique_ptr<::Engine::Android::JavaClass> javaClass;
    std::weak_ptr<Privacy::IConsentService> consentService;
};

}  // namespace Android
}  // namespace Vantorin::Firebase
