/*
 * Derives the rig's pose from its target in two steps: LateUpdate judges from the target's
 * movement which side to sit on, and Follow places the rig there. The two share reversing_.
 */
#include "platform/render/CameraRig.h"

#include "platform/core/Time.h"

namespace Engine::Render {

void CameraRig::SetTarget(Transform& target) {
    target_ = Ref<Transform>(target);
    // Starting from the current position keeps the distance to an earlier target from being read
    // as speed.
    lastTargetPosition_ = target.position();
    reversing_ = false;
}

void CameraRig::RemoveTarget() {
    target_.Reset();
    reversing_ = false;
}

void CameraRig::LateUpdate() {
    Transform* t = target_.get();
    if (!t) return;
    float dt = Time::deltaTime();
    Vector3 now = t->position();
    Vector3 heading = Vector3(t->forward().x, 0.0f, t->forward().z).normalized();
    if (heading == Vector3::zero()) heading = t->forward();
    if (dt > 0.0f) {
        float forwardSpeed = Vector3::Dot((now - lastTargetPosition_) / dt, heading);
        // Between -reverseSpeed and reverseSpeed neither branch applies and the side is kept, so a
        // halt does not flip the view.
        if (!autoReverse)
            reversing_ = false;
        else if (forwardSpeed < -reverseSpeed)
            reversing_ = true;
        else if (forwardSpeed > reverseSpeed)
            reversing_ = false;
    }
    lastTargetPosition_ = now;
    Follow();
}

void CameraRig::Follow() {
    Transform* t = target_.get();
    if (!t) return;
    Vector3 heading = Vector3(t->forward().x, 0.0f, t->forward().z).normalized();
    if (heading == Vector3::zero()) heading = t->forward();
    if (reversing_) heading = -heading;
    Vector3 at = t->position();
    Vector3 position = at - heading * distance + Vector3::up() * height;
    transform().SetPositionAndRotation(position, Quaternion::LookRotation(at - position));
}

}  // namespace Engine::Render
