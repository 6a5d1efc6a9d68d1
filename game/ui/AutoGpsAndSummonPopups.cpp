/*
 * Confirms two purchases in premium currency, with the price label and the closing shared by a
 * base popup. Each accept handler fixes the price, checks that the purchase can happen, spends,
 * and reports the spending only once the payment callback has run. The order differs: the GPS tour
 * is planned before the payment, while the truck's summon starts after it.
 */
#include "game/ui/AutoGpsAndSummonPopups.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameManager.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/UIManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "platform/core/Debug.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

namespace {
using Source = GameAnalyticsManager::PremiumSpendSource;

const MyGameCurrencyType* Premium() { return GameCurrencies::PremiumCurrency.get(); }
}  // namespace

// ---- shared ----

void PremiumPurchaseConfirmPopup::Render() {
    auto* label = premiumValueLabel.get();
    const MyGameCurrencyType* premium = Premium();
    if (label && premium) label->text = premium->GetText(static_cast<float>(premiumCost), true, true);
}

void PremiumPurchaseConfirmPopup::OnCloseClick() {
    if (auto* ui = UIManager::Instance()) ui->HidePopup(this);
}

void PremiumPurchaseConfirmPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    Render();
}

void PremiumPurchaseConfirmPopup::OnLanguageChanged() { Render(); }

// ---- auto GPS ----

void BuyAutoGPSConfirmPopup::SetPremiumCost(int value) {
    // Rendered at once, so a price set while the popup is open replaces the old one.
    premiumCost = value;
    Render();
}

void BuyAutoGPSConfirmPopup::OnAcceptClick() {
    const int pay = premiumCost;
    GameManager* game = GameManager::Instance();
    // Checked before planning, so a player who cannot pay gets no tour.
    if (!game || !game->HaveEnoughCurrency(Premium(), pay)) {
        OnCloseClick();
        if (game) game->PlayWrongPaymentSound();
        return;
    }
    MinimapManager* minimap = MinimapManager::Instance();
    if (!minimap || !minimap->AutoGpsPerform()) return;
    bool paid = false;
    // The flag is a local captured by reference and read on the next line, so the callback has to
    // run before TrySpendCurrency returns.
    game->TrySpendCurrency(Premium(), pay, [&paid] { paid = true; });
    if (!paid) return;
    GameAnalyticsManager::ReportPremiumSpend(Source::AUTO_GPS, pay);
    OnCloseClick();
}

// ---- truck summon ----

void BuyDeliveryTruckSummonPopup::SetDeliveryTruck(DeliveryTruck* truck) {
    // Held as a reference and resolved again on accept, so a missing truck is noticed before
    // anything is spent.
    deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
}

void BuyDeliveryTruckSummonPopup::OnShowEnumeratorStart() {
    // The price before the base renders it, so each opening shows the tuning of the moment.
    const GameplaySetting* settings = GameplaySetting::Instance();
    // Without a settings instance the price falls back to the default written in PremiumValues.
    premiumCost = settings ? settings->Premium.PremiumCostForSummonDeliveryTruck
                           : GameplaySetting::PremiumValues{}.PremiumCostForSummonDeliveryTruck;
    PremiumPurchaseConfirmPopup::OnShowEnumeratorStart();
}

void BuyDeliveryTruckSummonPopup::OnAcceptClick() {
    // One copy serves both the spending and the report, so the two amounts agree even if
    // premiumCost changes in between.
    const int pay = premiumCost;
    DeliveryTruck* truck = deliveryTruck.get();
    DeliveryTrucksManager* trucks = DeliveryTrucksManager::Instance();
    GameManager* game = GameManager::Instance();
    // Nothing is taken for a summon that could not start.
    if (!truck || !trucks || !game || trucks->IsSummonSequenceRunning()) {
        Engine::Debug::LogWarning("BuyDeliveryTruckSummonPopup: no truck to summon now; nothing was paid");
        OnCloseClick();
        return;
    }
    bool paid = false;
    game->TrySpendCurrency(Premium(), pay, [&paid] { paid = true; });
    // Closes before the result is looked at, so a refused payment also ends the popup, without a
    // report or a summon.
    OnCloseClick();
    if (!paid) return;
    GameAnalyticsManager::ReportPremiumSpend(Source::DELIVERY_TRUCK_SUMMON, pay);
    trucks->StartSummonDeliveryTruckSequence(*truck);
}

}  // namespace Tollmere
