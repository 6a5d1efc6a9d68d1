/*
 * Localizes an upgrade's texts, ties the upgrade to its minimap marker and passes save requests to
 * UpgradesContractsManager, which writes the unlocked upgrades together.
 */
#include "game/world/contracts/UpgradeContract.h"

#include "studio/localization/GameText.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/contracts/UpgradesContractsManager.h"

namespace Tollmere {

std::string UpgradeContract::GetDisplayName() const { return GameText::Localize(nameLocalizedString); }
std::string UpgradeContract::GetDisplayDescription() const { return GameText::Localize(descriptionLocalizedString); }
std::string UpgradeContract::GetDisplayUpgrade() const { return GameText::Localize(upgradeLocalizedString); }

void UpgradeContract::SetGameMinimapItem(GameMinimapItem* item) {
    gameMinimapItem = Engine::Ref<GameMinimapItem>(item);
    // The link runs both ways: the upgrade keeps a reference to the marker, and the marker is
    // given this upgrade. A null item just clears the upgrade's side.
    if (item) item->SetUpgradeContract(this);
}

void UpgradeContract::SaveData(bool force) {
    if (auto* manager = UpgradesContractsManager::Instance()) manager->SaveData(force);
}

}  // namespace Tollmere
