#pragma once

#include "game/ui/VehicleGaugesUI.h"
#include "game/ui/framework/UIView.h"
#include "game/world/parcels/Package.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector3.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Tollmere {

class DeliveryCarVehicle;
class Vehicle;

// The van's cargo as the driving screen shows it: how full the hold is and how many of its parcels
// go out to customers and how many were picked up from them.
class DeliveryCarPackagesStatus final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> capacity;
    Engine::Ref<Engine::UI::Text> deliveries;
    Engine::Ref<Engine::UI::Text> pickups;

    // Stores both and renders.
    void SetPackages(const std::vector<Engine::Ref<Package>>& list, int maxStorage);
    // Nothing until a list was set.
    void RenderTexts();

    const std::vector<Engine::Ref<Package>>& Packages() const { return packages; }
    int MaxStorage() const { return maxStorage; }

private:
    std::vector<Engine::Ref<Package>> packages;
    int maxStorage = 0;
    bool hasList_ = false;
};

// The heads-up display while the player drives: pedals, steering, getting out, the minimap, the
// gauges, the van's cargo, the position reset and two quick-buy buttons that refill or repair the
// van for premium currency, priced by how empty or damaged it is and pulsing when the need is high.
// While a banner ad shows, the panel takes its second layout.
class DrivingVehicleUIView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView {
public:
    // Scene settings.
    Engine::Ref<Engine::Minimap::MinimapRenderer> minimapRenderer;
    Engine::Ref<VehicleFuelElementUI> vehicleFuel;
    Engine::Ref<VehicleDamageElementUI> vehicleDamage;
    Engine::Ref<DeliveryCarPackagesStatus> deliveryCarPackagesStatus;
    Engine::Ref<Engine::UI::RectTransform> panelRectTransform;
    Engine::Vector3 defaultPanelRectTransformAnchoredPosition;
    Engine::Vector3 defaultPanelRectTransformSizeDelta;
    Engine::Vector3 bannerActivePanelRectTransformAnchoredPosition;
    Engine::Vector3 bannerActivePanelRectTransformSizeDelta;
    Engine::Ref<Engine::SceneObject> fuelButton;
    Engine::Ref<Engine::UI::Image> fuelButtonHighlight;
    Engine::Ref<Engine::UI::Text> fuelButtonLabel;
    Engine::Ref<Engine::SceneObject> damageButton;
    Engine::Ref<Engine::UI::Image> damageButtonHighlight;
    Engine::Ref<Engine::UI::Text> damageButtonLabel;
    Engine::Ref<Engine::SceneObject> resetCarPositionButton;
    float highlightThreshold = 0.65f;
    float highlightPulsingSpeed = 2.0f;
    float highlightTargetAlpha = 0.5f;

    // ---- state ----
    // The van while it is the vehicle driven.
    Engine::Ref<DeliveryCarVehicle> deliveryCarVehicle;
    int fuelPremiumCost = 0;
    float fuelHighlightTimer = 0.0f;
    int repairPremiumCost = 0;
    float repairHighlightTimer = 0.0f;

    // ---- handlers bound in data ----
    void ForwardDown();
    void ForwardUp();
    void BrakeDown();
    void BrakeUp();
    void Left();
    void Right();
    void ResetTurn();
    void GetOut();
    void OnMinimapClick();
    void OnFuelButtonClick();
    void OnRepairButtonClick();
    void OnResetCarPositionClick();
    void EditorControl() {}

    // The banner layout while a banner ad shows, the default one otherwise.
    void ApplyLayout();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
    void Update() override;

private:
    static Vehicle* ActiveVehicle();
    void OnLanguageChanged();
    void UpdateFuelButton();
    void UpdateRepairButton();
    // Shows the overlay while `need` is over the threshold, pulsing from its first frame on.
    void UpdateHighlight(Engine::UI::Image* highlight, float need, float& timer) const;
};

}  // namespace Tollmere
