/*
 * Tracks the live parcels from order to removal: it rebuilds them from the save, spawns new ones,
 * rewards scans, pick-ups and deliveries, and clears leftovers when the day changes. An order is
 * generated first, SpawnDeliveryOrderPackage turns it into a parcel, and RegisterPackage adds that
 * to the shared packages list, which saving, searching and the number draw all read. CheckSchedule
 * runs on the clock's time event and shares its schedule and counter with OnDayChange. Initialize
 * has to come first, because it fills this state and subscribes to the clock. Leaving the list and
 * being destroyed are separate steps: Remove does the first, RemoveAndDestroy both.
 */
#include "game/world/parcels/PackagesManager.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GameplaySetting.h"
#include "game/core/LevelManager.h"
#include "game/core/Utilities.h"
#include "game/ui/UIManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/environment/EnvironmentManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Tollmere {

namespace {

using Engine::Debug;
using Engine::Format;

// Operations of later parts of the world; each answers as an empty world would until it lands.
std::vector<std::string> PackagesInDeliveryCar() {
    // Without a van the list is empty, so the day change spares no parcel on the van's account.
    const VehiclesManager* vehicles = VehiclesManager::Instance();
    const DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    return van ? van->GetPackagesIds() : std::vector<std::string>{};
}
std::vector<Package*> PackagesInWarehouseBase() {
    const PlayerBase* base = PlayerBase::Instance();
    return base ? base->GetPackagesInWarehouseBase() : std::vector<Package*>{};
}
// Without an environment no position counts as too low, and loaded parcels stay where the save put
// them.
bool IsPositionUnderZeroPoint(const Engine::Vector3& position) {
    const EnvironmentManager* environment = EnvironmentManager::Instance();
    return environment && environment->IsPositionUnderZeroPoint(position);
}
void AddNewDeliveryTruckPackages() {
    if (auto* trucks = DeliveryTrucksManager::Instance()) trucks->AddNewDeliveryTruckPackages();
}
void AddFirstRunTruckPackages() {
    if (auto* trucks = DeliveryTrucksManager::Instance()) trucks->AddStartGameDeliveryPackagesOnFirstTruck();
}
// The player base restores its own racks once the parcels are registered; a scene without a base
// still gets its racks back here, so parcels put on them stay there across a load.
void RestoreRacks(GameDataSaver& saver) {
    if (PlayerBase::Instance()) return;
    for (PackagesPlacesContainer* rack : Engine::Object::FindAllComponents<PackagesPlacesContainer>(true))
        rack->LoadPackages(saver.GetRackData(rack->GetId()));
}

// The separator goes before each id but the first: {"A1", "B2"} gives "A1, B2", and an empty list
// gives an empty string.
std::string JoinIds(const std::vector<std::string>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + ids[i];
    return out;
}

void AddExp(int amount) {
    if (auto* levels = LevelManager::Instance()) levels->AddExp(amount);
}

// The defaults are static because a reference is returned; a local object would be gone by the
// time the caller reads it.
const GameplaySetting::ExpValues& ExpValues() {
    static const GameplaySetting::ExpValues defaults;
    const GameplaySetting* setting = GameplaySetting::Instance();
    return setting ? setting->Exp : defaults;
}

std::string MoneyText(float amount) {
    const MyGameCurrencyType* money = GameCurrencies::MoneyCurrency.get();
    return money ? money->GetText(amount, true, true) : Format("{0}", amount);
}

// Parcels that still wait for their first step, which the day change must not treat as left
// behind. A parcel without an order counts as waiting too. A delivery stops waiting once it is
// scanned, a pick-up once its state leaves WaitToBePickup.
bool IsWaiting(const Package& package) {
    if (!package.DeliveryOrder) return true;
    const auto& order = *package.DeliveryOrder;
    return (order.Type == DeliveryOrderType::PickupFromCity && order.State == DeliveryOrderState::WaitToBePickup) ||
           (order.Type == DeliveryOrderType::DeliveryToCity && !order.Scanned);
}

// Narrower than IsWaiting: a parcel without an order is not a pick-up, so it gets no city point or
// minimap marker and is not cleared with the uncollected ones.
bool IsUncollectedPickup(const Package& package) {
    return package.DeliveryOrder && package.DeliveryOrder->Type == DeliveryOrderType::PickupFromCity &&
           package.DeliveryOrder->State == DeliveryOrderState::WaitToBePickup;
}

}  // namespace

// ---- start-up and save ----

void PackagesManager::Initialize() {
    if (auto* game = GameManager::Instance()) game->AfterLostFocus.Add(this, [this] { SaveData(false); });
    // Both lists are rebuilt from the save, so entries from an earlier run must go first or they
    // would be written twice.
    packages.clear();
    unmadePackages.clear();
    auto* saver = GameDataSaver::Instance();
    if (saver) {
        const auto ids = saver->GetPackagesIds();
        const auto records = saver->GetPackages();
        // Ids and records are parallel: entry i of one belongs to entry i of the other. An empty
        // record is skipped.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& record = records[i];
            if (!record) continue;
            // Checked before the cast, since the size later serves as an index into the templates.
            // A record refused here does not enter unmadePackages, so the next save no longer
            // contains it.
            if (record->Size < 0 || record->Size > static_cast<int>(PackageSize::Big)) {
                Debug::LogError(Format("PackagesManager: a saved parcel {0}{1} has the unknown size {2}; it is dropped",
                                       record->Letter, record->Number, record->Size));
                continue;
            }
            Package* package = SpawnPackage(static_cast<PackageSize>(record->Size));
            if (!package) {
                Debug::LogError(Format("PackagesManager: the saved parcel {0}{1} could not be made; its record is kept",
                                       record->Letter, record->Number));
                // Keeps the id with its record so that SaveData can write both back unchanged. A
                // missing template thus costs the player no saved parcel.
                unmadePackages.emplace_back((*ids)[i], record);
                continue;
            }
            package->transform().SetPosition(record->WorldPosition);
            package->transform().SetEulerAngles(record->WorldRotation);
            package->SetDeliveryOrder(DeliveryOrder(*record));
            // Must not save here: SaveData would hand over just the parcels loaded so far, and
            // pick-up counters that have not been read yet, in place of the full save.
            RegisterPackage(*package, false);
            // A parcel saved below the zero point would be out of reach, so it goes back to the
            // base. This follows the position assignment, which would otherwise undo the move.
            if (IsPositionUnderZeroPoint(record->WorldPosition)) MovePackageToRandomPositionInBase(*package);
        }
        // Restored together with the times, because the counter tells CheckSchedule how many
        // entries are done. With 2 saved, entries 0 and 1 do not spawn again after a load.
        randomPickupPackagesSpawnedCount = saver->GetRandomPickupPackagesSpawnedCount();
        const auto times = saver->GetRandomPickupPackagesToSpawnTimes();
        // Cleared even when the save has no times; the schedule then stays empty until the next
        // day change fills it.
        randomPickupPackagesToSpawnTimes.clear();
        if (times) randomPickupPackagesToSpawnTimes.assign(times->begin(), times->end());
        RestoreRacks(*saver);
    }
    // The flag keeps a second Initialize from subscribing twice, which would run CheckSchedule
    // twice for each time change. Without a clock it stays false, so a later call can still
    // subscribe.
    if (auto* clock = GameTimeManager::Instance(); clock && !subscribed_) {
        clock->OnDayTimeChanged.Add(this, &PackagesManager::CheckSchedule);
        subscribed_ = true;
    }
}

void PackagesManager::OnDestroy() {
    // The clock can outlive this object and would then call a handler on a destroyed manager. It
    // may also be gone already, hence the check.
    if (auto* clock = GameTimeManager::Instance())
        clock->OnDayTimeChanged.Remove(this, &PackagesManager::CheckSchedule);
}

// Hands the whole state to the saver; force is passed on with the parcels. The counters are set
// before that call, so they are already up to date when a forced save is asked for.
void PackagesManager::SaveData(bool force) {
    auto* saver = GameDataSaver::Instance();
    if (!saver) return;
    std::vector<GameDataSaver::IdentifiedPackage> records;
    for (Package* package : GetPackages()) records.emplace_back(package->Id, package->ToDatabox());
    // Records that could not be turned into parcels go back in after the live ones; without this
    // the first save after a load would lose them.
    records.insert(records.end(), unmadePackages.begin(), unmadePackages.end());
    saver->SetRandomPickupPackagesSpawnedCount(randomPickupPackagesSpawnedCount);
    saver->SetRandomPickupPackagesToSpawnTimes(randomPickupPackagesToSpawnTimes);
    saver->SetPackages(records, force);
}

// Returns a snapshot without the references that have become null. Callers may therefore remove or
// destroy parcels while they loop over the result, which a loop over packages itself would not
// survive.
std::vector<Package*> PackagesManager::GetPackages() const {
    std::vector<Package*> out;
    for (const auto& p : packages)
        if (Package* package = p.get()) out.push_back(package);
    return out;
}

// ---- spawning and registering ----

Package* PackagesManager::SpawnPackage(PackageSize size) {
    // A negative size turns into a huge index here and fails the same range check as one that is
    // too large. An empty template name counts as missing.
    const auto index = static_cast<std::size_t>(size);
    if (index >= packagesTemplates.size() || packagesTemplates[index].empty()) {
        Debug::LogError(Format("PackagesManager: no parcel template for size {0}", static_cast<int>(size)));
        return nullptr;
    }
    // Without a spawner the parcel appears at the world's zero point; callers that load a save set
    // the real position afterwards.
    PackageSpawner* spawner = packageSpawner.get();
    Package* package = spawner ? spawner->SpawnPackage(packagesTemplates[index])
                               : PackageSpawner::InstantiatePackage(packagesTemplates[index], Engine::Vector3::zero());
    if (!package) return nullptr;
    // A mismatch is logged but the parcel is still returned, with the size of its template and not
    // the one asked for.
    if (package->size != size)
        Debug::LogError(Format("PackagesManager: the template '{0}' is a parcel of size {1}, listed for size {2}",
                               packagesTemplates[index], static_cast<int>(package->size), static_cast<int>(size)));
    return package;
}

// The result is not yet in the packages list. The caller has to register it, otherwise it is
// neither saved nor found by id.
Package* PackagesManager::SpawnDeliveryOrderPackage(const DeliveryOrder& order) {
    if (order.Size < 0 || order.Size > static_cast<int>(PackageSize::Big)) return nullptr;
    Package* package = SpawnPackage(static_cast<PackageSize>(order.Size));
    if (package) package->SetDeliveryOrder(order);
    return package;
}

void PackagesManager::RegisterPackage(Package& package, bool save) {
    // Registering the same parcel again does nothing, not even a save, so the list holds each
    // parcel once and Remove needs to erase just one entry.
    if (std::any_of(packages.begin(), packages.end(), [&](const auto& p) { return p.get() == &package; })) return;
    packages.emplace_back(package);
    if (package.DeliveryOrder) {
        auto* city = CityManager::Instance();
        // The order decides what the city gets. An uncollected pick-up takes its point and a
        // minimap marker, visible if pick-up points are revealed; a delivery takes its point
        // alone; a pick-up already collected takes neither.
        if (IsUncollectedPickup(package)) {
            if (city) {
                city->PreparePointForPackage(package);
                city->SetCityPointMinimapItemActiveForPackage(package, MinimapManager::PickupPointsRevealed());
            }
        } else if (package.DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity) {
            if (city) city->PreparePointForPackage(package);
        }
    }
    if (save) SaveData(false);
}

// Passes on null at each stage, whether no order could be made or no parcel came from it, and
// registers nothing in either case.
Package* PackagesManager::SpawnAndRegister(const std::optional<DeliveryOrder>& order) {
    if (!order) return nullptr;
    Package* package = SpawnDeliveryOrderPackage(*order);
    if (package) RegisterPackage(*package, true);
    return package;
}

bool PackagesManager::AddAndSpawnNewRandomPickupOrderPackage(const DeliveryContract& contract) {
    return SpawnAndRegister(CreateRandomPickupOrder(contract)) != nullptr;
}

bool PackagesManager::AddAndSpawnNewRandomDeliveryOrderPackage(const DeliveryContract& contract) {
    return SpawnAndRegister(CreateRandomDeliveryOrder(contract)) != nullptr;
}

bool PackagesManager::AddAndSpawnNewRandomPickupOrderPackageInBase(const DeliveryContract& contract) {
    auto order = CreateRandomPickupOrder(contract);
    if (!order) return false;
    // Changed before registration, so that RegisterPackage sees a collected pick-up and neither
    // prepares a city point nor shows a marker for a parcel that already lies in the base.
    order->State = DeliveryOrderState::WaitToBeDelivery;
    Package* package = SpawnDeliveryOrderPackage(*order);
    if (!package) return false;
    RegisterPackage(*package, true);
    DisconnectPackageFromItsCityPoint(*package);
    MovePackageToRandomPositionInBase(*package);
    return true;
}

void PackagesManager::AddNewPickupPackagesInCity(int count, std::shared_ptr<DeliveryContract> contract) {
    auto* city = CityManager::Instance();
    for (int i = 0; i < count; ++i) {
        // Asked again for each parcel, as the ones spawned before it may have used up the free
        // points.
        if (!city || city->GetFreePointsCount() == 0) continue;
        // A contract drawn here is kept for the rest of the batch, so the parcels made in one call
        // share it. If none was available, the next round tries again.
        if (!contract)
            if (auto* contracts = DeliveryContractsManager::Instance())
                contract = contracts->GetRandomUnlockedContracts();
        if (!contract) continue;
        AddAndSpawnNewRandomPickupOrderPackage(*contract);
    }
}

void PackagesManager::AddNewPickupPackagesOnStartNewDay() {
    AddNewPickupPackagesInCity(MyExtensions::RandomValue(newDayNewPickupPackagesCountRange));
}

void PackagesManager::OnFirstGameStart() {
    // The first game gets its own truck load and exactly two pick-up attempts, independent of the
    // range used on later days.
    AddFirstRunTruckPackages();
    AddNewPickupPackagesInCity(2);
}

// ---- the player's three actions ----

void PackagesManager::ShowQuickInfo(const std::string& text) const {
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(text, -1.0f);
}

void PackagesManager::RegisterCompletedPackageScan(Package& package) {
    auto contract = package.GetDeliveryContract();
    // A parcel without a contract earns 1 for its scan. A contract may also pay nothing, which the
    // check below handles.
    const float reward = contract ? contract->GetScanPackageReward(package.size) : 1.0f;
    package.MarkAsScanned();
    package.ShowStatusLabels(0.2f);
    auto* saver = GameDataSaver::Instance();
    // With no reward the currency, the report and the earnings total are left alone, but
    // experience and the scan count further down still go up.
    if (reward > 0) {
        if (auto* currencies = GameCurrencies::Instance()) currencies->Add(GameCurrencies::MoneyCurrency.get(), reward);
        GameAnalyticsManager::ReportMoneyReward(GameAnalyticsManager::MoneyRewardSource::PACKAGE_SCAN, reward);
        if (saver) {
            saver->IncreaseEarnedMoneyFromDelivery(reward);
            // Rounded down, so 149.9 earned counts as 149 and a threshold is not reached early.
            AchievementsManager::Update(AchievementConsts::Getting_rich,
                                        static_cast<int>(std::floor(saver->GetEarnedMoneyFromDelivery())));
        }
    }
    AddExp(ExpValues().ExpForScanPackage);
    // Raised before SaveData, so that the forced save comes after the new count has been set.
    if (saver) saver->SetScannedPackagesCount(saver->GetScannedPackagesCount() + 1);
    SaveData(true);
    std::string message;
    // The money line appears only with a reward; the priority line follows in both cases, so the
    // message is never blank on account of a free scan.
    if (reward > 0) message = GameText::LocalizeParams("UI_PACKAGE_SCAN_INFO", {package.Id, MoneyText(reward)}) + "\n";
    message +=
        GameText::Localize(package.IsPriority() ? "UI_PACKAGE_SCAN_INFO_PRIORITY" : "UI_PACKAGE_SCAN_INFO_NO_PRIORITY");
    ShowQuickInfo(message);
    PackageScanned.Raise();
}

void PackagesManager::RegisterCompletedPackageDelivery(Package& package) {
    // Doubles as the guard against paying twice: a second call for the same parcel no longer finds
    // it in the list and leaves before any reward.
    if (!Remove(package)) return;
    // The parcel can still be read here because Remove takes it off the list without destroying
    // it.
    const float reward = package.GetCompleteDeliveryOrderReward();
    if (auto* currencies = GameCurrencies::Instance()) currencies->Add(GameCurrencies::MoneyCurrency.get(), reward);
    GameAnalyticsManager::ReportMoneyReward(GameAnalyticsManager::MoneyRewardSource::DELIVERY, reward);
    AddExp(ExpValues().ExpForDeliveryToCity);
    if (auto* saver = GameDataSaver::Instance()) {
        saver->IncreaseDeliveredPackagesCount();
        saver->IncreaseEarnedMoneyFromDelivery(reward);
        AchievementsManager::Update(AchievementConsts::Delivery, saver->GetDeliveredPackagesCount());
        AchievementsManager::Update(AchievementConsts::Getting_rich,
                                    static_cast<int>(std::floor(saver->GetEarnedMoneyFromDelivery())));
    }
    std::string message = GameText::LocalizeParams("UI_DELIVERY_PACKAGE_NPC_INFO", {package.Id, MoneyText(reward)});
    // The penalty is shown as a negative percentage: a value of 20 reads as "-20%".
    if (package.IsExpired())
        message += "\n" + GameText::LocalizeParams("UI_DELIVERY_PACKAGE_NPC_INFO_EXPIRED",
                                                   {Format("-{0}%", PenaltyForExpiredPackagePercentage)});
    ShowQuickInfo(message);
    PackageDeliveryComplete.Raise();
    GameAnalyticsManager::ReportPackageDelivered();
    // Comes after the event, so changes its handlers make to tracked parcels go into the same
    // save.
    SaveData(true);
}

void PackagesManager::RegisterCompletedPackagePickup(Package& package) {
    package.MarkAsPickedUp();
    package.ShowStatusLabels(0.2f);
    // A pick-up brings experience but no money, and the parcel stays in the list: it leaves later,
    // when it goes into a delivery truck or is cleared at the day change.
    AddExp(ExpValues().ExpForPickupPackageFromCity);
    if (auto* saver = GameDataSaver::Instance()) saver->IncreasePickedUpPackagesCount();
    ShowQuickInfo(GameText::LocalizeParams("UI_PICKUP_PACKAGE_NPC_INFO", {package.Id}));
    PackagePickupComplete.Raise();
    SaveData(true);
}

// Takes the parcel off the list and nothing more: places, hands and city points keep it, and the
// object lives on. False means it was not tracked.
bool PackagesManager::Remove(Package& package) {
    auto it = std::find_if(packages.begin(), packages.end(), [&](const auto& p) { return p.get() == &package; });
    if (it == packages.end()) return false;
    packages.erase(it);
    return true;
}

// Null entries are skipped, and the save waits until the whole load is off the list instead of
// running once per parcel.
void PackagesManager::RegisterSendPackagesViaTruck(const std::vector<Package*>& sent) {
    for (Package* package : sent)
        if (package) Remove(*package);
    SaveData(true);
}

void PackagesManager::RegisterCompletedPackagePickupPutIntoDeliveryTruck(DeliveryTruck*, Package& package) {
    Remove(package);
    SaveData(true);
}

bool PackagesManager::DoHavePackagesWithPriority() const {
    const auto all = GetPackages();
    return std::any_of(all.begin(), all.end(), [](const Package* p) { return p->IsPriority(); });
}

void PackagesManager::ProlongPriorityPackages() {
    for (Package* package : GetPackages())
        if (package->IsPriority()) package->DeliveryOrder->ExpireDay += 1;
    SaveData(false);
}

// Undoes what a holder may have done to the parcel (hidden, attached, physics or collider off)
// before placing it, so it can be grabbed again. Without a spawner it is freed but stays where it
// is. Holders are not told here; that is the work of ReleaseFromHolders.
void PackagesManager::MovePackageToRandomPositionInBase(Package& package) {
    package.sceneObject().SetActive(true);
    package.SetParent(nullptr);
    package.SetInteractionEnabled(true);
    package.SetPhysicsEnabled(true);
    package.SetColliderEnabled(true);
    if (PackageSpawner* spawner = packageSpawner.get())
        package.transform().SetPositionAndRotation(spawner->GetRandomPositionInside(), Engine::Quaternion::identity());
}

void PackagesManager::DisconnectPackageFromItsCityPoint(Package& package) {
    auto* city = CityManager::Instance();
    if (!city || !package.DeliveryOrder) return;
    if (NpcCityPoint* point = city->FindNpcCityPoint(package.DeliveryOrder->CityPointId)) {
        // Only the spot's own parcel lets it go: another order may hold it now.
        if (point->GetPackage() == &package || !point->HasPackage()) city->ReleaseOccupiedPoint(*point);
    }
    // Runs even when the point was not found or belongs to another parcel by now, since the marker
    // is looked up by this parcel.
    city->SetCityPointMinimapItemActiveForPackage(package, false);
}

// Applies the current reveal state to pick-ups already registered; RegisterPackage reads that
// state just once, when a parcel is added.
void PackagesManager::UpdatePickupPointsOnMinimapVisible() {
    auto* city = CityManager::Instance();
    if (!city) return;
    for (Package* package : GetActivePickupPackagesInCity())
        city->SetCityPointMinimapItemActiveForPackage(*package, MinimapManager::PickupPointsRevealed());
}

// Compares through AreIdsEqual, unlike FindPackages, which needs identical strings. The first
// match in list order wins.
Package* PackagesManager::FindPackage(std::string_view id) const {
    for (const auto& p : packages)
        if (Package* package = p.get(); package && AreIdsEqual(package->Id, id)) return package;
    return nullptr;
}

// The result follows the manager's order, not that of ids. Unknown ids are left out and an id
// given twice yields its parcel once, so positions in the two lists do not correspond.
std::vector<Package*> PackagesManager::FindPackages(std::span<const std::string> ids) const {
    std::vector<Package*> found;
    for (Package* package : GetPackages())
        if (std::find(ids.begin(), ids.end(), package->Id) != ids.end()) found.push_back(package);
    return found;
}

// Pick-up orders are created as already scanned, so they count here too once their state is
// WaitToBeDelivery.
int PackagesManager::GetScannedPackagesCount() const {
    const auto all = GetPackages();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const Package* p) {
        return p->DeliveryOrder && p->DeliveryOrder->State == DeliveryOrderState::WaitToBeDelivery &&
               p->DeliveryOrder->Scanned;
    }));
}

std::vector<Package*> PackagesManager::GetActivePickupPackagesInCity() const {
    std::vector<Package*> out;
    for (Package* package : GetPackages())
        if (IsUncollectedPickup(*package)) out.push_back(package);
    return out;
}

// ---- the day change ----

void PackagesManager::OnDayChange() {
    // The order matters. Parcels age first, then the leftovers go, which frees city points and
    // order numbers for the new parcels. The schedule for the coming day follows, and the save
    // comes last so that it holds all of it.
    for (Package* package : GetPackages()) package->TickOnDayChange();
    RemoveLeftBehindPackages();
    RemoveUncollectedPickups();
    AddNewPickupPackagesInCity(MyExtensions::RandomValue(newDayNewPickupPackagesCountRange));
    AddNewDeliveryTruckPackages();
    // Reset along with the schedule because it counts into that list: an old value of 3 would make
    // CheckSchedule skip the first three pick-ups of the new day.
    randomPickupPackagesSpawnedCount = 0;
    randomPickupPackagesToSpawnTimes = GetRandomPickupPackagesToSpawnForNextDayTimes();
    SaveData(false);
}

// Asks the holders themselves, as a parcel in a pile or storage may have no PackagePlace set. A
// pile always spares its parcels; a storage does so only if it keeps them overnight.
bool PackagesManager::IsSparedByItsHolder(const Package& package) const {
    for (PackagePlaceStack* pile : Engine::Object::FindAllComponents<PackagePlaceStack>(true)) {
        const auto held = pile->GetPackages();
        if (std::find(held.begin(), held.end(), &package) != held.end()) return true;
    }
    for (PackagesStorage* storage : Engine::Object::FindAllComponents<PackagesStorage>(true))
        if (storage->keepsPackagesOverNight && storage->Contains(package)) return true;
    return false;
}

void PackagesManager::RemoveLeftBehindPackages() {
    const std::vector<std::string> inCar = PackagesInDeliveryCar();
    const std::vector<Package*> inWarehouse = PackagesInWarehouseBase();
    std::vector<std::string> warehouseIds;
    for (Package* package : inWarehouse) warehouseIds.push_back(package->Id);
    Debug::Log(Format("packagesInDeliveryCar {0}: {1}", inCar.size(), JoinIds(inCar)));
    Debug::Log(Format("packagesInWarehouseBase {0}: {1}", warehouseIds.size(), JoinIds(warehouseIds)));
    // Parcels are collected first and destroyed later, so the log can name them all and the checks
    // run while each holder still has its parcels.
    std::vector<Package*> toRemove;
    for (Package* package : GetPackages()) {
        if (std::find(inCar.begin(), inCar.end(), package->Id) != inCar.end()) continue;
        if (std::find(inWarehouse.begin(), inWarehouse.end(), package) != inWarehouse.end()) continue;
        // What remains is a parcel that has begun its journey and lies nowhere in particular. A
        // scanned delivery dropped in the street is removed; the same parcel unscanned would stay.
        if (package->PackagePlace.get() || IsWaiting(*package) || IsSparedByItsHolder(*package)) continue;
        toRemove.push_back(package);
    }
    std::vector<std::string> ids;
    for (Package* package : toRemove) ids.push_back(package->Id);
    Debug::Log(Format("toRemove: {0}\n", toRemove.size()) + JoinIds(ids));
    for (Package* package : toRemove) {
        // Must precede the destruction: it needs the parcel's order and compares the parcel with
        // the one its point holds.
        DisconnectPackageFromItsCityPoint(*package);
        RemoveAndDestroy(*package);
    }
}

void PackagesManager::RemoveUncollectedPickups() {
    // These survive RemoveLeftBehindPackages because they count as waiting, so they are cleared
    // here. The loop runs over a copy, since RemoveAndDestroy changes the packages list.
    for (Package* package : GetActivePickupPackagesInCity()) {
        DisconnectPackageFromItsCityPoint(*package);
        RemoveAndDestroy(*package);
    }
}

// Each pile and storage found is asked, not just the place the parcel names, because a holder left
// out would keep a destroyed parcel. RemovePackage therefore has to accept parcels that a pile
// does not hold, and may be called twice on the same pile.
void PackagesManager::ReleaseFromHolders(Package& package) {
    if (Tollmere::PackagePlace* place = package.PackagePlace.get()) place->RemovePackage(package);
    for (PackagePlaceStack* pile : Engine::Object::FindAllComponents<PackagePlaceStack>(true))
        pile->RemovePackage(package);
    for (PackagesStorage* storage : Engine::Object::FindAllComponents<PackagesStorage>(true))
        storage->TryRemovePackage(package, false);
    // A parcel in the player's hands is let go through the player when there is one, otherwise
    // directly through the grabbing controller.
    if (PlayerGrabbingController::CurrentGrabbedObject() == &package) {
        auto* manager = PlayerManager::Instance();
        if (PlayerController* player = manager ? manager->Player() : nullptr)
            player->ResetGrabbedObject();
        else if (auto* grabbing = Engine::Object::FindFirstComponent<PlayerGrabbingController>(true))
            grabbing->ResetGrabbedObject();
    }
}

void PackagesManager::RemoveAndDestroy(Package& package) {
    // Off the list first, then out of its holders, and destroyed last, while the holders can still
    // work with a live parcel.
    Remove(package);
    ReleaseFromHolders(package);
    Engine::Object::Destroy(&package.sceneObject());
}

// ---- random pick-ups through the day ----

std::vector<std::int32_t> PackagesManager::GetRandomPickupPackagesToSpawnForNextDayTimes() const {
    const NpcManager* npcs = NpcManager::Instance();
    const float start = npcs ? npcs->StartShowNpcTime() : 28800.0f;
    const float end = npcs ? npcs->EndShowNpcTime() : 72000.0f;
    const int n = MyExtensions::RandomValue(randomPickupPackagesCountRange);
    std::vector<std::int32_t> times;
    if (n <= 0) return times;
    // The window is 3600 shorter at both ends and cut into n equal steps. With the fallback times
    // and n = 4 it runs from 32400 to 68400 in steps of 9000, giving 32400, 41400, 50400 and 59400
    // before jitter. The last one starts a full step before the end.
    const float a = start + 3600.0f;
    const float b = end - 3600.0f;
    const float step = (b - a) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float jitter = Utilities::RandomValue(-900.0f, 900.0f);
        const float t = a + step * static_cast<float>(i) + jitter;
        // Rounded to two decimals before the fraction is cut off, so a time just short of a whole
        // number is not pulled down: 32400.996 becomes 32401, while 32400.99 becomes 32400.
        const double rounded = std::nearbyint(static_cast<double>(t) * 100.0) / 100.0;
        times.push_back(static_cast<std::int32_t>(rounded));
    }
    return times;
}

void PackagesManager::CheckSchedule(float) {
    const GameTimeManager* clock = GameTimeManager::Instance();
    if (!clock) return;
    const float now = clock->CurrentTime;
    // Entries below the counter are done. With times {32400, 41400}, a counter of 1 and the clock
    // at 41500, entry 0 is skipped, entry 1 spawns and the counter becomes 2. If the clock jumps
    // past several times, one call handles them all.
    for (std::size_t k = 0; k < randomPickupPackagesToSpawnTimes.size(); ++k) {
        if (static_cast<int>(k) < randomPickupPackagesSpawnedCount ||
            now < static_cast<float>(randomPickupPackagesToSpawnTimes[k]))
            continue;
        TrySpawnNewRandomPickupPackage();
        // Goes up whether or not a parcel was made, so a pick-up that finds the city full is
        // dropped instead of being tried again at each time change.
        ++randomPickupPackagesSpawnedCount;
        SaveData(true);
    }
}

bool PackagesManager::TrySpawnNewRandomPickupPackage() {
    auto* city = CityManager::Instance();
    auto* contracts = DeliveryContractsManager::Instance();
    // The free point is checked before a contract is drawn, and the player is told only after a
    // parcel really exists.
    if (!city || city->GetFreePointsCount() == 0 || !contracts) return false;
    auto contract = contracts->GetRandomUnlockedContracts();
    if (!contract || !AddAndSpawnNewRandomPickupOrderPackage(*contract)) return false;
    ShowQuickInfo(GameText::Localize("UI_NEW_RANDOM_PICKUP_PACKAGE_INFO"));
    return true;
}

// ---- order generation ----

std::optional<std::pair<char16_t, int>> PackagesManager::GetRandomDeliveryOrderIds(
    const DeliveryContract& contract) const {
    const char16_t letter = contract.GetLetter();
    // Numbers need to be unique per letter only, so parcels of other letters do not matter.
    // Removed parcels give their number back, as the set is built from the current list.
    std::set<int> used;
    for (Package* package : GetPackages())
        if (package->Letter == letter) used.insert(package->Number);
    int free = 0;
    // Counting first guarantees that an open number exists before the draw loop starts; that loop
    // has no other way out than hitting one.
    for (int number = MinOrderNumber; number <= MaxOrderNumber; ++number) free += used.count(number) ? 0 : 1;
    if (free == 0) {
        Debug::LogWarning("PackagesManager: every order number of letter " + LetterText(letter) +
                          " is in use; no order is made");
        return std::nullopt;
    }
    for (;;) {
        const int number = Utilities::RandomValue(MinOrderNumber, MaxOrderNumber);
        if (!used.count(number)) return std::make_pair(letter, number);
    }
}

PackageSize PackagesManager::GetRandomPackageSize() {
    static const PackageSize sizes[] = {PackageSize::Small, PackageSize::Medium, PackageSize::Big};
    return MyExtensions::PickUpRandom(sizes);
}

float PackagesManager::GetBaseReward(const DeliveryContract& contract, PackageSize size) {
    return contract.GetPackageBaseRewardForSize(size);
}

float PackagesManager::GetExtraReward() { return Utilities::RandomValue(5.0f, 15.0f); }

int PackagesManager::GetRandomExpireDay(int nowDay, DeliveryOrderType type) {
    // The offset for a delivery starts at 0, so it may be due today; a pick-up's starts at 1.
    return nowDay +
           (type == DeliveryOrderType::DeliveryToCity ? Utilities::RandomValue(0, 2) : Utilities::RandomValue(1, 3));
}

int PackagesManager::GetRandomNonPriorityDay(int nowDay, DeliveryOrderType type) {
    // Here a delivery starts at 1 as well, which rules out today.
    return nowDay +
           (type == DeliveryOrderType::DeliveryToCity ? Utilities::RandomValue(1, 2) : Utilities::RandomValue(1, 3));
}

std::optional<DeliveryOrder> PackagesManager::MakeOrder(DeliveryOrderType type, int nowDay,
                                                        const DeliveryContract& contract, bool scanned,
                                                        std::optional<PackageSize> size, std::optional<bool> priority) {
    // Neither the number nor the point is reserved here. A number counts as used only once its
    // parcel is registered, so each order should become a registered parcel before the next is
    // made.
    const auto ids = GetRandomDeliveryOrderIds(contract);
    if (!ids) return std::nullopt;
    const PackageSize orderSize = size ? *size : GetRandomPackageSize();
    auto* city = CityManager::Instance();
    NpcCityPoint* point = city ? city->GetRandomFreePoint() : nullptr;
    // An id of -1 is treated like having no point, and no order is made.
    if (!point || point->Id() == -1) return std::nullopt;
    const float baseReward = GetBaseReward(contract, orderSize);
    const float extraReward = GetExtraReward();
    int expireDay;
    // Without a wish for priority the full range applies. On day 5 a wish of true gives day 5, and
    // false gives a day from 6 on.
    if (!priority)
        expireDay = GetRandomExpireDay(nowDay, type);
    else
        expireDay = *priority ? nowDay : GetRandomNonPriorityDay(nowDay, type);
    auto* npcs = NpcManager::Instance();
    const int npcId = npcs ? npcs->GetRandomNpcId() : 0;
    // The starting state follows from the type alone: a pick-up has to be fetched first, a
    // delivery is ready to go out.
    const auto state = type == DeliveryOrderType::PickupFromCity ? DeliveryOrderState::WaitToBePickup
                                                                 : DeliveryOrderState::WaitToBeDelivery;
    return DeliveryOrder(ids->first, ids->second, type, static_cast<std::int32_t>(orderSize), point->Id(), baseReward,
                         extraReward, expireDay, npcId, state, scanned, contract.id);
}

std::optional<DeliveryOrder> PackagesManager::CreateRandomOrder(DeliveryOrderType type, int nowDay,
                                                                const DeliveryContract& contract, bool scanned) {
    return MakeOrder(type, nowDay, contract, scanned, std::nullopt, std::nullopt);
}

std::optional<DeliveryOrder> PackagesManager::CreatePriorityOrNotOrder(DeliveryOrderType type, int nowDay,
                                                                       const DeliveryContract& contract, bool scanned,
                                                                       bool priority, PackageSize size) {
    return MakeOrder(type, nowDay, contract, scanned, size, priority);
}

std::optional<DeliveryOrder> PackagesManager::CreatePriorityOrNotOrder(DeliveryOrderType type, int nowDay,
                                                                       const DeliveryContract& contract, bool scanned,
                                                                       bool priority) {
    return MakeOrder(type, nowDay, contract, scanned, std::nullopt, priority);
}

std::optional<DeliveryOrder> PackagesManager::CreateRandomDeliveryOrder(const DeliveryContract& contract) {
    // Deliveries start unscanned, so they count as waiting until the player scans them.
    return CreateRandomOrder(DeliveryOrderType::DeliveryToCity, CurrentGameDay(), contract, false);
}

std::optional<DeliveryOrder> PackagesManager::CreateRandomDeliveryOrder(const DeliveryContract& contract,
                                                                        bool priority) {
    return CreatePriorityOrNotOrder(DeliveryOrderType::DeliveryToCity, CurrentGameDay(), contract, false, priority);
}

std::optional<DeliveryOrder> PackagesManager::CreateRandomDeliveryOrder(const DeliveryContract& contract,
                                                                        PackageSize size, bool priority) {
    return CreatePriorityOrNotOrder(DeliveryOrderType::DeliveryToCity, CurrentGameDay(), contract, false, priority,
                                    size);
}

std::optional<DeliveryOrder> PackagesManager::CreateRandomPickupOrder(const DeliveryContract& contract) {
    // Pick-ups start as scanned; what they wait for is being collected, which their state tracks.
    return CreateRandomOrder(DeliveryOrderType::PickupFromCity, CurrentGameDay(), contract, true);
}

void PackagesManager::SwapExpireDayForPackages(Package* package, int newExpiryDay, bool) {
    if (!package || !package->DeliveryOrder) return;
    const bool priority = package->IsPriority();
    std::vector<Package*> candidates;
    // A partner must have the opposite priority, the same order type and no scan yet. If there is
    // none, nothing changes, not even the given parcel's own day.
    for (Package* other : GetPackages())
        if (other != package && other->DeliveryOrder && other->IsPriority() != priority &&
            other->DeliveryOrder->Type == package->DeliveryOrder->Type && !other->DeliveryOrder->Scanned)
            candidates.push_back(other);
    if (candidates.empty()) return;
    // The stable sort keeps the manager's order among equal sizes, so the same-size partner chosen
    // below is the one listed earliest.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Package* a, const Package* b) {
        return a->DeliveryOrder->Size < b->DeliveryOrder->Size;
    });
    Package* partner = nullptr;
    for (Package* candidate : candidates)
        if (candidate->DeliveryOrder->Size == package->DeliveryOrder->Size) {
            partner = candidate;
            break;
        }
    // No candidate has the same size, so any of them will do.
    if (!partner) partner = MyExtensions::PickUpRandom(candidates);
    // Read before the parcel's own day is overwritten on the next step. With the parcel on day 7
    // and newExpiryDay 5, the partner gets 7 and the parcel 5; the partner's former day is not
    // consulted.
    partner->DeliveryOrder->ExpireDay = package->DeliveryOrder->ExpireDay;
    package->DeliveryOrder->ExpireDay = newExpiryDay;
}

}  // namespace Tollmere
