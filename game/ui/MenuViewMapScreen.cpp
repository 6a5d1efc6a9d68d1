/*
 * Runs the menu's full-screen map tab: it shows the fuel against what the planned routes need,
 * counts the destinations and passes taps on to the minimap manager. Prepare ties the renderer to
 * the camera and to the click handler, which stays connected while the tab is hidden. OnShow
 * redraws everything and then subscribes to route, language and menu-closing events; OnHide drops
 * those subscriptions. In between, the screen changes no route itself: it asks the manager and
 * redraws when RoutesChanged is raised.
 */
#include "game/ui/MenuViewMapScreen.h"

#include "game/core/GameCurrencies.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <string>

namespace Tollmere {

namespace {
// The bar of needed fuel reaches this far past the fuel level, so it shows even for short routes.
constexpr float FuelBandLead = 0.1f;

VorlGames::VorlUI::Runtime::Scripts::Components::UIView* Menu() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->GetMenuView() : nullptr;
}
}  // namespace

// All results are fractions of the tank. With 30 fuel in a tank of 60 and 12 needed, fuel is 0.5,
// need 0.2, and the band runs from 0.3 to 0.6. With 45 needed, need is 0.75, the lower end stops
// at 0 and notEnoughFuel is set.
MenuViewMapScreen::FuelBand MenuViewMapScreen::ComputeFuelBand(float fuelAmount, float tankCapacity,
                                                               float estimatedUsage) {
    FuelBand band;
    // A tank of no size holds nothing: an empty tank, not a division by zero.
    if (tankCapacity > 0.0f) {
        band.fuel = std::clamp(fuelAmount / tankCapacity, 0.0f, 1.0f);
        band.need = std::clamp(estimatedUsage / tankCapacity, 0.0f, 1.0f);
    }
    // A full tank would put the end at 1.1; the clamp keeps the band inside the bar.
    band.maxX = std::clamp(band.fuel + FuelBandLead, 0.0f, 1.0f);
    band.minX = std::clamp(band.fuel - band.need, 0.0f, 1.0f);
    // Equality counts as not enough, so a route that would use the last drop sets the flag, and so
    // does an empty tank with no route. A need larger than the tank is clamped to 1, which is
    // still never below fuel.
    band.notEnoughFuel = band.need >= band.fuel;
    return band;
}

void MenuViewMapScreen::Prepare() {
    MinimapManager* minimap = MinimapManager::Instance();
    Engine::Minimap::MinimapCamera* camera = minimap ? minimap->FullScreenMinimapCamera() : nullptr;
    Engine::Minimap::MinimapRenderer* renderer = minimapRenderer.get();
    // Nothing can be drawn or tapped without a renderer, so setup ends here. A missing camera is
    // milder: it is reported, and the clicks are still connected.
    if (!renderer) {
        Engine::Debug::LogWarning("MenuViewMapScreen: no map renderer to draw the map with", this);
        return;
    }
    if (camera)
        renderer->mapCamera = Engine::Ref<Engine::Render::Camera>(camera->GetComponent<Engine::Render::Camera>());
    else
        Engine::Debug::LogWarning("MenuViewMapScreen: no full-screen minimap camera to draw the map with", this);
    // The click carries a position and an item, which a data-bound call cannot pass on.
    renderer->ItemClicked.Remove(this, &MenuViewMapScreen::OnMapItemClick);
    renderer->ItemClicked.Add(this, &MenuViewMapScreen::OnMapItemClick);
}

void MenuViewMapScreen::OnShow() {
    MinimapManager* minimap = MinimapManager::Instance();
    if (minimap) minimap->OnFullScreenMinimapShow();
    // Taps are read against the map's own rectangle, which follows the screen's size.
    if (Engine::Minimap::MinimapRenderer* renderer = minimapRenderer.get())
        if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&renderer->transform()))
            renderer->SetViewRect(rect->screenRect());
    // The price is written only when the tab is shown. Without loaded settings it comes from a
    // default-constructed PremiumValues, the same fallback OnAutoGpsClick uses, so the label and
    // the confirmation agree.
    if (const auto& premium = GameCurrencies::PremiumCurrency) {
        const GameplaySetting* settings = GameplaySetting::Instance();
        const int cost =
            settings ? settings->Premium.PremiumCostForAutoGPS : GameplaySetting::PremiumValues{}.PremiumCostForAutoGPS;
        SetText(autoGPSCostLabel, premium->GetText(static_cast<float>(cost), true, true));
    }
    // Drawn in full on each showing, since route changes are not heard while the tab is hidden.
    RenderFuelElement();
    RenderTargets();
    Shown.Raise();

    if (auto* menu = Menu()) {
        // The menu can close with this tab still selected, when no tab switch would call OnHide.
        // Removing before adding matters here and below: MenuView's SetTabActive sets the toggle,
        // which may already lead to OnShow, and then calls OnShow itself.
        menu->OnHideStart.Remove(this, &MenuViewMapScreen::OnHide);
        menu->OnHideStart.Add(this, &MenuViewMapScreen::OnHide);
    }
    MinimapManager::RoutesChanged.Remove(this, &MenuViewMapScreen::OnRoutesChanged);
    MinimapManager::RoutesChanged.Add(this, &MenuViewMapScreen::OnRoutesChanged);
    GameText::LanguageChanged.Remove(this, &MenuViewMapScreen::OnLanguageChanged);
    GameText::LanguageChanged.Add(this, &MenuViewMapScreen::OnLanguageChanged);
}

// May run without an earlier OnShow, because MenuView hides each screen at its first showing, and
// may run twice for one closing. Each step has to bear that.
void MenuViewMapScreen::OnHide() {
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->OnFullScreenMinimapHide();
    if (auto* menu = Menu()) menu->OnHideStart.Remove(this, &MenuViewMapScreen::OnHide);
    MinimapManager::RoutesChanged.Remove(this, &MenuViewMapScreen::OnRoutesChanged);
    GameText::LanguageChanged.Remove(this, &MenuViewMapScreen::OnLanguageChanged);
}

void MenuViewMapScreen::OnMapItemClick(Engine::Vector3, Engine::Minimap::MinimapItem* item) {
    auto* gameItem = item ? item->GetComponent<GameMinimapItem>() : nullptr;
    // Taps on empty map, on items without a GameMinimapItem and on items that are not clickable
    // now are ignored.
    if (!gameItem || !gameItem->MinimapItemIsClickable()) return;
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->OnRouteDestinationMinimapClick(gameItem);
}

void MenuViewMapScreen::OnAutoGpsClick() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    const GameplaySetting* settings = GameplaySetting::Instance();
    ui->ShowBuyAutoGpsConfirm(settings ? settings->Premium.PremiumCostForAutoGPS
                                       : GameplaySetting::PremiumValues{}.PremiumCostForAutoGPS);
}

void MenuViewMapScreen::OnResetClick() {
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->ClearRoutes();
}

void MenuViewMapScreen::RenderFuelElement() {
    const VehiclesManager* vehicles = VehiclesManager::Instance();
    const DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    const MinimapManager* minimap = MinimapManager::Instance();
    // A missing van counts as a tank of zero capacity and a missing minimap as no fuel needed, so
    // the bar is still drawn.
    const FuelBand band =
        ComputeFuelBand(van ? van->GetFuelTankAmount() : 0.0f, van ? van->GetFuelTankCapacity() : 0.0f,
                        minimap ? minimap->GetAllRoutesEstimatedFuelUsage() : 0.0f);
    if (Engine::UI::Image* image = fuelState.get()) image->SetFillAmount(band.fuel);
    if (Engine::UI::Image* image = fuelConsumptionState.get())
        if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&image->transform())) {
            // Only the horizontal anchors move; the vertical ones are read back and kept. A band
            // from 0.3 to 0.6 spans that part of the parent's width.
            rect->SetAnchorMin({band.minX, rect->anchorMin().y});
            rect->SetAnchorMax({band.maxX, rect->anchorMax().y});
        }
    if (Engine::SceneObject* warning = notEnoughFuelWarning.get()) warning->SetActive(band.notEnoughFuel);
}

void MenuViewMapScreen::RenderTargets() {
    int deliveries = 0, pickups = 0;
    // Counted afresh from the whole list each time, so the numbers cannot drift from the routes.
    // Other item types are left out, and without a manager both labels show 0.
    if (const MinimapManager* minimap = MinimapManager::Instance())
        for (const GameMinimapItem* item : minimap->RouteDestinations()) {
            if (item->Type() == GameMinimapItemTypes::Delivery) ++deliveries;
            if (item->Type() == GameMinimapItemTypes::Pickup) ++pickups;
        }
    SetText(deliveriesLabel, GameText::Localize("UI_DELIVERIES") + " " + std::to_string(deliveries));
    SetText(pickupsLabel, GameText::Localize("UI_PICKUPS") + " " + std::to_string(pickups));
}

void MenuViewMapScreen::OnRoutesChanged() {
    RenderFuelElement();
    RenderTargets();
}

// The fuel display has no text of its own, so a new language needs only the two count labels
// rewritten.
void MenuViewMapScreen::OnLanguageChanged() { RenderTargets(); }

}  // namespace Tollmere
