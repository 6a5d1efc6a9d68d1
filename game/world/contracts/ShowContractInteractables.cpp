/*
 * Lets the player open a delivery contract's or an upgrade's popup from the world through
 * UIManager. CanInteract fills in the prompt text even when it returns false, so the result, not
 * the text, tells whether interaction is allowed.
 */
#include "game/world/contracts/ShowContractInteractables.h"

#include "game/ui/UIManager.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

bool ShowDeliveryContractUpgradeInteractable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_TAP_TO_BUY_DELIVERY_CONTRACT"));
    return canInteract;
}

void ShowDeliveryContractUpgradeInteractable::Interact() {
    // With no UI or no contract assigned, the interaction does nothing.
    if (auto* ui = UIManager::Instance(); ui && deliveryContract)
        ui->ShowDeliveryContractUpgradeBuy(deliveryContract.get());
}

bool ShowUpgradeInteractable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_TAP_TO_UPGRADE"));
    return canInteract;
}

void ShowUpgradeInteractable::Interact() {
    if (auto* ui = UIManager::Instance(); ui && upgradeContract) ui->ShowUpgrade(upgradeContract.get());
}

}  // namespace Tollmere
