/*
 * Raises the target's position by height, pitches the view 90 degrees and takes the target's yaw
 * only on request.
 */
#include "platform/minimap/MinimapCamera.h"

namespace Engine::Minimap {

void MinimapCamera::Follow() {
    Transform* t = target_.get();
    if (!t) return;
    float yaw = followRotation ? t->eulerAngles().y : 0.0f;
    transform().SetPositionAndRotation(t->position() + Vector3::up() * height, Quaternion::Euler(90.0f, yaw, 0.0f));
}

}  // namespace Engine::Minimap
