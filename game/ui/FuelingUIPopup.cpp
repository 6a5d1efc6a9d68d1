/*
 * Runs one purchase of fuel at a pump, from the opening of the window to its closing. Opening
 * copies tank level, capacity and price into fields, sets the slider's range from them and writes
 * the labels; a slider move then recomputes the litres and the sum to pay. Paying in full and
 * paying the reduced price after a rewarded ad both end in CompleteRefuel, which adds the fuel,
 * reports the spending, tells the player and closes. HidePopup is the shared way out and lets go
 * of the pump.
 */
#include "game/ui/FuelingUIPopup.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/MyGameCurrencyType.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Number.h"
#include "studio/localization/GameText.h"

#include <string>

namespace Tollmere {

namespace {
const MyGameCurrencyType* Money() { return GameCurrencies::MoneyCurrency.get(); }
}  // namespace

void FuelingUIPopup::SetGasPump(GasPump* pump) { clickedGasPump = Engine::Ref<GasPump>(pump); }

void FuelingUIPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    auto* vehicles = VehiclesManager::Instance();
    DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    currentFuel = van ? van->GetFuelTankAmount() : 0.0f;
    maxFuel = van ? van->GetFuelTankCapacity() : 0.0f;
    maxToFill = maxFuel - currentFuel;
    auto* station = GasStationManager::Instance();
    fuelPrice = station ? station->FuelPrice() : 0.0f;

    if (auto* s = slider.get()) {
        // Detached while range and value change, so that half-set values can't reach the handler,
        // and so that a second opening does not subscribe twice. With 10 of 40 litres in the tank
        // the slider then ends at 30.
        s->onValueChanged.Remove(this, &FuelingUIPopup::OnSliderValueChanged);
        s->SetMinValue(minToFuel);
        s->SetMaxValue(maxToFill);
        s->SetValue(maxToFill);  // a full tank is offered first
        s->onValueChanged.Add(this, &FuelingUIPopup::OnSliderValueChanged);
    }
    // RenderMain still prints the toPay of the last calculation, so UpdateSliderValues has to come
    // second and replace that text with the new sum.
    RenderMain();
    UpdateSliderValues();
}

void FuelingUIPopup::OnLanguageChanged() {
    RenderMain();
    UpdateSliderValues();
}

void FuelingUIPopup::RenderMain() {
    SetText(carFuelStatusLabel, GameText::Localize("UI_YOUR_CAR_FUEL") + ": " + UIManager::FuelFormat(currentFuel) +
                                    " / " + UIManager::FuelFormat(maxFuel));
    SetText(maxToFuelLabel, GameText::Localize("UI_MAX_TO_FUEL") + ": " + UIManager::FuelFormat(maxToFill));
    SetText(fuelPriceLabel, GameText::Localize("UI_TODAY_FUEL_PRICE") + ":");
    SetText(fuelPriceLabelReal, UIManager::MoneyPriceFormat(fuelPrice));
    SetText(sliderPriceValueLabel, GameText::Localize("UI_TO_PAY") + ":");
    SetText(sliderPriceValueLabelReal, UIManager::MoneyPriceFormat(toPay));
    SetText(sliderMinToFuelLabel, UIManager::FuelFormat(minToFuel));
    SetText(sliderMaxToFuelLabel, UIManager::FuelFormat(maxToFill));

    auto* vehicles = VehiclesManager::Instance();
    // Discount figures are read again at each render, unlike fuel and price, which stay as they
    // were at opening. A ratio of 0.5 is written as 50.
    const float ratio = vehicles ? vehicles->GetFuelingDiscountRatio() : 0.0f;
    const int left = vehicles ? vehicles->GetFuelingDiscountsLeft() : 0;
    const int daily = vehicles ? vehicles->GetDailyFuelingDiscounts() : 0;
    SetText(discountRatioLabel,
            GameText::LocalizeParams(
                "UI_FUELING_DISCOUNT_RATIO",
                {Engine::Number::ToString(ratio * 100.0f, "N0", Engine::CultureInfo::CurrentCulture())}));
    // The sprite is a look and blocks no tap; OnAdDiscountClick checks for itself whether a
    // discount is left.
    if (auto* background = discountButtonBg.get())
        background->sprite = left < 1 ? grayButtonSprite : orangeButtonSprite;
    SetText(availableDiscountsLabel,
            GameText::LocalizeParams("UI_RV_AVAILABLE", {std::to_string(left), std::to_string(daily)}));
}

void FuelingUIPopup::OnSliderValueChanged(float value) {
    (void)value;
    UpdateSliderValues();
}

void FuelingUIPopup::UpdateSliderValues() {
    // Without a slider the popup sells the full amount that fits.
    buyingValue = slider ? slider->value() : maxToFill;
    SetText(sliderValueLabel, UIManager::FuelFormat(buyingValue));
    // Single precision first, then seven significant digits in decimal: what the price has always read.
    const float product = buyingValue * fuelPrice;
    // The rounded sum is what the label shows and what OnAcceptClick charges, so the two agree to
    // the cent.
    toPay = Engine::Decimal::Round(Engine::Decimal::FromFloat(product), 2);
    SetText(sliderPriceValueLabelReal, UIManager::MoneyPriceFormat(toPay));
    auto* vehicles = VehiclesManager::Instance();
    const float ratio = vehicles ? vehicles->GetFuelingDiscountRatio() : 0.0f;
    // The ratio is the share still paid: at 0.7 a sum of 10.00 becomes 7.00.
    SetText(discountedPriceLabel, UIManager::MoneyPriceFormat(toPay * Engine::Decimal::FromFloat(ratio)));
}

void FuelingUIPopup::OnAcceptClick() {
    auto* game = GameManager::Instance();
    if (!game) return;
    const double pay = toPay.ToDouble();
    // The callbacks hold a reference and test it, since the popup may be gone when they run. The
    // sum is fixed here, at the click.
    Engine::Ref<FuelingUIPopup> self(this);
    game->TrySpendCurrency(
        Money(), pay,
        [self, pay] {
            if (auto* popup = self.get()) popup->CompleteRefuel(pay);
        },
        [self] {
            if (auto* popup = self.get()) popup->HidePopup(false);
        });
}

void FuelingUIPopup::OnAdDiscountClick() {
    auto* game = GameManager::Instance();
    auto* vehicles = VehiclesManager::Instance();
    if (!game || !vehicles) return;
    const double pay = toPay.ToDouble() * static_cast<double>(vehicles->GetFuelingDiscountRatio());
    // Checked before the ad, so nobody watches one for a discount that is used up or too dear. The
    // spending below still tests the balance again, because it happens later.
    if (!game->HaveEnoughCurrency(Money(), pay) || !vehicles->IsFuelingDiscountAvailable()) return;
    Engine::Ref<FuelingUIPopup> self(this);
    // A failed or skipped ad leaves the popup open.
    game->ShowRewardedAd(GameManager::RewardedSource::FUEL_DISCOUNT, [self, pay] {
        auto* manager = GameManager::Instance();
        if (!manager || !self) return;
        manager->TrySpendCurrency(
            Money(), pay,
            [self, pay] {
                // Counted only once the money is spent, so an ad followed by a refused payment
                // uses up none of the day's discounts.
                if (auto* saver = GameDataSaver::Instance()) saver->IncrementAdLimitsTodaysFuelDiscounts();
                if (auto* popup = self.get()) popup->CompleteRefuel(pay);
            },
            [self] {
                if (auto* popup = self.get()) popup->HidePopup(false);
            });
    });
}

void FuelingUIPopup::CompleteRefuel(double pay) {
    auto* vehicles = VehiclesManager::Instance();
    if (DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr)
        vehicles->AddFuelToVehicle(*van, buyingValue);
    GameAnalyticsManager::ReportMoneySpend(GameAnalyticsManager::MoneySpendSource::DELIVERY_CAR_FUELING,
                                           static_cast<float>(pay));
    if (auto* ui = UIManager::Instance()) {
        const MyGameCurrencyType* money = Money();
        const std::string price = money ? money->GetText(static_cast<float>(pay), true, true)
                                        : UIManager::MoneyPriceFormat(static_cast<float>(pay));
        ui->ShowQuickInfo(GameText::LocalizeParams("UI_REFUELED_INFO", {UIManager::FuelFormat(buyingValue), price}));
    }
    HidePopup(true);
    if (auto* game = GameManager::Instance())
        game->ShowInterstitialAd(GameManager::InterstitialSource::FUELED_DELIVERY_CAR);
    // Raised last, when the fuel is in and the window has been told to close, so listeners see the
    // finished state.
    OnRefuelComplete.Raise();
}

void FuelingUIPopup::OnCloseClick() { HidePopup(false); }

void FuelingUIPopup::HidePopup(bool setCooldown) {
    if (GasPump* pump = clickedGasPump.get()) {
        if (setCooldown) pump->SetInteractionCooldown(2.0f);
        // Dropped so that a later close can't put a cooldown on a pump from an earlier visit.
        clickedGasPump = {};
    }
    if (auto* ui = UIManager::Instance()) ui->HideFueling();
}

}  // namespace Tollmere
