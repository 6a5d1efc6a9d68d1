#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace Engine::Render {

// A third-person follow rig: every late update it sits `distance` behind its target (on the target's
// horizontal heading) and `height` above it, looking at it. With autoReverse it swings to the front
// while the target drives backwards faster than `reverseSpeed` (m/s, measured from the target's own
// movement), and back once it drives forward again that fast. Its camera is the first one on the rig
// or below it; whoever owns the graphics setting sets that camera's far clip.
class CameraRig : public Behaviour {
public:
    float distance = 6.0f;
    float height = 2.0f;
    bool autoReverse = true;
    float reverseSpeed = 1.0f;

    void SetTarget(Transform& target);
    void RemoveTarget();
    Transform* target() const { return target_.get(); }
    bool reversing() const { return reversing_; }
    Camera* camera() const { return GetComponentInChildren<Camera>(true); }
    // Places the rig now, without waiting for the next late update.
    void Follow();

protected:
    void LateUpdate() override;

private:
    Ref<Transform> target_;
    Vector3 lastTargetPosition_;
    bool reversing_ = false;
};

}  // namespace Engine::Render
