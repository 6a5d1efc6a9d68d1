#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector4.h"
#include "platform/input/EventSystem.h"

namespace Tollmere {

// A HUD control's rectangle in screen pixels from the bottom-left (x, y, width, height). While
// enabled it answers the UI event system's raycasts with its object, so pointer events reach the
// control's handlers. Higher sortingOrder lies on top. Stands in for the UI toolkit's canvases until
// the game's screens are built on them.
class ScreenRect final : public Engine::Behaviour {
public:
    // Scene settings.
    Engine::Vector4 rect;
    int sortingOrder = 0;

    Engine::Rect ScreenRectangle() const { return {rect.x, rect.y, rect.z, rect.w}; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Input::EventSystem::RaycasterId raycaster = 0;
};

}  // namespace Tollmere
