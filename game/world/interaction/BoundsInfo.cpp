/*
 * Measures a box around the object's renderers or colliders and stores it relative to the object's
 * position. UpdateBounds moves the object to the origin to measure and puts it back before
 * returning; rotation and scale are left as they are, so they shape the result.
 */
#include "game/world/interaction/BoundsInfo.h"

#include "game/core/MyExtensions.h"

namespace Tollmere {

void BoundsInfo::UpdateBounds() {
    Engine::Transform& t = transform();
    const Engine::Vector3 remembered = t.position();
    t.SetPosition(Engine::Vector3::zero());

    // Starts as a point at the object's position, so that point is always inside the box: a lone
    // renderer spanning y 1 to 2 gives 0 to 2, centre 1, half-extent 1. With nothing to measure
    // the extents stay zero.
    Engine::Bounds box(t.position(), Engine::Vector3::zero());
    auto grow = [&box](const Engine::Bounds& b) { box.Encapsulate(b); };
    switch (calculateBoundsMethod) {
        case CalculateBoundsMethod::AutomaticRenderers:
            for (auto* r : GetComponentsInChildren<Engine::Render::Renderer>()) grow(r->bounds());
            break;
        case CalculateBoundsMethod::AutomaticColliders:
            for (auto* c : GetComponentsInChildren<Engine::Collider>()) grow(c->bounds());
            break;
        case CalculateBoundsMethod::CustomRenderers:
            for (const auto& r : customBoundsRenderers)
                if (r) grow(r->bounds());
            break;
        case CalculateBoundsMethod::CustomColliders:
            for (const auto& c : customBoundsColliders)
                if (c) grow(c->bounds());
            break;
    }
    bounds.center = MyExtensions::RoundToPlaces(box.center - t.position(), 4);
    bounds.extents = MyExtensions::RoundToPlaces(box.extents, 4);
    t.SetPosition(remembered);
}

}  // namespace Tollmere
