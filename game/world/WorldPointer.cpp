/*
 * Finds the topmost screen control under a point, feeds that answer to the pointer events while
 * the system is enabled, and tells world code whether a point is covered by UI.
 */
#include "game/world/WorldPointer.h"

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/LayerMask.h"

namespace Tollmere {

Engine::SceneObject* ScreenEventSystem::Raycast(const Engine::Vector2& screenPosition) {
    Engine::SceneObject* best = nullptr;
    int bestOrder = 0;
    for (ScreenRect* control : Engine::Object::FindObjectsOfType<ScreenRect>()) {
        if (!control->isActiveAndEnabled() || !control->ScreenRectangle().Contains(screenPosition)) continue;
        // With equal sortingOrder the control found later wins.
        if (!best || control->sortingOrder >= bestOrder) {
            best = &control->sceneObject();
            bestOrder = control->sortingOrder;
        }
    }
    return best;
}

void ScreenEventSystem::OnEnable() {
    // The first enabled system stays current; a second one leaves it in place, and OnDisable
    // clears the reference only for its holder.
    if (!current) current = Engine::Ref<ScreenEventSystem>(this);
    raycaster = Engine::Input::PointerEvents::AddRaycaster([](const Engine::Vector2& p) { return Raycast(p); });
}

void ScreenEventSystem::OnDisable() {
    Engine::Input::PointerEvents::RemoveRaycaster(raycaster);
    raycaster = 0;
    if (current.get() == this) current.Reset();
}

bool WorldPointer::IsPositionOverUI(const Engine::Vector3& position) {
    if (!ScreenEventSystem::Current()) return true;
    Engine::SceneObject* hit = ScreenEventSystem::Raycast({position.x, position.y});
    return hit && hit->layer() == Engine::LayerMask::NameToLayer("UI");
}

}  // namespace Tollmere
