#pragma once

#include "game/ui/LanguageFollowingPopup.h"
#include "game/world/contracts/Contract.h"
#include "platform/core/Color.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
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

// What the delivery-contract and upgrade purchase popups share: the level dots, the buy button with
// its price, the required player level with its flash when the level is too low, and the buying.
class ContractPurchasePopup : public LanguageFollowingPopup {
public:
    // ---- scene settings ----
    Engine::Ref<Engine::UI::Text> headerLabel;
    Engine::Ref<Engine::UI::Text> descriptionLabel;
    std::vector<Engine::Ref<Engine::UI::Image>> levelsDots;
    std::shared_ptr<Engine::Render::Sprite> inactivateDotSprite;
    std::shared_ptr<Engine::Render::Sprite> activateDotSprite;
    Engine::Ref<Engine::UI::Text> unlockButtonLabel;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> unlockButton;
    Engine::Ref<Engine::UI::Text> maxLevelLabel;
    Engine::Ref<Engine::UI::Text> requiredLevelLabel;
    Engine::Color requiredLevelLabelDefaultColor = Engine::Color::white();
    Engine::Color requiredLevelLabelWrongColor = Engine::Color::white();

    // Draws the contract's whole state; nothing without a contract.
    virtual void RenderAll() = 0;
    // Unlocks the contract or buys its next level; a refusal is told by sound, a flash or closing.
    void OnUnlockButtonClick();
    virtual void OnCloseClick() = 0;
    // Restarts the flash of the required level: to the wrong colour and back, with a punch.
    void BumpRequiredLevelLabel();

protected:
    void OnLanguageChanged() override { RenderAll(); }

    // ---- what each kind tells the shared parts ----
    struct LevelsState {
        int level = 0;
        int maxLevel = -1;
        bool unlocked = false;
        // Still locked: the first level is for sale, at the unlock level and price.
        bool canBeUnlock = false;
        // Unlocked with a next level for sale.
        bool canBeUpgrade = false;
        int unlockLevel = 0;
        int upgradeLevel = 0;
        float unlockPrice = 0;
        float upgradePrice = 0;
        const MyGameCurrencyType* currency = nullptr;
        // An empty level table offers nothing to buy.
        bool hasLevels = false;
    };
    virtual bool HasContract() const = 0;
    virtual LevelsState Levels() const = 0;
    // The purchase itself; wasUnlocked tells whether it bought a next level.
    virtual bool Buy(bool& wasUnlocked, BUY_ERROR& error) = 0;
    virtual void OnBought(bool wasUnlocked) { (void)wasUnlocked; }
    // Hides through the facade, which gives the controls back.
    virtual void HideThroughManager() = 0;

    void RenderLevelsDots();
    void RenderUnlockButton();
    void RenderRequiredLevel();
};

// Buys a delivery contract level by level: the rewards per parcel size and the parcels a shipment
// takes, now and at the next level.
class DeliveryContractUpgradeBuyPopup : public ContractPurchasePopup {
public:
    // ---- scene settings ----
    Engine::Ref<Engine::UI::Text> smallPackageRewardLabel;
    Engine::Ref<Engine::UI::Text> mediumPackageRewardLabel;
    Engine::Ref<Engine::UI::Text> bigPackageRewardLabel;
    Engine::Ref<Engine::UI::Text> numberOfPackagesToSendLabel;

    // The contracts are scene assets that outlive every popup.
    DeliveryContract* deliveryContract = nullptr;

    void SetDeliveryContract(DeliveryContract* contract);
    void RenderAll() override;
    void OnCloseClick() override;

protected:
    bool HasContract() const override { return deliveryContract != nullptr; }
    LevelsState Levels() const override;
    bool Buy(bool& wasUnlocked, BUY_ERROR& error) override;
    // A new contract's truck comes from its next delivery day; the message says so for 5 s.
    void OnBought(bool wasUnlocked) override;
    void HideThroughManager() override;

private:
    void RenderPackagesRewards();
};

// Buys an upgrade level by level: what it gives now and at the next level, and its icon.
class UpgradePopup : public ContractPurchasePopup {
public:
    // ---- scene settings ----
    Engine::Ref<Engine::UI::Text> upgradeStatusLabel;
    Engine::Ref<Engine::UI::Image> iconImage;

    // The contracts are scene assets that outlive every popup.
    UpgradeContract* upgradeContract = nullptr;

    void SetUpgradeContract(UpgradeContract* contract);
    void RenderAll() override;
    void OnCloseClick() override;

protected:
    bool HasContract() const override { return upgradeContract != nullptr; }
    LevelsState Levels() const override;
    bool Buy(bool& wasUnlocked, BUY_ERROR& error) override;
    void HideThroughManager() override;

private:
    void RenderUpgradeStatus();
};

}  // namespace Tollmere
