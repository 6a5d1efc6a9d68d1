#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <cstdint>
#include <string>

namespace Vantorin::GameServices {

enum class TimeScope : std::int32_t { Today = 0, Week = 1, AllTime = 2 };

// The platform's game services: sign-in, achievements and leaderboards. Callers name achievements and
// leaderboards by the names of the service's configuration, never by platform ids; names that are not
// configured are ignored. Events are raised on the main thread.
class IGameServicesService : public virtual ICoreService {
public:
    // The result of a sign-in, interactive or the silent one the service starts by itself.
    virtual ::Engine::Event<>& LogInSuccessful() = 0;
    virtual ::Engine::Event<>& LogInFailed() = 0;
    // Raised once the unlocked achievements were refreshed (and when the achievement screen opened).
    virtual ::Engine::Event<>& GetAchievementsSuccessful() = 0;
    virtual ::Engine::Event<>& GetAchievementsFailed() = 0;

    // Starts an interactive sign-in; the result arrives through the two events above.
    virtual void LogIn() = 0;
    virtual bool IsLoggedIn() const = 0;
    // "no_name" and "no_id" while signed out.
    virtual std::string DisplayName() const = 0;
    virtual std::string PlayerID() const = 0;

    // Whether the achievement is in the service's set of unlocked ones; never asks the platform.
    virtual bool IsAchievementReached(const std::string& achievementId) const = 0;
    // Progress 0..100; 100 or more marks it unlocked, less takes it out of the unlocked set.
    virtual void ReportAchievement(const std::string& achievementId, float percent) = 0;
    virtual void ResetAchievements() = 0;
    virtual void ShowAchievements() = 0;
    virtual void GetAchievements() = 0;

    virtual void ReportScore(int score, const std::string& leaderboardId) = 0;
    virtual void GetWorldRank(const std::string& leaderboard) = 0;
    // The time scope is not passed on to the platform.
    virtual void ShowLeaderboards(TimeScope timeScope) = 0;
};

}  // namespace Vantorin::GameServices
