#pragma once

#include "game/ui/IMenuViewScreen.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector3.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tollmere {

// The full-screen map tab of the menu: tapping delivery and pick-up points puts them on the van's
// route or takes them off, with the counts of both, a band of the fuel the routes need against the
// van's fuel, the auto-GPS offer and a reset of the routes. Shown is raised each time the tab opens.
class MenuViewMapScreen : public Engine::Behaviour, public IMenuViewScreen {
public:
    static inline Engine::Event<> Shown;

    // Scene settings.
    Engine::Ref<Engine::Minimap::MinimapRenderer> minimapRenderer;
    Engine::Ref<Engine::UI::Image> fuelState;
    Engine::Ref<Engine::UI::Image> fuelConsumptionState;
    Engine::Ref<Engine::SceneObject> notEnoughFuelWarning;
    Engine::Ref<Engine::UI::Text> deliveriesLabel;
    Engine::Ref<Engine::UI::Text> pickupsLabel;
    Engine::Ref<Engine::UI::Text> autoGPSCostLabel;

    // The band's horizontal anchors and the warning for a tank and the routes' need, both in litres.
    struct FuelBand {
        float fuel = 0.0f;
        float need = 0.0f;
        float minX = 0.0f;
        float maxX = 0.0f;
        bool notEnoughFuel = true;
    };
    static FuelBand ComputeFuelBand(float fuelAmount, float tankCapacity, float estimatedUsage);

    void Prepare() override;
    void OnShow() override;
    void OnHide() override;
    // A click on the map; the item is none on empty map.
    void OnMapItemClick(Engine::Vector3 worldPosition, Engine::Minimap::MinimapItem* item);
    void OnAutoGpsClick();
    void OnResetClick();

    void RenderFuelElement();
    void RenderTargets();

private:
    void OnRoutesChanged();
    void OnLanguageChanged();
};

}  // namespace Tollmere
