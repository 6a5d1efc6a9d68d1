/*
 * Ties the tutorial's kinds of step to the game events that fulfil them. On activation a kind may
 * first check whether its goal is already met and, if so, complete without listening; otherwise it
 * subscribes, and its handler filters the event, may report an achievement, and then adds progress
 * or completes. Deactivation removes the same object and handler pair that activation added, so
 * the two must stay matched. The last kind is a chain of its own, in which each handler ends its
 * own subscription and starts the next one.
 */
#include "game/world/tutorial/TutorialObjectives.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameDataSaver.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/ui/Screens.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/city/Customers.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerToolsController.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/runtime/Format.h"

#include <algorithm>

namespace Tollmere {

namespace {
// Seconds of game time between finding a goal already met and completing. The wait lets SetActive
// return first, and since the objective is not yet completed, its hints can still appear
// meanwhile.
constexpr float kAlreadyDoneDelay = 0.5f;

// Works for any contract type with a currencyType and a currency member, which is how delivery and
// upgrade contracts share it.
template <class Levels>
std::string PriceText(const Levels& contract, float price) {
    // A currency object set on the contract wins over the one looked up from its currency value.
    // If neither gives one, the bare number is shown.
    const MyGameCurrencyType* currency =
        contract.currencyType ? contract.currencyType.get() : CurrencyOf(contract.currency);
    return currency ? currency->GetText(price, true, true) : Engine::Format("{0}", price);
}

// Leads from a clicked map icon to the city point above it in the scene hierarchy; null when there
// is no icon or the icon belongs to something else.
NpcCityPoint* SpotOf(GameMinimapItem* item) {
    if (!item) return nullptr;
    return item->GetComponentInParent<NpcCityPoint>(true);
}

// Null while there is no vehicles manager, so callers have to check the result before using it.
DeliveryCarVehicle* DeliveryCar() {
    VehiclesManager* vehicles = VehiclesManager::Instance();
    return vehicles ? vehicles->GetDeliveryCar() : nullptr;
}

PlayerController* Player() {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->Player() : nullptr;
}
}  // namespace

// --- contracts ---

void BuyUnlockDeliveryContractObjective::SetActive() {
    // A contract unlocked before this step began would raise no new unlock event, so the state is
    // checked before listening.
    if (DeliveryContract* contract = deliveryContract.get(); contract && contract->IsUnlocked()) {
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    ContractManager::OnUnlockedDeliveryContract.Add(this,
                                                    &BuyUnlockDeliveryContractObjective::OnUnlockedDeliveryContract);
}

void BuyUnlockDeliveryContractObjective::SetInactive() {
    ContractManager::OnUnlockedDeliveryContract.Remove(this,
                                                       &BuyUnlockDeliveryContractObjective::OnUnlockedDeliveryContract);
}

void BuyUnlockDeliveryContractObjective::OnUnlockedDeliveryContract(DeliveryContract* contract, float) {
    // The event reports whichever contract was unlocked. The null test matters because a null
    // argument would otherwise equal an unset deliveryContract and complete the step.
    if (contract && contract == deliveryContract.get()) Complete();
}

std::string BuyUnlockDeliveryContractObjective::GetDescription() const {
    const DeliveryContract* contract = deliveryContract.get();
    // Without levels no unlock price is asked for, and the text is returned with its parameter
    // unfilled.
    if (!contract || contract->levels.empty()) return TutorialObjective::GetDescription();
    return GameText::FillParams(TutorialObjective::GetDescription(),
                                {PriceText(*contract, contract->GetUnlockPrice())});
}

void BuyUpgradeObjective::SetActive() {
    // Reaching the level earlier counts too: with requiredLevel 2, a contract at level 2 or 3
    // completes after the delay. The achievement is reported here because the handler that
    // normally does so will not run.
    if (UpgradeContract* contract = upgradeContract.get(); contract && contract->Level() >= requiredLevel) {
        AchievementsManager::Report(AchievementConsts::Upgrades, 100);
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    ContractManager::OnUpgradeUpgradeContract.Add(this, &BuyUpgradeObjective::OnUpgradeUpgradeContract);
}

void BuyUpgradeObjective::SetInactive() {
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &BuyUpgradeObjective::OnUpgradeUpgradeContract);
}

void BuyUpgradeObjective::OnUpgradeUpgradeContract(UpgradeContract* contract, float) {
    // Reported before the comparison, so an upgrade of another contract also earns the achievement
    // while this step listens.
    AchievementsManager::Report(AchievementConsts::Upgrades, 100);
    if (contract && contract == upgradeContract.get()) Complete();
}

std::string BuyUpgradeObjective::GetDescription() const {
    const UpgradeContract* contract = upgradeContract.get();
    // At the maximum level the upgrade price is not asked for, so the plain text is used.
    if (!contract || contract->IsMaxLevel()) return TutorialObjective::GetDescription();
    return GameText::FillParams(TutorialObjective::GetDescription(),
                                {PriceText(*contract, contract->GetUpgradePrice())});
}

// --- map ---

void ClickDeliveryMinimapItemObjective::SetActive() {
    MinimapManager::MapItemClicked.Add(this, &ClickDeliveryMinimapItemObjective::OnMapItemClicked);
}
void ClickDeliveryMinimapItemObjective::SetInactive() {
    MinimapManager::MapItemClicked.Remove(this, &ClickDeliveryMinimapItemObjective::OnMapItemClicked);
}
void ClickDeliveryMinimapItemObjective::OnMapItemClicked(GameMinimapItem* item) {
    // Clicks on icons without a city point, or on points with no delivery package, are ignored and
    // the step keeps listening.
    if (NpcCityPoint* spot = SpotOf(item); spot && spot->HasDeliveryPackage()) Complete();
}

void ClickPickupMinimapItemObjective::SetActive() {
    MinimapManager::MapItemClicked.Add(this, &ClickPickupMinimapItemObjective::OnMapItemClicked);
}
void ClickPickupMinimapItemObjective::SetInactive() {
    MinimapManager::MapItemClicked.Remove(this, &ClickPickupMinimapItemObjective::OnMapItemClicked);
}
void ClickPickupMinimapItemObjective::OnMapItemClicked(GameMinimapItem* item) {
    // The counterpart of the delivery click: only a point with a package to pick up counts.
    if (NpcCityPoint* spot = SpotOf(item); spot && spot->HasPickupPackage()) Complete();
}

void OpenMinimapObjective::SetActive() { MenuViewMapScreen::Shown.Add(this, &OpenMinimapObjective::OnMapShown); }
void OpenMinimapObjective::SetInactive() { MenuViewMapScreen::Shown.Remove(this, &OpenMinimapObjective::OnMapShown); }
void OpenMinimapObjective::OnMapShown() {
    AchievementsManager::Report(AchievementConsts::GPS_Navigation, 100);
    Complete();
}

// --- counters ---

std::string CountedTutorialObjective::GetDescription() const {
    // A text of "Deliver" with progress 2 of 5 becomes "Deliver: 2/5", followed by the kind's
    // suffix.
    return Engine::Format("{0}: {1:0}/{2:0}", TutorialObjective::GetDescription(), Progress(), RequiredProgress()) +
           std::string(CountSuffix());
}

// Replaces the progress with an absolute count rather than adding to it. With 5 required, a count
// of 3 returns false and the caller goes on to listen, so two more single steps complete it; a
// count of 5 returns true and schedules completion, and the caller must then not subscribe.
bool CountedTutorialObjective::CompletesFromCount(float count) {
    SetProgress(count);
    if (Progress() < RequiredProgress()) return false;
    CompleteDelayed(kAlreadyDoneDelay);
    return true;
}

void DeliverPackagesObjective::SetActive() {
    GameDataSaver* saver = GameDataSaver::Instance();
    // The total comes from the save, so deliveries made before this step count. Without a saver
    // the progress the objective already holds is used instead.
    if (CompletesFromCount(saver ? static_cast<float>(saver->GetDeliveredPackagesCount()) : Progress())) return;
    PackagesManager::PackageDeliveryComplete.Add(this, &DeliverPackagesObjective::OnPackageDeliveryComplete);
}
void DeliverPackagesObjective::SetInactive() {
    PackagesManager::PackageDeliveryComplete.Remove(this, &DeliverPackagesObjective::OnPackageDeliveryComplete);
}
void DeliverPackagesObjective::OnPackageDeliveryComplete() { AddProgress(1.0f); }

void PickupPackagesObjective::SetActive() {
    GameDataSaver* saver = GameDataSaver::Instance();
    // Same scheme as deliveries, but with the saved number of picked-up packages.
    if (CompletesFromCount(saver ? static_cast<float>(saver->GetPickedUpPackagesCount()) : Progress())) return;
    PackagesManager::PackagePickupComplete.Add(this, &PickupPackagesObjective::OnPackagePickupComplete);
}
void PickupPackagesObjective::SetInactive() {
    PackagesManager::PackagePickupComplete.Remove(this, &PickupPackagesObjective::OnPackagePickupComplete);
}

void LoadPackagesIntoDeliveryTruckPackageStorage::SetActive() {
    // Remembers which truck was subscribed to, so SetInactive removes the handler from that same
    // truck even if deliveryTruck is changed meanwhile.
    listened_ = deliveryTruck;
    if (DeliveryTruck* truck = listened_.get())
        truck->PlayerPutInPackageIntoPackagesStorage.Add(this,
                                                         &LoadPackagesIntoDeliveryTruckPackageStorage::OnPutInPackage);
}
void LoadPackagesIntoDeliveryTruckPackageStorage::SetInactive() {
    if (DeliveryTruck* truck = listened_.get())
        truck->PlayerPutInPackageIntoPackagesStorage.Remove(
            this, &LoadPackagesIntoDeliveryTruckPackageStorage::OnPutInPackage);
    listened_ = {};
}

void PutInPackageIntoDeliveryCarStorageCount::SetActive() {
    PlayerBase* base = PlayerBase::Instance();
    const int inWarehouse = base ? base->GetPackagesOnPlacesCount() : 0;
    // What is still to be loaded: 5 required with 2 done gives 3. The cast drops any fraction.
    const int need = static_cast<int>(RequiredProgress() - Progress());
    Engine::Debug::Log(
        Engine::Format("tutorial PutInPackageIntoDeliveryCarStorageCount packagesInWarehouse: {0}, needCount: {1}",
                       inWarehouse, need));
    // With 3 still needed and only 2 packages at the base, the step could not be finished from the
    // stock there, so it completes instead of holding up the player. No player base counts as 0
    // packages.
    if (inWarehouse < need) {
        Engine::Debug::Log("tutorial PutInPackageIntoDeliveryCarStorageCount complete immediately");
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    Engine::Debug::Log("tutorial PutInPackageIntoDeliveryCarStorageCount start wait for progress");
    DeliveryCarVehicle::PackageAdded.Add(this, &PutInPackageIntoDeliveryCarStorageCount::OnPackageAdded);
}
void PutInPackageIntoDeliveryCarStorageCount::SetInactive() {
    DeliveryCarVehicle::PackageAdded.Remove(this, &PutInPackageIntoDeliveryCarStorageCount::OnPackageAdded);
}

// --- the player and the base ---

void EnterPlayerTriggerObjective::SetActive() {
    TriggerPlayer* trigger = triggerPlayer.get();
    if (!trigger) return;
    // A player already standing inside would have to leave and come back to cause an enter event,
    // so presence is checked first.
    if (trigger->IsPlayerStayingInTrigger()) {
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    trigger->TriggerEnter.Add(this, &EnterPlayerTriggerObjective::OnTriggerEnter);
}
void EnterPlayerTriggerObjective::SetInactive() {
    if (TriggerPlayer* trigger = triggerPlayer.get())
        trigger->TriggerEnter.Remove(this, &EnterPlayerTriggerObjective::OnTriggerEnter);
}
void EnterPlayerTriggerObjective::OnTriggerEnter(Engine::Collider&) { Complete(); }

void EnterVehicleObjective::SetActive() {
    // Clears the vehicle of an earlier activation, so if no van is found below, SetInactive has
    // nothing to unsubscribe from.
    vehicle = {};
    DeliveryCarVehicle* van = vehicleType == Vehicles::DeliveryCar ? DeliveryCar() : nullptr;
    if (!van) return;
    vehicle = Engine::Ref<Vehicle>(van);
    // Set before OnSetActive, so the hints shown right after point at the doors.
    if (!van->EnterDoors().empty()) showWorldArrowTarget = van->EnterDoors().front();
    if (Engine::SceneObject* door = van->MainEnterDoor())
        showOutlineTarget = Engine::Ref<Engine::Transform>(door->transform());
    // This event belongs to the one van, not to the class, which is why the vehicle reference is
    // kept for the removal.
    van->OnEnter.Add(this, &EnterVehicleObjective::OnVehicleEnter);
}
void EnterVehicleObjective::SetInactive() {
    if (Vehicle* current = vehicle.get()) current->OnEnter.Remove(this, &EnterVehicleObjective::OnVehicleEnter);
}

void GoSleepObjective::SetActive() {
    GameTimeManager* clock = GameTimeManager::Instance();
    // Day 0 is the only day on which the player still has to sleep; any other number means a new
    // day has already begun.
    if (clock && clock->CurrentDayNumber != 0) {
        AchievementsManager::Report(AchievementConsts::New_Day, 100);
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    GameTimeManager::DayBegin.Add(this, &GoSleepObjective::OnDayBegin);
}
void GoSleepObjective::SetInactive() { GameTimeManager::DayBegin.Remove(this, &GoSleepObjective::OnDayBegin); }
void GoSleepObjective::OnDayBegin() {
    AchievementsManager::Report(AchievementConsts::New_Day, 100);
    Complete();
}

void PutInPackageIntoDeliveryCarStorage::SetActive() {
    // The van only supplies the hint targets. Listening below does not depend on it, because
    // PackageAdded is shared by the class; without a van the targets set in the scene stay.
    if (DeliveryCarVehicle* van = DeliveryCar()) {
        if (Engine::Transform* backdoor = van->Backdoor())
            showWorldArrowTarget = Engine::Ref<Engine::Transform>(*backdoor);
        if (auto* storage = van->PackagesStorageInteractable())
            showOutlineTarget = Engine::Ref<Engine::Transform>(storage->transform());
    }
    DeliveryCarVehicle::PackageAdded.Add(this, &PutInPackageIntoDeliveryCarStorage::OnPackageAdded);
}
void PutInPackageIntoDeliveryCarStorage::SetInactive() {
    DeliveryCarVehicle::PackageAdded.Remove(this, &PutInPackageIntoDeliveryCarStorage::OnPackageAdded);
}
void PutInPackageIntoDeliveryCarStorage::OnPackageAdded() {
    AchievementsManager::Report(AchievementConsts::Full_Van, 100);
    Complete();
}

void PutInPackageIntoPlayerBaseRack::SetActive() {
    PlayerBase::PackageAddedOnRack.Add(this, &PutInPackageIntoPlayerBaseRack::OnPackageAddedOnRack);
}
void PutInPackageIntoPlayerBaseRack::SetInactive() {
    PlayerBase::PackageAddedOnRack.Remove(this, &PutInPackageIntoPlayerBaseRack::OnPackageAddedOnRack);
}

void RefuelDeliveryCarObjective::SetActive() {
    FuelingUIPopup::OnRefuelComplete.Add(this, &RefuelDeliveryCarObjective::OnRefuelComplete);
}
void RefuelDeliveryCarObjective::SetInactive() {
    FuelingUIPopup::OnRefuelComplete.Remove(this, &RefuelDeliveryCarObjective::OnRefuelComplete);
}
void RefuelDeliveryCarObjective::OnRefuelComplete() {
    AchievementsManager::Report(AchievementConsts::Refuel, 100);
    Complete();
}

void ScanPackageObjective::SetActive() {
    PackagesManager::PackageScanned.Add(this, &ScanPackageObjective::OnPackageScanned);
}
void ScanPackageObjective::SetInactive() {
    PackagesManager::PackageScanned.Remove(this, &ScanPackageObjective::OnPackageScanned);
}

void SetToolObjective::SetActive() { PlayerToolsController::ToolChanged.Add(this, &SetToolObjective::OnToolChanged); }
void SetToolObjective::SetInactive() {
    PlayerToolsController::ToolChanged.Remove(this, &SetToolObjective::OnToolChanged);
}
void SetToolObjective::OnToolChanged() {
    // The event carries no tool, so the current one is read from the player and compared with the
    // wanted id. Switching to another tool leaves the step waiting.
    if (PlayerController* player = Player(); player && player->IsCurrentTool(wantedPlayerToolId)) Complete();
}

// --- trucks ---

void ShipDeliveryTruckObjective::SetActive() {
    DeliveryTruck* truck = deliveryTruck.get();
    GameDataSaver* saver = GameDataSaver::Instance();
    // Either this truck has been shipped or the save counts at least one shipped truck, whichever
    // truck that was.
    if ((truck && truck->Shipped) || (saver && saver->GetShippedDeliveryTrucksCount() > 0)) {
        CompleteDelayed(kAlreadyDoneDelay);
        return;
    }
    listened_ = deliveryTruck;
    if (truck) truck->PlayerShipTruck.Add(this, &ShipDeliveryTruckObjective::OnShipTruck);
}
void ShipDeliveryTruckObjective::SetInactive() {
    if (DeliveryTruck* truck = listened_.get())
        truck->PlayerShipTruck.Remove(this, &ShipDeliveryTruckObjective::OnShipTruck);
    listened_ = {};
}

void WaitForEmptyDeliveryTruckCargo::SetActive() {
    DeliveryTruck* truck = deliveryTruck.get();
    // No truck, or one with nothing on its stacks, completes right inside activation, without the
    // usual delay. OnSetActive then finds the objective completed and shows no hints.
    if (!truck || truck->GetPackagesOnStacks().empty()) {
        Complete();
        return;
    }
    listened_ = deliveryTruck;
    truck->PlayerGrabPackageOnStacks.Add(this, &WaitForEmptyDeliveryTruckCargo::OnGrabPackageOnStacks);
}
void WaitForEmptyDeliveryTruckCargo::SetInactive() {
    if (DeliveryTruck* truck = listened_.get())
        truck->PlayerGrabPackageOnStacks.Remove(this, &WaitForEmptyDeliveryTruckCargo::OnGrabPackageOnStacks);
    listened_ = {};
}
void WaitForEmptyDeliveryTruckCargo::OnGrabPackageOnStacks() {
    DeliveryTruck* truck = listened_.get();
    // Grabbing the last package empties the stacks while the player still holds it, so completion
    // waits for the hands to be free as well. With 3 packages, the first two grabs return here.
    if (!truck || !truck->GetPackagesOnStacks().empty()) return;
    // Removing before adding keeps a single subscription if another grab is reported while the
    // stacks are empty.
    PlayerGrabbingController::GrabbedChanged.Remove(this, &WaitForEmptyDeliveryTruckCargo::OnGrabbedChanged);
    PlayerGrabbingController::GrabbedChanged.Add(this, &WaitForEmptyDeliveryTruckCargo::OnGrabbedChanged);
}
void WaitForEmptyDeliveryTruckCargo::OnGrabbedChanged() {
    // The event also comes when something is picked up, so only a change that leaves nothing held
    // goes on to complete.
    if (PlayerGrabbingController::CurrentGrabbedObject()) return;
    PlayerGrabbingController::GrabbedChanged.Remove(this, &WaitForEmptyDeliveryTruckCargo::OnGrabbedChanged);
    Complete();
}

// --- the first delivery ---

void DriveToNpcCityPointAndCompleteDeliveryObjective::SetActive() {
    // First link of the chain: enter the delivery point, leave the van, take the right package
    // out, hand it over, collect the money. tempProgress moves through 0 to 3 along the way and
    // selects the text.
    NpcCityPoint::PlayerEnterPoint.Add(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnPlayerEnterPoint);
}

// Leaves out the base class's hints, because here each stage shows its own once its target is
// known.
void DriveToNpcCityPointAndCompleteDeliveryObjective::OnSetActive() { OnSetActiveEvent.Invoke(); }

std::string DriveToNpcCityPointAndCompleteDeliveryObjective::GetDescription() const {
    // The clamp keeps the index within the four texts, so a value of 7 would select the last one.
    return GameText::Localize(descriptions[static_cast<std::size_t>(std::clamp(tempProgress, 0, 3))]);
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::HideHints() {
    HideTutorialArrow();
    HideTutorialOutline();
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::OnPlayerEnterPoint(NpcCityPoint* point) {
    // Points without a delivery package, or whose map icon is missing or disabled, are passed over
    // with the subscription kept, so the player can still drive to the right one.
    if (!point || !point->HasPackage() || !point->HasDeliveryPackage()) return;
    GameMinimapItem* item = point->GetGameMinimapItem();
    if (!item || !item->enabled()) return;
    HideHints();
    // From here the chain is bound to this point; entering another one must not restart it.
    NpcCityPoint::PlayerEnterPoint.Remove(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnPlayerEnterPoint);
    TutorialManager* manager = TutorialManager::Instance();
    const int step = manager ? manager->TutorialStep() : 0;
    // One objective reports three analytics steps: if the tutorial step is 4, arriving reports 4,
    // leaving the van 5 and taking out the package 6.
    GameAnalyticsManager::ReportTutorialComplete(step);
    // Set before the labels are refreshed, so a description read during the refresh is already
    // that of the new stage.
    tempProgress = 1;
    if (manager) manager->UpdateTutorialLabels();
    InvokeOnProgress();
    npcCityPoint = Engine::Ref<NpcCityPoint>(point);
    if (DeliveryCarVehicle* car = DeliveryCar()) {
        van_ = Engine::Ref<Vehicle>(car);
        car->OnExit.Add(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanExit);
    }
    ShowUITutorialArrow();
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanExit() {
    // Getting out counts once; later exits must not report the step or subscribe to the storage
    // again.
    if (Vehicle* current = van_.get())
        current->OnExit.Remove(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanExit);
    // The van is held as a plain Vehicle, so the cast recovers the van's own members. It gives
    // null if the vehicle is gone, and the uses below check for that.
    DeliveryCarVehicle* car = dynamic_cast<DeliveryCarVehicle*>(van_.get());
    if (car) {
        // Targets are changed before the show calls, which read them at that moment. A part the
        // van lacks leaves the former target in place.
        if (Engine::Transform* backdoor = car->Backdoor())
            showWorldArrowTarget = Engine::Ref<Engine::Transform>(*backdoor);
        if (auto* storage = car->PackagesStorageInteractable())
            showOutlineTarget = Engine::Ref<Engine::Transform>(storage->transform());
    }
    ShowWorldTutorialArrow();
    ShowTutorialOutline();
    TutorialManager* manager = TutorialManager::Instance();
    GameAnalyticsManager::ReportTutorialComplete((manager ? manager->TutorialStep() : 0) + 1);
    if (PackagesStorage* storage = car ? car->PackagesStorage() : nullptr) {
        vanStorage_ = Engine::Ref<PackagesStorage>(storage);
        storage->PackageRemoved.Add(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanPackageRemoved);
    }
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanPackageRemoved(Package* package) {
    NpcCityPoint* spot = npcCityPoint.get();
    if (!spot || !package) return;
    Package* expected = spot->GetPackage();
    // Packages are matched by Id against the one this point expects. Taking out a different
    // package changes nothing and listening goes on.
    if (!expected || package->Id != expected->Id) return;
    // Hiding must come before the arrow is shown again below, since the show call does nothing
    // while an arrow is still held.
    HideHints();
    TutorialManager* manager = TutorialManager::Instance();
    GameAnalyticsManager::ReportTutorialComplete((manager ? manager->TutorialStep() : 0) + 2);
    if (PackagesStorage* storage = vanStorage_.get())
        storage->PackageRemoved.Remove(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnVanPackageRemoved);
    tempProgress = 2;
    if (manager) manager->UpdateTutorialLabels();
    showWorldArrowTarget = Engine::Ref<Engine::Transform>(spot->transform());
    // Added to the spot's position when the arrow is placed: a spot at height 1 puts the arrow at
    // 3.5.
    showWorldArrowTargetOffset = {0.0f, 2.5f, 0.0f};
    ShowWorldTutorialArrow();
    InvokeOnProgress();
    // The hand-over is listened for only now, so one that happens before the package has left the
    // van does not advance the chain.
    WaitForDeliveryNpc::OnGivePackageEvent.Add(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnGivePackage);
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::OnGivePackage() {
    HideHints();
    WaitForDeliveryNpc::OnGivePackageEvent.Remove(this,
                                                  &DriveToNpcCityPointAndCompleteDeliveryObjective::OnGivePackage);
    tempProgress = 3;
    if (TutorialManager* manager = TutorialManager::Instance()) manager->UpdateTutorialLabels();
    if (NpcCityPoint* spot = npcCityPoint.get()) {
        auto* customer = dynamic_cast<WaitForDeliveryNpc*>(spot->GetNpc());
        // Only a waiting delivery customer has a money point. Without one no arrow is shown, but
        // the step still waits for the payment.
        if (Engine::Transform* moneyPoint = customer ? customer->MoneyPoint() : nullptr) {
            showWorldArrowTarget = Engine::Ref<Engine::Transform>(*moneyPoint);
            showWorldArrowTargetOffset = {0.0f, 0.5f, 0.0f};
            ShowWorldTutorialArrow();
        }
    }
    InvokeOnProgress();
    AchievementsManager::Report(AchievementConsts::First_Parcel, 100);
    // The last link: handing over the package is not enough, and the objective completes only once
    // the money is taken.
    WaitForDeliveryNpc::OnGetMoneyEvent.Add(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnGetMoney);
}

void DriveToNpcCityPointAndCompleteDeliveryObjective::OnGetMoney() {
    WaitForDeliveryNpc::OnGetMoneyEvent.Remove(this, &DriveToNpcCityPointAndCompleteDeliveryObjective::OnGetMoney);
    AchievementsManager::Report(AchievementConsts::First_Pay, 100);
    Complete();
}

}  // namespace Tollmere
