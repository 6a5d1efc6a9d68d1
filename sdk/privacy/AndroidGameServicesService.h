#pragma once

#include "sdk/contracts/IGameServicesService.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/AndroidGameServicesBridge.h"
#include "sdk/privacy/GameServicesConfigNode.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Vantorin::GameServices {

// What the Android game services offer beyond the common contract.
class IAndroidGameServicesService {
public:
    virtual ~IAndroidGameServicesService() = default;
    // The callback gets the server auth code once, or "" at once while signed out. A later request
    // before the answer replaces the callback; the earlier one is never called.
    virtual void RequestServerSideAccess(bool forceRefreshToken,
                                         std::function<void(const std::string& authCode)> callback) = 0;
};

namespace Android {

// Google Play game services over the app's bridge class. Names map to platform ids through the
// "GameServices" node, read once at initialisation. Signed-in state lives on the Android side and is
// asked on every read; the unlocked set is ours, kept from reports and refreshes. Main thread.
class AndroidGameServicesService : public CoreService,
                                   public virtual IGameServicesService,
                                   public IAndroidGameServicesService {
public:
    static constexpr const char* NoDisplayName = "no_name";
    static constexpr const char* NoId = "no_id";

    ~AndroidGameServicesService() override;

    ::Engine::Event<>& LogInSuccessful() override { return logInSuccessful_; }
    ::Engine::Event<>& LogInFailed() override { return logInFailed_; }
    ::Engine::Event<>& GetAchievementsSuccessful() override { return getAchievementsSuccessful_; }
    ::Engine::Event<>& GetAchievementsFailed() override { return getAchievementsFailed_; }

    void LogIn() override;
    bool IsLoggedIn() const override;
    std::string DisplayName() const override;
    std::string PlayerID() const override;

    bool IsAchievementReached(const std::string& achievementId) const override;
    void ReportAchievement(const std::string& achievementId, float percent) override;
    void ResetAchievements() override;
    void ShowAchievements() override;
    void GetAchievements() override;

    void ReportScore(int score, const std::string& leaderboardId) override;
    void GetWorldRank(const std::string& leaderboard) override;
    void ShowLeaderboards(TimeScope timeScope) override;
    void ShowLeaderboard(const std::string& leaderboardId);

    void RequestServerSideAccess(bool forceRefreshToken,
                                 std::function<void(const std::string& authCode)> callback) override;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // The platform id of the first entry of that name; false when there is none or its id is empty.
    static bool TryGetId(const std::vector<GameServicesDataContainer>& entries, const std::string& name,
                         std::string& id);
    bool TryGetAchievement(const std::string& name, std::string& id) const { return TryGetId(achievements, name, id); }
    bool TryGetLeaderboard(const std::string& name, std::string& id) const { return TryGetId(leaderboards, name, id); }

    void OnLogInResult(bool success, const std::string& displayName, const std::string& playerId);
    void OnGetAchievementsResult(bool success, const std::vector<std::string>& ids);
    void OnServerSideAccessResult(const std::string& authCode);
    void Unsubscribe();

    // Asked by the const reads, which change nothing of ours.
    mutable AndroidGameServicesBridge androidBridge;
    std::set<std::string> unlockedAchievementIds;
    std::vector<GameServicesDataContainer> leaderboards;
    std::vector<GameServicesDataContainer> achievements;
    bool manualAuthentication = false;
    std::function<void(const std::string&)> requestServerSideAccessCallback;
    ::Engine::Event<> logInSuccessful_, logInFailed_, getAchievementsSuccessful_, getAchievementsFailed_;
};

}  // namespace Android
}  // namespace Vantorin::GameServices
