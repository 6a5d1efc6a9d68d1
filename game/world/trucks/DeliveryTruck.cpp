/*
 * Runs a delivery truck through arriving loaded, being emptied, being filled again and leaving.
 * The piles carry parcels brought for the city and the hold carries parcels to ship. Whether a
 * pile still has a city delivery, together with Shipped, decides which of the two is open, what
 * the driver offers and which text shows. Spawning fills the piles and a shipment pays out and
 * empties the hold; UpdateStatus then brings the scene in line and UpdateSaveData the record.
 * InitAndLoadPackages restores that record before it subscribes to events, and FixPackages
 * compares the same record with the piles.
 */
#include "game/world/trucks/DeliveryTruck.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GameplaySetting.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/tutorial/TutorialDefines.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Format.h"
#include "platform/tween/Tweens.h"
#include "studio/audio/AudioManager.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <cmath>

namespace Tollmere {

namespace {

using Engine::Debug;
using Engine::Format;
using Engine::Tweening::Tweens;

// What the truck asks of the tutorial, the player and the parcel managers; each answers sensibly
// when that manager is absent.
// The driver talks once the tutorial is over or past its truck-loading step; a scene without a
// tutorial, or with no steps in it, holds nothing back.
bool TutorialLetsTalkToDriver() {
    const TutorialManager* tutorial = TutorialManager::Instance();
    return !tutorial || tutorial->ObjectivesCount() == 0 || tutorial->IsCompleted() ||
           tutorial->IsFinishedStep(TutorialDefines::LoadPackagesIntoDeliveryTruck);
}
bool Carrying() { return PlayerGrabbingController::CurrentGrabbedObject() != nullptr; }

// A parcel without an order does not count as a city delivery, so it cannot keep the truck waiting
// to be unloaded.
bool IsDeliveryToCity(const Package& parcel) {
    return parcel.DeliveryOrder && parcel.DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity;
}

std::string JoinIds(const std::vector<Package*>& parcels) {
    std::string out;
    for (std::size_t i = 0; i < parcels.size(); ++i) out += (i ? ", " : "") + parcels[i]->Id;
    return out;
}

// An unassigned or destroyed object is skipped quietly, so callers can switch optional scene parts
// without testing them first.
void SetObjectActive(const Engine::Ref<Engine::SceneObject>& ref, bool value) {
    if (Engine::SceneObject* object = ref.get()) object->SetActive(value);
}

// The truck's menu, shared by the truck and its driver.
void OpenTruckMenu(DeliveryTruck* truck) {
    auto* ui = UIManager::Instance();
    if (!ui || !truck) return;
    // The button callbacks run after this function has returned, so they hold a Ref and test it
    // when pressed instead of keeping the raw pointer, which could outlive the truck.
    Engine::Ref<DeliveryTruck> ref(*truck);
    auto close = [] {
        if (auto* view = UIManager::Instance()) view->HideContextMenu();
    };
    std::vector<ContextMenuPopup::ButtonInfo> buttons;
    // Unloading and shipping exclude each other: while a city delivery is still on a pile the menu
    // offers only the unload button, so the truck cannot be shipped from here before it is
    // emptied. The choice is made when the menu opens and is not revised while it stays open.
    if (truck->AnyDeliveryToCityPackage())
        buttons.push_back({"UI_UNLOAD_TRUCK", [ref, close] {
                               close();
                               if (auto* view = UIManager::Instance(); view && ref)
                                   view->ShowDeliveryTruckUnloadAutomatically(ref.get());
                           }});
    else
        buttons.push_back({"UI_SHIP_TRUCK", [ref, close] {
                               close();
                               if (auto* view = UIManager::Instance(); view && ref)
                                   view->ShowDeliveryTruckShipment(ref.get());
                           }});
    buttons.push_back({"UI_UPGRADE_CONTRACT", [ref, close] {
                           close();
                           if (auto* view = UIManager::Instance(); view && ref)
                               view->ShowDeliveryContractUpgradeBuy(ref->DeliveryContract());
                       }});
    ui->ShowContextMenu(std::move(buttons));
}

}  // namespace

// ---- the two interactables and the driver ----

void DeliveryTruckInteractable::Start() {
    Interactable::Start();
    // A truck assigned beforehand wins; the parents are searched only when the reference is empty.
    if (!deliveryTruck)
        if (DeliveryTruck* truck = GetComponentInParent<DeliveryTruck>(true))
            deliveryTruck = Engine::Ref<DeliveryTruck>(*truck);
}

bool DeliveryTruckInteractable::CanInteract(InteractionInfo& info) {
    if (Carrying()) {
        info = InteractionInfo::DefaultCannotInteract;
        return false;
    }
    // The prompt is filled in even when canInteract is false, so callers must go by the return
    // value and not by info.
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_TALK"));
    return canInteract;
}

void DeliveryTruckInteractable::Interact() { OpenTruckMenu(deliveryTruck.get()); }

bool DeliveryTruckGhostInteractable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_SUMMON_TRUCK"));
    return canInteract;
}

void DeliveryTruckGhostInteractable::Interact() {
    DeliveryTruck* truck = deliveryTruck.get();
    auto* manager = DeliveryTrucksManager::Instance();
    // The summon condition is tested here and not in CanInteract, so the prompt can show while
    // pressing it does nothing.
    if (!truck || !manager || !manager->CanBeSummon(*truck)) return;
    if (auto* ui = UIManager::Instance()) ui->ShowBuyDeliveryTruckSummon(truck);
}

void DeliveryTruckDriverNpc::ResetToDefaultPoint() {
    // Any walk still under way is stopped first, or it could carry the driver off again after the
    // jump to the default point. The rest undoes MoveToExitPoint: the driver is shown again and
    // resumes looking at the player.
    StopMove();
    if (Engine::Transform* point = defaultPoint.get())
        transform().SetPositionAndRotation(point->position(), point->rotation());
    sceneObject().SetActive(true);
    if (LookAtPlayerNpc* look = lookAtPlayerNpc.get()) look->SetEnabled(true);
}

void DeliveryTruckDriverNpc::MoveToExitPoint() {
    StopMove();
    // Looking at the player would compete with the walk for the driver's rotation, so it stays off
    // until ResetToDefaultPoint turns it on again.
    if (LookAtPlayerNpc* look = lookAtPlayerNpc.get()) look->SetEnabled(false);
    Engine::Transform* point = exitPoint.get();
    if (!point) {
        Hide();
        return;
    }
    // Hiding is left to the callback handed to MoveTo, so the driver stays visible while walking;
    // without an exit point he is hidden at once above.
    MoveTo(*point, [](Npc* npc) { npc->Hide(); });
}

bool DeliveryTruckDriverNpc::CanInteract(InteractionInfo& info) {
    if (Carrying()) {
        info = InteractionInfo::DefaultCannotInteract;
        return false;
    }
    // Full hands are tested before the tutorial, so a player who carries something gets the
    // default refusal and not the tutorial hint.
    if (!TutorialLetsTalkToDriver()) {
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CONTINUE_TUTORIAL"));
        return false;
    }
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_TALK"));
    return canInteract;
}

bool DeliveryTruckDriverNpc::ShouldShowCantInteractInfo(InteractionInfo& info) {
    // Only the tutorial block is worth explaining to the player. Full hands or a cleared
    // canInteract give the default info and false.
    if (!TutorialLetsTalkToDriver()) {
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CONTINUE_TUTORIAL"));
        return true;
    }
    info = InteractionInfo::DefaultCannotInteract;
    return false;
}

void DeliveryTruckDriverNpc::Interact() { OpenTruckMenu(deliveryTruck.get()); }

// ---- what the truck holds ----

std::vector<Package*> DeliveryTruck::GetPackagesOnStacks() const {
    // Flattens the piles in their listed order. The pointers are borrowed from the piles, so the
    // list is good only until a parcel is moved or destroyed.
    std::vector<Package*> out;
    for (const auto& ref : packagesStacks)
        if (PackagePlaceStack* pile = ref.get())
            for (Package* parcel : pile->GetPackages()) out.push_back(parcel);
    return out;
}

bool DeliveryTruck::AnyDeliveryToCityPackage() const {
    // This is the test for unloading mode: one city delivery on any pile is enough, and parcels in
    // the hold are not looked at.
    const auto parcels = GetPackagesOnStacks();
    return std::any_of(parcels.begin(), parcels.end(), [](const Package* p) { return IsDeliveryToCity(*p); });
}

std::vector<Package*> DeliveryTruck::GetPackagesInside() const {
    // A truck without a hold gives an empty list, so the reward, the ids and the fill display come
    // out as zero or empty without checks of their own.
    const PackagesStorage* hold = pickUpPackagesStorage.get();
    return hold ? hold->GetPackages() : std::vector<Package*>{};
}

std::vector<std::string> DeliveryTruck::GetPackagesInsideIds() const {
    std::vector<std::string> ids;
    for (Package* parcel : GetPackagesInside()) ids.push_back(parcel->Id);
    return ids;
}

int DeliveryTruck::GetMaxPackagesInsideCapacity() const {
    const PackagesStorage* hold = pickUpPackagesStorage.get();
    return hold ? hold->GetMaxStorage() : 0;
}

float DeliveryTruck::GetShipmentReward() const {
    float sum = 0;
    for (Package* parcel : GetPackagesInside()) sum += parcel->GetCompleteDeliveryOrderReward();
    return sum;
}

std::pair<int, int> DeliveryTruck::GetRandomNewPackagesCount() const {
    return deliveryContract ? deliveryContract->GetRandomNewDeliveryPackagesCount() : std::pair<int, int>{0, 0};
}

bool DeliveryTruck::ShouldNewPackagesBeDeliveryToday() const {
    return deliveryContract && deliveryContract->ShouldNewPackagesBeDeliveryToday();
}

bool DeliveryTruck::IsComingNextDay() const {
    // On day 6 the contract is asked about the type of day 7; without a contract the answer is no.
    const auto tomorrow = static_cast<unsigned int>(CurrentGameDay()) + 1;
    return deliveryContract && deliveryContract->NewPackagesComingOnDay(GameTimeManager::GetDayType(tomorrow));
}

bool DeliveryTruck::ShouldShowBoardBeforeContractSeller() const {
    if (!deliveryContract || deliveryContract->IsUnlocked() || !deliveryContract->showBoardOneDayBeforeContractSeller)
        return false;
    // With a seller start day of 5 the board shows on day 4 only. From day 5 on
    // ShouldShowContractSeller takes over, until the contract is unlocked.
    return CurrentGameDay() == deliveryContract->beginShowContractSellerDayNumber - 1;
}

bool DeliveryTruck::ShouldShowContractSeller() const {
    if (!deliveryContract || deliveryContract->IsUnlocked()) return false;
    return CurrentGameDay() >= deliveryContract->beginShowContractSellerDayNumber;
}

// ---- what is shown ----

void DeliveryTruck::SetTruckObjectActiveOrGhost(bool value) {
    SetObjectActive(activeTruckObject, value);
    SetObjectActive(ghostTruckObject, !value);
    // Must be set before UpdateActiveText, because StatusText reads it to choose between the
    // return day and the loading or shipped text.
    ghostActive = !value;
    UpdateActiveText();
    for (const auto& ref : nameLabels)
        if (auto* label = ref.get())
            label->SetText(deliveryContract ? deliveryContract->GetTruckName() : std::string());
}

void DeliveryTruck::SetTruckObjectActiveTotal(bool value) {
    // Both objects get the same state here, unlike in SetTruckObjectActiveOrGhost. ghostActive is
    // left alone, so the status text still follows the last choice made there.
    SetObjectActive(activeTruckObject, value);
    SetObjectActive(ghostTruckObject, value);
    ShowTruckTexts(value);
}

void DeliveryTruck::ShowTruckTexts(bool value) {
    if (auto* text = activeInfoText.get()) text->sceneObject().SetActive(value);
    for (const auto& ref : nameLabels)
        if (auto* label = ref.get()) label->sceneObject().SetActive(value);
}

void DeliveryTruck::SetBoardBeforeContractSellerActive(bool value) {
    SetObjectActive(boardBeforeContractSeller, value);
}
void DeliveryTruck::SetContractSellerActive(bool value) { SetObjectActive(contractSellerNpc, value); }

void DeliveryTruck::SetContractDriverActive(bool value) {
    DeliveryTruckDriverNpc* driver = deliveryTruckDriverNpc.get();
    if (!driver) return;
    if (value)
        driver->ResetToDefaultPoint();
    else
        driver->sceneObject().SetActive(false);
}

void DeliveryTruck::SetTruckOpen(bool state, bool instant) {
    const Engine::Vector3 left = state ? leftDoorOpenLocalEulerAngles : leftDoorCloseLocalEulerAngles;
    const Engine::Vector3 right = state ? rightDoorOpenLocalEulerAngles : rightDoorCloseLocalEulerAngles;
    const Engine::Vector3 liftAngles = state ? elevatorOpenLocalEulerAngles : elevatorCloseLocalEulerAngles;
    const Engine::Vector3 liftPosition = state ? elevatorOpenLocalPosition : elevatorCloseLocalPosition;
    Engine::Transform* leftPivot = leftDoorPivot.get();
    Engine::Transform* rightPivot = rightDoorPivot.get();
    Engine::Transform* lift = elevatorPivot.get();
    // Running door and lift animations are ended first. Otherwise an earlier one would go on
    // writing to the same pivot, pulling it away from an instant pose or fighting the new
    // animation.
    for (Engine::Transform* pivot : {leftPivot, rightPivot, lift})
        if (pivot) Tweens::Kill(*pivot);
    if (instant) {
        if (leftPivot) leftPivot->SetLocalEulerAngles(left);
        if (rightPivot) rightPivot->SetLocalEulerAngles(right);
        if (lift) {
            lift->SetLocalEulerAngles(liftAngles);
            lift->SetLocalPosition(liftPosition);
        }
        return;
    }
    if (leftPivot) Tweens::LocalRotate(*leftPivot, left, openCloseAnimDuration);
    if (rightPivot) Tweens::LocalRotate(*rightPivot, right, openCloseAnimDuration);
    if (lift) {
        Tweens::LocalRotate(*lift, liftAngles, openCloseAnimDuration);
        Tweens::LocalMove(*lift, liftPosition, openCloseAnimDuration);
    }
}

// ---- start-up ----

void DeliveryTruck::InitAndLoadPackages(bool contractActive) {
    PackagesStorage* hold = pickUpPackagesStorage.get();
    // Without an active contract the record is not read, so Shipped and Summoned keep their
    // present values and nothing is loaded. The capacity, subscriptions and status below are still
    // set up.
    if (contractActive) {
        auto* saver = GameDataSaver::Instance();
        auto* parcels = PackagesManager::Instance();
        if (auto record = saver ? saver->GetDeliveryTruckData(GetId()) : nullptr) {
            Shipped = record->Shipped;
            Summoned = record->Summoned;
            // Piles are matched with the record by index, and the shorter list sets the limit: 4
            // piles in the scene and 3 in the record restore the first 3 and leave the last one as
            // it is.
            const std::size_t piles = std::min(packagesStacks.size(), record->PackagesStacks.size());
            for (std::size_t i = 0; i < piles && parcels; ++i) {
                PackagePlaceStack* pile = packagesStacks[i].get();
                const auto& saved = record->PackagesStacks[i];
                if (!pile || !saved) continue;
                // Saved ids are only names for parcels, so each must be found in the parcel
                // manager; an empty or unknown id is skipped. The parcels must therefore exist
                // there before this runs.
                for (const std::string& id : saved->PackagesInside)
                    if (Package* parcel = id.empty() ? nullptr : parcels->FindPackage(id))
                        pile->TryAddPackage(*parcel, true);
            }
            if (hold && parcels) hold->AddPackagesInstant(parcels->FindPackages(record->PackagesInside));
        }
    }
    // A contract without levels has no shipment limit to give, so the hold then keeps its own
    // maximum.
    if (hold && deliveryContract && !deliveryContract->levels.empty())
        hold->SetMaxStorage(deliveryContract->GetMaxShipmentPackages());
    // Subscribing comes after the first load because OnPackagesStackChanged writes the save
    // record, and a call halfway through would store piles that are only partly restored. The flag
    // keeps a repeated start-up from adding the handlers twice.
    if (!subscribed_) {
        subscribed_ = true;
        if (hold) hold->PackageAdded.Add(this, &DeliveryTruck::OnHoldPackageAdded);
        for (const auto& ref : packagesStacks)
            if (PackagePlaceStack* pile = ref.get()) {
                pile->PackagesChanged.Add(this, &DeliveryTruck::OnPackagesStackChanged);
                pile->OnPackageRemoved.Add(this, &DeliveryTruck::OnStackPackageRemoved);
            }
        ContractManager::OnUpgradeDeliveryContract.Add(this, &DeliveryTruck::OnUpgradeDeliveryContract);
        GameText::LanguageChanged.Add(this, &DeliveryTruck::UpdateActiveText);
    }
    if (Shipped) SetContractDriverActive(false);
    UpdateStatus();
    // The doors stand open both while parcels wait to be unloaded and while the hold can be
    // filled. They start closed only when the truck is shipped and no city delivery is left on the
    // piles.
    SetTruckOpen(AnyDeliveryToCityPackage() || !Shipped, true);
}

void DeliveryTruck::OnDestroy() {
    for (const auto& ref : packagesStacks)
        if (PackagePlaceStack* pile = ref.get())
            pile->PackagesChanged.Remove(this, &DeliveryTruck::OnPackagesStackChanged);
    ContractManager::OnUpgradeDeliveryContract.Remove(this, &DeliveryTruck::OnUpgradeDeliveryContract);
    GameText::LanguageChanged.Remove(this, &DeliveryTruck::UpdateActiveText);
}

void DeliveryTruck::OnPackagesStackChanged() {
    Debug::Log("Delivery Truck " + GetId() + " PackagesStackOnPackagesChanged");
    UpdateSaveData();
    // When the last city delivery leaves the piles, this call is what moves the truck on from
    // unloading: the piles are hidden and, unless it is already shipped, the hold opens.
    UpdateStatus();
}

void DeliveryTruck::OnUpgradeDeliveryContract(Tollmere::DeliveryContract* contract, float) {
    // The event is shared by all contracts, so a truck reacts only when the id matches its own
    // contract.
    if (!contract || !deliveryContract || contract->id != deliveryContract->id) return;
    if (PackagesStorage* hold = pickUpPackagesStorage.get()) hold->SetMaxStorage(contract->GetMaxShipmentPackages());
    UpdateActiveText();
}

// ---- status ----

void DeliveryTruck::UpdateStatus() {
    PackagesStorageInteractable* holdDoor = pickUpPackagesStorageInteractable.get();
    DeliveryTruckDriverNpc* driver = deliveryTruckDriverNpc.get();
    const bool waitsForUnload = AnyDeliveryToCityPackage();
    // Piles and hold are never open together: the piles show only while a city delivery waits, and
    // the hold door is off during that time.
    for (const auto& ref : packagesStacks)
        if (PackagePlaceStack* pile = ref.get()) pile->sceneObject().SetActive(waitsForUnload);
    if (waitsForUnload) {
        if (holdDoor) holdDoor->sceneObject().SetActive(false);
        if (driver) driver->canInteract = true;
    } else {
        if (holdDoor) {
            // The hold takes only pickups from the city that carry this contract's letter. Without
            // a contract the letter passed is empty.
            holdDoor->SetRestrictPackagesType(true, DeliveryOrderType::PickupFromCity);
            holdDoor->SetRestrictPackagesIdLetter(
                true, deliveryContract ? std::optional<char16_t>(deliveryContract->GetLetter()) : std::nullopt);
            if (PackagesStorage* storage = holdDoor->PackagesStorage()) {
                // UpdateStatus runs many times in a truck's life, so the handlers are removed
                // before they are added. Without that, each pass would add another subscription
                // and one parcel would trigger the refresh and the save several times.
                storage->PackageAdded.Remove(this, &DeliveryTruck::OnHoldChanged);
                storage->PackageRemoved.Remove(this, &DeliveryTruck::OnHoldChanged);
                storage->PackageAdded.Add(this, &DeliveryTruck::OnHoldChanged);
                storage->PackageRemoved.Add(this, &DeliveryTruck::OnHoldChanged);
            }
            holdDoor->sceneObject().SetActive(!Shipped);
        }
        // Once the truck is shipped there is nothing left to arrange, so the driver can no longer
        // be talked to.
        if (driver) driver->canInteract = !Shipped;
    }
    UpdatePackagesStatusVisible();
    UpdateActiveText();
}

void DeliveryTruck::HoldChanged() {
    // The piles, the hold door and the driver do not depend on what the hold contains, so a full
    // UpdateStatus is not needed here.
    UpdatePackagesStatusVisible();
    UpdateActiveText();
    UpdateSaveData();
    GameAnalyticsManager::ReportPackageShipped();
}

std::string DeliveryTruck::ReturnDayText() const {
    if (!deliveryContract) return {};
    const std::string day = GameTimeManager::GetDayLocalized(deliveryContract->GetNextDeliveryDay());
    return GameText::LocalizeParams("UI_TRUCK_WILL_RETURN_ON", {day});
}

std::string DeliveryTruck::StatusText() const {
    // The order of the tests is the priority: parcels still to unload outrank the ghost, and the
    // ghost outranks Shipped. A truck being loaded shows its fill on a second line, so 3 parcels
    // in a hold for 12 end it with 3/12.
    if (AnyDeliveryToCityPackage()) return GameText::Localize("UI_TRUCK_WAIT_UNLOADED");
    if (ghostActive) return ReturnDayText();
    if (!Shipped)
        return GameText::Localize("UI_TRUCK_WAIT_LOAD_AND_SHIPPING") + "\n" +
               Format("{0}: {1}/{2}", GameText::Localize("UI_CAPACITY"), static_cast<int>(GetPackagesInside().size()),
                      GetMaxPackagesInsideCapacity());
    return GameText::Localize("UI_TRUCK_SHIPPED");
}

void DeliveryTruck::UpdateActiveText() {
    if (auto* text = activeInfoText.get()) text->SetText(StatusText());
}

void DeliveryTruck::UpdatePackagesStatusVisible() {
    const int n = static_cast<int>(GetPackagesInside().size());
    const int c = GetMaxPackagesInsideCapacity();
    const int count = static_cast<int>(fillStorageStates.size());
    int shown = 0;
    // An empty hold or one without capacity lights nothing, and the test also keeps a zero
    // capacity out of the division below. A hold filled to its maximum or beyond lights every
    // state.
    if (n > 0 && c > 0) {
        if (n >= c) {
            shown = count;
        } else {
            const float share = static_cast<float>(n) / static_cast<float>(c);
            const float scaled = share * static_cast<float>(c);
            shown = std::clamp(static_cast<int>(std::ceil(scaled)), 1, c);
        }
    }
    for (int i = 0; i < count; ++i) SetObjectActive(fillStorageStates[static_cast<std::size_t>(i)], i < shown);
}

void DeliveryTruck::UpdateSaveData() {
    auto* saver = GameDataSaver::Instance();
    if (!saver) return;
    std::vector<IdList> piles;
    for (const auto& ref : packagesStacks) {
        const PackagePlaceStack* pile = ref.get();
        // A missing pile still gets an empty entry. Loading and repair match piles by index, so
        // leaving it out would shift the parcels of later piles onto the wrong ones.
        piles.push_back(pile ? pile->GetPackagesIdsOnPackagesSlots() : IdList{});
    }
    saver->SetDeliveryTruckData(
        GetId(), std::make_shared<DeliveryTruckDatabox>(piles, GetPackagesInsideIds(), Shipped, ComeToday, Summoned));
}

// ---- arrival parcels ----

void DeliveryTruck::SpawnOrdersOntoStacks(const std::vector<ArrivalOrder>& orders, bool logCounts) {
    auto* parcels = PackagesManager::Instance();
    if (!parcels || !deliveryContract) return;
    int priorityDone = 0, nonPriorityDone = 0;
    std::vector<Package*> made;
    for (const ArrivalOrder& wanted : orders) {
        // An order with no priority is left wholly to chance. One with a priority also fixes the
        // size if a size was given, and otherwise leaves the size open.
        auto order = !wanted.priority ? parcels->CreateRandomDeliveryOrder(*deliveryContract)
                     : wanted.size
                         ? parcels->CreateRandomDeliveryOrder(*deliveryContract, *wanted.size, *wanted.priority)
                         : parcels->CreateRandomDeliveryOrder(*deliveryContract, *wanted.priority);
        // Out of customer spots: what was made so far is still this truck's load and goes on its
        // piles below; left where it spawned, unscanned, no day change would ever clear it.
        if (!order) break;
        Package* parcel = parcels->SpawnDeliveryOrderPackage(*order);
        if (!parcel) continue;
        parcels->RegisterPackage(*parcel, false);
        made.push_back(parcel);
        if (wanted.priority) ++(*wanted.priority ? priorityDone : nonPriorityDone);
    }
    if (logCounts)
        Debug::Log(Format("AddNewOrdersAndSpawnTheirPackages truck: {0}, priorityDone: {1}, nonPriorityDone: {2}",
                          GetId(), priorityDone, nonPriorityDone));
    // The status and the record are both read from the piles, so the parcels must be placed before
    // either is updated.
    SetPackagesOnStacks(made);
    UpdateStatus();
    UpdateSaveData();
}

void DeliveryTruck::AddNewOrdersAndSpawnTheirPackages(const std::vector<PackageSize>& prioritySizes,
                                                      const std::vector<PackageSize>& nonPrioritySizes) {
    std::vector<ArrivalOrder> orders;
    // Priority orders go first because spawning stops when customer spots run out, so the others
    // are the ones dropped. With 2 priority and 3 other orders but only 3 spots, 2 priority and 1
    // other are made.
    for (PackageSize size : prioritySizes) orders.push_back({true, size});
    for (PackageSize size : nonPrioritySizes) orders.push_back({false, size});
    SpawnOrdersOntoStacks(orders, true);
}

void DeliveryTruck::AddNewOrdersAndSpawnTheirPackages(int priorityCount, int nonPriorityCount) {
    std::vector<ArrivalOrder> orders;
    // No size is given, so only the priority is fixed and each parcel's size is left to the parcel
    // manager.
    for (int i = 0; i < priorityCount; ++i) orders.push_back({true, std::nullopt});
    for (int i = 0; i < nonPriorityCount; ++i) orders.push_back({false, std::nullopt});
    SpawnOrdersOntoStacks(orders, true);
}

void DeliveryTruck::AddNewOrdersAndSpawnTheirPackages(int count) {
    // A negative count becomes 0; cast directly to an unsigned size it would ask for an enormous
    // list.
    SpawnOrdersOntoStacks(std::vector<ArrivalOrder>(static_cast<std::size_t>(std::max(count, 0))), false);
}

void DeliveryTruck::SetPackagesOnStacks(const std::vector<Package*>& parcels) {
    // Big parcels are placed first, while the piles still have the most room; small ones can fit
    // into what remains.
    for (Package* parcel : Package::OrderPackagesBiggestToSmallest(parcels)) {
        std::vector<std::pair<float, PackagePlaceStack*>> piles;
        // Each pile draws a fresh random key for every parcel, and sorting by the key shuffles the
        // piles. The parcel goes to the first one that accepts it, which spreads the load. A
        // parcel that no pile accepts is left where it is.
        for (const auto& ref : packagesStacks)
            if (PackagePlaceStack* pile = ref.get()) piles.emplace_back(Engine::Random::value(), pile);
        std::stable_sort(piles.begin(), piles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : piles)
            if (entry.second->CanAddPackage(parcel)) {
                entry.second->TryAddPackage(*parcel, true);
                break;
            }
    }
}

// ---- unloading and shipping ----

std::vector<Package*> DeliveryTruck::MoveAllPackagesFromStacksToPlayerBaseRacks() {
    std::vector<Package*> moved;
    const PlayerBase* base = PlayerBase::Instance();
    // Moves one parcel per turn and asks for a free slot anew each time, since the last parcel may
    // have filled its rack. The loop ends when the racks are full, the piles are empty or a parcel
    // cannot be taken off.
    while (base) {
        PackagesPlacesContainer* rack = base->GetFirstPackagesPlaceContainerWithFreePlace();
        PackagePlace* slot = rack ? rack->GetFirstFreePlace() : nullptr;
        // The slot is found before a parcel is taken off, so when the base is full the remaining
        // parcels stay on their piles.
        if (!slot) break;
        PackagePlaceStack* pile = nullptr;
        for (const auto& ref : packagesStacks)
            if (PackagePlaceStack* candidate = ref.get(); candidate && candidate->HaveAnyPackage()) {
                pile = candidate;
                break;
            }
        if (!pile) break;
        Package* parcel = nullptr;
        if (!pile->TryRemovePackage(parcel) || !parcel) break;
        slot->TryAddPackage(*parcel, true);
        // Taken off by the truck's own crew: no scan reward, no scan experience.
        parcel->MarkAsScanned();
        parcel->UpdateStatusLabelsInstant();
        moved.push_back(parcel);
    }
    // The truck's record is refreshed before the save is written, or the file would still list the
    // moved parcels on the piles.
    UpdateSaveData();
    if (auto* saver = GameDataSaver::Instance()) saver->SaveData();
    return moved;
}

void DeliveryTruck::ShowShipmentQuickInfo(float reward) const {
    std::string message;
    // A reward of zero or less counts as an empty shipment and gets its own text; the return day
    // follows in both cases.
    if (reward > 0) {
        const MyGameCurrencyType* money = GameCurrencies::MoneyCurrency.get();
        message = GameText::LocalizeParams("UI_TRUCK_SHIPPED_INFO",
                                           {money ? money->GetText(reward, true, false) : Format("{0}", reward)});
    } else {
        message = GameText::Localize("UI_TRUCK_EMPTY_SHIPPED_INFO");
    }
    message += "\n" + ReturnDayText();
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(message, 5.0f);
}

// The reward and the parcel count come in as arguments and are not worked out here, so the caller
// must take them from the hold before this call empties it.
void DeliveryTruck::AcceptShipmentAndCloseTruck(float reward, int packagesCount) {
    SetTruckOpen(false, false);
    // Set before UpdateStatus, which reads it to close the hold door and stop talks with the
    // driver.
    Shipped = true;
    UpdateStatus();
    ShowShipmentQuickInfo(reward);
    auto* saver = GameDataSaver::Instance();
    if (reward > 0) {
        if (auto* currencies = GameCurrencies::Instance()) currencies->Add(GameCurrencies::MoneyCurrency.get(), reward);
        GameAnalyticsManager::ReportMoneyReward(GameAnalyticsManager::MoneyRewardSource::SHIPMENT, reward);
        if (saver) {
            // The total is raised before the achievement is updated, because the achievement
            // follows all money earned from deliveries and not this reward alone. It is rounded
            // down, so 1250.75 counts as 1250.
            saver->IncreaseEarnedMoneyFromDelivery(reward);
            AchievementsManager::Update(AchievementConsts::Getting_rich,
                                        static_cast<int>(std::floor(saver->GetEarnedMoneyFromDelivery())));
        }
    }
    static const GameplaySetting::ExpValues defaults;
    const GameplaySetting* setting = GameplaySetting::Instance();
    const auto& exp = setting ? setting->Exp : defaults;
    // Shipping an empty truck has its own experience value. If the chosen value is zero or less,
    // nothing is added.
    const int amount = packagesCount < 1 ? exp.ExpForShipmentTruckEmpty : exp.ExpForShipmentTruck;
    if (amount > 0)
        if (auto* levels = LevelManager::Instance()) levels->AddExp(amount);
    if (DeliveryTruckDriverNpc* driver = deliveryTruckDriverNpc.get()) driver->MoveToExitPoint();
    if (shipmentSound)
        if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance())
            audio->PlaySfx(shipmentSound);
    // The hold is emptied before the save below, so a reload finds a shipped truck with nothing
    // inside and not parcels that were already paid for.
    ClearPickupPackagesStorage();
    if (saver) {
        saver->IncreaseShippedDeliveryTrucksCount();
        UpdateSaveData();
        saver->SaveData();
    }
    if (auto* game = GameManager::Instance())
        game->ShowInterstitialAd(GameAnalyticsManager::InterstitialSource::CLOSE_AND_SHIP_TRUCK);
    // Raised last, so listeners find the reward paid, the hold cleared and the truck marked as
    // shipped.
    PlayerShipTruck.Raise();
}

void DeliveryTruck::ClearPickupPackagesStorage() {
    PackagesStorage* hold = pickUpPackagesStorage.get();
    std::vector<Package*> shipped;
    Package* parcel = nullptr;
    while (hold && hold->TryPopPackage(parcel, true) && parcel) shipped.push_back(parcel);
    // Runs even when the hold was already empty, so the display and the record are refreshed after
    // every shipment.
    HoldChanged();
    // The parcels are handed over while they still exist; the loop below destroys their objects.
    if (auto* parcels = PackagesManager::Instance()) parcels->RegisterSendPackagesViaTruck(shipped);
    // Gone with the truck: no holder and no list knows them any more.
    for (Package* sent : shipped) Engine::Object::Destroy(&sent->sceneObject());
}

void DeliveryTruck::DestroyAndRemovePackageDelayed(Package& parcel) {
    PackagesStorage* hold = pickUpPackagesStorage.get();
    // The parcel leaves the hold at once and only its object lives on for a moment. A parcel that
    // is not in the hold is left untouched, and the caller does not wait for the destruction.
    if (hold && hold->TryRemovePackage(parcel, true)) DestroyPackageLater(Engine::Ref<Package>(parcel)).Forget();
}

Engine::Task<> DeliveryTruck::DestroyPackageLater(Engine::Ref<Package> parcel) {
    co_await Engine::Tasks::WaitScaledSeconds(1.0);
    // The parcel may have been destroyed during the wait, so the Ref is resolved only now. It is
    // taken by value because the task outlives the call that started it.
    if (Package* target = parcel.get()) Engine::Object::Destroy(&target->sceneObject());
}

// ---- start-up repair ----

void DeliveryTruck::FixPackages() {
    auto* saver = GameDataSaver::Instance();
    auto* parcels = PackagesManager::Instance();
    if (!saver || !parcels) return;
    auto record = saver->GetDeliveryTruckData(GetId());
    if (!record) return;
    std::vector<Package*> withCar, scanned;
    const std::size_t piles = std::min(packagesStacks.size(), record->PackagesStacks.size());
    for (std::size_t i = 0; i < piles; ++i) {
        PackagePlaceStack* pile = packagesStacks[i].get();
        const auto& saved = record->PackagesStacks[i];
        if (!pile || !saved) continue;
        // Walks the saved ids and not the pile's own list, so taking parcels off the pile does not
        // disturb the loop.
        for (const std::string& id : saved->PackagesInside) {
            Package* parcel = id.empty() ? nullptr : parcels->FindPackage(id);
            if (!parcel) continue;
            // The car is tested first, so a scanned parcel already in the delivery car is only
            // taken off the pile. A scanned parcel that is not in the car has no other place
            // recorded here and is moved into the base below.
            if (VehiclesManager::DeliveryCarContainsPackage(*parcel)) {
                if (pile->RemovePackageForce(*parcel)) withCar.push_back(parcel);
            } else if (parcel->IsScanned()) {
                // Only parcels that really came off this pile are collected, so one that was not
                // on it is neither moved nor logged.
                if (pile->RemovePackageForce(*parcel)) scanned.push_back(parcel);
            }
        }
    }
    for (Package* parcel : scanned) parcels->MovePackageToRandomPositionInBase(*parcel);
    Debug::Log(Format("FixPackages truck {0} issuePackagesWithDeliveryCar: {1} ({2}) ", GetId(), withCar.size(),
                      JoinIds(withCar)) +
               Format("issuePackagesWithScannedStatus: {0} ({1})", scanned.size(), JoinIds(scanned)));
    // A forced removal tells nobody: the record and the status follow here.
    if (!withCar.empty() || !scanned.empty()) {
        for (const auto& ref : packagesStacks)
            if (PackagePlaceStack* pile = ref.get()) pile->UpdateNoPackageGhostActive();
        UpdateSaveData();
        UpdateStatus();
    }
}

}  // namespace Tollmere
