#pragma once

#include "game/core/EngineSerializedDictionary.h"
#include "game/core/GameTimeSpan.h"
#include "game/core/MyExtensions.h"
#include "game/world/contracts/Contract.h"
#include "game/world/parcels/Package.h"

#include <string>
#include <utility>
#include <vector>

namespace Tollmere {

using PackageSizeFloatDictionary = EngineSerializedDictionary<PackageSize, float>;

// One row of a delivery contract's table.
class DeliveryContractLevel : public ILevel {
public:
    float buyPrice = 0;
    int minPlayerLevel = 0;
    int maxShipmentPackagesCount = 5;
    IntRange EverydayNewDeliveryPackagesCountRange{1, 3};
    IntRange EverydayNewDeliveryPackagesPriorityCountRange{2, 3};
    IntRange EverydayNewDeliveryPackagesNonPriorityCountRange{1, 2};
    PackageSizeFloatDictionary PackageBaseRewardPerSize;

    float BuyPrice() const override { return buyPrice; }
    int MinPlayerLevel() const override { return minPlayerLevel; }
};

// A supplier whose truck brings parcels of one letter on fixed weekdays and takes pick-ups away.
class DeliveryContract : public ContractLevels<DeliveryContractLevel> {
public:
    int number = 0;
    char16_t letter = u'A';
    std::string truckName;
    bool showBoardOneDayBeforeContractSeller = false;
    int beginShowContractSellerDayNumber = 0;
    std::string descriptionLocalizedKey;
    std::vector<DayType> newPackagesDays;
    PackageSizeFloatDictionary PackageScanRewardPerSize;

    // Data gives the letter as a one-character text.
    void SetLetterText(std::string text);
    // Rebuilds the size tables from their stored lists.
    void OnAfterLoad();

    char16_t GetLetter() const { return letter; }
    const std::string& GetTruckName() const { return truckName; }
    const std::vector<DayType>& GetDeliveryDays() const { return newPackagesDays; }
    bool GetShowBoardOneDayBeforeContractSeller() const { return showBoardOneDayBeforeContractSeller; }
    int GetBeginShowContractSellerDayNumber() const { return beginShowContractSellerDayNumber; }

    std::string GetDisplayName() const override;
    std::string GetDisplayDescription() const override;
    // (priority, non-priority), priority drawn first.
    std::pair<int, int> GetRandomNewDeliveryPackagesCount() const;
    // A size missing from the row is a data error: reported, 0.
    float GetPackageBaseRewardForSize(PackageSize size) const { return GetPackageBaseRewardForSize(size, level); }
    float GetPackageBaseRewardForSize(PackageSize size, int row) const;
    int GetMaxShipmentPackages() const { return CurrentLevel().maxShipmentPackagesCount; }
    int GetMaxShipmentPackages(int row) const {
        return levels.at(static_cast<std::size_t>(row)).maxShipmentPackagesCount;
    }
    // 1 when the size has no entry.
    float GetScanPackageReward(PackageSize size) const;
    bool NewPackagesComingOnDay(DayType day) const;
    bool ShouldNewPackagesBeDeliveryToday() const;
    DayType GetNextDeliveryDay() const;
    std::shared_ptr<ContractDatabox> ToDatabox() const { return std::make_shared<ContractDatabox>(id, level); }
    void ResetToDefault() override {
        Contract::ResetToDefault();
        level = 0;
    }
    void SaveData(bool force) override;

    // The content errors of this contract (empty table, missing sizes), one line each.
    std::vector<std::string> Validate() const;
};

}  // namespace Tollmere
