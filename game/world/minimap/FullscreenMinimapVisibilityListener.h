#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/scene/BoundEvent.h"

namespace Tollmere {

// Lets scene objects react when the full-screen map opens or closes.
class FullscreenMinimapVisibilityListener : public Engine::SceneBehaviour {
public:
    Engine::BoundEvent onVisible;
    Engine::BoundEvent onNotVisible;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnVisibilityChanged(bool visible);
};

}  // namespace Tollmere
