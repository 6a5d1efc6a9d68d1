#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Vector2.h"
#include "platform/input/PointerEvents.h"

#include <vector>

namespace Engine::UI {

class Graphic;

// Lets its canvas take pointer input: while it is enabled, the raycast-target graphics its canvas
// draws can be hit. Each one registers with the pointer events; of all UI raycasters only the one
// owning the topmost graphic under a point answers, so the draw order decides across canvases.
class GraphicRaycaster : public Behaviour {
public:
    // UI raycasters ask before the world's.
    static constexpr int kPointerOrder = -100;

    struct Hit {
        Graphic* graphic = nullptr;
        GraphicRaycaster* raycaster = nullptr;
    };
    // Every graphic under the point that some enabled raycaster can hit, topmost first (the last
    // drawn, in hierarchy order, is on top).
    static std::vector<Hit> RaycastAll(const Vector2& screenPosition);
    // The object of the topmost such graphic, or none.
    static SceneObject* RaycastTopmost(const Vector2& screenPosition);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Input::PointerEvents::RaycasterId registration_ = 0;
};

}  // namespace Engine::UI
