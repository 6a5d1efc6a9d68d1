/*
 * Implements the stateless helpers that are too long for the header: clamped progress, a random
 * point on a box and a UI test at a screen point.
 */
#include "game/core/Utilities.h"

#include "platform/input/EventSystem.h"
#include "platform/physics/LayerMask.h"

namespace Tollmere {

float Utilities::CalculateProgress01(float value, float min, float max) {
    // Avoids dividing by zero. A reversed range still works: 15 between 20 and 10 gives -5 / -10 =
    // 0.5.
    if (min == max) return 0.5f;
    const float progress = (value - min) / (max - min);
    return progress < 0 ? 0 : (progress > 1 ? 1 : progress);
}

Engine::Vector3 Utilities::RandomPosition(const Engine::Bounds& worldBounds) {
    const Engine::Vector3 min = worldBounds.min(), max = worldBounds.max();
    const float x = Engine::Random::Range(min.x, max.x);
    const float z = Engine::Random::Range(min.z, max.z);
    return {x, max.y, z};
}

bool Utilities::IsPositionOverUI(const Engine::Vector3& position) {
    const auto* eventSystem = Engine::Input::EventSystem::current();
    if (!eventSystem) return true;
    const int uiLayer = Engine::LayerMask::NameToLayer("UI");
    // A hit on another layer does not end the search, so UI behind a world object still counts.
    for (const auto& hit : eventSystem->RaycastAll({position.x, position.y}))
        if (hit.object->layer() == uiLayer) return true;
    return false;
}

}  // namespace Tollmere
