#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <memory>

namespace Tollmere {

class Vehicle;

// The tank of the vehicle driven: a fill, "fuel / capacity" and a warning once it runs low. It draws
// every frame, so it is current whenever it shows.
class VehicleFuelElementUI final : public Engine::SceneBehaviour {
public:
    // Scene settings. Sprites are set by code: they are not scene assets.
    Engine::Ref<Engine::UI::Image> fillRatioImage;
    std::shared_ptr<Engine::Render::Sprite> defaultFillRatioSprite;
    std::shared_ptr<Engine::Render::Sprite> warningFillRatioSprite;
    Engine::Ref<Engine::UI::Text> fillRatioText;
    Engine::Ref<Engine::SceneObject> fuelUpWarning;
    float showFuelUpWarningRatio = 0.2f;

    float ShowFuelUpWarningRatio() const { return showFuelUpWarningRatio; }
    void SetVehicle(Vehicle* value);
    // Shown only for a vehicle that uses fuel.
    void UpdateActive();
    // Fuel over capacity, not clamped; what the fill was last handed.
    float FillRatio() const { return fillRatio_; }

protected:
    void Update() override;

private:
    Engine::Ref<Vehicle> vehicle;
    float fillRatio_ = 0.0f;
};

// The condition of the vehicle driven (one minus its damage ratio, kept within 0 to 1) and a warning
// once it is low.
class VehicleDamageElementUI final : public Engine::SceneBehaviour {
public:
    // Scene settings. Sprites are set by code: they are not scene assets.
    Engine::Ref<Engine::UI::Image> fillRatioImage;
    std::shared_ptr<Engine::Render::Sprite> defaultFillRatioSprite;
    std::shared_ptr<Engine::Render::Sprite> warningFillRatioSprite;
    Engine::Ref<Engine::UI::Text> fillRatioText;  // not written
    Engine::Ref<Engine::SceneObject> warning;
    float showWarningRatio = 0.3f;

    float ShowWarningRatio() const { return showWarningRatio; }
    void SetVehicle(Vehicle* value);
    // Shown only for a vehicle that takes damage.
    void UpdateActive();
    float Condition() const { return condition_; }

protected:
    void Update() override;

private:
    Engine::Ref<Vehicle> vehicle;
    float condition_ = 1.0f;
};

}  // namespace Tollmere
