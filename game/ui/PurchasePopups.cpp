/*
 * Sells a contract's first unlock or its next level, and draws what is for sale. The shared base
 * asks the concrete popup for a LevelsState snapshot and draws the dots, the buy button and the
 * required level from it. A click goes through Buy, which chooses between unlock and upgrade;
 * success redraws and closes the popup, while a refusal is answered according to its error.
 * RenderAll returns early without a contract, and the private render steps of both popups rely on
 * that check.
 */
#include "game/ui/PurchasePopups.h"

#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIButton.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/contracts/UpgradeContract.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

#include <stdexcept>

namespace Tollmere {

namespace {

using Engine::Tweening::Tweens;

constexpr float QuickInfoSeconds = 5.0f;
constexpr float FlashColorSeconds = 0.2f;
constexpr float FlashPunchSeconds = 0.3f;
// Strength of the punch on each axis, about a tenth of the resting scale of 1 that
// RenderRequiredLevel restores.
constexpr float FlashPunch = 0.1f;
constexpr int FlashVibrato = 2;
constexpr float FlashElasticity = 1.0f;

template <class C>
void SetShown(const Engine::Ref<C>& component, bool shown) {
    if (auto* c = component.get()) c->sceneObject().SetActive(shown);
}

// Without a currency the amount becomes an empty text, so callers can pass a contract's currency
// unchecked.
std::string AmountText(const MyGameCurrencyType* currency, float amount, bool addIcon) {
    return currency ? currency->GetText(amount, addIcon, true) : std::string();
}

// A level value as the runtime writes a float by default.
std::string PlainNumber(float value) {
    // The current culture decides the decimal sign, so 1.5 may read as 1,5.
    return Engine::Number::ToString(value, {}, Engine::CultureInfo::CurrentCulture());
}

template <class C>
bool BuyLevel(C& contract, bool& wasUnlocked, BUY_ERROR& error) {
    error = BUY_ERROR::NONE;
    // Read before the purchase, because buying the first level changes the answer and OnBought
    // needs to know which of the two took place.
    wasUnlocked = contract.IsUnlocked();
    // A contract without levels has nothing for sale (and no first level to read).
    if (contract.levels.empty()) return false;
    return wasUnlocked ? ContractManager::BuyUpgrade(contract, error) : ContractManager::BuyUnlock(contract, error);
}

// The state's type is deduced because LevelsState is a protected member of the popup, which a free
// function cannot name.
template <class C>
void FillLevels(const C& contract, auto& state) {
    state.level = contract.Level();
    state.maxLevel = contract.MaxLevel();
    state.unlocked = contract.IsUnlocked();
    state.hasLevels = !contract.levels.empty();
    state.currency = contract.GetUpgradeCurrency();
    // The calls below need a level to read, so an empty table stops here and the remaining fields
    // keep their defaults.
    if (!state.hasLevels) return;
    state.canBeUnlock = contract.CanBeUnlock();
    state.canBeUpgrade = contract.CanBeUpgrade();
    state.unlockLevel = contract.GetUnlockLevel();
    state.unlockPrice = contract.GetUnlockPrice();
    // The next level's requirement and price are asked for only when there is a next level to buy.
    if (state.canBeUpgrade) {
        state.upgradeLevel = contract.GetUpgradeLevel();
        state.upgradePrice = contract.GetUpgradePrice();
    }
}

}  // namespace

// ---- shared ----

void ContractPurchasePopup::RenderLevelsDots() {
    const LevelsState state = Levels();
    for (std::size_t i = 0; i < levelsDots.size(); ++i) {
        Engine::UI::Image* dot = levelsDots[i].get();
        if (!dot) continue;
        const int dotLevel = static_cast<int>(i);
        // The scene may hold more dots than the contract has levels. With six dots, maxLevel 3 and
        // level 1, dots 0 to 3 show, 0 and 1 of them with the active sprite, and dots 4 and 5 are
        // hidden.
        dot->sceneObject().SetActive(dotLevel <= state.maxLevel);
        if (dotLevel <= state.maxLevel) dot->sprite = dotLevel <= state.level ? activateDotSprite : inactivateDotSprite;
    }
}

void ContractPurchasePopup::RenderUnlockButton() {
    const LevelsState state = Levels();
    // A locked contract always offers its first level, even when that is its only one.
    const bool nothingForSale = !state.hasLevels || (state.unlocked && state.level >= state.maxLevel);
    // With maxLevel 2, a locked contract or one unlocked at level 1 shows the button and its
    // price, and one unlocked at level 2 shows the maximum label. An empty level table shows
    // neither.
    SetShown(unlockButton, !nothingForSale);
    SetShown(maxLevelLabel, nothingForSale && state.hasLevels);
    if (nothingForSale) SetText(maxLevelLabel, GameText::Localize("UI_MAX_LEVEL"));
    if (!nothingForSale)
        SetText(unlockButtonLabel,
                AmountText(state.currency, state.unlocked ? state.upgradePrice : state.unlockPrice, true));
}

void ContractPurchasePopup::RenderRequiredLevel() {
    Engine::UI::Text* label = requiredLevelLabel.get();
    if (!label) return;
    // Colour and scale return to rest first, since a flash that was killed midway can leave the
    // label tinted or enlarged.
    label->color = requiredLevelLabelDefaultColor;
    label->transform().SetLocalScale(Engine::Vector3(1, 1, 1));
    const LevelsState state = Levels();
    const bool shown = state.canBeUnlock || state.canBeUpgrade;
    label->sceneObject().SetActive(shown);
    // The number shown is one above the stored level: an unlock level of 4 reads as 5. The unlock
    // is asked about first, because upgradeLevel stays at 0 unless a next level is for sale.
    if (shown)
        label->text = Engine::Format("{0} {1}", GameText::Localize("UI_REQUIRED_LEVEL"),
                                     (state.canBeUnlock ? state.unlockLevel : state.upgradeLevel) + 1);
}

void ContractPurchasePopup::OnUnlockButtonClick() {
    // Buy dereferences the contract unchecked in both popups, so the rest of the click depends on
    // this guard.
    if (!HasContract()) return;
    bool wasUnlocked = false;
    BUY_ERROR error = BUY_ERROR::NONE;
    const bool bought = Buy(wasUnlocked, error);
    GameManager* game = GameManager::Instance();
    if (bought) {
        if (game) game->PlayCompletePaymentSound();
        OnBought(wasUnlocked);
        RenderAll();
        HideThroughManager();
        return;
    }
    if (game) game->PlayWrongPaymentSound();
    // A player level that is too low keeps the popup open, because the flash plays on its own
    // label, while a lack of currency closes it. NONE covers the empty level table, where BuyLevel
    // refuses without a reason and the sound is the only answer.
    switch (error) {
        case BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL: BumpRequiredLevelLabel(); break;
        case BUY_ERROR::NOT_ENOUGH_CURRENCY: HideThroughManager(); break;
        case BUY_ERROR::NONE: break;
    }
}

void ContractPurchasePopup::BumpRequiredLevelLabel() {
    Engine::UI::Text* label = requiredLevelLabel.get();
    if (!label) return;
    // The colour tween runs on the label and the punch on its transform, so both need stopping.
    // The redraw then resets them, and a second tap starts from rest instead of punching a label
    // that is already enlarged.
    Tweens::Kill(*label);
    Tweens::Kill(label->transform());
    RenderRequiredLevel();
    // The way back is targeted at the label too, so a restart stops it as well.
    Engine::Ref<Engine::UI::Text> target(label);
    const Engine::Color back = requiredLevelLabelDefaultColor;
    // The callback captures a reference and a copied colour instead of the popup, so it does
    // nothing if the label is gone after the first 0.2 s. The colour takes 0.4 s there and back,
    // and the punch beside it ends after 0.3 s.
    Tweens::GraphicColor(*label, requiredLevelLabelWrongColor, FlashColorSeconds).OnComplete([target, back] {
        if (Engine::UI::Text* l = target.get()) Tweens::GraphicColor(*l, back, FlashColorSeconds);
    });
    Tweens::PunchScale(label->transform(), Engine::Vector3(FlashPunch, FlashPunch, FlashPunch), FlashPunchSeconds,
                       FlashVibrato, FlashElasticity);
}

// ---- delivery contract ----

void DeliveryContractUpgradeBuyPopup::SetDeliveryContract(DeliveryContract* contract) {
    // Null is accepted: RenderAll then leaves the popup as last drawn, and a click on the buy
    // button returns at once.
    deliveryContract = contract;
    RenderAll();
}

// Without a contract the default state goes out, whose maxLevel of -1 and missing levels hide
// every dot and the buy button.
ContractPurchasePopup::LevelsState DeliveryContractUpgradeBuyPopup::Levels() const {
    LevelsState state;
    if (deliveryContract) FillLevels(*deliveryContract, state);
    return state;
}

void DeliveryContractUpgradeBuyPopup::RenderAll() {
    if (!deliveryContract) return;
    SetText(headerLabel, deliveryContract->GetDisplayName());
    RenderLevelsDots();
    RenderUnlockButton();
    SetText(descriptionLabel, deliveryContract->GetDisplayDescription());
    RenderRequiredLevel();
    RenderPackagesRewards();
}

void DeliveryContractUpgradeBuyPopup::RenderPackagesRewards() {
    const DeliveryContract& contract = *deliveryContract;
    if (contract.levels.empty()) return;
    const MyGameCurrencyType* currency = contract.GetUpgradeCurrency();
    const int level = contract.Level();
    // An increase needs an owned level to compare with and a next one to read, so a locked or
    // fully upgraded contract shows plain amounts. Level + 1 is asked for only under this flag.
    const bool increase = contract.IsUnlocked() && !contract.IsMaxLevel();
    const std::pair<const Engine::Ref<Engine::UI::Text>*, PackageSize> sizes[] = {
        {&smallPackageRewardLabel, PackageSize::Small},
        {&mediumPackageRewardLabel, PackageSize::Medium},
        {&bigPackageRewardLabel, PackageSize::Big},
    };
    for (const auto& [label, size] : sizes) {
        // A reward of 12 now and 15 at the next level reads as 12 (+3), with the icon on the first
        // amount only.
        const float now = contract.GetPackageBaseRewardForSize(size, level);
        std::string text = AmountText(currency, now, true);
        if (increase)
            text += " <color=#008000>(+" +
                    AmountText(currency, contract.GetPackageBaseRewardForSize(size, level + 1) - now, false) +
                    ")</color>";
        SetText(*label, std::move(text));
    }
    const int parcels = contract.GetMaxShipmentPackages(level);
    SetText(numberOfPackagesToSendLabel, increase ? Engine::Format("{0} <color=#008000>(+{1})</color>", parcels,
                                                                   contract.GetMaxShipmentPackages(level + 1) - parcels)
                                                  : Engine::Format("{0}", parcels));
}

bool DeliveryContractUpgradeBuyPopup::Buy(bool& wasUnlocked, BUY_ERROR& error) {
    return BuyLevel(*deliveryContract, wasUnlocked, error);
}

void DeliveryContractUpgradeBuyPopup::OnBought(bool wasUnlocked) {
    const DeliveryContract& contract = *deliveryContract;
    std::string message;
    // A first unlock is registered with the trucks and gets a two-line message with the next
    // delivery day; a later level gets a single line.
    if (!wasUnlocked) {
        if (auto* trucks = DeliveryTrucksManager::Instance()) trucks->RegisterDeliveryContractUnlock(contract);
        message = GameText::LocalizeParams("UI_UNLOCK_DELIVERY_CONTRACT_INFO_1", {contract.GetDisplayName()}) + "\n" +
                  GameText::LocalizeParams("UI_UNLOCK_DELIVERY_CONTRACT_INFO_2",
                                           {GameTimeManager::GetDayLocalized(contract.GetNextDeliveryDay())});
    } else {
        message = GameText::LocalizeParams("UI_UPGRADE_DELIVERY_CONTRACT_INFO", {contract.GetDisplayName()});
    }
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(message, QuickInfoSeconds);
}

void DeliveryContractUpgradeBuyPopup::HideThroughManager() {
    if (auto* ui = UIManager::Instance()) ui->HideDeliveryContractUpgradeBuy();
}

void DeliveryContractUpgradeBuyPopup::OnCloseClick() { HideThroughManager(); }

// ---- upgrade ----

void UpgradePopup::SetUpgradeContract(UpgradeContract* contract) {
    upgradeContract = contract;
    RenderAll();
}

ContractPurchasePopup::LevelsState UpgradePopup::Levels() const {
    LevelsState state;
    if (upgradeContract) FillLevels(*upgradeContract, state);
    return state;
}

void UpgradePopup::RenderAll() {
    if (!upgradeContract) return;
    SetText(headerLabel, upgradeContract->GetDisplayName());
    RenderUpgradeStatus();
    RenderLevelsDots();
    RenderUnlockButton();
    SetText(descriptionLabel, upgradeContract->GetDisplayDescription());
    if (auto* icon = iconImage.get()) icon->sprite = upgradeContract->iconSprite;
    RenderRequiredLevel();
}

void UpgradePopup::RenderUpgradeStatus() {
    const UpgradeContract& contract = *upgradeContract;
    const std::string upgradeText = contract.GetDisplayUpgrade();
    auto* upgrades = UpgradesContractsManager::Instance();
    // Without the manager or any level there is no value to look up, so the upgrade's text stands
    // alone.
    if (!upgrades || contract.levels.empty()) {
        SetText(upgradeStatusLabel, upgradeText);
        return;
    }
    // The label is written only once the values it needs are known, so a throw for the next level
    // also falls back to the plain text. The handler takes std::logic_error and its kin, such as
    // std::out_of_range; other exceptions pass through.
    try {
        const float value = upgrades->GetUpgradeContractLevelValue(contract, contract.Level());
        if (contract.IsMaxLevel()) {
            SetText(upgradeStatusLabel, Engine::Format("{0} {1}", upgradeText, PlainNumber(value)));
        } else {
            // The step is the difference of two looked-up values: 10 now and 15 next read as 10
            // (+5).
            const float next = upgrades->GetUpgradeContractLevelValue(contract, contract.Level() + 1);
            SetText(upgradeStatusLabel, Engine::Format("{0} {1} <color=#008000>(+{2})</color>", upgradeText,
                                                       PlainNumber(value), PlainNumber(next - value)));
        }
    } catch (const std::logic_error& error) {
        // An upgrade the manager has no value for: the rest of the popup still draws.
        Engine::Debug::LogError(error.what());
        SetText(upgradeStatusLabel, upgradeText);
    }
}

bool UpgradePopup::Buy(bool& wasUnlocked, BUY_ERROR& error) { return BuyLevel(*upgradeContract, wasUnlocked, error); }

void UpgradePopup::HideThroughManager() {
    if (auto* ui = UIManager::Instance()) ui->HideUpgradeContract();
}

// Closing by hand takes the same way as closing after a purchase, through UIManager; without one
// the popup stays as it is.
void UpgradePopup::OnCloseClick() { HideThroughManager(); }

}  // namespace Tollmere
