#pragma once

#include "platform/core/Bounds.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace Tollmere {

enum class CalculateBoundsMethod {
    AutomaticRenderers = 0,
    AutomaticColliders = 1,
    CustomRenderers = 2,
    CustomColliders = 3
};

// The local box of an object (centre relative to its position, half-extents) that stacking uses.
class BoundsInfo final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Bounds bounds;
    CalculateBoundsMethod calculateBoundsMethod = CalculateBoundsMethod::AutomaticRenderers;
    std::vector<Engine::Ref<Engine::Render::Renderer>> customBoundsRenderers;
    std::vector<Engine::Ref<Engine::Collider>> customBoundsColliders;

    const Engine::Bounds& GetBounds() const { return bounds; }
    // Measured with the object at the world origin, rounded to 4 places.
    void UpdateBounds();
};

}  // namespace Tollmere
