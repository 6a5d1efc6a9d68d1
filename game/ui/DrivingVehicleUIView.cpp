/*
 * Runs the driving screen, from binding the vehicle to handling pedals, map and quick purchases.
 * Showing the screen hands the active vehicle to the gauges, the camera to the minimap and the
 * van's parcels to the cargo texts, then subscribes to language and banner changes; hiding clears
 * the inputs and drops both subscriptions. Each frame prices the refill and the repair and stores
 * the two costs in the view, and the click handlers later charge those stored numbers. Pedal and
 * steering handlers write into the one input record owned by the vehicle controller, so a press
 * lasts until another handler or the hide resets it.
 */
#include "game/ui/DrivingVehicleUIView.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameManager.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Time.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/render/Camera.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Tollmere {

namespace {

// Returns a copy, default-constructed while no settings object exists, so callers can read a price
// without a null check.
GameplaySetting::PremiumValues PremiumPrices() {
    const GameplaySetting* setting = GameplaySetting::Instance();
    return setting ? setting->Premium : GameplaySetting::PremiumValues{};
}

Engine::Vehicles::CarInputs& Inputs() { return *PlayerVehicleController::Inputs(); }

// Compares with the current state first, because the button updates call this every frame and the
// object should be switched on a real change and not on each call. A null object is ignored.
void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool value) {
    if (Engine::SceneObject* o = object.get(); o && o->activeSelf() != value) o->SetActive(value);
}

void SetActive(Engine::UI::Image* image, bool value) {
    if (image && image->sceneObject().activeSelf() != value) image->sceneObject().SetActive(value);
}

// Falls back to the bare number while the currency is not set up, so a button label is never left
// without a price.
std::string PremiumText(int cost) {
    const auto& premium = GameCurrencies::PremiumCurrency;
    return premium ? premium->GetText(static_cast<float>(cost), true, false) : std::to_string(cost);
}

void ShowQuickInfo(const char* key) {
    if (UIManager* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize(key));
}

}  // namespace

// ---- cargo counts ----

void DeliveryCarPackagesStatus::SetPackages(const std::vector<Engine::Ref<Package>>& list, int maxStorageValue) {
    // Copies the list of references, so parcels added to the storage later appear after the next
    // SetPackages, while parcels that have ceased to exist drop out at the next render.
    packages = list;
    maxStorage = maxStorageValue;
    hasList_ = true;
    RenderTexts();
}

void DeliveryCarPackagesStatus::RenderTexts() {
    // Tells "no list yet" from an empty list: a language change before the first SetPackages
    // writes nothing, whereas an empty list renders as 0 out of the maximum.
    if (!hasList_) return;
    int count = 0, toDeliver = 0, pickedUp = 0;
    for (const auto& ref : packages) {
        const Package* package = ref.get();
        if (!package) continue;  // gone since the list was handed over
        ++count;
        // A parcel without an order fills space but belongs to neither kind. Five references with
        // one gone, two deliveries, one pickup and one without an order show 4 used, 2 deliveries
        // and 1 pickup.
        if (!package->DeliveryOrder) continue;
        if (package->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity) ++toDeliver;
        if (package->DeliveryOrder->Type == DeliveryOrderType::PickupFromCity) ++pickedUp;
    }
    SetText(capacity,
            GameText::Localize("UI_CAPACITY") + " " + std::to_string(count) + "/" + std::to_string(maxStorage));
    SetText(deliveries, GameText::Localize("UI_DELIVERIES") + " " + std::to_string(toDeliver));
    SetText(pickups, GameText::Localize("UI_PICKUPS") + " " + std::to_string(pickedUp));
}

// ---- showing ----

Vehicle* DrivingVehicleUIView::ActiveVehicle() {
    PlayerManager* players = PlayerManager::Instance();
    PlayerController* player = players ? players->Player() : nullptr;
    return player ? player->ActiveVehicle() : nullptr;
}

void DrivingVehicleUIView::OnShowEnumeratorStart() {
    UIView::OnShowEnumeratorStart();
    Vehicle* active = ActiveVehicle();
    VehiclesManager* vehicles = VehiclesManager::Instance();
    DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    // Set when the driven vehicle is a delivery car and empty otherwise; the empty reference is
    // what makes both button updates hide their button and highlight. The cargo texts below use
    // `van` instead, so they do not depend on this choice.
    deliveryCarVehicle = Engine::Ref<DeliveryCarVehicle>(dynamic_cast<DeliveryCarVehicle*>(active) ? van : nullptr);

    if (Engine::Minimap::MinimapRenderer* renderer = minimapRenderer.get()) {
        PlayerManager* players = PlayerManager::Instance();
        PlayerController* player = players ? players->Player() : nullptr;
        Engine::Minimap::MinimapCamera* camera = player ? player->MinimapCamera() : nullptr;
        // Assigned on every show, including to null, so the renderer does not keep a camera from
        // an earlier player.
        renderer->mapCamera =
            Engine::Ref<Engine::Render::Camera>(camera ? camera->GetComponent<Engine::Render::Camera>() : nullptr);
        // The map is drawn into its own rectangle, which follows the screen's size.
        if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&renderer->transform()))
            renderer->SetViewRect(rect->screenRect());
    }

    if (VehicleFuelElementUI* gauge = vehicleFuel.get()) {
        gauge->SetVehicle(active);
        gauge->UpdateActive();
    }
    if (VehicleDamageElementUI* gauge = vehicleDamage.get()) {
        gauge->SetVehicle(active);
        gauge->UpdateActive();
    }
    // With no active vehicle the button is hidden. This is decided once per show, not per frame.
    SetActive(resetCarPositionButton, active && active->CanResetPosition());

    // The van's cargo, whichever vehicle is driven.
    if (DeliveryCarPackagesStatus* status = deliveryCarPackagesStatus.get())
        if (const PackagesStorage* storage = van ? van->GetPackagesStorage() : nullptr)
            status->SetPackages(storage->packages, storage->GetMaxStorage());

    // Removing before adding keeps a single registration if the screen is shown again without a
    // hide in between; otherwise one event would run the handler twice.
    GameText::LanguageChanged.Remove(this, &DrivingVehicleUIView::OnLanguageChanged);
    GameText::LanguageChanged.Add(this, &DrivingVehicleUIView::OnLanguageChanged);
    GameManager::BannerAdActiveChanged.Remove(this, &DrivingVehicleUIView::ApplyLayout);
    GameManager::BannerAdActiveChanged.Add(this, &DrivingVehicleUIView::ApplyLayout);
    // The banner may have come or gone while the view was not subscribed, so the current state is
    // applied once by hand.
    ApplyLayout();
}

void DrivingVehicleUIView::OnHideEnumeratorStart() {
    UIView::OnHideEnumeratorStart();
    // A pedal held while the screen goes (the map opened by another finger) never hears its release.
    Inputs() = {};
    // Both subscriptions carry `this`, so they have to end with the screen; the next show makes
    // them again.
    GameText::LanguageChanged.Remove(this, &DrivingVehicleUIView::OnLanguageChanged);
    GameManager::BannerAdActiveChanged.Remove(this, &DrivingVehicleUIView::ApplyLayout);
}

void DrivingVehicleUIView::OnLanguageChanged() {
    // The cargo texts need a push because nothing else redraws them. The price labels are
    // rewritten every frame while their buttons are visible.
    if (DeliveryCarPackagesStatus* status = deliveryCarPackagesStatus.get()) status->RenderTexts();
}

void DrivingVehicleUIView::ApplyLayout() {
    Engine::UI::RectTransform* panel = panelRectTransform.get();
    if (!panel) return;
    const bool banner = GameManager::BannerAdActive();
    const Engine::Vector3& position =
        banner ? bannerActivePanelRectTransformAnchoredPosition : defaultPanelRectTransformAnchoredPosition;
    const Engine::Vector3& size = banner ? bannerActivePanelRectTransformSizeDelta : defaultPanelRectTransformSizeDelta;
    // The settings are three-dimensional vectors, but a panel's anchored position and size take x
    // and y; z is dropped.
    panel->SetAnchoredPosition({position.x, position.y});
    panel->SetSizeDelta({size.x, size.y});
}

// ---- quick-buy buttons ----

void DrivingVehicleUIView::Update() {
    // Fuel and damage change while driving, so costs, labels and highlights are recomputed every
    // frame. The click handlers depend on these results.
    UpdateFuelButton();
    UpdateRepairButton();
}

// `need` runs from 0 for nothing to 1 for everything. The timer belongs to the caller, one per
// button, so the two pulses keep separate phases.
void DrivingVehicleUIView::UpdateHighlight(Engine::UI::Image* highlight, float need, float& timer) const {
    if (!highlight) return;
    // A need exactly at the threshold still counts as low: with 0.65, a need of 0.65 hides the
    // overlay and 0.7 pulses it.
    if (need <= highlightThreshold) {
        SetActive(highlight, false);
        return;
    }
    // Restarting the timer when the overlay comes on makes it fade in from near zero alpha instead
    // of appearing in mid-pulse.
    if (!highlight->sceneObject().activeSelf()) {
        SetActive(highlight, true);
        timer = 0.0f;
    }
    timer += Engine::Time::deltaTime();
    // The cosine is moved from -1..1 to 0..1 and inverted below. At speed 2 and target alpha 0.5 a
    // pulse lasts one second: alpha is 0 at 0 s, 0.25 at 0.25 s, 0.5 at 0.5 s and 0 again at 1 s.
    const float wave = std::cos(timer * std::numbers::pi_v<float> * highlightPulsingSpeed) * 0.5f + 0.5f;
    Engine::Color color = highlight->color;
    // Changes alpha alone, so the colour set in the scene survives.
    color.a = (1.0f - wave) * highlightTargetAlpha;
    highlight->color = color;
}

void DrivingVehicleUIView::UpdateFuelButton() {
    const DeliveryCarVehicle* van = deliveryCarVehicle.get();
    if (!van) {
        SetActive(fuelButton, false);
        SetActive(fuelButtonHighlight.get(), false);
        return;
    }
    const float capacity = van->GetFuelTankCapacity();
    // A tank of no size has nothing missing.
    const float missing = capacity > 0.0f ? 1.0f - std::clamp(van->GetFuelTankAmount() / capacity, 0.0f, 1.0f) : 0.0f;
    // The cast drops the fraction, so the player pays the rounded-down price. With a full price of
    // 10, a tank missing 0.35 costs 3, and one missing 0.05 costs 0, which hides the button.
    fuelPremiumCost = static_cast<int>(missing * static_cast<float>(PremiumPrices().PremiumCostForBuyFuelEmergency));
    SetActive(fuelButton, fuelPremiumCost > 0);
    if (fuelPremiumCost > 0) SetText(fuelButtonLabel, PremiumText(fuelPremiumCost));
    // The highlight follows the missing share rather than the cost, so changing the price does not
    // shift the point where pulsing starts.
    UpdateHighlight(fuelButtonHighlight.get(), missing, fuelHighlightTimer);
}

void DrivingVehicleUIView::UpdateRepairButton() {
    const DeliveryCarVehicle* van = deliveryCarVehicle.get();
    if (!van) {
        SetActive(damageButton, false);
        SetActive(damageButtonHighlight.get(), false);
        return;
    }
    const float ratio = van->GetDamageRatio();
    // The same rounding down as for fuel: a ratio of 0.5 at a full price of 15 costs 7. Slight
    // damage that comes to 0 offers no repair.
    repairPremiumCost =
        static_cast<int>(ratio * static_cast<float>(PremiumPrices().PremiumCostForBuyAutoVehicleRepairEmergency));
    SetActive(damageButton, repairPremiumCost > 0);
    if (repairPremiumCost > 0) SetText(damageButtonLabel, PremiumText(repairPremiumCost));
    UpdateHighlight(damageButtonHighlight.get(), ratio, repairHighlightTimer);
}

void DrivingVehicleUIView::OnFuelButtonClick() {
    Vehicle* active = ActiveVehicle();
    UIManager* ui = UIManager::Instance();
    // An empty tank goes to the emergency popup, which receives the same price and can also offer
    // an ad. Any other case, including no active vehicle, goes on to the direct purchase.
    if (active && active->GetFuelTankAmount() <= 0.0f) {
        if (ui) ui->ShowBuyFuelEmergency(fuelPremiumCost);
        return;
    }
    GameManager* game = GameManager::Instance();
    if (!game) return;
    const int price = fuelPremiumCost;  // what the last frame showed
    // The callback captures the price and not the view: Update may change the stored cost before
    // the answer comes, and the report has to name the amount charged. Refill, message and report
    // all wait for a successful payment.
    game->TrySpendCurrency(GameCurrencies::PremiumCurrency.get(), price, [price] {
        if (VehiclesManager* vehicles = VehiclesManager::Instance()) vehicles->RefillFuelToMax();
        ShowQuickInfo("UI_NO_FUEL_DONE_INFO");
        GameAnalyticsManager::ReportPremiumSpend(GameAnalyticsManager::PremiumSpendSource::BUY_FUEL_FOR_PREMIUM, price);
    });
}

void DrivingVehicleUIView::OnRepairButtonClick() {
    Vehicle* active = ActiveVehicle();
    UIManager* ui = UIManager::Instance();
    // A ratio of 1 or more is a wreck, which ForwardDown refuses to drive, so the popup takes over
    // here as it does for an empty tank.
    if (active && active->GetDamageRatio() >= 1.0f) {
        if (ui) ui->ShowBuyCarRepairEmergency(repairPremiumCost);
        return;
    }
    GameManager* game = GameManager::Instance();
    if (!game) return;
    const int price = repairPremiumCost;
    // The reference is copied because the view's own one is reassigned on every show. It is
    // resolved when the callback runs, so a van gone by then is skipped.
    Engine::Ref<DeliveryCarVehicle> van = deliveryCarVehicle;
    game->TrySpendCurrency(GameCurrencies::PremiumCurrency.get(), price, [price, van] {
        if (DeliveryCarVehicle* v = van.get()) v->Repair();
        ShowQuickInfo("UI_DAMAGED_DELIVERY_CAR_DONE_INFO");
        GameAnalyticsManager::ReportPremiumSpend(GameAnalyticsManager::PremiumSpendSource::BUY_REPAIR_FOR_PREMIUM,
                                                 price);
    });
}

void DrivingVehicleUIView::OnResetCarPositionClick() {
    // Opens the question; the move itself happens when that popup is accepted.
    if (UIManager* ui = UIManager::Instance()) ui->ShowResetCar();
}

// ---- driving ----

void DrivingVehicleUIView::ForwardDown() {
    Vehicle* active = ActiveVehicle();
    // Runs before the damage check and for a null vehicle too, so the controller hears of the
    // press even when the throttle is not set.
    PlayerVehicleController::ThorttleInputDown(active);
    // A wreck does not drive: the repair offer came up instead.
    if (active && active->GetDamageRatio() < 1.0f) Inputs().throttleInput = 1.0f;
}

// Releases without looking at the vehicle, so the throttle is cleared even if the vehicle was
// wrecked or left during the press.
void DrivingVehicleUIView::ForwardUp() { Inputs().throttleInput = 0.0f; }

void DrivingVehicleUIView::BrakeDown() {
    // Set whatever the damage, unlike the throttle. The two are separate fields, so both pedals
    // can be held together.
    Inputs().brakeInput = 1.0f;
    PlayerVehicleController::ThorttleInputDown(ActiveVehicle());
}

void DrivingVehicleUIView::BrakeUp() { Inputs().brakeInput = 0.0f; }
// Both directions share one value, so the last press wins: Left and then Right gives 1, not 0.
void DrivingVehicleUIView::Left() { Inputs().steerInput = -1.0f; }
void DrivingVehicleUIView::Right() { Inputs().steerInput = 1.0f; }
void DrivingVehicleUIView::ResetTurn() { Inputs().steerInput = 0.0f; }

void DrivingVehicleUIView::GetOut() {
    // Does not touch the inputs; they are cleared when the screen hides.
    if (PlayerManager* players = PlayerManager::Instance()) players->TryExitCurrentVehicle();
}

void DrivingVehicleUIView::OnMinimapClick() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowMap();
}

}  // namespace Tollmere
