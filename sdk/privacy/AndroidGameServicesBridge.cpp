/*
 * Carries game-services calls to static methods of a Java class and brings the answers back as
 * events. Calls without an answer need just that class; calls with one also pass a listener as
 * their last argument. Java invokes the listener on the platform thread, where the arguments are
 * unpacked, and the proxy raises its event on the main thread. The bridge is subscribed to the
 * proxy and raises an event of its own with the same values, so its users deal with the bridge
 * alone. Both Java classes are looked up on first need, not at construction.
 */
#include "sdk/privacy/AndroidGameServicesBridge.h"

#include "platform/core/Debug.h"
#include "sdk/privacy/MainThreadHandOver.h"

#include <exception>
#include <optional>

namespace Vantorin::GameServices::Android {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;
using Privacy::OnMainThreadWhileAlive;

// ---- listener ----

std::shared_ptr<AndroidGameServicesProxy> AndroidGameServicesProxy::Create(const std::string& interfaceName) {
    // Plain new, because the private constructor is out of reach for make_shared.
    std::shared_ptr<AndroidGameServicesProxy> made(new AndroidGameServicesProxy());
    made->listener_ = std::make_shared<::Engine::Android::JavaProxy>(interfaceName);
    // The proxy owns the listener and the listener owns these lambdas, so a strong pointer here
    // would form a cycle and the proxy would not be freed.
    const std::weak_ptr<AndroidGameServicesProxy> weak = made;
    made->listener_->Implement("OnLogInResult", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("OnLogInResult", args, {JavaKind::Int, JavaKind::String, JavaKind::String});
        const bool success = args[0].AsInt() == 1;
        // The texts are copied into the closure now, because it runs on the main thread, where the
        // argument list of this callback can no longer be relied on.
        OnMainThreadWhileAlive(
            weak, [success, name = args[1].AsString(), id = args[2].AsString()](AndroidGameServicesProxy& proxy) {
                proxy.LogInResult.Raise(success, name, id);
            });
        return JavaValue();
    });
    made->listener_->Implement("OnGetAchievementsResult", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("OnGetAchievementsResult", args, {JavaKind::Int, JavaKind::StringArray});
        // Null is sorted out before the array is read, so a result without ids still reaches the
        // subscribers.
        auto ids = args[1].IsNull() ? std::vector<std::string>() : args[1].AsStringArray();
        const bool success = args[0].AsInt() == 1;
        OnMainThreadWhileAlive(weak, [success, ids = std::move(ids)](AndroidGameServicesProxy& proxy) {
            proxy.GetAchievementsResult.Raise(success, ids);
        });
        return JavaValue();
    });
    made->listener_->Implement("OnServerSideAccessResult", [weak](const std::vector<JavaValue>& args) {
        ::Engine::Android::ExpectArguments("OnServerSideAccessResult", args, {JavaKind::String});
        OnMainThreadWhileAlive(weak, [code = args[0].AsString()](AndroidGameServicesProxy& proxy) {
            proxy.ServerSideAccessResult.Raise(code);
        });
        return JavaValue();
    });
    return made;
}

// ---- bridge ----

AndroidGameServicesBridge::AndroidGameServicesBridge() : proxy_(AndroidGameServicesProxy::Create(ProxyClassName)) {
    proxy_->LogInResult.Add(this, &AndroidGameServicesBridge::ForwardLogInResult);
    proxy_->GetAchievementsResult.Add(this, &AndroidGameServicesBridge::ForwardGetAchievementsResult);
    proxy_->ServerSideAccessResult.Add(this, &AndroidGameServicesBridge::ForwardServerSideAccessResult);
}

// The proxy is shared and may be held by a hand-over in progress, so the handlers that point at
// this object must be taken off before it goes.
AndroidGameServicesBridge::~AndroidGameServicesBridge() {
    proxy_->LogInResult.Remove(this, &AndroidGameServicesBridge::ForwardLogInResult);
    proxy_->GetAchievementsResult.Remove(this, &AndroidGameServicesBridge::ForwardGetAchievementsResult);
    proxy_->ServerSideAccessResult.Remove(this, &AndroidGameServicesBridge::ForwardServerSideAccessResult);
}

void AndroidGameServicesBridge::ForwardLogInResult(bool success, const std::string& displayName,
                                                   const std::string& playerId) {
    LogInResult.Raise(success, displayName, playerId);
}
void AndroidGameServicesBridge::ForwardGetAchievementsResult(bool success, const std::vector<std::string>& ids) {
    GetAchievementsResult.Raise(success, ids);
}
void AndroidGameServicesBridge::ForwardServerSideAccessResult(const std::string& authCode) {
    ServerSideAccessResult.Raise(authCode);
}

// Tries DefaultClassName, then FallbackClassName, and keeps the first that opens for all later
// calls. A failure is not kept: the next call tries both names again, while the flag limits the
// console message to the first time. The returned pointer belongs to nativeClass_ and must not be
// deleted by the caller.
const JavaClass* AndroidGameServicesBridge::NativeClass() {
    if (nativeClass_) return nativeClass_.get();
    std::optional<std::string> lastError;
    for (const char* name : {DefaultClassName, FallbackClassName}) {
        try {
            nativeClass_ = std::make_unique<JavaClass>(name);
            return nativeClass_.get();
        } catch (const std::exception& e) {
            lastError = e.what();
        }
    }
    if (!nativeClassMissingLogged) {
        nativeClassMissingLogged = true;
        std::string message = std::string("GS bridge native class missing from APK/AAB. Tried: ") + DefaultClassName +
                              ", " + FallbackClassName;
        // The text comes from the last attempt, so it describes the failure of the fallback name.
        if (lastError) message += "\n" + *lastError;
        ::Engine::Debug::LogError(message);
    }
    return nullptr;
}

// Opens the listener interface just to see that it exists and releases the handle at once. Success
// is remembered and skips the lookup from then on; a failure is tried again on the next call but
// logged once.
bool AndroidGameServicesBridge::ProxyClassAvailable() {
    if (proxyClassValidated) return true;
    try {
        JavaClass(ProxyClassName).Dispose();
        proxyClassValidated = true;
    } catch (const std::exception& e) {
        if (!proxyClassMissingLogged) {
            proxyClassMissingLogged = true;
            ::Engine::Debug::LogError(std::string("GS bridge proxy class missing from APK/AAB: ") + ProxyClassName +
                                      "\n" + e.what());
        }
    }
    return proxyClassValidated;
}

JavaValue AndroidGameServicesBridge::Call(const std::string& method, const std::vector<JavaValue>& args) {
    const auto* type = NativeClass();
    return type ? type->CallStatic(method, args) : JavaValue();
}

// Takes the arguments by value so that the listener can be appended: Authenticate(true) reaches
// Java as the pair true, listener. The Java method must therefore declare the listener as its last
// parameter.
void AndroidGameServicesBridge::CallWithListener(const std::string& method, std::vector<JavaValue> args) {
    const auto* type = NativeClass();
    // The class is checked first, so while it is missing the listener interface is neither looked
    // up nor reported. A skipped call raises no result event.
    if (!type || !ProxyClassAvailable()) return;
    args.emplace_back(proxy_->Listener());
    type->CallStatic(method, args);
}

void AndroidGameServicesBridge::Initialize(const std::string& webClientId) {
    Call("Initialize", {JavaValue(webClientId)});
}
void AndroidGameServicesBridge::Authenticate(bool interactive) {
    CallWithListener("Authenticate", {JavaValue(interactive)});
}
bool AndroidGameServicesBridge::IsLoggedIn() {
    const JavaValue answer = Call("IsLoggedIn");
    // The null test comes before AsBool, so a missing class reads as signed out.
    return !answer.IsNull() && answer.AsBool();
}
// With the class missing, this reads the default value as an empty text, which callers must tell
// apart from a real name themselves.
std::string AndroidGameServicesBridge::GetDisplayName() { return Call("GetDisplayName").AsString(); }
std::string AndroidGameServicesBridge::GetPlayerId() { return Call("GetPlayerId").AsString(); }
void AndroidGameServicesBridge::RequestServerSideAccess(bool forceRefreshToken) {
    CallWithListener("RequestServerSideAccess", {JavaValue(forceRefreshToken)});
}
void AndroidGameServicesBridge::GetAchievements() { CallWithListener("GetAchievements", {}); }
// Sent without the listener, so no event tells whether the platform accepted the report. The same
// holds for the show, reset, score and rank calls below.
void AndroidGameServicesBridge::ReportAchievement(const std::string& achievementId, float percent) {
    Call("ReportAchievement", {JavaValue(achievementId), JavaValue(percent)});
}
void AndroidGameServicesBridge::ResetAchievements() { Call("ResetAchievements"); }
void AndroidGameServicesBridge::ShowAchievements() { Call("ShowAchievements"); }
void AndroidGameServicesBridge::ShowLeaderboard(const std::string& leaderboardId) {
    Call("ShowLeaderboard", {JavaValue(leaderboardId)});
}
void AndroidGameServicesBridge::ShowLeaderboards() { Call("ShowLeaderboards"); }
void AndroidGameServicesBridge::ReportScore(std::int32_t score, const std::string& leaderboardId) {
    Call("ReportScore", {JavaValue(score), JavaValue(leaderboardId)});
}
void AndroidGameServicesBridge::GetWorldRank(const std::string& leaderboardId) {
    Call("GetWorldRank", {JavaValue(leaderboardId)});
}

}  // namespace Vantorin::GameServices::Android
