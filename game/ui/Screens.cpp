/*
 * Releases the clicked gas pump, with an interaction cooldown if asked, before the UI manager
 * hides the fueling screen; either may be absent.
 */
#include "game/ui/Screens.h"

#include "game/ui/UIManager.h"
#include "game/core/GameManager.h"
#include "game/world/GasStation.h"
#include "game/world/PackagesManager.h"

namespace Tollmere {

void FuelingUIPopup::HidePopup(bool setCooldown) {
    if (GasPump* pump = clickedGasPump.get()) {
        if (setCooldown) pump->SetInteractionCooldown(2.0f);
        clickedGasPump = {};
    }
    if (auto* ui = UIManager::Instance()) ui->HideFueling();
}

}  // namespace Tollmere
