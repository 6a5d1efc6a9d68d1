#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Engine::Minimap {

// Keeps its object (which carries the map's camera) `height` above its target, looking straight
// down, north up or turned with the target's heading. Without a target it stays where it is, as the
// full-screen map's camera does.
class MinimapCamera : public Behaviour {
public:
    float height = 100.0f;
    bool followRotation = false;

    void SetTarget(Transform* target) { target_ = Ref<Transform>(target); }
    Transform* target() const { return target_.get(); }
    void Follow();

protected:
    void LateUpdate() override { Follow(); }

private:
    Ref<Transform> target_;
};

}  // namespace Engine::Minimap
