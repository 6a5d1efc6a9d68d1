#pragma once

#include "game/core/SaveRecords.h"
#include "platform/core/Event.h"
#include "platform/runtime/DateTime.h"
#include "platform/storage/BackgroundWriter.h"
#include "platform/storage/Database.h"
#include "studio/common/Singleton.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tollmere {

// A plain getter found its field missing or holding another kind.
class MissingSaveFieldException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A slot file could not be written.
class SaveWriteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game's store of player progress: one in-memory database, loaded at start from the newest good
// one of four rotating slot files in the persistent data folder (or from the template save), changed
// by the managers through the typed getters and setters below, and written whole to the next slot
// when a caller forces a write or a requested write falls due (at most every saveTimeout seconds of
// game time). Lists and records returned by getters are the stored ones.
//
// A write takes a snapshot of the database on the calling frame and hands it to a writer thread,
// which writes the slot and then the slot preference, in order; a write handed over while another
// still waits replaces it (the older one's slot then keeps its previous file). Each slot carries a sequence number, so
// the load takes the newest complete slot whatever the preference says, and the first write after a load never goes to
// that slot. Slots rejected at load are moved aside before anything is written over them.
//
// Getters called "plain" throw MissingSaveFieldException when their field is missing; "set only"
// setters store nothing when it is missing; "upsert" setters add it. Main thread only.
class GameDataSaver : public VorlGames::Common::Singleton<GameDataSaver> {
public:
    static constexpr std::string_view LastSaveIndexKey = "DataSaver.LastSaveIndexKey";
    static constexpr std::array<std::string_view, 4> saveNames = {"save", "save_1", "save_2", "save_3"};

    using IdentifiedPackage = std::pair<std::string, std::shared_ptr<PackageDatabox>>;
    using ContractList = std::vector<std::shared_ptr<ContractDatabox>>;

    GameDataSaver();

    // Scene settings.
    Engine::Storage::Database database;
    std::string initialSaveFileName = "Saves/InitialSave";
    float saveTimeout = 30.0f;

    Engine::Event<> OnDataLoaded;
    Engine::Event<bool> e_OnCloudSaveInitialized;
    bool IsCloudSynchronizationCompleted() const { return false; }

    // Raises e_OnCloudSaveInitialized(false) at once: the game keeps no cloud copy.
    void StartLoad();
    // Loads the newest good slot, or installs the template (always with forceNew), then marks the
    // store ready; OnDataLoaded is raised on the first ready only.
    void LoadData(bool forceNew);
    // Hands a snapshot of the whole database to the writer for the next slot (nothing before the store
    // is ready). A failed write is logged when the writer reports it, keeps the previous files and the
    // preference, and leaves a write requested.
    void SaveData();
    // Waits until every write handed over is on the disk; false, with an error line, when `bound`
    // passed first.
    bool WaitForWrites(std::chrono::milliseconds bound);
    // Whether the newest write that finished failed.
    bool LastWriteFailed() const { return lastWriteFailed_; }
    // The load found slot files but could use none of them, and started a new game beside them.
    bool StartedOverRejectedSlots() const { return startedOverRejectedSlots_; }
    // Why the template save cannot start a game (missing, damaged, lacking a field); nothing when it can.
    std::optional<std::string> CheckInitialSave() const;
    void SaveIfNeed(bool force);
    void PerformTimedSave();
    static void ClearLocalSave();
    static void ClearCloudSave() {}
    static int GetLastSaveIndex();
    static void SetLastSaveIndex(int index);
    // The slot file of index 0 to 3 in the persistent data folder.
    static std::filesystem::path GetPath(int index);

    bool IsDataLoaded() const { return dataLoaded; }
    bool IsSaveRequested() const { return needSave; }
    int LoadTryIndex() const { return loadTryIndex; }
    // Slots found bad during the last load, in the order found.
    const std::vector<int>& InvalidPathIndices() const { return invalidPathIndices; }

    // Table "Main", entry "Player".
    std::int32_t GetGameRuns() const;
    void IncreaseGameRuns(bool force);
    // The stored exit time; the current UTC time when none is stored.
    Engine::DateTime GetGameExitTime() const;
    void SetGameExitTime(const Engine::DateTime& time);
    float GetMoneyCurrency() const;
    void SetMoneyCurrency(double value);
    std::int32_t GetPremiumCurrency() const;
    // Truncated toward zero.
    void SetPremiumCurrency(double value);
    float GetDayTime() const;
    void SetDayTime(float value);
    std::int32_t GetDayNumber() const;
    void SetDayNumber(std::int32_t value);
    std::int32_t GetLevel() const;
    void SetLevel(std::int32_t value);
    std::int32_t GetExp() const;
    void SetExp(std::int32_t value);
    std::int32_t GetTutorialStep() const;
    void SetTutorialStep(std::int32_t value);
    float GetTutorialStepProgress() const;
    void SetTutorialStepProgress(float value);
    std::int32_t GetScannedPackagesCount() const;
    void SetScannedPackagesCount(std::int32_t value);
    std::int32_t GetDeliveredPackagesCount() const;
    void SetDeliveredPackagesCount(std::int32_t value);
    void IncreaseDeliveredPackagesCount();
    std::int32_t GetPickedUpPackagesCount() const;
    void SetPickedUpPackagesCount(std::int32_t value);
    void IncreasePickedUpPackagesCount();
    std::int32_t GetStockedPackagesCount() const;
    void SetStockedPackagesCount(std::int32_t value);
    void IncreaseStockedPackagesCount();
    float GetEarnedMoneyFromDelivery() const;
    void SetEarnedMoneyFromDelivery(float value);
    void IncreaseEarnedMoneyFromDelivery(float earnedMoney);
    Engine::Storage::StringList GetMinimapRouteTargets();
    void SetMinimapRouteTargets(std::vector<std::string> targets);
    std::int32_t GetShippedDeliveryTrucksCount() const;
    void SetShippedDeliveryTrucksCount(std::int32_t value);
    void IncreaseShippedDeliveryTrucksCount();

    // Table "Main", entry "GasStation".
    bool ExistFuelPrice() const;
    float GetFuelPrice() const;
    void SetFuelPrice(float value);

    // Table "Packages".
    Engine::Storage::StringList GetPackagesIds() const;
    void SetPackagesIds(std::vector<std::string> ids);
    // One element per listed id, in list order; null where a record is missing.
    std::vector<std::shared_ptr<PackageDatabox>> GetPackages() const;
    // Replaces the whole entry with these parcels (id and record, in the caller's order), then writes
    // (force) or requests a write.
    void SetPackages(const std::vector<IdentifiedPackage>& packages, bool force);
    std::int32_t GetRandomPickupPackagesSpawnedCount() const;
    void SetRandomPickupPackagesSpawnedCount(std::int32_t value);
    Engine::Storage::IntList GetRandomPickupPackagesToSpawnTimes();
    void SetRandomPickupPackagesToSpawnTimes(std::vector<std::int32_t> times);

    // Table "Environment".
    std::shared_ptr<DeliveryCarDatabox> GetDeliveryCarData();
    void SetDeliveryCarData(std::shared_ptr<DeliveryCarDatabox> record);
    std::shared_ptr<ForkliftDatabox> GetForkliftData();
    void SetForkliftData(std::shared_ptr<ForkliftDatabox> record);
    // The stored record after the daily reset (24 hours after the last one); created when missing.
    std::shared_ptr<AdsLimitsDatabox> GetAdsLimitsData();
    void IncrementAdLimitsTodaysFuelDiscounts();
    // One more doubled shipment reward today; the same daily reset and store as the fuel discounts.
    void IncrementAdLimitsTodaysShipmentRewardDoublers();
    std::shared_ptr<AchievementsDatabox> GetAchievementsData();
    void SetAchievementsData(std::shared_ptr<AchievementsDatabox> record);
    std::shared_ptr<RateUsDatabox> GetRateUsData();
    void SetRateUsData(std::shared_ptr<RateUsDatabox> record);
    std::shared_ptr<DeliveryTruckDatabox> GetDeliveryTruckData(const std::string& id);
    void SetDeliveryTruckData(const std::string& id, std::shared_ptr<DeliveryTruckDatabox> record);
    std::shared_ptr<RackDatabox> GetRackData(int id);
    void SetRackData(int id, std::shared_ptr<RackDatabox> record);

    // Table "Contracts"; the ids of a replaced entry come from the records' Id.
    Engine::Storage::StringList GetDeliveryContractsUnlockedIds() const;
    void SetDeliveryContractsUnlockedIds(std::vector<std::string> ids);
    ContractList GetDeliveryContractsData() const;
    void SetDeliveryContractsData(const ContractList& deliveryContracts, bool force);
    Engine::Storage::StringList GetUpgradeContractsUnlockedIds() const;
    void SetUpgradeContractsUnlockedIds(std::vector<std::string> ids);
    ContractList GetUpgradeContractsData() const;
    void SetUpgradeContractsData(const ContractList& contracts, bool force);

    // Table, entry and field ids.
    const std::string mainTableId = "Main";
    const std::string playerEntryId = "Player";
    const std::string gasStationEntryId = "GasStation";
    const std::string packagesTableId = "Packages";
    const std::string packagesEntryId = "Packages";
    const std::string randomPackagesPickupsEntryId = "RandomPackagesPickups";
    const std::string environmentTableId = "Environment";
    const std::string vehiclesEntryId = "Vehicles";
    const std::string adsLimitsEntryId = "AdsLimits";
    const std::string achievementsEntryId = "Achievements";
    const std::string rateUsEntryId = "RateUs";
    const std::string deliveryEntryId = "Delivery";
    const std::string playerBaseRacksEntryId = "PlayerBase_Racks";
    const std::string contractsTableId = "Contracts";
    const std::string deliveryContractsEntryId = "DeliveryContracts";
    const std::string upgradeContractsEntryId = "UpgradeContracts";

    const std::string gameRunsField = "Game_Runs";
    const std::string gameExitTimeField = "Game_ExitTime";
    const std::string moneyField = "Currency_Money";
    const std::string premiumField = "Currency_Premium";
    const std::string dayTimeField = "DateTime_Time";
    const std::string dayNumberField = "DateTime_Day";
    const std::string levelField = "Level";
    const std::string expField = "Exp";
    const std::string tutorialStepField = "TutorialStep";
    const std::string tutorialStepProgressField = "TutorialStepProgress";
    const std::string scannedPackagesCount = "ScannedPackagesCount";
    const std::string deliveredPackagesCount = "DeliveredPackagesCount";
    const std::string pickedUpPackagesCount = "PickedUpPackagesCount";
    const std::string stockedPackagesCount = "StockedPackagesCount";
    const std::string earnedMoneyFromDelivery = "EarnedMoneyFromDelivery";
    const std::string minimapRouteTargets = "MinimapRouteTargets";
    const std::string shippedDeliveryTrucksCount = "ShippedDeliveryTrucksCount";
    const std::string saveInfoField = "SAVE_INFO";
    const std::string saveSlotEntryId = "SaveSlot";
    const std::string saveSequenceField = "Sequence";
    const std::string gasStationFuelPriceEntryId = "FuelPrice";
    const std::string packagesIdsField = "PackagesIds";
    const std::string packagesPrefixField = "Package_";
    const std::string randomPackagesPickupsSpawnedCount = "RandomPackagesPickupsSpawnedCount";
    const std::string randomPickupPackagesToSpawnTimes = "RandomPickupPackagesToSpawnTimes";
    const std::string deliveryCarField = "DeliveryCar";
    const std::string forkliftField = "Forklift";
    const std::string adsLimitsField = "Limits";
    const std::string achievementsField = "AchievementsData";
    const std::string rateUsField = "RateUsData";
    const std::string deliveryTruckPrefixField = "DeliveryTruck_";
    const std::string playerBaseRackPrefixField = "Rack_";
    const std::string deliveryContractsUnlockedIdsField = "DeliveryContractsUnlocked";
    const std::string deliveryContractPrefixField = "DeliveryContract_";
    const std::string upgradeContractsUnlockedIdsField = "UpgradeContractsUnlocked";
    const std::string upgradeContractsPrefixField = "UpgradeContract_";

    // What start-up reads with a plain get: a slot lacking any of these cannot start the game.
    struct RequiredField {
        std::string table, entry, field;
        Engine::Storage::FieldKind kind;
    };
    std::vector<RequiredField> RequiredFields() const;

protected:
    void Update() override;

private:
    // What the load found in one slot file.
    struct SlotRead {
        bool exists = false;
        bool good = false;
        std::optional<std::int32_t> sequence;
        std::string reason;
        Engine::Storage::Database content;
    };
    struct RejectedSlot {
        int index = 0;
        std::string reason;
        bool keptAside = false;
    };
    struct HandedOverWrite {
        int index = 0;
        int previousIndex = 0;
        std::int32_t sequence = 0;
    };

    SlotRead ReadSlot(int index) const;
    std::int32_t HighestSequenceOnDisk() const;
    void LoadNewestSlot();
    // The walk of slots written before they carried numbers: from the preference downwards.
    int WalkUnnumberedSlots(std::array<SlotRead, saveNames.size()>& reads);
    int WalkStartIndex() const;
    void FollowNewestSlot(const std::array<SlotRead, saveNames.size()>& reads, int loaded);
    void NoteRejectedSlots(const std::array<SlotRead, saveNames.size()>& reads);
    std::optional<std::filesystem::path> KeepAsideNameFor(int index) const;
    void RefuseOutOfRangeValues();
    std::string Snapshot(std::int32_t sequence);
    void CollectWriteOutcomes();
    bool HasRequiredDataForValidSave() const;
    // "table/entry/field" of the first required field that is missing or of another kind.
    std::optional<std::string> MissingRequiredField(const Engine::Storage::Database& content) const;
    // Temporary files of writes cut short, beside the slots and the preference file.
    static void RemoveLeftoverTemporaryFiles();
    void DecrementIndexAsInvalidAndTryNextLoad(int index);
    void CreateInitialSave();
    void DataReady();
    int IncrementSaveFileIndex();
    void TimedSave();
    // The slot to start the walk at when the preference names none of the four.
    int NewestSlotByModificationTime() const;
    void ResetAdLimitsIfNeeded(AdsLimitsDatabox& record) const;
    void IncrementAdLimit(std::int32_t AdsLimitsDatabox::*counter);
    void ReplaceContracts(const std::string& entry, const std::string& idsField, const std::string& prefix,
                          const ContractList& contracts, bool force);
    ContractList ContractsOf(const std::string& entry, const std::string& idsField, const std::string& prefix) const;

    std::int32_t PlainInt(const std::string& table, const std::string& entry, const std::string& field) const;
    float PlainFloat(const std::string& table, const std::string& entry, const std::string& field) const;
    Engine::Storage::StringList PlainStringList(const std::string& table, const std::string& entry,
                                                const std::string& field) const;

    bool dataLoaded = false;
    bool needSave = false;
    float lastSaveTime = 0.0f;
    std::array<std::filesystem::path, 4> saveFilePaths;
    int loadTryIndex = 0;
    std::vector<int> invalidPathIndices;
    // Highest sequence number handed over or found on disk.
    std::int32_t sequence_ = 0;
    // The slot the load took: the first write after it goes elsewhere.
    int protectedSlot_ = -1;
    std::vector<RejectedSlot> rejectedSlots_;
    bool startedOverRejectedSlots_ = false;
    std::optional<HandedOverWrite> lastHandedOver_;
    bool lastWriteFailed_ = false;
    // Last, so that it finishes its writes while the rest still exists.
    Engine::Storage::BackgroundWriter writer_;
};

}  // namespace Tollmere
