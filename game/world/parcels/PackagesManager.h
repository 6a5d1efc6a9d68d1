/*
 * Declares the hub through which parcels are created, looked up, changed, paid for and saved. An
 * order is drawn first as an optional value, since numbers can run out. A drawn order is then
 * turned into a parcel object and entered in the shared list that lookups and day-change work rely
 * on. Racks restore themselves by asking this class for parcels by id, so the list has to be
 * filled before a rack loads. Progress is announced through static events, which listeners can
 * join without holding the manager.
 */
#pragma once

#include "game/core/GameDataSaver.h"
#include "game/core/GameInitializables.h"
#include "game/core/MyExtensions.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackageSpawner.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tollmere {

// A forward declaration is enough because the truck appears here only as a pointer parameter; code
// that reaches into it must include its full header.
class DeliveryTruck;

// The single owner of every parcel: registers, restores and saves them, makes new orders, pays for
// scans, deliveries and pick-ups, and runs the parcel side of the day change.
class PackagesManager : public VorlGames::Common::Singleton<PackagesManager>,
                        public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // A whole percentage rather than a fraction, so arithmetic with it has to divide by 100.
    static constexpr int PenaltyForExpiredPackagePercentage = 50;
    // Together with MaxOrderNumber this keeps order numbers at three digits. Numbers are drawn per
    // contract letter, so the supply for one letter is limited and drawing can fail.
    static constexpr int MinOrderNumber = 100;
    static constexpr int MaxOrderNumber = 999;

    // Scene settings.
    Engine::Ref<PackageSpawner> packageSpawner;
    // Template names, indexed by PackageSize.
    std::vector<std::string> packagesTemplates;
    // The braces are defaults only: both ranges are registered as scene fields, so a scene can
    // replace them through its "min" and "max" values.
    IntRange newDayNewPickupPackagesCountRange{1, 3};
    IntRange randomPickupPackagesCountRange{1, 3};

    // Holds references, whose target can be null, so code that walks the list has to test each
    // entry before using it.
    std::vector<Engine::Ref<Package>> packages;
    int randomPickupPackagesSpawnedCount = 0;
    std::vector<std::int32_t> randomPickupPackagesToSpawnTimes;
    // Saved parcels whose object could not be made (a template missing or damaged): written back as
    // read, so a content fault never deletes progress.
    std::vector<GameDataSaver::IdentifiedPackage> unmadePackages;

    // Static inline members belong to the class, not to an instance. A handler therefore stays
    // attached when the manager is destroyed, and a listener must remove itself before it dies.
    static inline Engine::Event<> PackageScanned;
    static inline Engine::Event<> PackageDeliveryComplete;
    static inline Engine::Event<> PackagePickupComplete;

    // The position in the start-up sequence comes from the shared GameInitializables constants;
    // change it there, next to the other systems, so that the relative order stays visible.
    int InitializeOrder() const override { return GameInitializables::PACKAGES_MANAGER; }
    void Initialize() override;
    void OnFirstGameStart();
    void OnDayChange();

    Package* SpawnPackage(PackageSize size);
    Package* SpawnDeliveryOrderPackage(const DeliveryOrder& order);
    void RegisterPackage(Package& package, bool save);
    bool AddAndSpawnNewRandomPickupOrderPackage(const DeliveryContract& contract);
    bool AddAndSpawnNewRandomDeliveryOrderPackage(const DeliveryContract& contract);
    bool AddAndSpawnNewRandomPickupOrderPackageInBase(const DeliveryContract& contract);
    // The contract may be left out, so the implementation has to cope with null as the ordinary
    // case of a caller who names only a count.
    void AddNewPickupPackagesInCity(int count, std::shared_ptr<DeliveryContract> contract = nullptr);
    void AddNewPickupPackagesOnStartNewDay();
    void RegisterCompletedPackageScan(Package& package);
    void RegisterCompletedPackageDelivery(Package& package);
    void RegisterCompletedPackagePickup(Package& package);
    void RegisterSendPackagesViaTruck(const std::vector<Package*>& sent);
    void RegisterCompletedPackagePickupPutIntoDeliveryTruck(DeliveryTruck* truck, Package& package);
    bool DoHavePackagesWithPriority() const;
    void ProlongPriorityPackages();
    void MovePackageToRandomPositionInBase(Package& package);
    void DisconnectPackageFromItsCityPoint(Package& package);
    void UpdatePickupPointsOnMinimapVisible();
    // Gives null when no parcel has the id, which is what PackageExist tests. A saved parcel kept
    // in unmadePackages has no object to return, so its id counts as absent here.
    Package* FindPackage(std::string_view id) const;
    std::vector<Package*> FindPackages(std::span<const std::string> ids) const;
    int GetScannedPackagesCount() const;
    std::vector<Package*> GetActivePickupPackagesInCity() const;
    // Returns a new vector of plain pointers, so parcels may be removed from the manager's list
    // while the caller walks the result. A pointer is good only until its parcel is destroyed.
    std::vector<Package*> GetPackages() const;
    void SaveData(bool force);
    void SaveData() { SaveData(false); }
    void SaveDataForced() { SaveData(true); }
    std::vector<std::int32_t> GetRandomPickupPackagesToSpawnForNextDayTimes() const;
    bool TrySpawnNewRandomPickupPackage();

    // ---- order generation ----
    std::optional<DeliveryOrder> CreateRandomOrder(DeliveryOrderType type, int nowDay, const DeliveryContract& contract,
                                                   bool scanned);
    std::optional<DeliveryOrder> CreatePriorityOrNotOrder(DeliveryOrderType type, int nowDay,
                                                          const DeliveryContract& contract, bool scanned, bool priority,
                                                          PackageSize size);
    std::optional<DeliveryOrder> CreatePriorityOrNotOrder(DeliveryOrderType type, int nowDay,
                                                          const DeliveryContract& contract, bool scanned,
                                                          bool priority);
    std::optional<DeliveryOrder> CreateRandomDeliveryOrder(const DeliveryContract& contract);
    std::optional<DeliveryOrder> CreateRandomDeliveryOrder(const DeliveryContract& contract, bool priority);
    std::optional<DeliveryOrder> CreateRandomDeliveryOrder(const DeliveryContract& contract, PackageSize size,
                                                           bool priority);
    std::optional<DeliveryOrder> CreateRandomPickupOrder(const DeliveryContract& contract);
    // None (logged) when every number of the letter is in use.
    std::optional<std::pair<char16_t, int>> GetRandomDeliveryOrderIds(const DeliveryContract& contract) const;
    static PackageSize GetRandomPackageSize();
    static float GetBaseReward(const DeliveryContract& contract, PackageSize size);
    static float GetExtraReward();
    static int GetRandomExpireDay(int nowDay, DeliveryOrderType type);
    static int GetRandomNonPriorityDay(int nowDay, DeliveryOrderType type);
    bool PackageExist(std::string_view id) const { return FindPackage(id) != nullptr; }
    static std::string AsId(char16_t letter, int number) { return PackageId(letter, number); }
    // An exact text comparison: ids that differ in case or by one space are different parcels.
    static bool AreIdsEqual(std::string_view first, std::string_view second) { return first == second; }
    // Saving is off by default, so several days can be changed in a row and written once
    // afterwards with SaveData.
    void SwapExpireDayForPackages(Package* package, int newExpiryDay, bool save = false);

protected:
    void OnDestroy() override;

private:
    // An empty size or priority stands for a choice the caller leaves open, which lets one routine
    // serve the public variants that fix both, one or neither.
    std::optional<DeliveryOrder> MakeOrder(DeliveryOrderType type, int nowDay, const DeliveryContract& contract,
                                           bool scanned, std::optional<PackageSize> size, std::optional<bool> priority);
    // Takes the optional itself, so the result of an order generator can be handed on directly,
    // including the empty result when no number was free.
    Package* SpawnAndRegister(const std::optional<DeliveryOrder>& order);
    void CheckSchedule(float dayFraction);
    void RemoveLeftBehindPackages();
    void RemoveUncollectedPickups();
    // Out of the list, out of every holder (place, pile, storage, the hand), then destroyed.
    void RemoveAndDestroy(Package& package);
    void ReleaseFromHolders(Package& package);
    bool IsSparedByItsHolder(const Package& package) const;
    bool Remove(Package& package);
    void ShowQuickInfo(const std::string& text) const;

    bool subscribed_ = false;
};

}  // namespace Tollmere
