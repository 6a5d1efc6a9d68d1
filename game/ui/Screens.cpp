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

void EndDayPopup::OnAcceptClick() {
    UIManager* ui = UIManager::Instance();
    if (auto* packages = PackagesManager::Instance(); packages && packages->DoHavePackagesWithPriority()) {
        if (ui) ui->ShowPackagesProlongPriority();
        return;
    }
    if (auto* game = GameManager::Instance()) game->EndDay();
    if (ui) ui->HideEndDay();
}

}  // namespace Tollmere
