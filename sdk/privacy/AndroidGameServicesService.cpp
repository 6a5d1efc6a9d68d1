/*
 * Offers sign-in, achievements, leaderboards and server access under the game's own names,
 * translating them to platform ids before they reach the bridge. Initialisation loads the name
 * tables and subscribes to the bridge, so it has to come before the other calls. Answers arrive
 * later as bridge events and are passed on as this service's events or through the stored
 * callback. Names without a usable id are dropped silently and do not reach the platform.
 */
#include "sdk/privacy/AndroidGameServicesService.h"

#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"

#include <exception>

namespace Vantorin::GameServices::Android {

namespace {
constexpr const char* ServiceName = "AndroidGameServicesService";
}

// The bridge is a member and is still alive while this body runs, so its events can be reached
// here.
AndroidGameServicesService::~AndroidGameServicesService() { Unsubscribe(); }

void AndroidGameServicesService::InitializeService() {
    const auto node = Privacy::ReadConfigNode<GameServicesConfigNode>(GameServicesConfigNode::ConfigKey);
    leaderboards = node->androidLeaderboards;
    achievements = node->androidAchievements;
    manualAuthentication = node->manualAuthentication;
    // Clears earlier subscriptions first; otherwise a second initialisation would deliver each
    // result twice.
    Unsubscribe();
    androidBridge.LogInResult.Add(this, &AndroidGameServicesService::OnLogInResult);
    androidBridge.GetAchievementsResult.Add(this, &AndroidGameServicesService::OnGetAchievementsResult);
    androidBridge.ServerSideAccessResult.Add(this, &AndroidGameServicesService::OnServerSideAccessResult);
    androidBridge.Initialize(node->webClientId);
    // Sign-in starts by itself unless the config asks for manual authentication. It passes false
    // for interactive, where LogIn passes true.
    if (!manualAuthentication) androidBridge.Authenticate(false);
}

void AndroidGameServicesService::DeinitializeService() {
    Unsubscribe();
    // A pending callback is dropped without being called.
    requestServerSideAccessCallback = nullptr;
}

void AndroidGameServicesService::Unsubscribe() {
    androidBridge.LogInResult.Remove(this, &AndroidGameServicesService::OnLogInResult);
    androidBridge.GetAchievementsResult.Remove(this, &AndroidGameServicesService::OnGetAchievementsResult);
    androidBridge.ServerSideAccessResult.Remove(this, &AndroidGameServicesService::OnServerSideAccessResult);
}

// The first entry with the name decides, even when its id is empty: with (a, "") before (a, "x"),
// asking for a gives false and the second entry is not looked at. Use id only when the result is
// true, as it may have been overwritten with an empty text.
bool AndroidGameServicesService::TryGetId(const std::vector<GameServicesDataContainer>& entries,
                                          const std::string& name, std::string& id) {
    for (const auto& entry : entries) {
        if (entry.Name != name) continue;
        id = entry.Id;
        return !id.empty();
    }
    return false;
}

// ---- sign-in ----

void AndroidGameServicesService::LogIn() {
    Log::InfoFormat("{0} {1}.", ServiceName, "LogIn");
    try {
        androidBridge.Authenticate(true);
    } catch (const std::exception& e) {
        Log::Warning(std::string("AndroidGameServicesService Login Error: ") + e.what());
        // A throwing call brings no answer from the listener, so the failure is raised here for
        // those waiting on the sign-in.
        logInFailed_.Raise();
    }
}

void AndroidGameServicesService::OnLogInResult(bool success, const std::string& displayName,
                                               const std::string& playerId) {
    Log::InfoFormat("{0} {1} success:{2} displayName:{3} playerId:{4}",
                    {FormatArg(ServiceName), FormatArg("OnGameServiceLogin"), FormatArg(success),
                     FormatArg(displayName), FormatArg(playerId)});
    (success ? logInSuccessful_ : logInFailed_).Raise();
}

bool AndroidGameServicesService::IsLoggedIn() const { return androidBridge.IsLoggedIn(); }

std::string AndroidGameServicesService::DisplayName() const {
    // NoDisplayName stands both for being signed out and for an empty name from the platform, so
    // callers get a non-empty text.
    if (!IsLoggedIn()) return NoDisplayName;
    const std::string name = androidBridge.GetDisplayName();
    return name.empty() ? NoDisplayName : name;
}

std::string AndroidGameServicesService::PlayerID() const {
    if (!IsLoggedIn()) return NoId;
    const std::string id = androidBridge.GetPlayerId();
    return id.empty() ? NoId : id;
}

// ---- achievements ----

bool AndroidGameServicesService::IsAchievementReached(const std::string& achievementId) const {
    std::string id;
    // The set holds platform ids, so the name is translated first; an unknown name counts as not
    // reached.
    return TryGetAchievement(achievementId, id) && unlockedAchievementIds.count(id) > 0;
}

void AndroidGameServicesService::ReportAchievement(const std::string& achievementId, float percent) {
    std::string id;
    if (!TryGetAchievement(achievementId, id)) return;
    // The bridge call comes first, so if it throws the set stays as it was. Afterwards 100 or more
    // adds the id, while a later report of 99.5 takes it out again.
    androidBridge.ReportAchievement(id, percent);
    // Our set follows the last report, whatever the platform keeps.
    if (percent >= 100.0f)
        unlockedAchievementIds.insert(id);
    else
        unlockedAchievementIds.erase(id);
}

void AndroidGameServicesService::ResetAchievements() {
    androidBridge.ResetAchievements();
    unlockedAchievementIds.clear();
}

void AndroidGameServicesService::ShowAchievements() {
    if (!IsLoggedIn()) return;
    androidBridge.ShowAchievements();
    getAchievementsSuccessful_.Raise();
}

void AndroidGameServicesService::GetAchievements() {
    // Signed out, the failure is raised before this method returns; otherwise the outcome arrives
    // through OnGetAchievementsResult.
    if (!IsLoggedIn()) {
        getAchievementsFailed_.Raise();
        return;
    }
    androidBridge.GetAchievements();
}

void AndroidGameServicesService::OnGetAchievementsResult(bool success, const std::vector<std::string>& ids) {
    if (!success) {
        getAchievementsFailed_.Raise();
        return;
    }
    // A successful answer replaces the set, reports made since the last refresh included: with x
    // held, the ids y and "" leave just y. A failed answer returns above and keeps the set.
    unlockedAchievementIds.clear();
    for (const auto& id : ids)
        if (!id.empty()) unlockedAchievementIds.insert(id);
    getAchievementsSuccessful_.Raise();
}

// ---- leaderboards ----

void AndroidGameServicesService::ReportScore(int score, const std::string& leaderboardId) {
    std::string id;
    if (TryGetLeaderboard(leaderboardId, id)) androidBridge.ReportScore(score, id);
}

void AndroidGameServicesService::ShowLeaderboard(const std::string& leaderboardId) {
    std::string id;
    if (TryGetLeaderboard(leaderboardId, id)) androidBridge.ShowLeaderboard(id);
}

void AndroidGameServicesService::GetWorldRank(const std::string& leaderboard) {
    Log::InfoFormat("{0} {1} LeaderboardId: {2}.", ServiceName, "GetWorldRank", leaderboard);
    std::string id;
    if (TryGetLeaderboard(leaderboard, id)) androidBridge.GetWorldRank(id);
}

// The time scope has no effect, since the bridge call takes none.
void AndroidGameServicesService::ShowLeaderboards(TimeScope) { androidBridge.ShowLeaderboards(); }

// ---- server-side access ----

void AndroidGameServicesService::RequestServerSideAccess(bool forceRefreshToken,
                                                         std::function<void(const std::string&)> callback) {
    Log::InfoFormat("{0} {1}.", ServiceName, "RequestServerSideAccess");
    if (!IsLoggedIn()) {
        if (callback) callback("");
        return;
    }
    // Stored before the request goes out, so that the answer finds it.
    requestServerSideAccessCallback = std::move(callback);
    androidBridge.RequestServerSideAccess(forceRefreshToken);
}

void AndroidGameServicesService::OnServerSideAccessResult(const std::string& authCode) {
    // The member is emptied before the call, so a callback that makes a new request can store its
    // own callback without having it wiped afterwards. It also means that a repeated answer calls
    // nothing.
    auto callback = std::move(requestServerSideAccessCallback);
    requestServerSideAccessCallback = nullptr;
    if (callback) callback(authCode);
}

}  // namespace Vantorin::GameServices::Android
