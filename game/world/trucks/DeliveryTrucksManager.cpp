#include "game/world/trucks/DeliveryTrucksManager.h"

#include "game/core/GameDataSaver.h"
#include "game/core/GameTimeManager.h"
#include "game/ui/UIManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Format.h"
#include "platform/tween/Tweens.h"

#include <algorithm>

namespace Tollmere {

namespace {

using Engine::Debug;
using Engine::Format;

bool IsTutorialActive() {
    const TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->TutorialActive();
}
void UpdateTutorialLabels() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->UpdateTutorialLabels();
}

// Without a city manager the answer is no, so no orders are made for customers that could not be
// placed.
bool HasFreeCustomerSpot() {
    const CityManager* city = CityManager::Instance();
    return city && city->GetFreePointsCount() > 0;
}

void SetPlayerFrozen(bool frozen) {
    auto* players = PlayerManager::Instance();
    if (PlayerController* player = players ? players->Player() : nullptr) player->SetControlsEnabled(!frozen);
}

void SetClockPaused(bool value) {
    if (auto* clock = GameTimeManager::Instance()) clock->SetPause(value);
}

}  // namespace

// ---- the cinematic ----

int PlayerBaseTrucksMoveSequence::Capacity() const {
    // One index reads all four lists, so the shortest sets the limit. Lengths of 4, 4, 3 and 5
    // give a capacity of 3.
    return static_cast<int>(
        std::min({trucksStartPosition.size(), trucksEndPosition.size(), trucksMoveDuration.size(), trucks.size()}));
}

// Reports each list shorter than the number of trucks; longer lists pass. For 5 trucks, a list of
// 4 gives one message and a list of 6 gives none.
std::vector<std::string> PlayerBaseTrucksMoveSequence::Validate(int truckCount) const {
    std::vector<std::string> errors;
    const std::string name = sceneObject().name();
    auto check = [&](const char* what, std::size_t length) {
        if (static_cast<int>(length) < truckCount)
            errors.push_back(Format("PlayerBaseTrucksMoveSequence {0}: {1} has {2} entries for {3} trucks", name, what,
                                    length, truckCount));
    };
    check("trucksStartPosition", trucksStartPosition.size());
    check("trucksEndPosition", trucksEndPosition.size());
    check("trucksMoveDuration", trucksMoveDuration.size());
    check("trucks", trucks.size());
    return errors;
}

void PlayerBaseTrucksMoveSequence::SetEnableSequence(bool value) {
    if (auto* object = camera.get()) object->SetActive(value);
    for (const auto& ref : trucks)
        if (auto* truck = ref.get()) truck->SetActive(value);
    if (auto* real = realTrucksContainer.get()) real->SetActive(!value);
    if (auto* vehicles = VehiclesManager::Instance()) vehicles->SetVehiclesActive(!value);
}

// Entry count - 1 holds the path for a convoy of that many trucks, so 3 trucks use index 2.
// Outside the range the nearest entry serves: with a capacity of 4, asking for 6 uses index 3, and
// asking for 0 uses index 0 but shows no truck.
void PlayerBaseTrucksMoveSequence::PrepareTrucks(int count) {
    const int capacity = Capacity();
    // Must come before the clamp below, whose upper bound would be -1 and lie under its lower
    // bound, which std::clamp does not allow.
    if (capacity == 0) {
        Debug::LogError("PlayerBaseTrucksMoveSequence " + sceneObject().name() + ": no entries, nothing to show");
        return;
    }
    int index = count - 1;
    if (index >= capacity || index < 0) {
        Debug::LogWarning(Format("PlayerBaseTrucksMoveSequence {0}: {1} trucks asked, {2} can be shown",
                                 sceneObject().name(), count, capacity));
        index = std::clamp(index, 0, capacity - 1);
    }
    const auto i = static_cast<std::size_t>(index);
    startPosition = trucksStartPosition[i];
    endPosition = trucksEndPosition[i];
    duration = trucksMoveDuration[i];
    if (Engine::Transform* container = trucksContainer.get()) container->SetLocalPosition(startPosition);
    // Compares with the requested count, not the clamped index. If another list is the short one,
    // more trucks can appear than the capacity, all sharing the last usable path.
    for (std::size_t j = 0; j < trucks.size(); ++j)
        if (auto* truck = trucks[j].get()) truck->SetActive(static_cast<int>(j) < count);
}

// Moves the container, and with it the whole convoy, to the end position chosen by PrepareTrucks,
// which therefore has to run first. Without a container it finishes at once, and the caller
// carries on.
Engine::Task<> PlayerBaseTrucksMoveSequence::Play() {
    Engine::Transform* container = trucksContainer.get();
    if (!container) co_return;
    auto move = Engine::Tweening::Tweens::LocalMove(*container, endPosition, duration);
    move.SetEase(moveTrucksEase);
    co_await move;
}

// ---- start-up ----

DeliveryTrucksManager::DeliveryTrucksManager() {
    // The end of the day finds the scene's manager, or none once it is gone.
    IDayEndTrucks::Current = [] { return static_cast<IDayEndTrucks*>(DeliveryTrucksManager::Instance()); };
}

ITrucksMoveSequence* DeliveryTrucksManager::PlayerBaseLeaveTruckSequence() {
    PlayerBase* base = PlayerBase::Instance();
    return base ? base->PlayerBaseLeaveTruckSequence() : nullptr;
}

// Null without a player base; the summon then goes ahead without the drive-in.
ITrucksMoveSequence* DeliveryTrucksManager::PlayerBaseEnterTruckSequence() {
    PlayerBase* base = PlayerBase::Instance();
    return base ? base->PlayerBaseEnterTruckSequence() : nullptr;
}

// Leaves out empty references, so positions can shift: with the second of three trucks missing,
// the third is at index 1 here. Code that pairs trucks with contracts by position must use
// deliveryTrucks itself.
std::vector<DeliveryTruck*> DeliveryTrucksManager::Trucks() const {
    std::vector<DeliveryTruck*> out;
    for (const auto& ref : deliveryTrucks)
        if (DeliveryTruck* truck = ref.get()) out.push_back(truck);
    return out;
}

// Collects messages and changes nothing. Initialize logs them and still goes on, so the other
// methods have to tolerate the faults listed here.
std::vector<std::string> DeliveryTrucksManager::Validate() const {
    std::vector<std::string> errors;
    if (!shipmentSettings) errors.push_back("DeliveryTrucksManager: no ShipmentSettings");
    for (std::size_t i = 0; i < deliveryTrucks.size(); ++i) {
        const DeliveryTruck* truck = deliveryTrucks[i].get();
        if (!truck)
            errors.push_back(Format("DeliveryTrucksManager: truck {0} is missing", i));
        else if (!truck->deliveryContract)
            errors.push_back(
                Format("DeliveryTrucksManager: truck {0} ({1}) has no contract", i, truck->sceneObject().name()));
    }
    // Truck i has to serve contract i. With 5 contracts and 4 trucks, the contract at index 4 is
    // reported; null contracts are skipped.
    if (const auto* contracts = DeliveryContractsManager::Instance()) {
        const auto& all = contracts->GetAllContracts();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i]) continue;
            const DeliveryTruck* truck = i < deliveryTrucks.size() ? deliveryTrucks[i].get() : nullptr;
            if (!truck || !truck->deliveryContract || truck->deliveryContract->id != all[i]->id)
                errors.push_back(Format("DeliveryTrucksManager: truck {0} should serve contract {1}", i, all[i]->id));
        }
    }
    if (const PlayerBase* base = PlayerBase::Instance()) {
        // Missing trucks count too, because the sequences are checked against the full length of
        // the list.
        const int count = static_cast<int>(deliveryTrucks.size());
        for (const PlayerBaseTrucksMoveSequence* sequence :
             {base->PlayerBaseLeaveTruckSequence(), base->PlayerBaseEnterTruckSequence()}) {
            if (!sequence) {
                errors.push_back("DeliveryTrucksManager: the player base lacks a truck sequence");
                continue;
            }
            for (auto& line : sequence->Validate(count)) errors.push_back(std::move(line));
        }
    }
    return errors;
}

// Sets everything visible for an unlocked truck and keeps ComeToday in step with the model shown.
// Shipped and Summoned are left to the callers, since loading must not reset them while a new day
// must.
void DeliveryTrucksManager::ShowUnlockedTruck(DeliveryTruck& truck, bool real) {
    truck.sceneObject().SetActive(true);
    truck.SetTruckObjectActiveOrGhost(real);
    truck.ComeToday = real;
    truck.ShowTruckTexts(true);
    truck.SetBoardBeforeContractSellerActive(false);
    truck.HideContractSeller();
    truck.SetContractDriverActive(true);
}

// The board wins when both board and seller are wanted. After the early return at least one of
// them is true, so showing the seller whenever there is no board is enough.
void DeliveryTrucksManager::ShowLockedTruck(DeliveryTruck& truck) {
    const bool board = truck.ShouldShowBoardBeforeContractSeller();
    const bool seller = truck.ShouldShowContractSeller();
    if (!board && !seller) {
        truck.sceneObject().SetActive(false);
        return;
    }
    truck.sceneObject().SetActive(true);
    truck.SetTruckObjectActiveTotal(false);
    truck.SetBoardBeforeContractSellerActive(board);
    truck.SetContractSellerActive(!board);
    truck.SetContractDriverActive(false);
}

void DeliveryTrucksManager::Initialize() {
    for (const std::string& error : Validate()) Debug::LogError(error);
    auto* saver = GameDataSaver::Instance();
    for (DeliveryTruck* truck : Trucks()) {
        if (!truck->IsContractActive()) {
            ShowLockedTruck(*truck);
            continue;
        }
        const bool today = truck->ShouldNewPackagesBeDeliveryToday();
        auto record = saver ? saver->GetDeliveryTruckData(truck->GetId()) : nullptr;
        // A summoned truck is not due by its schedule, so the saved flag is what brings it back as
        // the real truck after loading on the same day.
        ShowUnlockedTruck(*truck, today || (record && record->Summoned));
    }
    // Runs as a second pass, so every truck has its visible state and ComeToday settled before the
    // first one loads parcels. Locked trucks are included and receive false.
    for (DeliveryTruck* truck : Trucks()) truck->InitAndLoadPackages(truck->IsContractActive());
}

void DeliveryTrucksManager::FixTrucks() {
    for (DeliveryTruck* truck : Trucks())
        if (truck->IsContractActive()) truck->FixPackages();
}

void DeliveryTrucksManager::AddStartGameDeliveryPackagesOnFirstTruck() {
    const auto trucks = Trucks();
    if (trucks.empty()) return;
    DeliveryTruck& first = *trucks.front();
    // Asks for six fixed orders, three priority and three non-priority, in place of the random
    // counts used on later days.
    first.AddNewOrdersAndSpawnTheirPackages({PackageSize::Big, PackageSize::Medium, PackageSize::Small},
                                            {PackageSize::Big, PackageSize::Big, PackageSize::Small});
    // The flag is set after the orders have already refreshed the record, so the record has to be
    // written once more to include it.
    first.SetComeToday(true);
    first.UpdateSaveData();
}

void DeliveryTrucksManager::AddStartGamePickupPackagesInCity() {
    if (auto* parcels = PackagesManager::Instance()) parcels->AddNewPickupPackagesInCity(2);
}

// ---- the day ----

void DeliveryTrucksManager::OnDayChange() {
    // Locked trucks are evaluated again each day, because the board or the seller may be wanted on
    // one day and not on another.
    for (DeliveryTruck* truck : Trucks()) {
        if (!truck->IsContractActive()) {
            ShowLockedTruck(*truck);
            continue;
        }
        ShowUnlockedTruck(*truck, truck->ShouldNewPackagesBeDeliveryToday());
        // Both flags are cleared before the status refresh and the save pass, so that those work
        // with the new day's state. A due truck ends up with ComeToday true and Shipped false,
        // which makes it count as not yet shipped.
        truck->Summoned = false;
        truck->Shipped = false;
        // The driver came back with the truck: he may be talked to again.
        truck->UpdateStatus();
    }
    for (DeliveryTruck* truck : Trucks()) truck->UpdateSaveData();
}

void DeliveryTrucksManager::AddNewDeliveryTruckPackages() {
    for (DeliveryTruck* truck : Trucks()) {
        // Tested again for each truck because the orders of an earlier truck use up spots, and a
        // later one may find none left.
        if (!HasFreeCustomerSpot()) {
            truck->SetTruckOpen(true, true);
            continue;
        }
        // Parcels left on the stacks hold back a new delivery: even one of them means the truck
        // gets no orders in this round.
        if (!truck->IsContractActive() || !truck->ShouldNewPackagesBeDeliveryToday() || !truck->IsEmpty()) continue;
        const auto [priority, nonPriority] = truck->GetRandomNewPackagesCount();
        Debug::Log(Format("AddNewDeliveryTruckPackages truck: {0}, priority: {1}, nonPriority: {2}", truck->GetId(),
                          priority, nonPriority));
        truck->AddNewOrdersAndSpawnTheirPackages(priority, nonPriority);
        truck->SetTruckOpen(true, true);
    }
}

int DeliveryTrucksManager::TruckLeaveTodayCount() const {
    const auto trucks = Trucks();
    return static_cast<int>(std::count_if(trucks.begin(), trucks.end(), [](const DeliveryTruck* t) {
        // Of four unlocked trucks, with one a ghost and two of the other three shipped, the count
        // is 2.
        return t->IsContractActive() && !t->IsGhostActive() && t->Shipped && t->ComeToday;
    }));
}

int DeliveryTrucksManager::TruckEnterNextDayCount() const {
    const auto trucks = Trucks();
    return static_cast<int>(std::count_if(trucks.begin(), trucks.end(), [](const DeliveryTruck* t) {
        // Today's state is not asked: a truck that is a ghost now still counts if it is coming
        // tomorrow.
        return t->IsContractActive() && t->IsComingNextDay();
    }));
}

bool DeliveryTrucksManager::AnyDeliveryPackageOnAnyDeliveryTruck() const {
    const auto trucks = Trucks();
    return std::any_of(trucks.begin(), trucks.end(),
                       [](const DeliveryTruck* t) { return t->AnyDeliveryToCityPackage(); });
}

bool DeliveryTrucksManager::AnyActiveAndNotShippedTruck() const {
    const auto trucks = Trucks();
    return std::any_of(trucks.begin(), trucks.end(), [](const DeliveryTruck* t) {
        // Differs from the leaving count only in Shipped, so a visible truck that came today falls
        // under exactly one of the two.
        return t->IsContractActive() && !t->IsGhostActive() && t->ComeToday && !t->Shipped;
    });
}

// ---- summon ----

bool DeliveryTrucksManager::CanBeSummon(const DeliveryTruck& truck) const {
    // Only a ghost can be summoned, once a day, and not on a day when its own schedule brings it.
    return truck.IsContractActive() && truck.IsGhostActive() && !truck.ShouldNewPackagesBeDeliveryToday() &&
           !truck.Summoned;
}

// A refused summon returns false before anything has changed. Otherwise the real truck is shown
// first, then filled, and the record is written last so that it holds the final state.
bool DeliveryTrucksManager::SummonDeliveryTruck(DeliveryTruck& truck) {
    if (!CanBeSummon(truck)) return false;
    truck.Summoned = true;
    ShowUnlockedTruck(truck, true);
    truck.Shipped = false;
    // With no free spot the truck still comes, without new orders, and the day's summon is used
    // up.
    if (HasFreeCustomerSpot()) {
        const auto [priority, nonPriority] = truck.GetRandomNewPackagesCount();
        Debug::Log(Format("SummonDeliveryTruck truck: {0}, priority: {1}, nonPriority: {2}", truck.GetId(), priority,
                          nonPriority));
        truck.AddNewOrdersAndSpawnTheirPackages(priority, nonPriority);
    }
    // Kept outside the branch because a truck that arrives without orders needs its status and
    // record refreshed too.
    truck.UpdateStatus();
    truck.SetTruckOpen(true, true);
    truck.UpdateSaveData();
    return true;
}

// A request made while a summon is running is dropped, not queued.
void DeliveryTrucksManager::StartSummonDeliveryTruckSequence(DeliveryTruck& truck) {
    if (summonRunning_) return;
    StartRoutine(SummonDeliveryTruckSequence(Engine::Ref<DeliveryTruck>(truck)));
}

// Freezes the player, darkens the screen, hides the controls and pauses the clock, then undoes all
// of it after the drive-in. An early exit in between would leave the player frozen, the clock
// paused and further summons blocked. The UI manager is fetched again after each wait, because it
// may have gone in the meantime.
Engine::Routine DeliveryTrucksManager::SummonDeliveryTruckSequence(Engine::Ref<DeliveryTruck> truck) {
    summonRunning_ = true;
    SetPlayerFrozen(true);
    if (auto* ui = UIManager::Instance()) co_await ui->ShowNightBackgroundRoutine();
    if (auto* ui = UIManager::Instance()) {
        ui->SetPlayerMovementInputsVisible(false);
        ui->SetTopBarVisible(false, true);
        ui->HideTutorialIfVisible(true);
    }
    SetClockPaused(true);
    co_await EnterTruckRoutine();
    // The screen is dark again at this point, so the ghost's replacement is not seen. If the truck
    // has gone, only this step is skipped and the clean-up still runs. The summon conditions are
    // also checked again inside the call.
    if (DeliveryTruck* target = truck.get()) SummonDeliveryTruck(*target);
    SetPlayerFrozen(false);
    if (auto* ui = UIManager::Instance()) {
        ui->SetPlayerMovementInputsVisible(true);
        ui->SetTopBarVisible(true, true);
    }
    if (IsTutorialActive()) UpdateTutorialLabels();
    SetClockPaused(false);
    if (auto* ui = UIManager::Instance()) ui->HideNightBackground(false);
    summonRunning_ = false;
}

// Expects a dark screen and hands back a dark one, lifting it only for the drive-in, so the caller
// can change the real trucks unseen.
Engine::Routine DeliveryTrucksManager::EnterTruckRoutine() {
    co_await Engine::Tasks::WaitScaledSeconds(1.0);
    if (ITrucksMoveSequence* sequence = PlayerBaseEnterTruckSequence()) {
        sequence->SetEnableSequence(true);
        sequence->PrepareTrucks(1);
        if (auto* ui = UIManager::Instance()) ui->HideNightBackground(false);
        co_await sequence->Play();
    } else if (auto* ui = UIManager::Instance()) {
        ui->HideNightBackground(false);
    }
    co_await Engine::Tasks::WaitScaledSeconds(0.5);
    if (auto* ui = UIManager::Instance()) co_await ui->ShowNightBackgroundRoutine();
    // Looked up again because the base may have gone during the waits. Switching back after the
    // screen is dark hides the return of the real trucks.
    if (ITrucksMoveSequence* sequence = PlayerBaseEnterTruckSequence()) sequence->SetEnableSequence(false);
}

// ---- shipment, unlocks, doublings ----

void DeliveryTrucksManager::AcceptDeliveryTruckShipment(DeliveryTruck& truck, float rewardValue, int packagesCount) {
    truck.AcceptShipmentAndCloseTruck(rewardValue, packagesCount);
}

// Matches by contract id, not by object, and stops at the first truck found. Only the seller is
// removed here; the truck itself appears when a show method next runs.
void DeliveryTrucksManager::RegisterDeliveryContractUnlock(const DeliveryContract& contract) {
    for (DeliveryTruck* truck : Trucks())
        if (truck->deliveryContract && truck->deliveryContract->id == contract.id) {
            truck->HideContractSeller();
            return;
        }
}

int DeliveryTrucksManager::GetDailyDoubleRewards() const {
    return shipmentSettings ? shipmentSettings->MaxDailyAdDoubleRewards : 0;
}

// No record means nothing used yet. The result is not clamped: a limit of 3 with 4 used gives -1,
// so compare with greater than zero, not with unequal to zero.
int DeliveryTrucksManager::GetDoubleRewardsLeft() const {
    auto* saver = GameDataSaver::Instance();
    auto record = saver ? saver->GetAdsLimitsData() : nullptr;
    return GetDailyDoubleRewards() - (record ? record->TodaysShipmentRewardDoublers : 0);
}

}  // namespace Tollmere
