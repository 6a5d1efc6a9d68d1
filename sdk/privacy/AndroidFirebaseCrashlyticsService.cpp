/*
 * Forwards crash-reporting calls as static calls on a Java class and switches collection by the
 * consent status of one template. At start the status is applied if it is already Granted or
 * Denied; otherwise the consent service is watched, and each legal change reads the status again.
 * Calls go through CallStatic, which needs the class opened by InitializeService and drops the
 * call with a warning before that and after DeinitializeService.
 */
#include "sdk/privacy/AndroidFirebaseCrashlyticsService.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Firebase::Android {

using ::Engine::Android::JavaValue;
using Privacy::ConsentStatus;

AndroidFirebaseCrashlyticsService::~AndroidFirebaseCrashlyticsService() { Unsubscribe(); }

void AndroidFirebaseCrashlyticsService::InitializeService() {
    // Opened before the consent is read, because ApplyStatus ends in CallStatic, which would drop
    // the switch while javaClass is empty.
    javaClass = std::make_unique<::Engine::Android::JavaClass>(FirebaseCrashlyticsJavaClass);
    const auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent) return;
    // A status decided at start ends the setup here: consentService stays empty and later consent
    // changes are not followed.
    if (ApplyStatus(consent->GetConsentStatus(UsercentricsID))) return;
    consentService = consent;
    // Removing first keeps a single subscription when the service is initialized again.
    consent->ConsentChanged().Remove(this, &AndroidFirebaseCrashlyticsService::OnConsentChanged);
    consent->ConsentChanged().Add(this, &AndroidFirebaseCrashlyticsService::OnConsentChanged);
}

void AndroidFirebaseCrashlyticsService::DeinitializeService() {
    Unsubscribe();
    if (javaClass) javaClass->Dispose();
    javaClass.reset();
}

void AndroidFirebaseCrashlyticsService::Unsubscribe() {
    // The consent service is held weakly, so it may already be gone; then there is nothing to
    // unsubscribe from.
    if (const auto consent = consentService.lock())
        consent->ConsentChanged().Remove(this, &AndroidFirebaseCrashlyticsService::OnConsentChanged);
    consentService.reset();
}

void AndroidFirebaseCrashlyticsService::OnConsentChanged(Privacy::ConsentType consentType) {
    // Changes without a legal part cannot alter this template's status, so they are skipped.
    if (!Privacy::Overlaps(consentType, Privacy::ConsentType::Legal)) return;
    if (const auto consent = consentService.lock()) ApplyStatus(consent->GetConsentStatus(UsercentricsID));
}

// Granted gives true and Denied gives false to the Java side; with Unknown no call is made and
// collection stays as it was.
bool AndroidFirebaseCrashlyticsService::ApplyStatus(ConsentStatus status) {
    if (status != ConsentStatus::Granted && status != ConsentStatus::Denied) return false;
    SetCrashlyticsCollectionEnabled(status == ConsentStatus::Granted);
    return true;
}

void AndroidFirebaseCrashlyticsService::CallStatic(const std::string& method, std::vector<JavaValue> args) {
    if (!javaClass) {
        Log::WarningFormat("AndroidFirebaseCrashlyticsService {0} dropped: crash reporting is not initialized.",
                           method);
        return;
    }
    javaClass->CallStatic(method, args);
}

void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, const std::string& value) {
    CallStatic("setCustomKey", {JavaValue(key), JavaValue(value)});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, std::int32_t value) {
    CallStatic("setCustomKey", {JavaValue(key), JavaValue(value)});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
    CallStatic("setCustomKey", {JavaValue(key), JavaValue(value)});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
    CallStatic("setCustomKey", {JavaValue(key), JavaValue(value)});
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& message) {
    CallStatic("logMessage", {JavaValue(message)});
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& identifier) {
    CallStatic("setUserId", {JavaValue(identifier)});
}

// Only writes a log line; the text overload is the one that reaches Java, as "reportException".
void AndroidFirebaseCrashlyticsService::LogException(const std::exception& ex) {
    Log::InfoFormat("{0} {1} Exception '{2}' not sent. Method obsolete", "AndroidFirebaseCrashlyticsService",
                    "LogException", std::string(ex.what()));
}

void AndroidFirebaseCrashlyticsService::LogException(const std::string& exceptionMessage) {
    CallStatic("reportException", {JavaValue(exceptionMessage)});
}

void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
    CallStatic("setCrashlyticsCollectionEnabled", {JavaValue(enabled)});
}

}  // namespace Vantorin::Firebase::Android
