#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Vector2.h"
#include "platform/input/EventSystem.h"

#include <vector>

namespace Engine::UI {

class Graphic;

// Lets its canvas take pointer input: while it is enabled, the raycast-target graphics its canvas
// draws can be hit. Each one registers with the event system and reports its canvas's graphics under
// a point with their place in the draw order, so the merge puts the last drawn on top across canvases.
class GraphicRaycaster : public Behaviour {
public:
    struct Hit {
        Graphic* graphic = nullptr;
        GraphicRaycaster* raycaster = nullptr;
        int drawIndex = 0;  // among every graphic of the loaded scenes, in draw order
    };
    // Every graphic under the point that some enabled raycaster can hit, topmost first (the last
    // drawn is on top: by canvas sorting order, then hierarchy order).
    static std::vector<Hit> RaycastAll(const Vector2& screenPosition);
    // The object of the topmost such graphic, or none.
    static SceneObject* RaycastTopmost(const Vector2& screenPosition);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Input::EventSystem::RaycasterId registration_ = 0;
};

}  // namespace Engine::UI
