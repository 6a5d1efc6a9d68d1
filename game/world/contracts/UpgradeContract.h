/*
 * Describes an upgrade the player can buy in levels, together with its texts, icons and minimap
 * marker. Each level row holds a price and a required player level, which the shared contract code
 * reads through the ILevel interface. Progress leaves the object as a record of id and current
 * level.
 */
#pragma once

#include "game/world/contracts/Contract.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string>

namespace Tollmere {

// A forward declaration is enough here, since the header only holds and returns the marker; the
// source file includes the full type to call it.
class GameMinimapItem;

class UpgradeContractLevel : public ILevel {
public:
    int buyPrice = 0;
    int minPlayerLevel = 0;

    // ILevel prices are floats. Whole prices convert exactly up to 16,777,216; above that some are
    // rounded.
    float BuyPrice() const override { return static_cast<float>(buyPrice); }
    int MinPlayerLevel() const override { return minPlayerLevel; }
};

// One of the four upgrades. A locked upgrade keeps the level its asset configures.
class UpgradeContract : public ContractLevels<UpgradeContractLevel> {
public:
    std::string nameLocalizedString;
    std::string descriptionLocalizedString;
    std::string upgradeLocalizedString;
    std::shared_ptr<Engine::Render::Sprite> iconSprite;
    std::shared_ptr<Engine::Render::Sprite> mapSprite;
    // Set through SetGameMinimapItem, which also informs the marker; assigning it directly would
    // leave the marker without its upgrade.
    Engine::Ref<GameMinimapItem> gameMinimapItem;

    std::string GetDisplayName() const override;
    std::string GetDisplayDescription() const override;
    std::string GetDisplayUpgrade() const;
    const std::shared_ptr<Engine::Render::Sprite>& GetIcon() const { return iconSprite; }
    const std::shared_ptr<Engine::Render::Sprite>& GetMapIcon() const { return mapSprite; }
    GameMinimapItem* GetGameMinimapItem() const { return gameMinimapItem.get(); }
    void SetGameMinimapItem(GameMinimapItem* item);
    std::shared_ptr<ContractDatabox> ToDatabox() const { return std::make_shared<ContractDatabox>(id, level); }
    void SaveData(bool force) override;
};

}  // namespace Tollmere
