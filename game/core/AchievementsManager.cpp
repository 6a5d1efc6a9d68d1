/*
 * Signs the player in to the game services at start and turns game progress into achievement
 * reports. Start-up either goes straight to a catch-up pass or waits for the login event, and that
 * pass compares the tutorial step and saved counters with thresholds. Its results and the live
 * counter updates both end in ReportAchievement, which sends to the service first and then records
 * completed ids through GameDataSaver. The service pointer is the shared state: while it is null
 * or not logged in, reports are dropped with a warning.
 */
#include "game/core/AchievementsManager.h"

#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/world/tutorial/TutorialManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "sdk/contracts/IGameServicesService.h"
#include "sdk/foundation/core/Core.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace Tollmere {

namespace {

using Engine::Debug;
using Engine::Format;

// The running tutorial's step; the saved one when the scene has no tutorial.
int TutorialStep() {
    // A running tutorial wins over the save. With neither present the step is 0, below the lowest
    // step threshold of the catch-up, which is 4.
    if (const TutorialManager* tutorial = TutorialManager::Instance()) return tutorial->TutorialStep();
    const GameDataSaver* saver = GameDataSaver::Instance();
    return saver ? saver->GetTutorialStep() : 0;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void AchievementsManager::Initialize() {
    gameServicesService = Vantorin::Core::GetService<Vantorin::GameServices::IGameServicesService>();
    // Without the service the start-up goes on: achievements are a side line, never a reason to stop.
    if (!gameServicesService) {
        Debug::LogWarning("[Achievements] GameServices service is missing; achievements are not reported", this);
        return;
    }
    if (gameServicesService->IsLoggedIn()) {
        TryReportSkippedAchievements();
        return;
    }
    // Both handlers are attached before LogIn is called, so a result raised during the call itself
    // is still heard.
    gameServicesService->LogInSuccessful().Add(this, &AchievementsManager::OnLogInSuccessful);
    gameServicesService->LogInFailed().Add(this, &AchievementsManager::OnLogInFailed);
    gameServicesService->LogIn();
}

// Either outcome removes both handlers, so a later login event does not run the catch-up again
// through them. The service needs no null check here, because the handlers are attached only after
// Initialize has found it.
void AchievementsManager::UnsubscribeLogIn() {
    gameServicesService->LogInSuccessful().Remove(this, &AchievementsManager::OnLogInSuccessful);
    gameServicesService->LogInFailed().Remove(this, &AchievementsManager::OnLogInFailed);
}

void AchievementsManager::OnLogInSuccessful() {
    UnsubscribeLogIn();
    Debug::Log("[Achievements] GameServices login success", this);
    TryReportSkippedAchievements();
}

void AchievementsManager::OnLogInFailed() {
    UnsubscribeLogIn();
    Debug::Log("[Achievements] GameServices login failed", this);
}

void AchievementsManager::ReportAchievement(const std::string& achievementId, float percent) {
    if (!gameServicesService) {
        Debug::LogWarning(Format("[ReportAchievement] GameServices is missing. achievementId={0} percent={1}",
                                 achievementId, percent),
                          this);
        return;
    }
    // Nothing is recorded on this path, so an achievement earned while signed out is not marked
    // completed. For the ids it lists, the catch-up works them out again from saved progress after
    // a login.
    if (!gameServicesService->IsLoggedIn()) {
        Debug::LogWarning(Format("[ReportAchievement] GameServices is not logged in. achievementId={0} percent={1}",
                                 achievementId, percent),
                          this);
        return;
    }
    // Skips only when the save and the service agree. An id that is in the save but not reached on
    // the service is sent again.
    if (IsAchievementCompleted(achievementId) && gameServicesService->IsAchievementReached(achievementId)) return;
    Debug::LogWarning(Format("[ReportAchievement] GameServices achievementId={0} percent={1}", achievementId, percent),
                      this);
    gameServicesService->ReportAchievement(achievementId, percent);
    GameDataSaver* saver = GameDataSaver::Instance();
    // Partial progress goes to the service but is not added to the saved list.
    if (percent < 100.0f || !saver) return;
    auto record = saver->GetAchievementsData();
    // A report repeated because the service lacked the id finds it already listed here and must
    // not add it twice.
    if (Contains(record->CompletedAchievements, achievementId)) return;
    record->CompletedAchievements.push_back(achievementId);
    saver->SetAchievementsData(record);
    saver->SaveIfNeed(false);
}

void AchievementsManager::UpdateAchievement(const std::string& achievementId, int count) {
    int requirement = 0;
    if (achievementId == AchievementConsts::Delivery)
        requirement = deliveryCountRequirements;
    else if (achievementId == AchievementConsts::Getting_rich)
        requirement = gettingRichCountRequirements;
    else if (achievementId == AchievementConsts::Stocking)
        requirement = stockingCountRequirements;
    else
        return;
    // The casts come before the division, so the fraction survives: 5 deliveries of 10 give 50,
    // where integer division would give 0. A count equal to the requirement gives 100 and
    // completes the achievement.
    ReportAchievement(achievementId, static_cast<float>(count) / static_cast<float>(requirement) * 100.0f);
}

// Asks the save only, not the service. Without a saver the answer is false, so ReportAchievement
// does not skip the id.
bool AchievementsManager::IsAchievementCompleted(const std::string& achievementId) const {
    GameDataSaver* saver = GameDataSaver::Instance();
    return saver && Contains(saver->GetAchievementsData()->CompletedAchievements, achievementId);
}

void AchievementsManager::TryReportSkippedAchievements() {
    GameDataSaver* saver = GameDataSaver::Instance();
    const GameTimeManager* clock = GameTimeManager::Instance();
    const int step = TutorialStep();
    // Each condition belongs to the id at the same position in the list below, so the two lists
    // must change together. At step 11 the entries for 4, 10 and both 11s hold, which reports
    // Full_Van, GPS_Navigation, First_Parcel and First_Pay, but not Refuel, which needs 13.
    const bool conditions[] = {
        GameManager::IsControlsTutorialCompleted(),
        step >= 4,
        step >= 10,
        step >= 11,
        step >= 11,
        step >= 13,
        saver && saver->GetStockedPackagesCount() > stockingCountRequirements,
        saver && saver->GetEarnedMoneyFromDelivery() > static_cast<float>(gettingRichCountRequirements),
        clock && clock->CurrentDayNumber != 0,
        saver && saver->GetDeliveredPackagesCount() > deliveryCountRequirements,
        step >= 20,
    };
    static const char* const ids[] = {
        AchievementConsts::First_Steps,  AchievementConsts::Full_Van,     AchievementConsts::GPS_Navigation,
        AchievementConsts::First_Parcel, AchievementConsts::First_Pay,    AchievementConsts::Refuel,
        AchievementConsts::Stocking,     AchievementConsts::Getting_rich, AchievementConsts::New_Day,
        AchievementConsts::Delivery,     AchievementConsts::Upgrades,
    };
    // Stops the build when one list has an entry more than the other; two swapped entries still
    // compile.
    static_assert(std::size(ids) == std::size(conditions));
    for (std::size_t i = 0; i < std::size(ids); ++i)
        if (conditions[i]) ReportAchievement(ids[i], 100.0f);
}

}  // namespace Tollmere
