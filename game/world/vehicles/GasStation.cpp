/*
 * Runs the gas station: the day's fuel price and map marker, the pump, the mechanic's menu and the
 * dealer's display vans. The price is drawn once, saved, and replaced when the day changes. The
 * pump learns from trigger events whether the van is beside it, and combines that with the fuel
 * level to choose between the refuelling prompt and a reason for refusal. The display vans follow
 * the level of the cargo upgrade and are refreshed by events.
 */
#include "game/world/vehicles/GasStation.h"

#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/MyExtensions.h"
#include "game/ui/UIManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

namespace {
// Shown once the tutorial step that reveals it is done (at once without a minimap).
bool AllowShowGasStationPoint() { return MinimapManager::GasStationPointRevealed(); }

// Null while there is no vehicles manager or it has no van, so callers must test the result.
DeliveryCarVehicle* Van() {
    const VehiclesManager* manager = VehiclesManager::Instance();
    return manager ? manager->GetDeliveryCar() : nullptr;
}
}  // namespace

void GasStationManager::Initialize() {
    auto* saver = GameDataSaver::Instance();
    // A saved price takes precedence over a new draw, so loading a game keeps the price of that
    // day. A first draw is saved at once for the same reason.
    if (saver && saver->ExistFuelPrice()) {
        fuelPrice = saver->GetFuelPrice();
    } else {
        fuelPrice = GetRandomFuelPrice();
        if (saver) saver->SetFuelPrice(fuelPrice);
    }
    UpdateGasStationMinimapPointActive();
}

float GasStationManager::GetRandomFuelPrice() const {
    // With the default range of 1 to 2, a draw of 1.2345 becomes a price of 1.23.
    return MyExtensions::RoundToPlaces(Engine::Random::Range(minFuelPrice, maxFuelPrice), 2);
}

void GasStationManager::UpdateGasStationMinimapPointActive() {
    if (Tollmere::GameMinimapItem* item = gameMinimapItem.get()) item->SetEnabled(AllowShowGasStationPoint());
}

void GasStationManager::OnDayChange() {
    // The new price is drawn even without a saver, but then it lasts only for this session.
    fuelPrice = GetRandomFuelPrice();
    if (auto* saver = GameDataSaver::Instance()) saver->SetFuelPrice(fuelPrice);
}

void GasPump::Start() {
    Interactable::Start();
    // Without a trigger nothing is subscribed, and deliveryCarInRange keeps its initial false, so
    // the pump reports that no van is there.
    if (TriggerDeliveryCar* trigger = triggerDeliveryCar.get(); trigger && !subscribed_) {
        trigger->TriggerEnter.Add(this, &GasPump::DeliveryCarOnTriggerEnter);
        trigger->TriggerExit.Add(this, &GasPump::DeliveryCarOnTriggerExit);
        subscribed_ = true;
    }
}

void GasPump::OnDestroy() {
    if (!subscribed_) return;
    if (TriggerDeliveryCar* trigger = triggerDeliveryCar.get()) {
        trigger->TriggerEnter.Remove(this, &GasPump::DeliveryCarOnTriggerEnter);
        trigger->TriggerExit.Remove(this, &GasPump::DeliveryCarOnTriggerExit);
    }
}

void GasPump::Update() {
    // The countdown stops at the first value at or below zero. It delays only the message about
    // enough fuel and does not block refuelling in CanInteract.
    if (interactionCooldown > 0.0f) interactionCooldown -= Engine::Time::deltaTime();
}

void GasPump::DeliveryCarOnTriggerEnter(Engine::Collider&) { deliveryCarInRange = true; }
void GasPump::DeliveryCarOnTriggerExit(Engine::Collider&) { deliveryCarInRange = false; }

bool GasPump::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_FUEL_CAR"));
    DeliveryCarVehicle* van = Van();
    // CanBeFuel asks for more than one unit of room: with a capacity of 60, a tank at 58.5 can be
    // filled but one at 59 cannot.
    return van && van->CanBeFuel() && canInteract && deliveryCarInRange;
}

bool GasPump::ShouldShowCantInteractInfo(InteractionInfo& info) {
    // The order matters: an absent van is reported before its fuel level is looked at, so a full
    // van parked elsewhere gives the message about the missing van.
    if (!deliveryCarInRange) {
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_NO_DELIVERY_CAR_IN_GAS_STATION"));
        return true;
    }
    // While the cooldown runs this message is held back and the base class decides what to show.
    if (DeliveryCarVehicle* van = Van(); van && interactionCooldown <= 0.0f && !van->CanBeFuel()) {
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_DELIVERY_CAR_ENOUGH_FUEL"));
        return true;
    }
    return Interactable::ShouldShowCantInteractInfo(info);
}

void GasPump::Interact() {
    if (auto* ui = UIManager::Instance()) ui->ShowFueling(this);
}

bool MechanicInteractable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_TALK"));
    return canInteract;
}

void MechanicInteractable::Interact() {
    auto* ui = UIManager::Instance();
    if (!ui) return;
    std::vector<ContextMenuPopup::ButtonInfo> buttons;
    // The buttons capture nothing and fetch the UI manager when pressed, so they cannot hold a
    // pointer to one that has since gone. Each closes the menu before opening its own window.
    buttons.push_back({"UI_REPAIR_VEHICLE", [] {
                           if (auto* menu = UIManager::Instance()) {
                               menu->HideContextMenu();
                               menu->ShowBuyCarRepair();
                           }
                       }});
    buttons.push_back({"UI_UPGRADE_VEHICLE", [] {
                           if (auto* menu = UIManager::Instance()) {
                               menu->HideContextMenu();
                               menu->ShowUpgrade(UpgradesContractsManager::DeliveryCarFuelTankContract());
                           }
                       }});
    ui->ShowContextMenu(std::move(buttons));
}

void CarDealerCars::Start() {
    if (!subscribed_) {
        // Start only subscribes and leaves the cars as the scene set them. They are first updated
        // when the save has loaded or an upgrade is bought.
        if (auto* game = GameManager::Instance()) game->AfterSaveLoaded.Add(this, &CarDealerCars::UpdateCarsActive);
        ContractManager::OnUpgradeUpgradeContract.Add(this, &CarDealerCars::ContractManagerOnOnUpgradeUpgradeContract);
        subscribed_ = true;
    }
}

void CarDealerCars::OnDestroy() {
    if (!subscribed_) return;
    if (auto* game = GameManager::Instance()) game->AfterSaveLoaded.Remove(this, &CarDealerCars::UpdateCarsActive);
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &CarDealerCars::ContractManagerOnOnUpgradeUpgradeContract);
}

void CarDealerCars::ContractManagerOnOnUpgradeUpgradeContract(UpgradeContract*, float) { UpdateCarsActive(); }

// A car is shown when its index is at least the upgrade level, so the order of cars must match the
// order of the upgrades. With four cars and level 2, cars 0 and 1 are hidden and cars 2 and 3
// shown. A missing contract counts as level 0, which shows them all.
void CarDealerCars::UpdateCarsActive() {
    const UpgradeContract* cargo = UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract();
    const int level = cargo ? cargo->Level() : 0;
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (Engine::SceneObject* car = cars[i].get()) car->SetActive(static_cast<int>(i) >= level);
}

}  // namespace Tollmere
