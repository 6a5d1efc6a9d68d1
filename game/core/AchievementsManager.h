#pragma once

#include "game/core/GameInitializables.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string>

namespace Vantorin::GameServices {
class IGameServicesService;
}

namespace Tollmere {

// The achievement ids the game reports; the game-services configuration maps them to platform ids.
struct AchievementConsts {
    static constexpr const char* First_Steps = "First_Steps";
    static constexpr const char* First_Parcel = "First_Parcel";
    static constexpr const char* GPS_Navigation = "GPS_Navigation";
    static constexpr const char* Full_Van = "Full_Van";
    static constexpr const char* First_Pay = "First_Pay";
    static constexpr const char* New_Day = "New_Day";
    static constexpr const char* Refuel = "Refuel";
    static constexpr const char* Stocking = "Stocking";
    static constexpr const char* Delivery = "Delivery";
    static constexpr const char* Getting_rich = "Getting_rich";
    static constexpr const char* Maintenance = "Maintenance";
    static constexpr const char* Upgrades = "Upgrades";
};

// Turns milestones and counters into achievement progress for the platform's game services, signs the
// player in at start, catches up on what was reached while signed out, and keeps the completed ids in
// the save store.
class AchievementsManager final : public VorlGames::Common::Singleton<AchievementsManager>,
                                  public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    int initializeOrder = GameInitializables::DEFAULT;
    int deliveryCountRequirements = 10;
    int gettingRichCountRequirements = 1000;
    int stockingCountRequirements = 3;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    // Percent 100 or more completes; larger values are passed on unchanged.
    void ReportAchievement(const std::string& achievementId, float percent);
    // Progress of "Delivery", "Getting_rich" and "Stocking" from their counters; other ids are ignored.
    void UpdateAchievement(const std::string& achievementId, int count);
    bool IsAchievementCompleted(const std::string& achievementId) const;
    // The same through the scene's manager; nothing when the scene has none.
    static void Report(const std::string& achievementId, float percent) {
        if (AchievementsManager* manager = Instance()) manager->ReportAchievement(achievementId, percent);
    }
    static void Update(const std::string& achievementId, int count) {
        if (AchievementsManager* manager = Instance()) manager->UpdateAchievement(achievementId, count);
    }

private:
    void OnLogInSuccessful();
    void OnLogInFailed();
    void UnsubscribeLogIn();
    void TryReportSkippedAchievements();

    std::shared_ptr<Vantorin::GameServices::IGameServicesService> gameServicesService;
};

}  // namespace Tollmere
