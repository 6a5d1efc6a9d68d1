/*
 * Provides simulated Java classes for push messaging, game services, the review flow and
 * permission requests. Each Install function registers handlers with SimulatedClasses; they check
 * their arguments, read or change one shared AppServiceState under its mutex, and hand answers to
 * PlatformThread::CallListener with a delay in frames. The Simulated* functions near the end write
 * the same state, so they choose what later Java calls will answer. InstallAppServiceClasses ties
 * this together: it registers the handlers and then resets every group to its defaults.
 */
#include "platform/android/AppServiceClasses.h"

#include "platform/android/PlatformThread.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

namespace Engine::Android {

namespace {

using SignIn = SimulatedGameServices::SignIn;
using ClassPresence = SimulatedGameServices::ClassPresence;

// A missing ids value reaches the listener as a Java null, which differs from a present but empty
// list.
struct AchievementsAnswer {
    bool success = true;
    std::optional<std::vector<std::string>> ids;
};

// One instance serves every handler and scripting function, and both game services class names
// share it. Reach the fields through Locked so that the mutex is held.
struct AppServiceState {
    std::mutex mutex;
    // Push messaging.
    std::shared_ptr<SimulatedObject> messagingListener;
    // A present value makes fetchToken fail, even if the text is empty. launchFailure below works
    // differently: there an empty string means no failure.
    std::optional<std::string> tokenFailure;
    std::string token = SimulatedFirebaseMessaging::DesktopToken;
    // Game services.
    bool signedIn = false;
    // Name and id may each be absent, and are then passed on as null even when sign-in succeeds.
    std::optional<std::string> playerName = std::string(SimulatedGameServices::DesktopPlayerName);
    std::optional<std::string> playerId = std::string(SimulatedGameServices::DesktopPlayerId);
    SignIn silentSignIn = SignIn::Succeed;
    SignIn interactiveSignIn = SignIn::Succeed;
    // Being a set, it ignores repeated unlocks and hands the ids out in sorted order, not in the
    // order they were unlocked.
    std::set<std::string> unlocked;
    // While present, this replaces whatever unlocked would have produced.
    std::optional<AchievementsAnswer> achievementsAnswer;
    int gameServicesDelay = 1;
    // Review flow.
    std::shared_ptr<SimulatedObject> rateMeListener;
    std::string launchFailure;
    int rateMeDelay = 1;
    // Permission requester.
    std::vector<std::string> permissions = SimulatedPermissionRequester::DesktopPermissions();
    std::optional<std::string> lastPackageName;
};

// The function-local static is built on first use, and the language makes that initialisation safe
// across threads.
AppServiceState& State() {
    static AppServiceState state;
    return state;
}

// Runs change with the mutex held and returns its result by value, since plain auto drops
// references; what the caller gets is therefore usable after the lock is gone. The mutex is not
// recursive, so change must not call Locked again, directly or through another function. Handlers
// copy out what they need and talk to listeners only afterwards.
template <class Change>
auto Locked(Change&& change) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return change(state);
}

JavaValue OptionalText(const std::optional<std::string>& text) { return text ? JavaValue(*text) : JavaValue(); }

// ---- push messaging ----

void InstallMessaging() {
    const std::string name = SimulatedFirebaseMessaging::ClassName;
    SimulatedClasses::RegisterStatic(name, "setProxy", [](const std::vector<JavaValue>& args) {
        ExpectArguments("setProxy", args, {JavaKind::Object});
        auto listener = args[0].AsObject();
        // The listener is stored before its callback is queued, so fetchToken and DeliverMessage
        // can already reach it when InitializeSucceeded arrives. An empty listener replaces the
        // stored one and gets no callback.
        Locked([&](AppServiceState& state) { state.messagingListener = listener; });
        if (listener) PlatformThread::CallListener(listener, "InitializeSucceeded", {}, 1);
        return JavaValue();
    });
    SimulatedClasses::RegisterStatic(name, "fetchToken", [](const std::vector<JavaValue>& args) {
        ExpectArguments("fetchToken", args, {});
        // All three values are copied under one lock, so a concurrent SetToken cannot produce a
        // mix of old failure and new token.
        auto [listener, failure, token] = Locked([](AppServiceState& state) {
            return std::tuple{state.messagingListener, state.tokenFailure, state.token};
        });
        if (!listener) return JavaValue();
        // A scripted failure wins over the token, which is always set as well.
        if (failure)
            PlatformThread::CallListener(listener, "TokenFetchFailed", {JavaValue(*failure)}, 1);
        else
            PlatformThread::CallListener(listener, "TokenFetchSucceeded", {JavaValue(token)}, 1);
        return JavaValue();
    });
    for (const char* method : {"clearNotifications", "manualRegisterNotification"})
        SimulatedClasses::RegisterStatic(name, method, [method](const std::vector<JavaValue>& args) {
            ExpectArguments(method, args, {});
            return JavaValue();
        });
}

// ---- game services ----

JavaValue Answer(const JavaValue& listener, std::string method, std::vector<JavaValue> args) {
    // The delay is read when the Java call is made, so a later SetAnswerDelay affects only later
    // calls.
    const int delay = Locked([](AppServiceState& state) { return state.gameServicesDelay; });
    // Without a listener object nothing is queued, but state already changed by the calling
    // handler stays changed.
    if (auto object = listener.AsObject())
        PlatformThread::CallListener(std::move(object), std::move(method), std::move(args), delay);
    return {};
}

JavaValue Authenticate(const std::vector<JavaValue>& args) {
    ExpectArguments("Authenticate", args, {JavaKind::Boolean, JavaKind::Object});
    const bool interactive = args[0].AsBool();
    // The outcome, the flag change and the player data are handled in one locked step, so the
    // answer describes the player as of this call.
    auto [outcome, name, id] = Locked([interactive](AppServiceState& state) {
        const SignIn outcome = interactive ? state.interactiveSignIn : state.silentSignIn;
        // The flag is set at once, while OnLogInResult comes later: with a delay of 1, IsLoggedIn
        // already returns true in the meantime. A failed attempt does not clear an earlier
        // sign-in.
        if (outcome == SignIn::Succeed) state.signedIn = true;
        return std::tuple{outcome, state.playerName, state.playerId};
    });
    switch (outcome) {
        case SignIn::Succeed:
            return Answer(args[1], "OnLogInResult", {JavaValue(std::int32_t{1}), OptionalText(name), OptionalText(id)});
        case SignIn::Fail:
            return Answer(args[1], "OnLogInResult", {JavaValue(std::int32_t{0}), JavaValue(), JavaValue()});
        // This outcome surfaces inside the Java call itself, and the listener is not called.
        case SignIn::Throw: throw JavaException("java.lang.IllegalStateException", "sign-in is not available");
        // The call returns normally but nothing is queued, so a caller that waits for
        // OnLogInResult gets none from this attempt.
        case SignIn::NoAnswer: break;
    }
    return {};
}

JavaValue GetAchievements(const std::vector<JavaValue>& args) {
    ExpectArguments("GetAchievements", args, {JavaKind::Object});
    // A scripted answer comes first; otherwise the result is a success with the unlocked ids.
    // After unlocking "b" and then "a", the list is "a", "b". The signed-in flag plays no part
    // here.
    const auto answer = Locked([](AppServiceState& state) {
        if (state.achievementsAnswer) return *state.achievementsAnswer;
        return AchievementsAnswer{true, std::vector<std::string>(state.unlocked.begin(), state.unlocked.end())};
    });
    const JavaValue ids = answer.ids ? JavaValue(*answer.ids) : JavaValue();
    return Answer(args[0], "OnGetAchievementsResult", {JavaValue(std::int32_t{answer.success ? 1 : 0}), ids});
}

void RegisterGameServicesClass(const std::string& name) {
    // Registers a method that checks its arguments and does nothing else. The check is written out
    // here because a null must pass where a string is expected: ShowLeaderboard accepts null,
    // while ReportScore with a null score throws.
    auto accept = [name](const char* method, std::initializer_list<JavaKind> kinds) {
        // Copied into a vector because the array behind an initializer_list ends with the accept
        // call, while the handler lives on.
        const std::vector<JavaKind> expected(kinds);
        SimulatedClasses::RegisterStatic(name, method, [method, expected](const std::vector<JavaValue>& args) {
            // Sizes are compared first; if they differ the loop does not run, so expected is never
            // indexed out of range.
            bool fits = args.size() == expected.size();
            for (std::size_t i = 0; fits && i < args.size(); ++i)
                fits = args[i].Kind() == expected[i] || (args[i].IsNull() && expected[i] == JavaKind::String);
            if (!fits)
                throw JavaException("java.lang.IllegalArgumentException", std::string(method) + ": wrong arguments");
            return JavaValue();
        });
    };
    accept("Initialize", {JavaKind::String});
    accept("ShowAchievements", {});
    accept("ShowLeaderboard", {JavaKind::String});
    accept("ShowLeaderboards", {});
    accept("ReportScore", {JavaKind::Int, JavaKind::String});
    accept("GetWorldRank", {JavaKind::String});
    SimulatedClasses::RegisterStatic(name, "Authenticate", Authenticate);
    SimulatedClasses::RegisterStatic(name, "GetAchievements", GetAchievements);
    SimulatedClasses::RegisterStatic(name, "IsLoggedIn", [](const std::vector<JavaValue>& args) {
        ExpectArguments("IsLoggedIn", args, {});
        return JavaValue(Locked([](AppServiceState& state) { return state.signedIn; }));
    });
    SimulatedClasses::RegisterStatic(name, "GetDisplayName", [](const std::vector<JavaValue>& args) {
        ExpectArguments("GetDisplayName", args, {});
        // Null until signed in, although a default player name exists from the start. GetPlayerId
        // follows the same rule.
        return OptionalText(
            Locked([](AppServiceState& state) { return state.signedIn ? state.playerName : std::nullopt; }));
    });
    SimulatedClasses::RegisterStatic(name, "GetPlayerId", [](const std::vector<JavaValue>& args) {
        ExpectArguments("GetPlayerId", args, {});
        return OptionalText(
            Locked([](AppServiceState& state) { return state.signedIn ? state.playerId : std::nullopt; }));
    });
    SimulatedClasses::RegisterStatic(name, "RequestServerSideAccess", [](const std::vector<JavaValue>& args) {
        ExpectArguments("RequestServerSideAccess", args, {JavaKind::Boolean, JavaKind::Object});
        // The same code is sent whatever the boolean argument says and whether or not the player
        // is signed in.
        return Answer(args[1], "OnServerSideAccessResult", {JavaValue(SimulatedGameServices::DesktopAuthCode)});
    });
    SimulatedClasses::RegisterStatic(name, "ReportAchievement", [](const std::vector<JavaValue>& args) {
        ExpectArguments("ReportAchievement", args, {JavaKind::String, JavaKind::Float});
        // Once unlocked an achievement stays so, whatever is reported later.
        if (args[1].AsFloat() >= 100.0f)
            Locked([&](AppServiceState& state) { state.unlocked.insert(args[0].AsString()); });
        return JavaValue();
    });
    SimulatedClasses::RegisterStatic(name, "ResetAchievements", [](const std::vector<JavaValue>& args) {
        ExpectArguments("ResetAchievements", args, {});
        // Clears only the collected ids; a scripted achievements answer stays in force.
        Locked([](AppServiceState& state) { state.unlocked.clear(); });
        return JavaValue();
    });
}

// Both names get identical handlers over the same state. SetClassPresence then decides which of
// them can be found.
void InstallGameServices() {
    RegisterGameServicesClass(SimulatedGameServices::DefaultClassName);
    RegisterGameServicesClass(SimulatedGameServices::FallbackClassName);
    // An interface: it can be found, not made.
    SimulatedClasses::RegisterConstructor(SimulatedGameServices::ProxyClassName, nullptr);
}

// ---- review flow ----

void InstallRateMe() {
    SimulatedClasses::RegisterStatic(SimulatedRateMe::ClassName, "requestAndLaunchReviewFlow",
                                     [](const std::vector<JavaValue>& args) {
                                         ExpectArguments("requestAndLaunchReviewFlow", args, {JavaKind::Object});
                                         auto listener = args[0].AsObject();
                                         auto [failure, delay] = Locked([&](AppServiceState& state) {
                                             // Only a launch that will succeed stores its
                                             // listener; a failing one leaves the earlier listener
                                             // for ReportFlowFinished.
                                             if (state.launchFailure.empty()) state.rateMeListener = listener;
                                             return std::pair{state.launchFailure, state.rateMeDelay};
                                         });
                                         // Thrown after the lock is released and before anything
                                         // is queued, so a failed launch never reports a finished
                                         // flow.
                                         if (!failure.empty())
                                             throw JavaException("java.lang.RuntimeException", failure);
                                         if (listener)
                                             PlatformThread::CallListener(listener, "OnReviewFlowFinished", {}, delay);
                                         return JavaValue();
                                     });
}

// ---- permission requester ----

void InstallPermissionRequester() {
    const std::string name = SimulatedPermissionRequester::ClassName;
    SimulatedClasses::RegisterConstructor(name, [name](const std::vector<JavaValue>& args) {
        ExpectArguments("PermissionRequester", args, {});
        return std::make_shared<SimulatedObject>(name);
    });
    SimulatedClasses::RegisterMethod(
        name, "requestAllPermissions", [](SimulatedObject&, const std::vector<JavaValue>& args) {
            ExpectArguments("requestAllPermissions", args, {JavaKind::String, JavaKind::Object});
            const auto permissions = Locked([&](AppServiceState& state) {
                // Recorded even if there is no listener to answer.
                state.lastPackageName = args[0].AsString();
                return state.permissions;
            });
            // Queues one call per list entry, all with the same delay: two permissions give two
            // RequestPermission calls, and an empty list gives none.
            if (auto listener = args[1].AsObject())
                for (const auto& permission : permissions)
                    PlatformThread::CallListener(listener, "RequestPermission", {JavaValue(permission)}, 1);
            return JavaValue();
        });
}

}  // namespace

// ---- scripting ----

void SimulatedFirebaseMessaging::SetToken(std::string token) {
    Locked([&](AppServiceState& state) {
        state.token = std::move(token);
        // Clearing the failure lets the new token through; without this fetchToken would go on
        // reporting the old failure.
        state.tokenFailure.reset();
    });
}

void SimulatedFirebaseMessaging::SetTokenFailure(std::string message) {
    // The token is kept but hidden until SetToken or Reset clears the failure.
    Locked([&](AppServiceState& state) { state.tokenFailure = std::move(message); });
}

void SimulatedFirebaseMessaging::DeliverMessage(std::string messageJson, int afterFrames) {
    // A message delivered while no listener is stored is dropped, not kept for a later setProxy.
    auto listener = Locked([](AppServiceState& state) { return state.messagingListener; });
    if (listener)
        PlatformThread::CallListener(std::move(listener), "RemoteMessageReceived", {JavaValue(std::move(messageJson))},
                                     afterFrames);
}

void SimulatedFirebaseMessaging::Reset() {
    Locked([](AppServiceState& state) {
        state.messagingListener.reset();
        state.tokenFailure.reset();
        state.token = DesktopToken;
    });
}

void SimulatedGameServices::SetClassPresence(ClassPresence presence) {
    // Each class is hidden unless it is the one chosen. Fallback hides the default class and shows
    // the other; a value that is neither hides both.
    SimulatedClasses::SetAbsent(DefaultClassName, presence != ClassPresence::Default);
    SimulatedClasses::SetAbsent(FallbackClassName, presence != ClassPresence::Fallback);
}

void SimulatedGameServices::SetListenerInterfacePresent(bool present) {
    SimulatedClasses::SetAbsent(ProxyClassName, !present);
}

void SimulatedGameServices::ScriptSignIn(bool interactive, SignIn outcome) {
    // The conditional yields a reference to one of the two fields, so the assignment changes only
    // that kind of sign-in.
    Locked([&](AppServiceState& state) { (interactive ? state.interactiveSignIn : state.silentSignIn) = outcome; });
}

void SimulatedGameServices::SetPlayer(std::optional<std::string> name, std::optional<std::string> id) {
    Locked([&](AppServiceState& state) {
        state.playerName = std::move(name);
        state.playerId = std::move(id);
    });
}

void SimulatedGameServices::SetSignedIn(bool signedIn) {
    // Changes the flag alone; no listener is told.
    Locked([&](AppServiceState& state) { state.signedIn = signedIn; });
}

void SimulatedGameServices::ScriptAchievementsAnswer(bool success, std::optional<std::vector<std::string>> ids) {
    // Stays in force for every later GetAchievements until Reset. Unlocks are still collected
    // meanwhile, but do not show in the answer.
    Locked([&](AppServiceState& state) { state.achievementsAnswer = AchievementsAnswer{success, std::move(ids)}; });
}

void SimulatedGameServices::SetAnswerDelay(int frames) {
    // Negative values become 0, so -3 is stored as 0.
    Locked([&](AppServiceState& state) { state.gameServicesDelay = std::max(0, frames); });
}

void SimulatedGameServices::Reset() {
    Locked([](AppServiceState& state) {
        state.signedIn = false;
        state.playerName = std::string(DesktopPlayerName);
        state.playerId = std::string(DesktopPlayerId);
        state.silentSignIn = state.interactiveSignIn = SignIn::Succeed;
        state.unlocked.clear();
        state.achievementsAnswer.reset();
        state.gameServicesDelay = 1;
    });
    // Class visibility is kept by SimulatedClasses, not in AppServiceState, so it is restored
    // separately, after the lock is released.
    SetClassPresence(ClassPresence::Default);
    SetListenerInterfacePresent(true);
}

void SimulatedRateMe::SetLaunchFailure(std::string message) {
    // An empty message makes launches succeed again.
    Locked([&](AppServiceState& state) { state.launchFailure = std::move(message); });
}

void SimulatedRateMe::ReportFlowFinished(int afterFrames) {
    // The listener stays stored after the call, so this can report a finish repeatedly, in
    // addition to the one queued by the launch itself.
    auto listener = Locked([](AppServiceState& state) { return state.rateMeListener; });
    if (listener) PlatformThread::CallListener(std::move(listener), "OnReviewFlowFinished", {}, afterFrames);
}

void SimulatedRateMe::SetAnswerDelay(int frames) {
    Locked([&](AppServiceState& state) { state.rateMeDelay = std::max(0, frames); });
}

void SimulatedRateMe::Reset() {
    Locked([](AppServiceState& state) {
        state.rateMeListener.reset();
        state.launchFailure.clear();
        state.rateMeDelay = 1;
    });
}

// Supplies both the initial list and the one Reset restores, which keeps the two equal.
std::vector<std::string> SimulatedPermissionRequester::DesktopPermissions() {
    return {"android.permission.POST_NOTIFICATIONS"};
}

void SimulatedPermissionRequester::SetPermissions(std::vector<std::string> permissions) {
    Locked([&](AppServiceState& state) { state.permissions = std::move(permissions); });
}

std::optional<std::string> SimulatedPermissionRequester::LastPackageName() {
    // Empty until requestAllPermissions has run since the last Reset.
    return Locked([](AppServiceState& state) { return state.lastPackageName; });
}

void SimulatedPermissionRequester::Reset() {
    Locked([](AppServiceState& state) {
        state.permissions = DesktopPermissions();
        state.lastPackageName.reset();
    });
}

namespace detail {

void InstallAppServiceClasses() {
    InstallMessaging();
    InstallGameServices();
    InstallRateMe();
    InstallPermissionRequester();
    // The state outlives a single installation, so these resets drop listeners and scripted
    // outcomes left from earlier use. The game services reset also leaves the default class
    // visible and the fallback hidden, after both have been registered.
    SimulatedFirebaseMessaging::Reset();
    SimulatedGameServices::Reset();
    SimulatedRateMe::Reset();
    SimulatedPermissionRequester::Reset();
}

}  // namespace detail

}  // namespace Engine::Android
