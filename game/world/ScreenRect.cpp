/*
 * Offers this object as a UI hit for points inside its rectangle while enabled; the callback
 * captures this, so OnDisable has to take it out again.
 */
#include "game/world/ScreenRect.h"

#include "platform/core/SceneObject.h"

namespace Tollmere {

void ScreenRect::OnEnable() {
    raycaster = Engine::Input::EventSystem::AddRaycaster(
        *this, [this](const Engine::Vector2& point, std::vector<Engine::Input::UIRaycastResult>& hits) {
            if (ScreenRectangle().Contains(point)) hits.push_back({&sceneObject(), sortingOrder, 0.0f, 0.0f});
        });
}

void ScreenRect::OnDisable() {
    Engine::Input::EventSystem::RemoveRaycaster(raycaster);
    raycaster = 0;
}

}  // namespace Tollmere
