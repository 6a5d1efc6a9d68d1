#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"
#include "platform/input/PointerEvents.h"

namespace Tollmere {

// A screen control's rectangle in pixels from the bottom-left (x, y, width, height): what the
// game's pointer raycaster finds under a touch. Higher sortingOrder lies on top.
class ScreenRect final : public Engine::Behaviour {
public:
    // Scene settings.
    Engine::Vector4 rect;
    int sortingOrder = 0;

    Engine::Rect ScreenRectangle() const { return {rect.x, rect.y, rect.z, rect.w}; }
};

// The scene's pointer event system for the HUD's screen controls: while it is enabled, touches reach
// the object of the topmost ScreenRect under them.
class ScreenEventSystem final : public Engine::Behaviour {
public:
    static ScreenEventSystem* Current() { return current.get(); }
    // The topmost active screen control under the point, or none.
    static Engine::SceneObject* Raycast(const Engine::Vector2& screenPosition);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Engine::Ref<ScreenEventSystem> current;
    Engine::Input::PointerEvents::RaycasterId raycaster = 0;
};

struct WorldPointer {
    // True while no event system exists; otherwise whether a control on the "UI" layer lies under
    // the point.
    static bool IsPositionOverUI(const Engine::Vector3& position);
};

}  // namespace Tollmere
