/*
 * Drives the popups that sell fuel, repairs and a position reset. In the purchase popups,
 * accepting starts a currency payment and watching starts a rewarded ad; the service or repair is
 * given inside the success callback, followed by a message and the close, while failure just
 * closes. Those answers may arrive after the popup is gone, so the callbacks hold a reference they
 * check before closing and copies of any price they need. Showing a popup or changing the language
 * redraws its texts.
 */
#include "game/ui/EmergencyPopups.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/vehicles/VehiclesManager.h"

#include <string>

namespace Tollmere {

namespace {

using Premium = GameAnalyticsManager::PremiumSpendSource;
using Rewarded = GameAnalyticsManager::RewardedSource;

// Without a currency object the amount is still formatted, through the UI manager's price format,
// so the label does not stay empty.
std::string CurrencyText(const std::shared_ptr<const MyGameCurrencyType>& currency, float amount, bool optionalDigits) {
    return currency ? currency->GetText(amount, true, optionalDigits)
                    : UIManager::FloatPriceFormat(amount, optionalDigits);
}

void ShowQuickInfo(const char* key) {
    if (UIManager* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize(key));
}

void EmergencyRefill() {
    if (VehiclesManager* vehicles = VehiclesManager::Instance()) vehicles->MakeEmergencyRefill();
}

void RepairVan() {
    // Looks the van up when called, not when the purchase starts, because payment and ad callbacks
    // may run later.
    VehiclesManager* vehicles = VehiclesManager::Instance();
    if (DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr) van->Repair();
}

// Closes the popup if it is still there; a reward granted after it went stays granted.
template <class P>
void CloseIfAlive(const Engine::Ref<P>& popup) {
    if (P* p = popup.get()) p->OnCloseClick();
}

// Pays `price` of premium currency: `paid` then the close on success, the close alone on failure.
template <class P, class F>
void PayPremium(P& popup, int price, F paid) {
    GameManager* game = GameManager::Instance();
    if (!game) {
        popup.OnCloseClick();
        return;
    }
    // The callbacks must hold this reference and not `popup`, which could dangle by the time the
    // payment is answered. `paid` receives it and has to close the popup itself.
    Engine::Ref<P> self(&popup);
    game->TrySpendCurrency(
        GameCurrencies::PremiumCurrency.get(), price, [self, paid] { paid(self); }, [self] { CloseIfAlive(self); });
}

// A rewarded ad: `rewarded` on completion, the close on failure or when no ad can be asked for. The
// answer may come after the popup went.
template <class P, class F>
void WatchAd(P& popup, Rewarded source, F rewarded) {
    GameManager* game = GameManager::Instance();
    Engine::Ref<P> self(&popup);
    // Without a game manager the call is skipped and `asked` is false, the same as when the ad is
    // refused. The close then happens below, so the popup does not wait for an answer that will
    // not come.
    const bool asked = game && game->ShowRewardedAd(
                                   source, [self, rewarded] { rewarded(self); }, [self] { CloseIfAlive(self); });
    // Goes through the reference again, since the popup may already have gone during the call
    // above.
    if (!asked) CloseIfAlive(self);
}

GameplaySetting::PremiumValues PremiumPrices() {
    const GameplaySetting* setting = GameplaySetting::Instance();
    return setting ? setting->Premium : GameplaySetting::PremiumValues{};
}

}  // namespace

// ---- fuel emergency ----

void BuyFuelEmergencyPopup::SetPremiumCost(int value) {
    // The price is handed in by whoever opens the popup and drawn at once, so the order of setting
    // the price and showing the popup does not matter for the label.
    premiumCost = value;
    Render();
}

void BuyFuelEmergencyPopup::Render() {
    SetText(mainLabel, GameText::Localize("UI_NO_FUEL_MESSAGE"));
    SetText(premiumValueLabel, CurrencyText(GameCurrencies::PremiumCurrency, static_cast<float>(premiumCost), false));
}

void BuyFuelEmergencyPopup::OnAcceptClick() {
    // Copied so that the amount charged and the amount reported agree even if SetPremiumCost is
    // called before the answer.
    const int price = premiumCost;
    PayPremium(*this, price, [price](const Engine::Ref<BuyFuelEmergencyPopup>& self) {
        // The refill depends on neither the popup nor the view behind it, so a paid player gets
        // the fuel even when the popup has closed meanwhile.
        EmergencyRefill();
        ShowQuickInfo("UI_NO_FUEL_DONE_INFO");
        CloseIfAlive(self);
        GameAnalyticsManager::ReportPremiumSpend(Premium::BUY_EMERGENCY_FUEL, price);
    });
}

void BuyFuelEmergencyPopup::OnWatchClick() {
    // The ad gives the same refill as the payment but captures no price and reports no premium
    // spend.
    WatchAd(*this, Rewarded::EMERGENCY_FUEL, [](const Engine::Ref<BuyFuelEmergencyPopup>& self) {
        EmergencyRefill();
        ShowQuickInfo("UI_NO_FUEL_DONE_INFO");
        CloseIfAlive(self);
    });
}

void BuyFuelEmergencyPopup::OnCloseClick() {
    if (UIManager* ui = UIManager::Instance()) ui->HideBuyFuelEmergency();
}

void BuyFuelEmergencyPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    // Redrawn at every show, because the texts may date from an earlier language or price.
    Render();
}

void BuyFuelEmergencyPopup::OnLanguageChanged() { Render(); }

// ---- repair emergency ----

void BuyCarRepairEmergencyPopup::SetPremiumCost(int value) {
    premiumCost = value;
    Render();
}

void BuyCarRepairEmergencyPopup::Render() {
    // Writes the price alone, unlike the fuel popup, which also sets its message here.
    SetText(premiumValueLabel, CurrencyText(GameCurrencies::PremiumCurrency, static_cast<float>(premiumCost), false));
}

void BuyCarRepairEmergencyPopup::OnAcceptClick() {
    const int price = premiumCost;
    PayPremium(*this, price, [price](const Engine::Ref<BuyCarRepairEmergencyPopup>& self) {
        // The repair comes first and finds the van on its own, so it does not rely on `self` still
        // being alive.
        RepairVan();
        ShowQuickInfo("UI_DAMAGED_DELIVERY_CAR_DONE_INFO");
        CloseIfAlive(self);
        GameAnalyticsManager::ReportPremiumSpend(Premium::BUY_EMERGENCY_REPAIR, price);
    });
}

void BuyCarRepairEmergencyPopup::OnWatchClick() {
    WatchAd(*this, Rewarded::EMERGENCY_REPAIR, [](const Engine::Ref<BuyCarRepairEmergencyPopup>& self) {
        RepairVan();
        ShowQuickInfo("UI_DAMAGED_DELIVERY_CAR_DONE_INFO");
        CloseIfAlive(self);
    });
}

void BuyCarRepairEmergencyPopup::OnCloseClick() {
    if (UIManager* ui = UIManager::Instance()) ui->HidePopup(this);
}

void BuyCarRepairEmergencyPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    Render();
}

void BuyCarRepairEmergencyPopup::OnLanguageChanged() { Render(); }

// ---- the mechanic's repair ----

void BuyCarRepairPopup::Render() { SetText(valueLabel, CurrencyText(GameCurrencies::MoneyCurrency, moneyCost, true)); }

void BuyCarRepairPopup::OnAcceptClick() {
    GameManager* game = GameManager::Instance();
    if (!game) {
        OnCloseClick();
        return;
    }
    // Follows the same steps as PayPremium, but with the money currency and a price that may have
    // a fraction. The copy keeps the charge and the report equal.
    const float price = moneyCost;
    Engine::Ref<BuyCarRepairPopup> self(this);
    game->TrySpendCurrency(
        GameCurrencies::MoneyCurrency.get(), price,
        [self, price] {
            RepairVan();
            GameAnalyticsManager::ReportMoneySpend(GameAnalyticsManager::MoneySpendSource::DELIVERY_CAR_REPAIR, price);
            ShowQuickInfo("UI_DAMAGED_DELIVERY_CAR_DONE_INFO");
            CloseIfAlive(self);
        },
        [self] { CloseIfAlive(self); });
}

void BuyCarRepairPopup::OnCloseClick() {
    if (UIManager* ui = UIManager::Instance()) ui->HidePopup(this);
}

void BuyCarRepairPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    VehiclesManager* vehicles = VehiclesManager::Instance();
    const DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    // Worked out once per show, so the player pays the figure on the label even if the damage
    // changes while the popup is open. Without a van the cost is 0.
    moneyCost = van ? vehicles->GetVehicleRepairMoneyCost(*van) : 0.0f;
    Render();
}

void BuyCarRepairPopup::OnLanguageChanged() { Render(); }

// ---- position reset ----

void ResetCarPositionPopup::Render() {
    // The price is read from the settings at each render and not stored in the popup, so there is
    // no cost to set before showing it.
    SetText(mainLabel, GameText::Localize("UI_RESET_CAR_POSITION_MESSAGE"));
    SetText(premiumValueLabel,
            CurrencyText(GameCurrencies::PremiumCurrency,
                         static_cast<float>(PremiumPrices().PremiumCostForDeliveryCarResetPosition), false));
}

void ResetCarPositionPopup::OnAcceptClick() {
    // The move is made directly, with no callback to wait for. The popup hides afterwards even if
    // there is no minimap manager to carry it out.
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->MovePlayerToClosestRoutePosition();
    if (UIManager* ui = UIManager::Instance()) ui->HideResetCar();
}

void ResetCarPositionPopup::OnCloseClick() {
    // Closing leaves the vehicle where it stands.
    if (UIManager* ui = UIManager::Instance()) ui->HideResetCar();
}

void ResetCarPositionPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    Render();
}

void ResetCarPositionPopup::OnLanguageChanged() { Render(); }

}  // namespace Tollmere
