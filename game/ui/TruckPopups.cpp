/*
 * Runs two popups about a delivery truck: one ships the pick-up hold for a reward, the other moves
 * parcels from the unload piles to the warehouse racks. SetDeliveryTruck fills each with its truck
 * and draws the labels; a click then pays premium currency, acts on the truck or its manager, and
 * hides the popup through UIManager. The shipment popup shares its step and reward fields between
 * the slider, the labels and PayAndShip, so a change to one must keep the others in step.
 */
#include "game/ui/TruckPopups.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameplaySetting.h"
#include "game/core/MyExtensions.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/player/PlayerBase.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <string>

namespace Tollmere {

namespace {

using Analytics = GameAnalyticsManager;

// Falls back to UIManager's plain format when the currency is not set up, so labels still show an
// amount.
std::string MoneyText(float amount) {
    const MyGameCurrencyType* money = GameCurrencies::MoneyCurrency.get();
    return money ? money->GetText(amount, true, false) : UIManager::MoneyPriceFormat(amount);
}

std::string PremiumText(float amount) {
    const MyGameCurrencyType* premium = GameCurrencies::PremiumCurrency.get();
    return premium ? premium->GetText(amount, true, false) : UIManager::IntPriceFormat(amount);
}

void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool value) {
    if (auto* target = object.get()) target->SetActive(value);
}

// Spends premium currency through the game's payment path (sounds included); nothing to pay is paid.
bool SpendPremium(int amount) {
    GameManager* game = GameManager::Instance();
    if (!game) return false;
    // The callback captures this local by reference and the result is read right after the call,
    // so the payment has to be settled before TrySpendCurrency returns; a later callback would
    // write to a dead variable.
    bool paid = false;
    game->TrySpendCurrency(GameCurrencies::PremiumCurrency.get(), amount, [&paid] { paid = true; });
    return paid;
}

}  // namespace

// ---- shipment ----

void DeliveryTruckShipmentPopup::OnShowEnumeratorStart() {
    UIPopup::OnShowEnumeratorStart();
    if (auto* control = slider.get()) {
        // Taking the handler off before adding it keeps a repeated showing from running it twice
        // for each slider move.
        control->onValueChanged.Remove(this, &DeliveryTruckShipmentPopup::OnSliderValueChanged);
        control->onValueChanged.Add(this, &DeliveryTruckShipmentPopup::OnSliderValueChanged);
    }
}

void DeliveryTruckShipmentPopup::OnHideEnumeratorStart() {
    UIPopup::OnHideEnumeratorStart();
    if (auto* control = slider.get())
        control->onValueChanged.Remove(this, &DeliveryTruckShipmentPopup::OnSliderValueChanged);
}

void DeliveryTruckShipmentPopup::SetDeliveryTruck(DeliveryTruck* truck) {
    deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    // A null truck is treated like an empty hold.
    const std::vector<Package*> inside = truck ? truck->GetPackagesInside() : std::vector<Package*>{};
    anyPackageToShipment = !inside.empty();
    SetActive(anyPackageToShipmentContent, anyPackageToShipment);
    SetActive(noPackageToShipmentContent, !anyPackageToShipment);
    auto* accept = acceptButton.get();
    // The slider and its step keep their old values here, which costs nothing: PayAndShip takes
    // its own branch for an empty hold before it looks at the step.
    if (!anyPackageToShipment) {
        rewardValue = 0;
        packagesCount = 0;
        packagesValue = 0;
        SetActive(doubleRewardButton, false);
        // Without the doubling button beside it the accept button moves to the middle; its height
        // is kept.
        if (accept) accept->SetAnchoredPosition({0.0f, accept->anchoredPosition().y});
        return;
    }
    // The slider first: changing its range may report a value, and the values below must win.
    if (auto* control = slider.get()) {
        // Whole numbers make the slider's value a step index from 0 to increaseRewardMaxSteps.
        control->SetWholeNumbers(true);
        control->SetMinValue(0.0f);
        control->SetMaxValue(static_cast<float>(increaseRewardMaxSteps));
        // Notifying here would run OnSliderValueChanged against the reward of the previous truck.
        control->SetValueWithoutNotify(0.0f);
    }
    packagesCount = static_cast<int>(inside.size());
    // The truck cannot be null at this point, as parcels were found inside it.
    const float reward = MyExtensions::RoundToPlaces(truck->GetShipmentReward(), 2);
    packagesValue = reward;
    minRewardValue = reward;
    increaseRewardPremiumCost = 0;
    increaseStep = 0;
    rewardValue = MyExtensions::RoundToPlaces(minRewardValue, 2);
    RenderAllTexts();
    SetActive(doubleRewardButton, true);
    if (accept) accept->SetAnchoredPosition({-190.0f, accept->anchoredPosition().y});
}

void DeliveryTruckShipmentPopup::OnSliderValueChanged(float value) {
    // Each step is worked out from minRewardValue and not from the current reward, so moving back
    // and forth does not compound. With 5% and 1 premium a step, step 3 on a reward of 100 costs 3
    // and gives a factor of 15 * 0.01 + 1 = 1.15, so 115.
    increaseStep = static_cast<int>(value);
    increaseRewardPremiumCost = increaseRewardStepPremiumCost * increaseStep;
    const float factor = static_cast<float>(increaseRewardStepPercentageValue * increaseStep) * 0.01f + 1.0f;
    rewardValue = MyExtensions::RoundToPlaces(minRewardValue * factor, 2);
    RenderAllTexts();
}

void DeliveryTruckShipmentPopup::RenderAllTexts() {
    const DeliveryTruck* truck = deliveryTruck.get();
    // The parcel count and capacity are read from the truck at each draw, while the money values
    // are the ones stored at opening.
    const int inside = truck ? static_cast<int>(truck->GetPackagesInside().size()) : 0;
    const int capacity = truck ? truck->GetMaxPackagesInsideCapacity() : 0;
    SetText(packagesCountLabel,
            Engine::Format("{0}: {1}/{2}", GameText::Localize("UI_PACKAGE_COUNT"), inside, capacity));
    SetText(packagesValueLabel, GameText::Localize("UI_PACKAGE_VALUE") + ": " + MoneyText(packagesValue));
    const DeliveryTrucksManager* trucks = DeliveryTrucksManager::Instance();
    // Without a manager no doublings are left, which also turns the button grey below.
    const int left = trucks ? trucks->GetDoubleRewardsLeft() : 0;
    const int daily = trucks ? trucks->GetDailyDoubleRewards() : 0;
    if (auto* background = doubleRewardButtonBg.get())
        background->sprite = left < 1 ? grayButtonSprite : orangeButtonSprite;
    SetText(availableDoubleRewardsLabel,
            GameText::LocalizeParams("UI_RV_AVAILABLE", {std::to_string(left), std::to_string(daily)}));
    RenderSliderTexts();
}

void DeliveryTruckShipmentPopup::RenderSliderTexts() {
    SetText(costLabel,
            GameText::Localize("UI_COST") + ": " + PremiumText(static_cast<float>(increaseRewardPremiumCost)));
    SetText(rewardLabel, Engine::Format("+{0}%", increaseStep * increaseRewardStepPercentageValue));
    SetText(rewardValueLabel, MoneyText(rewardValue));
    SetText(doubleRewardValueLabel, MoneyText(rewardValue * 2.0f));
}

void DeliveryTruckShipmentPopup::OnAcceptClick() { PayAndShip(false); }

void DeliveryTruckShipmentPopup::OnADoubleRewardClick() {
    const DeliveryTrucksManager* trucks = DeliveryTrucksManager::Instance();
    // The grey button differs only in its sprite and can still be clicked, so the limit is checked
    // again here.
    if (!trucks || trucks->GetDoubleRewardsLeft() < 1) return;
    GameManager* game = GameManager::Instance();
    if (!game) return;
    // The ad finishes later, when the popup may be gone. The callback therefore holds a reference
    // and looks the popup up again instead of keeping a raw pointer.
    Engine::Ref<DeliveryTruckShipmentPopup> self(this);
    auto rewarded = [self] {
        if (DeliveryTruckShipmentPopup* popup = self.get()) popup->PayAndShip(true);
    };
    game->ShowRewardedAd(GameManager::RewardedSource::SHIPMENT_DOUBLE_REWARD, rewarded);
}

void DeliveryTruckShipmentPopup::PayAndShip(bool doubled) {
    // Doubling affects the reward alone; the chosen steps cost the same either way.
    const float reward = doubled ? rewardValue * 2.0f : rewardValue;
    if (!anyPackageToShipment) {
        // An empty hold ships with count 0 and skips payment. SetDeliveryTruck left rewardValue at
        // 0, so doubling would change nothing.
        Ship(reward, 0);
        Hide();
        return;
    }
    const int pay = increaseStep * increaseRewardStepPremiumCost;
    // Payment comes before shipping, so a refused one leaves the parcels in the truck. Step 0 goes
    // the same way with an amount of 0.
    if (!SpendPremium(pay)) {
        Hide();
        return;
    }
    Ship(reward, packagesCount);
    Hide();
    // Step 0 is free and is not reported as a spend.
    if (pay > 0) Analytics::ReportPremiumSpend(Analytics::PremiumSpendSource::DELIVERY_TRUCK_SHIPMENT, pay);
    // Counted here only: the trucks' own shipment does not count doublings.
    if (doubled)
        if (auto* saver = GameDataSaver::Instance()) saver->IncrementAdLimitsTodaysShipmentRewardDoublers();
}

void DeliveryTruckShipmentPopup::OnCloseClick() { Hide(); }

void DeliveryTruckShipmentPopup::Ship(float reward, int count) {
    DeliveryTruck* truck = deliveryTruck.get();
    DeliveryTrucksManager* trucks = DeliveryTrucksManager::Instance();
    if (!truck || !trucks) {
        Engine::Debug::LogWarning("DeliveryTruckShipmentPopup: no truck or trucks manager; nothing shipped", this);
        return;
    }
    trucks->AcceptDeliveryTruckShipment(*truck, reward, count);
}

void DeliveryTruckShipmentPopup::Hide() {
    if (auto* ui = UIManager::Instance()) ui->HideDeliveryTruckShipment();
}

// ---- automatic unload ----

int DeliveryTruckUnloadAutomaticallyPopup::Price() {
    // Without loaded settings the price is the default written in PremiumValues.
    const GameplaySetting* settings = GameplaySetting::Instance();
    return settings ? settings->Premium.PremiumCostForDeliveryTruckUnloadAutomatically
                    : GameplaySetting::PremiumValues{}.PremiumCostForDeliveryTruckUnloadAutomatically;
}

void DeliveryTruckUnloadAutomaticallyPopup::SetDeliveryTruck(DeliveryTruck* truck) {
    deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    RenderTexts();
}

// The message has the count built into it, so a new language needs the whole text made again.
void DeliveryTruckUnloadAutomaticallyPopup::OnLanguageChanged() { RenderTexts(); }

void DeliveryTruckUnloadAutomaticallyPopup::RenderTexts() {
    const DeliveryTruck* truck = deliveryTruck.get();
    const PlayerBase* base = PlayerBase::Instance();
    const int onStacks = truck ? truck->GetPackagesCountOnStacks() : 0;
    const int free = base ? base->GetFreePackagesPlacesCount() : 0;
    // Promises no more than fits: 12 parcels on the piles and 7 free places read as 7.
    SetText(mainLabel,
            GameText::LocalizeParams("UI_UNLOAD_AUTOMATICALLY_MESSAGE", {std::to_string(std::min(onStacks, free))}));
    SetText(premiumValueLabel, PremiumText(static_cast<float>(Price())));
}

void DeliveryTruckUnloadAutomaticallyPopup::OnAcceptClick() {
    const int price = Price();
    GameManager* game = GameManager::Instance();
    // Checked before anything moves, because the charge itself comes only after the move.
    if (!game || !game->HaveEnoughCurrency(GameCurrencies::PremiumCurrency.get(), price)) {
        Hide();
        return;
    }
    DeliveryTruck* truck = deliveryTruck.get();
    // Moving first shows whether anything found a place; the refusal below can then return without
    // a charge.
    const std::vector<Package*> moved =
        truck ? truck->MoveAllPackagesFromStacksToPlayerBaseRacks() : std::vector<Package*>{};
    UIManager* ui = UIManager::Instance();
    if (moved.empty()) {
        if (ui)
            ui->ShowQuickInfo(GameText::Localize("UI_CANT_MOVE_PACKAGES_INFO") + "\n" +
                                  GameText::Localize("UI_CANT_MOVE_PACKAGES_NO_PLACE_INFO"),
                              5.0f);
        Hide();
        return;
    }
    // The price is flat: it does not depend on how many parcels moved.
    if (SpendPremium(price)) {
        if (price > 0) Analytics::ReportPremiumSpend(Analytics::PremiumSpendSource::DELIVERY_TRUCK_AUTO_UNLOAD, price);
    } else {
        Hide();
    }
    if (ui) ui->ShowQuickInfo(GameText::LocalizeParams("UI_TRUCK_UNLOAD_DONE_INFO", {std::to_string(moved.size())}));
    Hide();
}

void DeliveryTruckUnloadAutomaticallyPopup::OnCloseClick() { Hide(); }

void DeliveryTruckUnloadAutomaticallyPopup::Hide() {
    if (auto* ui = UIManager::Instance()) ui->HideDeliveryTruckUnloadAutomatically();
}

}  // namespace Tollmere
