#pragma once

#include "platform/android/AndroidBridge.h"

#include <string>

// The app's Firebase bridge classes, simulated. Analytics ("com.prellix.sdk.firebase.core.Analytics")
// takes events, consent, the user id and user properties, and answers the app instance id on its
// listener; crash reporting ("com.prellix.sdk.firebase.FCrashlytics") takes custom keys, messages,
// reported exceptions and the collection switch. Both check the kinds of their arguments; what they
// received is in the bridge's call record.
namespace Engine::Android {

// "getInstance"() gives the analytics object: "setEngineProxyListener"(listener) keeps the listener,
// "getAppInstanceId"() answers "AppInstanceIdReceived"(String) on it one frame later. Statics:
// "logEvent"(String[, Bundle]), "setConsent"(boolean), "setUserId"(String),
// "setUserProperty"(String, String or null), "setSessionTimeoutDuration"(long).
class SimulatedFirebaseAnalytics {
public:
    static constexpr const char* ClassName = "com.prellix.sdk.firebase.core.Analytics";
    static constexpr const char* DesktopAppInstanceId = "f3c1a9d27b4e48e6a05d9c8b71e2f460";

    static void SetAppInstanceId(std::string appInstanceId);
    static void Reset();
};

// Statics "setCustomKey"(String, String|int|float|boolean), "logMessage"(String), "setUserId"(String),
// "reportException"(String), "setCrashlyticsCollectionEnabled"(boolean).
class SimulatedFirebaseCrashlytics {
public:
    static constexpr const char* ClassName = "com.prellix.sdk.firebase.FCrashlytics";
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallFirebaseClasses();
}  // namespace detail

}  // namespace Engine::Android
