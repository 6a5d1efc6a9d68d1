/*
 * Turns the data of one delivery contract into what the rest of the game asks for: display texts,
 * parcel counts, rewards and delivery days. OnAfterLoad has to run before the rewards are read,
 * because the lookups go through size tables that it rebuilds from stored lists. Rewards and
 * limits come from rows of the level table, while the scan reward and the delivery days are the
 * same at each level. Saving goes through DeliveryContractsManager, which writes its unlocked
 * contracts together.
 */
#include "game/world/contracts/DeliveryContract.h"

#include "game/core/GameCurrencies.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

int CurrentPlayerLevel() {
    const LevelManager* levels = LevelManager::Instance();
    return levels ? levels->GetLevel() : 0;
}

void WarnLevelClamped(const std::string& contractId, int savedLevel, int clampedLevel) {
    Engine::Debug::LogWarning(
        Engine::Format("Contract '{0}': the saved level {1} is outside its table; level {2} is used", contractId,
                       savedLevel, clampedLevel));
}

// The pointer is borrowed from GameCurrencies, so callers must not delete it. A value other than
// Premium falls through to money.
const MyGameCurrencyType* CurrencyOf(ContractCurrency currency) {
    return currency == ContractCurrency::Premium ? GameCurrencies::PremiumCurrency.get()
                                                 : GameCurrencies::MoneyCurrency.get();
}

void DeliveryContract::SetLetterText(std::string text) {
    if (text.empty()) return;
    // Only the first byte counts. The step through unsigned char stops sign extension where char
    // is signed: byte 0xC9 becomes 0x00C9, not 0xFFC9. An empty text has already returned, leaving
    // the current letter.
    letter = static_cast<char16_t>(static_cast<unsigned char>(text[0]));
}

void DeliveryContract::OnAfterLoad() {
    auto rebuild = [](PackageSizeFloatDictionary& table) {
        // A table with no stored keys is left as it is.
        if (!table.keyData.empty()) table.OnAfterDeserialize();
    };
    rebuild(PackageScanRewardPerSize);
    for (auto& row : levels) rebuild(row.PackageBaseRewardPerSize);
}

std::string DeliveryContract::GetDisplayName() const {
    return GameText::Localize("UI_DELIVERY_CONTRACT") + " " + truckName;
}

std::string DeliveryContract::GetDisplayDescription() const {
    std::string days;
    for (std::size_t i = 0; i < newPackagesDays.size(); ++i) {
        // The separator goes before each day but the first, so one day has no comma and an empty
        // list gives an empty parameter.
        if (i) days += ", ";
        days += GameTimeManager::GetDayLocalized(newPackagesDays[i]);
    }
    return GameText::LocalizeParams(descriptionLocalizedKey, {days});
}

std::pair<int, int> DeliveryContract::GetRandomNewDeliveryPackagesCount() const {
    const auto& row = CurrentLevel();
    const int priority = MyExtensions::RandomValue(row.EverydayNewDeliveryPackagesPriorityCountRange);
    const int nonPriority = MyExtensions::RandomValue(row.EverydayNewDeliveryPackagesNonPriorityCountRange);
    return {priority, nonPriority};
}

float DeliveryContract::GetPackageBaseRewardForSize(PackageSize size, int row) const {
    // A row outside the table makes at() throw std::out_of_range. A negative row does too, since
    // the cast turns it into a huge index.
    const float* reward = levels.at(static_cast<std::size_t>(row)).PackageBaseRewardPerSize.Find(size);
    if (!reward) {
        Engine::Debug::LogError(Engine::Format("DeliveryContract '{0}': level {1} has no base reward for size {2}", id,
                                               row, static_cast<int>(size)));
        return 0.0f;
    }
    return *reward;
}

float DeliveryContract::GetScanPackageReward(PackageSize size) const {
    const float* reward = PackageScanRewardPerSize.Find(size);
    // Nothing is logged here; Validate reports the missing size instead.
    return reward ? *reward : 1.0f;
}

bool DeliveryContract::NewPackagesComingOnDay(DayType day) const {
    return std::find(newPackagesDays.begin(), newPackagesDays.end(), day) != newPackagesDays.end();
}

bool DeliveryContract::ShouldNewPackagesBeDeliveryToday() const {
    const GameTimeManager* clock = GameTimeManager::Instance();
    // Without a clock the day counts as Monday, the same fallback as in GetNextDeliveryDay.
    return NewPackagesComingOnDay(clock ? clock->CurrentDayType : DayType::Monday);
}

DayType DeliveryContract::GetNextDeliveryDay() const {
    const GameTimeManager* clock = GameTimeManager::Instance();
    const int today = static_cast<int>(clock ? clock->CurrentDayType : DayType::Monday);
    // The first listed day after today wins, so the result is the nearest one only if the list is
    // in ascending order. With day values 1 and 4, today 1 gives 4; today 4 finds nothing later
    // and wraps to the front, 1.
    for (DayType day : newPackagesDays)
        if (static_cast<int>(day) > today) return day;
    return newPackagesDays.empty() ? DayType::Monday : newPackagesDays.front();
}

void DeliveryContract::SaveData(bool force) {
    if (auto* manager = DeliveryContractsManager::Instance()) manager->SaveData(force);
}

std::vector<std::string> DeliveryContract::Validate() const {
    std::vector<std::string> errors;
    const std::string name = "DeliveryContract '" + id + "'";
    if (id.empty()) errors.push_back("a delivery contract has no id");
    if (levels.empty()) errors.push_back(name + ": its level table is empty");
    // Each row needs all three sizes, because GetPackageBaseRewardForSize pays 0 for a missing
    // one. Checks go on after an error, so one pass lists every problem found.
    for (std::size_t row = 0; row < levels.size(); ++row)
        for (PackageSize size : {PackageSize::Small, PackageSize::Medium, PackageSize::Big})
            if (!levels[row].PackageBaseRewardPerSize.ContainsKey(size))
                errors.push_back(Engine::Format("{0}: level {1} has no base reward for size {2}", name, row,
                                                static_cast<int>(size)));
    for (PackageSize size : {PackageSize::Small, PackageSize::Medium, PackageSize::Big})
        if (!PackageScanRewardPerSize.ContainsKey(size))
            errors.push_back(Engine::Format("{0}: no scan reward for size {1}", name, static_cast<int>(size)));
    if (newPackagesDays.empty()) errors.push_back(name + ": its truck comes on no day");
    return errors;
}

}  // namespace Tollmere
