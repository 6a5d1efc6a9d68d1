#pragma once

#include "platform/android/AndroidBridge.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::GameServices::Android {

// The listener of "com.vantorin.gameServices.ZqmGameServicesProxy". Its methods arrive on the platform
// thread; each hands its arguments to the main thread, where the result event is raised (success read
// from 1, a null id array as empty, a null auth code as ""). The hand-over holds this object weakly.
class AndroidGameServicesProxy {
public:
    static std::shared_ptr<AndroidGameServicesProxy> Create(const std::string& interfaceName);
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

    ::Engine::Event<bool, const std::string&, const std::string&> LogInResult;
    ::Engine::Event<bool, const std::vector<std::string>&> GetAchievementsResult;
    ::Engine::Event<const std::string&> ServerSideAccessResult;

private:
    AndroidGameServicesProxy() = default;
    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
};

// The app's game-services class, found under its name or the older lower-case one. Without it every
// call does nothing (reads give false and empty texts) and no answer comes; without the listener
// interface the calls that answer through it are skipped. Each missing piece is reported once, on the
// engine console. Main thread.
class AndroidGameServicesBridge {
public:
    static constexpr const char* DefaultClassName = "com.vantorin.gameServices.ZqmGameServices";
    static constexpr const char* FallbackClassName = "com.vantorin.gameservices.ZqmGameServices";
    static constexpr const char* ProxyClassName = "com.vantorin.gameServices.ZqmGameServicesProxy";

    AndroidGameServicesBridge();
    ~AndroidGameServicesBridge();
    AndroidGameServicesBridge(const AndroidGameServicesBridge&) = delete;
    AndroidGameServicesBridge& operator=(const AndroidGameServicesBridge&) = delete;

    ::Engine::Event<bool, const std::string&, const std::string&> LogInResult;
    ::Engine::Event<bool, const std::vector<std::string>&> GetAchievementsResult;
    ::Engine::Event<const std::string&> ServerSideAccessResult;

    void Initialize(const std::string& webClientId);
    void Authenticate(bool interactive);
    bool IsLoggedIn();
    std::string GetDisplayName();
    std::string GetPlayerId();
    void RequestServerSideAccess(bool forceRefreshToken);
    void GetAchievements();
    void ReportAchievement(const std::string& achievementId, float percent);
    void ResetAchievements();
    void ShowAchievements();
    void ShowLeaderboard(const std::string& leaderboardId);
    void ShowLeaderboards();
    void ReportScore(std::int32_t score, const std::string& leaderboardId);
    void GetWorldRank(const std::string& leaderboardId);

private:
    // The class, looked up again on every call until found; none while it is missing.
    const ::Engine::Android::JavaClass* NativeClass();
    bool ProxyClassAvailable();
    // A static call on the class; a default value when it is missing.
    ::Engine::Android::JavaValue Call(const std::string& method,
                                      const std::vector<::Engine::Android::JavaValue>& args = {});
    // A call answering through the listener: also needs the listener interface.
    void CallWithListener(const std::string& method, std::vector<::Engine::Android::JavaValue> args);

    void ForwardLogInResult(bool success, const std::string& displayName, const std::string& playerId);
    void ForwardGetAchievementsResult(bool success, const std::vector<std::string>& ids);
    void ForwardServerSideAccessResult(const std::string& authCode);

    std::shared_ptr<AndroidGameServicesProxy> proxy_;
    std::unique_ptr<::Engine::Android::JavaClass> nativeClass_;
    bool nativeClassMissingLogged = false;
    bool proxyClassValidated = false;
    bool proxyClassMissingLogged = false;
};

}  // namespace Vantorin::GameServices::Android
