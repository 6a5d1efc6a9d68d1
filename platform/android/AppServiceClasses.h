#pragma once

#include "platform/android/AndroidBridge.h"

#include <optional>
#include <string>
#include <vector>

// The app's bridge classes behind push messaging, game services, the store review flow and the
// permission requests, simulated. Each answers its listener on the platform thread (PlatformThread.h)
// a number of frames after the request (1 unless set). By default they act as a desktop device would:
// a push token is handed out, the player signs in as a desktop player, a review flow ends by itself
// and every permission the requester asks for is requested once. Tests script other answers;
// SimulatedClasses::Reset brings the defaults back.
namespace Engine::Android {

// Statics "setProxy"(listener) (answers "InitializeSucceeded"()), "fetchToken"() (answers
// "TokenFetchSucceeded"(String) or "TokenFetchFailed"(String)), "clearNotifications"() and
// "manualRegisterNotification"().
class SimulatedFirebaseMessaging {
public:
    static constexpr const char* ClassName = "com.prellix.plugins.firebase.messaging.PXFirebaseMessagingService";
    static constexpr const char* DesktopToken = "desktop-push-token-7f3e91c2";

    static void SetToken(std::string token);
    static void SetTokenFailure(std::string message);
    // A message arriving while the app runs: "RemoteMessageReceived"(messageJson) on the listener that
    // "setProxy" was given; nothing when there is none.
    static void DeliverMessage(std::string messageJson, int afterFrames = 0);
    static void Reset();
};

// "com.vantorin.gameServices.ZqmGameServices" (or the lower-case fallback name): statics "Initialize"(String),
// "Authenticate"(boolean interactive, listener) answering "OnLogInResult"(int, String, String),
// "IsLoggedIn"(), "GetDisplayName"(), "GetPlayerId"(), "RequestServerSideAccess"(boolean, listener)
// answering "OnServerSideAccessResult"(String), "GetAchievements"(listener) answering
// "OnGetAchievementsResult"(int, String[]), "ReportAchievement"(String, float), "ResetAchievements"(),
// "ShowAchievements"(), "ShowLeaderboard"(String), "ShowLeaderboards"(), "ReportScore"(int, String) and
// "GetWorldRank"(String). The listener interface "com.vantorin.gameServices.ZqmGameServicesProxy" can be
// found as a class. Achievements reported at 100 or more are unlocked until reset.
class SimulatedGameServices {
public:
    static constexpr const char* DefaultClassName = "com.vantorin.gameServices.ZqmGameServices";
    static constexpr const char* FallbackClassName = "com.vantorin.gameservices.ZqmGameServices";
    static constexpr const char* ProxyClassName = "com.vantorin.gameServices.ZqmGameServicesProxy";
    static constexpr const char* DesktopPlayerName = "Desktop Player";
    static constexpr const char* DesktopPlayerId = "g07241995301";
    static constexpr const char* DesktopAuthCode = "desktop-server-auth-code";

    enum class ClassPresence { Default, Fallback, Absent };
    // Which name the app's class is built under (Default unless set).
    static void SetClassPresence(ClassPresence presence);
    static void SetListenerInterfacePresent(bool present);

    enum class SignIn { Succeed, Fail, Throw, NoAnswer };
    // How the next sign-ins of that kind end (Succeed unless set).
    static void ScriptSignIn(bool interactive, SignIn outcome);
    // What the signed-in player reads as; none reads as null.
    static void SetPlayer(std::optional<std::string> name, std::optional<std::string> id);
    static void SetSignedIn(bool signedIn);
    // The next achievements answers; none: success with the simulation's unlocked ids.
    static void ScriptAchievementsAnswer(bool success, std::optional<std::vector<std::string>> ids);
    static void SetAnswerDelay(int frames);
    static void Reset();
};

// Static "requestAndLaunchReviewFlow"(listener); the flow ends with "OnReviewFlowFinished"() on the
// listener.
class SimulatedRateMe {
public:
    static constexpr const char* ClassName = "com.prellix.rateme.RateMe";

    // The next launches throw a RuntimeException with the message; an empty one launches again.
    static void SetLaunchFailure(std::string message);
    // Another end of flow on the last listener given, without a launch.
    static void ReportFlowFinished(int afterFrames = 0);
    static void SetAnswerDelay(int frames);
    static void Reset();
};

// "new PermissionRequester()" and its "requestAllPermissions"(String packageName, listener), which
// calls "RequestPermission"(String) on the listener once for each permission the app wants.
class SimulatedPermissionRequester {
public:
    static constexpr const char* ClassName = "com.prellix.nativepermissions.PermissionRequester";

    static std::vector<std::string> DesktopPermissions();
    static void SetPermissions(std::vector<std::string> permissions);
    // The package name of the last "requestAllPermissions", none before.
    static std::optional<std::string> LastPackageName();
    static void Reset();
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallAppServiceClasses();
}  // namespace detail

}  // namespace Engine::Android
