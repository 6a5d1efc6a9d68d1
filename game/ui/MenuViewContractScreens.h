#pragma once

#include "game/ui/MenuView.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

namespace Engine::Render {
struct Sprite;
}
namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI
namespace VorlGames::VorlUI::Runtime::Scripts::Components {
class UIButton;
}

namespace Tollmere {

class DeliveryContract;
class UpgradeContract;

// One delivery contract: name, level, rewards per parcel size, and the button that unlocks it or buys
// its next level.
class DeliveryContractElementUI : public Engine::Behaviour {
public:
    Engine::Ref<Engine::UI::Text> headerLabel, levelLabel, unlockButtonLabel, unlockButtonPriceLabel;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> unlockButton;
    Engine::Ref<Engine::UI::Text> descriptionLabel, smallPackageRewardLabel, mediumPackageRewardLabel,
        bigPackageRewardLabel, requiredLevelLabel;
    std::shared_ptr<DeliveryContract> deliveryContract;

    void SetDeliveryContract(std::shared_ptr<DeliveryContract> contract);
    void Render();
    void RenderAll();
    void OnUnlockButtonClick();
};

// One upgrade: name, the value at the current level, one dot per level, and the buy button.
class UpgradeContractElementUI : public Engine::Behaviour {
public:
    Engine::Ref<Engine::UI::Text> headerLabel, upgradeStatusLabel, unlockButtonLabel, unlockButtonPriceLabel;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> unlockButton;
    Engine::Ref<Engine::UI::Text> descriptionLabel, requiredLevelLabel;
    Engine::Ref<Engine::UI::Image> iconImage;
    std::vector<Engine::Ref<Engine::UI::Image>> levelsDots;
    std::shared_ptr<Engine::Render::Sprite> inactivateDotSprite, activateDotSprite;
    Engine::Ref<Engine::UI::Image> upgradeAtImage;
    std::shared_ptr<UpgradeContract> upgradeContract;

    void SetUpgradeContract(std::shared_ptr<UpgradeContract> contract);
    void Render();
    void RenderAll();
    void OnUnlockButtonClick();
};

// The menu's tab of upgrades: one row per upgrade contract, redrawn each time the tab opens.
class MenuViewUpgradeContractsScreen : public Engine::Behaviour, public IMenuViewScreen {
public:
    std::vector<Engine::Ref<UpgradeContractElementUI>> upgradeContractElements;

    void Prepare() override;
    void OnShow() override;
    void OnHide() override {}
    // Contract i goes to row i; contracts without a row are left out, with an error.
    void SetUpgradeContracts(const std::vector<std::shared_ptr<UpgradeContract>>& contracts);
};

// The menu's tab of delivery contracts: one row per contract.
class MenuViewDeliveryContractsScreen : public Engine::Behaviour, public IMenuViewScreen {
public:
    std::vector<Engine::Ref<DeliveryContractElementUI>> deliveryContractElements;

    void Prepare() override;
    void OnShow() override {}
    void OnHide() override {}
    // Contract i goes to row i; contracts without a row are left out, with an error.
    void SetDeliveryContracts(const std::vector<std::shared_ptr<DeliveryContract>>& contracts);
};

}  // namespace Tollmere
