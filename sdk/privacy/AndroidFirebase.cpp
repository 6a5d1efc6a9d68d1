/*
 * Forwards analytics calls to a Java class and tells it the consent worked out from legal and age
 * records. Initialize opens the class, then starts consent handling at once or when Core reports
 * success. From then on, a legal or age change, or a failed request for consent, reruns
 * CheckConsent, which sends nothing until both sides are ready. Calls to the Java class made
 * through CallStatic are dropped before Initialize has succeeded and after Deinitialize.
 */
#include "sdk/privacy/AndroidFirebase.h"

#include "platform/storage/Preferences.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

namespace Vantorin::Firebase::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

// Unavailable passes just like Granted; any other status, Unknown included, does not.
bool AgeAllowsPersonalisedAds(ConsentStatus status) {
    return status == ConsentStatus::Granted || status == ConsentStatus::Unavailable;
}

bool HasNoStrictAgeSignal(const Privacy::Consent& record) {
    return (static_cast<std::int32_t>(record.ContextFlags()) &
            static_cast<std::int32_t>(Privacy::ConsentContextFlags::NoStrictAgeSignal)) != 0;
}

// The put of one parameter; none for a kind the bundle does not take.
std::optional<std::pair<const char*, JavaValue>> BundlePut(const std::any& value) {
    // The pointer form of any_cast matches the exact stored type and converts nothing, so an int32
    // goes to putInt while an unsigned value falls through to nullopt. An empty value or nullptr
    // still produces a put, with an empty JavaValue.
    if (!value.has_value() || value.type() == typeid(std::nullptr_t)) return std::pair{"putString", JavaValue()};
    if (const auto* v = std::any_cast<bool>(&value)) return std::pair{"putBoolean", JavaValue(*v)};
    if (const auto* v = std::any_cast<std::int32_t>(&value)) return std::pair{"putInt", JavaValue(*v)};
    if (const auto* v = std::any_cast<std::int64_t>(&value)) return std::pair{"putLong", JavaValue(*v)};
    if (const auto* v = std::any_cast<float>(&value)) return std::pair{"putFloat", JavaValue(*v)};
    if (const auto* v = std::any_cast<double>(&value)) return std::pair{"putDouble", JavaValue(*v)};
    if (const auto* v = std::any_cast<std::string>(&value)) return std::pair{"putString", JavaValue(*v)};
    if (const auto* v = std::any_cast<const char*>(&value)) return std::pair{"putString", JavaValue(*v)};
    return std::nullopt;
}

}  // namespace

// The events hold this object's address, so the handlers must be removed before it is gone.
AndroidFirebase::~AndroidFirebase() { Unsubscribe(); }

void AndroidFirebase::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    // Callers log at any time; before the bridge is open a call is dropped, not a failure of theirs.
    if (!javaClass) {
        Log::WarningFormat("AndroidFirebase {0} dropped: Firebase analytics is not initialized.", method);
        return;
    }
    javaClass->CallStatic(method, args);
}

// ---- lifecycle ----

void AndroidFirebase::Initialize() {
    if (isInitialized_) return;
    auto opened = std::make_unique<JavaClass>(FirebaseAnalyticsJavaClass);
    JavaObject bridge = opened->CallStaticObject("getInstance");
    // The listener is set before the identifier is requested, so the answer has somewhere to
    // arrive.
    bridge.Call("setEngineProxyListener", {JavaValue(AndroidFirebaseNativeProxy::Create())});
    bridge.Call("getAppInstanceId");
    // Stored only after the bridge calls went through: if one throws, calls are still dropped and
    // Initialize can be run again.
    javaClass = std::move(opened);
    if (Core::IsInitialized()) {
        InitializeConsentHandling();
    } else {
        Core::InitializationSucceeded().Remove(coreInitializedToken_);
        coreInitializedToken_ = Core::InitializationSucceeded().Add(this, &AndroidFirebase::OnCoreInitialized);
    }
    isInitialized_ = true;
}

void AndroidFirebase::Deinitialize() {
    // Must come before consentService is reset, because Unsubscribe reaches the consent events
    // through that weak pointer.
    Unsubscribe();
    isInitialized_ = false;
    consentService.reset();
    if (javaClass) javaClass->Dispose();
    javaClass.reset();
}

void AndroidFirebase::Unsubscribe() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    if (const auto consent = consentService.lock()) {
        consent->ConsentChanged().Remove(this, &AndroidFirebase::OnConsentChanged);
        consent->AskForConsentFailed().Remove(this, &AndroidFirebase::OnAskForConsentFailed);
    }
}

// Runs once per subscription: it removes itself first, then does the consent setup that Initialize
// had to put off.
void AndroidFirebase::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    InitializeConsentHandling();
}

// ---- consent ----

void AndroidFirebase::InitializeConsentHandling() {
    const auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent) {
        Log::Warning("AndroidFirebase InitializeConsentHandling no consent service; Firebase consent stays undecided.");
        return;
    }
    consentService = consent;
    // Removing before adding keeps one subscription per handler when this runs again.
    consent->ConsentChanged().Remove(this, &AndroidFirebase::OnConsentChanged);
    consent->ConsentChanged().Add(this, &AndroidFirebase::OnConsentChanged);
    consent->AskForConsentFailed().Remove(this, &AndroidFirebase::OnAskForConsentFailed);
    consent->AskForConsentFailed().Add(this, &AndroidFirebase::OnAskForConsentFailed);
    // Picks up decisions made before the handlers were attached, for which no event would come.
    CheckConsent();
}

void AndroidFirebase::OnConsentChanged(ConsentType consentType) {
    if (Privacy::Overlaps(consentType, ConsentType::Legal | ConsentType::AgeCompliance)) CheckConsent();
}

void AndroidFirebase::OnAskForConsentFailed(std::string) { CheckConsent(); }

void AndroidFirebase::CheckConsent() {
    const auto consent = consentService.lock();
    if (!consent) return;
    const ConsentStatus firebaseStatus = consent->GetConsentStatus(UsercentricsID);
    const ConsentStatus googleAnalyticsStatus = consent->GetConsentStatus(GoogleAnalyticsUsercentricsID);
    const auto ageRecords = consent->GetConsents(ConsentType::AgeCompliance);
    // Only the first age record counts; with none, the age status is Unknown.
    const Privacy::Consent ageRecord =
        ageRecords.empty() ? Privacy::Consent(ConsentType::AgeCompliance, ConsentStatus::Unknown) : ageRecords.front();
    // Legal is ready when both statuses are known or the user has been asked. With Firebase
    // Granted, Analytics Unknown and age Granted, nothing is sent before the asking; afterwards
    // personalization goes out as "false" and consent as true.
    const bool legalReady =
        (firebaseStatus != ConsentStatus::Unknown && googleAnalyticsStatus != ConsentStatus::Unknown) ||
        consent->DidAskForConsent(ConsentType::Legal);
    const bool ageReady = IsConsentReady(ageRecord.Status(), consent->DidAskForConsent(ConsentType::AgeCompliance));
    if (!legalReady || !ageReady) return;
    ManageAllowAdPersonalizationSignals(googleAnalyticsStatus, ageRecord);
    ManageConsent(firebaseStatus, ageRecord);
}

void AndroidFirebase::ManageAllowAdPersonalizationSignals(ConsentStatus googleAnalyticsStatus,
                                                          const Privacy::Consent& ageRecord) {
    // Stricter than ManageConsent: a Denied age blocks personalization whatever its context flags
    // say.
    const bool allowed =
        googleAnalyticsStatus == ConsentStatus::Granted && AgeAllowsPersonalisedAds(ageRecord.Status());
    CallStatic("setUserProperty",
               {JavaValue(AllowAdPersonalizationSignalsUserProperty), JavaValue(allowed ? "true" : "false")});
}

void AndroidFirebase::ManageConsent(ConsentStatus firebaseStatus, const Privacy::Consent& ageRecord) {
    // A Denied age still allows analytics when the record carries NoStrictAgeSignal. With Firebase
    // and Analytics both Granted, such a record gives consent true but personalization "false".
    const bool ageHolds = AgeAllowsPersonalisedAds(ageRecord.Status()) ||
                          (ageRecord.Status() == ConsentStatus::Denied && HasNoStrictAgeSignal(ageRecord));
    SetConsent(firebaseStatus == ConsentStatus::Granted && ageHolds);
}

void AndroidFirebase::SetConsent(bool value) {
    // The first decision raises the event even if it equals the current value; later ones do so
    // only on a change. The fields are set first, so handlers read the new state.
    if (value != hasConsent_ || !hasAskedForConsent_) {
        hasAskedForConsent_ = true;
        hasConsent_ = value;
        hasConsentChanged_.Raise(value);
    }
    // Sent on every check, also when unchanged, so the Java side is told again after a new
    // Initialize, although these fields survive Deinitialize.
    CallStatic("setConsent", {JavaValue(value)});
}

// ---- events and properties ----

void AndroidFirebase::CheckConsentForLogEvent() const {
    // The events still go out: the Android side has been told the consent once it was decided.
    if (!hasConsent_) Log::Warning("Firebase consent is not granted. Won't log Firebase events.");
}

void AndroidFirebase::LogEvent(const std::string& eventName) {
    CheckConsentForLogEvent();
    CallStatic("logEvent", {JavaValue(eventName)});
}

void AndroidFirebase::LogEvent(const std::string& eventName, const EventParameters& parameters) {
    CheckConsentForLogEvent();
    JavaObject bundle = CreateAndroidBundleFromDictionary(parameters);
    CallStatic("logEvent", {JavaValue(eventName), JavaValue(bundle)});
}

void AndroidFirebase::LogEventOnce(const std::string& eventName) {
    // The mark is kept per event name: "level_1" is stored under "event_level_1_tracked".
    const std::string key = "event_" + eventName + "_tracked";
    if (::Engine::Storage::Preferences::GetInt(key, 0) != 0) return;
    // Marked before it is sent, so a crash while sending cannot send it twice.
    ::Engine::Storage::Preferences::SetInt(key, 1);
    LogEvent(eventName);
}

void AndroidFirebase::SetUserId(const std::string& userID) { CallStatic("setUserId", {JavaValue(userID)}); }

void AndroidFirebase::SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) {
    // A missing value goes out as an empty JavaValue, which keeps it distinct from an empty
    // string.
    CallStatic("setUserProperty", {JavaValue(name), propertyString ? JavaValue(*propertyString) : JavaValue()});
}

void AndroidFirebase::SetSessionTimeoutDuration(std::int64_t seconds) {
    // The Java side takes milliseconds: 1800 seconds become 1800000.
    CallStatic("setSessionTimeoutDuration", {JavaValue(static_cast<std::int64_t>(seconds * 1000))});
}

JavaObject AndroidFirebase::CreateAndroidBundleFromDictionary(const EventParameters& parameters) {
    JavaObject bundle = JavaObject::New("android.os.Bundle");
    for (const auto& [key, value] : parameters) {
        const auto put = BundlePut(value);
        // A parameter of an unsupported type is left out, while the event keeps its other
        // parameters.
        if (!put) continue;
        bundle.Call(put->first, {JavaValue(key), put->second});
    }
    return bundle;
}

// ---- the listener ----

std::shared_ptr<::Engine::Android::JavaProxy> AndroidFirebaseNativeProxy::Create() {
    auto proxy = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    proxy->Implement("AppInstanceIdReceived", [](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("AppInstanceIdReceived", args, {JavaKind::String});
        // The identifier is copied out of the arguments, and the service is looked up only once
        // the main thread runs this.
        Utility::ThreadUtility::ExecuteOnMainThread([id = args[0].AsString()] { AppInstanceIdReceived(id); });
        return JavaValue();
    });
    return proxy;
}

void AndroidFirebaseNativeProxy::AppInstanceIdReceived(const std::string& appInstanceId) {
    // Without a Firebase service in Core at that point, the identifier is dropped.
    if (const auto service = Core::GetService<IFirebaseService>()) service->SetAppInstanceId(appInstanceId);
}

}  // namespace Vantorin::Firebase::Android
