/*
 * Simulates sign-in and achievements in memory. LogIn only counts the request; the outcome comes
 * when the test calls SucceedLogIn or FailLogIn, which raise the event that listeners wait for.
 * Achievement reports go both into a full history and into a set of those currently reached, and
 * the sign-in flag decides the player's names and which achievement events are raised.
 */
#pragma once

#include "sdk/contracts/IGameServicesService.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// A game-services service that a test signs in and out and whose reports it reads back. Every name is
// taken as configured. Tests put it into the SDK core with Core::SetServices.
namespace Vantorin::GameServices::Testing {

class ScriptedGameServicesService final : public IGameServicesService {
public:
    bool loggedIn = false;
    // The id a signed-in player has.
    std::string playerId = "player-id";
    int logIns = 0;
    std::set<std::string> reached;
    // Every report in call order, including repeats and partial progress.
    std::vector<std::pair<std::string, float>> reports;

    // Answers a started sign-in as the platform would.
    void SucceedLogIn() {
        // Set before the event, so a handler already reads the signed-in name and id.
        loggedIn = true;
        logInSuccessful_.Raise();
    }
    // Leaves loggedIn as it was: a failure after a success keeps the player signed in.
    void FailLogIn() { logInFailed_.Raise(); }

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void Deinitialize() override { initialized_ = false; }

    ::Engine::Event<>& LogInSuccessful() override { return logInSuccessful_; }
    ::Engine::Event<>& LogInFailed() override { return logInFailed_; }
    ::Engine::Event<>& GetAchievementsSuccessful() override { return getAchievementsSuccessful_; }
    ::Engine::Event<>& GetAchievementsFailed() override { return getAchievementsFailed_; }

    void LogIn() override { ++logIns; }
    bool IsLoggedIn() const override { return loggedIn; }
    std::string DisplayName() const override { return loggedIn ? "player" : "no_name"; }
    std::string PlayerID() const override { return loggedIn ? playerId : "no_id"; }

    bool IsAchievementReached(const std::string& achievementId) const override {
        return reached.count(achievementId) > 0;
    }
    // The latest report decides: 100 and then 40 for one id leaves two entries in reports but the
    // id no longer in reached. Sign-in is not required.
    void ReportAchievement(const std::string& achievementId, float percent) override {
        reports.emplace_back(achievementId, percent);
        if (percent >= 100.0f)
            reached.insert(achievementId);
        else
            reached.erase(achievementId);
    }
    // The report history stays, so a test can still check what was sent before the reset.
    void ResetAchievements() override { reached.clear(); }
    // Raises nothing when signed out, unlike GetAchievements, which then raises the failed event.
    void ShowAchievements() override {
        if (loggedIn) getAchievementsSuccessful_.Raise();
    }
    // Both operands are lvalues of one type, so the conditional picks the member itself and its
    // subscribers are reached.
    void GetAchievements() override { (loggedIn ? getAchievementsSuccessful_ : getAchievementsFailed_).Raise(); }

    void ReportScore(int, const std::string&) override {}
    void GetWorldRank(const std::string&) override {}
    void ShowLeaderboards(TimeScope) override {}

private:
    bool initialized_ = true;
    ::Engine::Event<> logInSuccessful_, logInFailed_, getAchievementsSuccessful_, getAchievementsFailed_;
};

}  // namespace Vantorin::GameServices::Testing
