#pragma once

#include <string>

// The app's bridge classes for TikTok's app events, simulated: "com.prellix.tiktokappevents.TikTokSdkManager"
// (statics "createTikTokConfig"(String, String, String, boolean), "initializeSdk"(listener), "startTrack",
// "disableTrack", "logout", "identify"(String)) and "com.prellix.tiktokappevents.TikTokEventTracker"
// ("trackCustomEvent"(String, String or null, HashMap or null), "trackStandardEvent"(String, String or
// null)). initializeSdk answers the listener ("OnSDKInitializeSucceeded" or "OnSDKInitializeFailed"(int,
// String)) on the platform thread; on the desktop it succeeds. Calls are in the bridge's record.
namespace Engine::Android {

class SimulatedTikTok {
public:
    static constexpr const char* SdkManagerClassName = "com.prellix.tiktokappevents.TikTokSdkManager";
    static constexpr const char* EventTrackerClassName = "com.prellix.tiktokappevents.TikTokEventTracker";
    static constexpr const char* ListenerInterface = "com.prellix.tiktokappevents.TikTokAppEventsProxy";

    // The next initialisations fail with this code and message (until Reset or SucceedInitialization).
    static void FailInitialization(int code, std::string message);
    static void SucceedInitialization();
    // Frames until the listener hears the result (default 1).
    static void SetAnswerDelay(int frames);
    // trackCustomEvent throws a RuntimeException with this message (empty: it does not).
    static void SetTrackCustomEventFailure(std::string message);
    static void Reset();
};

namespace detail {
void InstallTikTokClasses();
}  // namespace detail

}  // namespace Engine::Android
