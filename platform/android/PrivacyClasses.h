#pragma once

#include "platform/android/AndroidBridge.h"

#include <string>

// The app's own bridge classes behind consent, simulated: Google's advertising identifier
// ("com.vantorin.gaid.GoogleAdvertisingId"), the consent-management platform
// ("com.vantorin.privacy.usercentrics.CoreUsercentrics") and the age signal
// ("com.prellix.useragerange.UserAgeRangeManager"). Each answers its listener on the platform thread
// (PlatformThread.h) after a number of frames, once per request. By default they act as a desktop
// device would: tracking not limited with a stable identifier, every consent-management template the
// SDK reads granted, the desktop's region as the country, and an age signal of "Granted". Tests script
// other answers; SimulatedClasses::Reset brings the defaults back.
namespace Engine::Android {

// "fetchAdvertisingIdInfo"(listener) answers "AdvertisingIdInfoReceived"(boolean isLimitAdTrackingEnabled,
// String id, String errorMessage) on the listener.
class SimulatedAdvertisingId {
public:
    static constexpr const char* ClassName = "com.vantorin.gaid.GoogleAdvertisingId";
    static constexpr const char* DesktopId = "5d3a9c1e-7b42-4f86-a0d9-2c6e8f1b4a73";

    // The answer to every later fetch.
    static void SetAnswer(bool limitAdTracking, std::string id, std::string errorMessage = {});
    // Frames between a fetch and its answer (1 unless set).
    static void SetAnswerDelay(int frames);
    static void Reset();
};

// "getInstance"() gives the platform object, whose "showFirstLayerIfNeeded"(listener, boolean, int,
// boolean) and "showSecondLayer"(listener, boolean) answer "ResponseReceived"(String json) or
// "ResponseFailed"(String message), and whose "checkCountryAndRegion"(listener) answers
// "GetLocalizationSucceeded"(String country, String region) or "GetLocalizationFailed"(String message).
// "reinitialize"(String ruleSetId) switches to that rule set, "resetRuleSet"() back to the default one,
// and "usingAlternativeRuleSet"() tells whether another than the default is active.
class SimulatedUsercentrics {
public:
    static constexpr const char* ClassName = "com.vantorin.privacy.usercentrics.CoreUsercentrics";

    // The consent answer of both layers: what the platform would send as JSON.
    static void SetConsentAnswer(std::string json);
    static void SetConsentFailure(std::string message);
    static void SetLocation(std::string countryCode, std::string regionCode);
    static void SetLocationFailure(std::string message);
    static void SetUsingAlternativeRuleSet(bool usingAlternative);
    // The rule set "reinitialize" switched to last; empty while the default one is active.
    static std::string ActiveRuleSet();
    static void SetAnswerDelay(int frames);
    // Every template id the SDK reads for a single service, granted; no need to collect consent.
    static std::string DesktopConsentAnswer();
    static void Reset();
};

// "getAgeSignal"(int requiredAge, listener) answers "UserAgeRangeCallback"(String status, String reason)
// on the listener.
class SimulatedUserAgeRange {
public:
    static constexpr const char* ClassName = "com.prellix.useragerange.UserAgeRangeManager";

    static void SetAnswer(std::string status, std::string reason = {});
    static void SetAnswerDelay(int frames);
    static void Reset();
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallPrivacyClasses();
}  // namespace detail

}  // namespace Engine::Android
