/*
 * Turns a vehicle's fuel and damage into a fill amount and a low-level warning, read afresh from
 * the vehicle at each update. SetVehicle only stores the reference, so call UpdateActive after it
 * to show or hide the gauge for the new vehicle. Update does not touch that visibility and, with
 * no vehicle or one that lacks the feature, keeps the last values drawn.
 */
#include "game/ui/VehicleGaugesUI.h"

#include "game/ui/UIManager.h"
#include "game/world/vehicles/Vehicle.h"

#include <algorithm>

namespace Tollmere {

namespace {
// The warning object and sprite below the warning ratio, the default sprite otherwise.
void ShowWarning(bool on, const Engine::Ref<Engine::SceneObject>& warning, Engine::UI::Image* image,
                 const std::shared_ptr<Engine::Render::Sprite>& warningSprite,
                 const std::shared_ptr<Engine::Render::Sprite>& defaultSprite) {
    // Switches the object only when its state differs, since this runs at each update.
    if (Engine::SceneObject* object = warning.get(); object && object->activeSelf() != on) object->SetActive(on);
    if (image) image->sprite = on ? warningSprite : defaultSprite;
}
}  // namespace

void VehicleFuelElementUI::SetVehicle(Vehicle* value) { vehicle = Engine::Ref<Vehicle>(value); }

void VehicleFuelElementUI::UpdateActive() {
    const Vehicle* v = vehicle.get();
    sceneObject().SetActive(v && v->UseFuel());
}

void VehicleFuelElementUI::Update() {
    const Vehicle* v = vehicle.get();
    if (!v || !v->UseFuel()) return;
    const float fuel = v->GetFuelTankAmount();
    const float capacity = v->GetFuelTankCapacity();
    // A tank of no size reads as empty rather than as a division by zero.
    fillRatio_ = capacity > 0.0f ? fuel / capacity : 0.0f;
    Engine::UI::Image* image = fillRatioImage.get();
    if (image) image->SetFillAmount(fillRatio_);
    if (Engine::UI::Text* text = fillRatioText.get())
        text->text = UIManager::FuelFormat(fuel, false) + " / " + UIManager::FuelFormat(capacity, false);
    // The limit itself does not warn: at the default 0.2, 10 of 50 shows no warning and 9 of 50
    // (0.18) does. A capacity of zero gives 0 and so warns.
    ShowWarning(fillRatio_ < showFuelUpWarningRatio, fuelUpWarning, image, warningFillRatioSprite,
                defaultFillRatioSprite);
}

void VehicleDamageElementUI::SetVehicle(Vehicle* value) { vehicle = Engine::Ref<Vehicle>(value); }

void VehicleDamageElementUI::UpdateActive() {
    const Vehicle* v = vehicle.get();
    sceneObject().SetActive(v && v->UseDamage());
}

void VehicleDamageElementUI::Update() {
    const Vehicle* v = vehicle.get();
    if (!v || !v->UseDamage()) return;
    // A damage ratio of 0.75 leaves 0.25, below the default limit of 0.3; a ratio of 1.2 would
    // give -0.2 and is held at 0.
    condition_ = std::clamp(1.0f - v->GetDamageRatio(), 0.0f, 1.0f);
    Engine::UI::Image* image = fillRatioImage.get();
    if (image) image->SetFillAmount(condition_);
    ShowWarning(condition_ < showWarningRatio, warning, image, warningFillRatioSprite, defaultFillRatioSprite);
}

}  // namespace Tollmere
