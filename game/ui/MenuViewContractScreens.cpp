/*
 * Fills the menu's two contract tabs with rows and carries out the purchases made from them. A
 * screen's Prepare takes the contract list from its manager and HandContracts pairs it with the
 * rows by index; each row then keeps a shared pointer to its contract, subscribes to language
 * changes and draws itself. Later redraws come from a language change, from a purchase made in
 * that row and, for upgrades, from opening the tab. A row without a contract draws nothing, so
 * Render may be called on it at any time.
 */
#include "game/ui/MenuViewContractScreens.h"

#include "game/ui/LabelText.h"
#include "game/ui/framework/UIButton.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

#include <stdexcept>
#include <string>

namespace Tollmere {

namespace {

void SetShown(const Engine::Ref<Engine::UI::Text>& label, bool shown) {
    if (auto* l = label.get()) l->sceneObject().SetActive(shown);
}

// A contract without a currency gives empty text, which clears the label instead of leaving an old
// price in it.
std::string Price(const MyGameCurrencyType* currency, float amount) {
    return currency ? currency->GetText(amount, true, true) : std::string();
}

// Levels count from zero in the contracts and from one on screen: a required level of 4 is shown
// as 5.
std::string RequiredLevel(int playerLevel) {
    return Engine::Format("{0} {1}", GameText::Localize("UI_REQUIRED_LEVEL"), playerLevel + 1);
}

// The name, level and buy button, shared by both kinds of row.
template <class C>
void RenderButton(const C& contract,
                  const Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton>& button,
                  const Engine::Ref<Engine::UI::Text>& buttonLabel, const Engine::Ref<Engine::UI::Text>& priceLabel) {
    const bool unlocked = contract.IsUnlocked();
    // The maximum is asked for only once the contract is unlocked, so a locked one still offers
    // its unlock whatever IsMaxLevel would answer.
    const bool last = unlocked && contract.IsMaxLevel();
    SetText(buttonLabel, GameText::Localize(last ? "UI_MAX_LEVEL" : unlocked ? "UI_UPGRADE" : "UI_UNLOCK"));
    // Both calls run in every state, not only at the maximum, so a row that is later given another
    // contract gets its button and price back.
    if (auto* b = button.get()) b->SetInteractable(!last);
    SetShown(priceLabel, !last);
    // Unlocking and upgrading have separate prices but share the upgrade currency. At the maximum
    // neither price is asked for, and the hidden label keeps its old text.
    if (!last)
        SetText(priceLabel, Price(contract.GetUpgradeCurrency(),
                                  unlocked ? contract.GetUpgradePrice() : contract.GetUnlockPrice()));
}

template <class C>
bool Buy(C& contract) {
    // The unlock state is read at the click, so one button first unlocks and then upgrades. The
    // error code stays here; callers learn only whether the purchase went through.
    BUY_ERROR error = BUY_ERROR::NONE;
    return contract.IsUnlocked() ? ContractManager::BuyUpgrade(contract, error)
                                 : ContractManager::BuyUnlock(contract, error);
}

// Contract i to row i. A scene with too few rows shows what fits and says so once.
template <class Row, class C, class Assign>
void HandContracts(const char* screenType, const Engine::Component& screen, const std::vector<Engine::Ref<Row>>& rows,
                   const std::vector<std::shared_ptr<C>>& contracts, Assign assign) {
    if (contracts.size() > rows.size())
        Engine::Debug::LogError(Engine::Format("{0} '{1}': {2} contracts but only {3} rows; the rest are not shown",
                                               screenType, screen.sceneObject().name(),
                                               static_cast<int>(contracts.size()), static_cast<int>(rows.size())));
    // With 5 contracts and 3 rows, contracts 0 to 2 are handed out. An empty row reference uses up
    // its index: its contract is skipped, not moved to the next row, so the pairing by index
    // holds. Rows beyond the last contract are left untouched.
    for (std::size_t i = 0; i < contracts.size() && i < rows.size(); ++i)
        if (Row* row = rows[i].get()) assign(*row, contracts[i]);
}

}  // namespace

// ---- delivery contract row ----

void DeliveryContractElementUI::SetDeliveryContract(std::shared_ptr<DeliveryContract> contract) {
    deliveryContract = std::move(contract);
    // Removing first keeps a single subscription when the row is given a contract again; otherwise
    // one language change would redraw it several times.
    GameText::LanguageChanged.Remove(this, &DeliveryContractElementUI::Render);
    GameText::LanguageChanged.Add(this, &DeliveryContractElementUI::Render);
    Render();
}

void DeliveryContractElementUI::Render() {
    if (deliveryContract) RenderAll();
}

void DeliveryContractElementUI::RenderAll() {
    const DeliveryContract& contract = *deliveryContract;
    const bool unlocked = contract.IsUnlocked();
    SetText(headerLabel, contract.GetDisplayName());
    // Both numbers are shifted to count from one: Level 0 with MaxLevel 4 reads 1/5.
    SetText(levelLabel, unlocked ? Engine::Format("{0} {1}/{2}", GameText::Localize("UI_LEVEL"), contract.Level() + 1,
                                                  contract.MaxLevel() + 1)
                                 : GameText::Localize("UI_LOCKED"));
    RenderButton(contract, unlockButton, unlockButtonLabel, unlockButtonPriceLabel);
    SetText(descriptionLabel, contract.GetDisplayDescription());
    const MyGameCurrencyType* currency = contract.GetUpgradeCurrency();
    SetText(smallPackageRewardLabel, Price(currency, contract.GetPackageBaseRewardForSize(PackageSize::Small)));
    SetText(mediumPackageRewardLabel, Price(currency, contract.GetPackageBaseRewardForSize(PackageSize::Medium)));
    SetText(bigPackageRewardLabel, Price(currency, contract.GetPackageBaseRewardForSize(PackageSize::Big)));
    // A locked contract names the level for its unlock, an unlocked one the level for its next
    // upgrade. At the maximum this label stays visible with its own text, while an upgrade row
    // hides it.
    if (!unlocked)
        SetText(requiredLevelLabel, RequiredLevel(contract.GetUnlockLevel()));
    else if (!contract.IsMaxLevel())
        SetText(requiredLevelLabel, RequiredLevel(contract.GetUpgradeLevel()));
    else
        SetText(requiredLevelLabel, GameText::Localize("UI_MAX_LEVEL"));
}

void DeliveryContractElementUI::OnUnlockButtonClick() {
    // A refused purchase changes nothing in the row. After a successful one only this row is
    // redrawn.
    if (deliveryContract && Buy(*deliveryContract)) Render();
}

// ---- upgrade contract row ----

void UpgradeContractElementUI::SetUpgradeContract(std::shared_ptr<UpgradeContract> contract) {
    upgradeContract = std::move(contract);
    GameText::LanguageChanged.Remove(this, &UpgradeContractElementUI::Render);
    GameText::LanguageChanged.Add(this, &UpgradeContractElementUI::Render);
    Render();
}

void UpgradeContractElementUI::Render() {
    if (upgradeContract) RenderAll();
}

void UpgradeContractElementUI::RenderAll() {
    const UpgradeContract& contract = *upgradeContract;
    SetText(headerLabel, contract.GetDisplayName());
    std::string value;
    // Without a manager, or when it throws a logic_error such as out_of_range, value stays empty
    // and the label shows the upgrade's name alone. Other kinds of exception pass through to the
    // caller.
    if (auto* upgrades = UpgradesContractsManager::Instance()) {
        try {
            value = Engine::Number::ToString(upgrades->GetUpgradeContractLevelValue(contract, contract.Level()), {},
                                             Engine::CultureInfo::CurrentCulture());
        } catch (const std::logic_error& error) {
            // An upgrade the manager has no value for: the row still draws.
            Engine::Debug::LogError(error.what());
        }
    }
    SetText(upgradeStatusLabel, Engine::Format("{0} {1}", contract.GetDisplayUpgrade(), value));
    // Dot i stands for level i. With MaxLevel 3 and Level 1, dots 0 to 3 are shown, 0 and 1 of
    // them with the active sprite, and dots from 4 on are hidden.
    for (std::size_t i = 0; i < levelsDots.size(); ++i) {
        Engine::UI::Image* dot = levelsDots[i].get();
        if (!dot) continue;
        const int dotLevel = static_cast<int>(i);
        dot->sceneObject().SetActive(dotLevel <= contract.MaxLevel());
        dot->sprite = dotLevel <= contract.Level() ? activateDotSprite : inactivateDotSprite;
    }
    RenderButton(contract, unlockButton, unlockButtonLabel, unlockButtonPriceLabel);
    SetText(descriptionLabel, contract.GetDisplayDescription());
    if (auto* icon = iconImage.get()) icon->sprite = contract.iconSprite;
    if (!contract.IsUnlocked()) {
        // Shown explicitly because the maximum-level branch below switches the label's object off,
        // and setting the text alone would not bring it back.
        SetShown(requiredLevelLabel, true);
        SetText(requiredLevelLabel, RequiredLevel(contract.GetUnlockLevel()));
    } else if (!contract.IsMaxLevel()) {
        SetShown(requiredLevelLabel, true);
        SetText(requiredLevelLabel, RequiredLevel(contract.GetUpgradeLevel()));
    } else {
        SetShown(requiredLevelLabel, false);
    }
    if (auto* at = upgradeAtImage.get()) at->sprite = contract.mapSprite;
}

void UpgradeContractElementUI::OnUnlockButtonClick() {
    if (upgradeContract && Buy(*upgradeContract)) Render();
}

// ---- screens ----

void MenuViewUpgradeContractsScreen::Prepare() {
    if (auto* upgrades = UpgradesContractsManager::Instance()) SetUpgradeContracts(upgrades->GetAllContracts());
}

void MenuViewUpgradeContractsScreen::OnShow() {
    // Opening the tab redraws each row, so changes made while it was closed, which raise no redraw
    // here, are picked up.
    for (const auto& row : upgradeContractElements)
        if (auto* r = row.get()) r->Render();
}

void MenuViewUpgradeContractsScreen::SetUpgradeContracts(
    const std::vector<std::shared_ptr<UpgradeContract>>& contracts) {
    HandContracts(
        "MenuViewUpgradeContractsScreen", *this, upgradeContractElements, contracts,
        [](UpgradeContractElementUI& row, const std::shared_ptr<UpgradeContract>& c) { row.SetUpgradeContract(c); });
}

void MenuViewDeliveryContractsScreen::Prepare() {
    // This screen does nothing when shown, so the drawing done here lasts until a language change
    // or a purchase in the row.
    if (auto* deliveries = DeliveryContractsManager::Instance()) SetDeliveryContracts(deliveries->GetAllContracts());
}

void MenuViewDeliveryContractsScreen::SetDeliveryContracts(
    const std::vector<std::shared_ptr<DeliveryContract>>& contracts) {
    HandContracts(
        "MenuViewDeliveryContractsScreen", *this, deliveryContractElements, contracts,
        [](DeliveryContractElementUI& row, const std::shared_ptr<DeliveryContract>& c) { row.SetDeliveryContract(c); });
}

}  // namespace Tollmere
