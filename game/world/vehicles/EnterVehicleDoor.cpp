/*
 * Lets the player enter a vehicle through its door and end the day at the bed. For both,
 * CanInteract says whether a tap is allowed and fills the prompt, ShouldShowCantInteractInfo
 * supplies the reason for a refusal, and Interact acts without checking again, so callers must ask
 * first. The door's answer depends on what the player carries, the bed's on the state of the
 * delivery trucks.
 */
#include "game/world/vehicles/EnterVehicleDoor.h"

#include "studio/localization/GameText.h"
#include "game/ui/UIManager.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/Vehicle.h"

namespace Tollmere {

namespace {
bool Carrying() { return PlayerGrabbingController::CurrentGrabbedObject() != nullptr; }

// A missing trucks manager counts as no packages waiting, so without one the trucks do not hold up
// the end of the day.
bool AnyDeliveryPackageOnAnyDeliveryTruck() {
    const auto* trucks = DeliveryTrucksManager::Instance();
    return trucks && trucks->AnyDeliveryPackageOnAnyDeliveryTruck();
}
bool AnyActiveAndNotShippedTruck() {
    const auto* trucks = DeliveryTrucksManager::Instance();
    return trucks && trucks->AnyActiveAndNotShippedTruck();
}
}  // namespace

void EnterVehicleDoor::Start() {
    Interactable::Start();
    // The search through the parents replaces a vehicle set in the scene. If no parent has one,
    // Interact does nothing.
    vehicle = Engine::Ref<Vehicle>(GetComponentInParent<Vehicle>());
}

bool EnterVehicleDoor::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::Default;
    if (!canInteract || Carrying()) return false;
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_ENTER"));
    return true;
}

bool EnterVehicleDoor::ShouldShowCantInteractInfo(InteractionInfo& info) {
    info = InteractionInfo::Default;
    // Only full hands are explained. A door closed through canInteract returns false here and
    // gives no reason.
    if (!Carrying()) return false;
    info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_ENTER_WITH_GRABBED_OBJECT"));
    return true;
}

void EnterVehicleDoor::Interact() {
    if (auto* manager = PlayerManager::Instance())
        if (auto* target = vehicle.get()) manager->EnterVehicle(*target);
}

bool NextDayInteractable::CanInteract(InteractionInfo& info) {
    if (AnyDeliveryPackageOnAnyDeliveryTruck() || AnyActiveAndNotShippedTruck()) {
        info = InteractionInfo::Default;
        return false;
    }
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_GO_SLEEP"));
    return true;
}

bool NextDayInteractable::ShouldShowCantInteractInfo(InteractionInfo& info) {
    // Packages are tested first, so when both conditions hold the player is told about the
    // packages.
    if (AnyDeliveryPackageOnAnyDeliveryTruck())
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_SLEEP_PACKAGES_ON_TRUCKS"));
    else if (AnyActiveAndNotShippedTruck())
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_SLEEP_NOT_SHIPPED_TRUCKS"));
    else
        info = InteractionInfo::Default;
    return true;
}

void NextDayInteractable::Interact() {
    if (auto* ui = UIManager::Instance()) ui->ShowEndDay();
}

}  // namespace Tollmere
