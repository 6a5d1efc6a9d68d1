#include "game/ui/Screens.h"

#include "game/ui/UIManager.h"
#include "game/core/GameManager.h"
#include "game/world/GasStation.h"
#include "game/world/PackagesManager.h"

namespace Tollmere {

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
