/*
 * Tilts the camera by an offset in degrees, holds it between the two limits and can attach it to a
 * socket.
 */
#include "game/world/player/PlayerCameraController.h"

namespace Tollmere {

void PlayerCameraController::Rotate(float rotationOffset) {
    Engine::Transform& t = transform();
    t.Rotate(Engine::Vector3(rotationOffset, 0.0f, 0.0f), Engine::Space::Self);
    t.SetLocalEulerAngles({GetClampedCameraRotation(t.localEulerAngles().x), 0.0f, 0.0f});
}

float PlayerCameraController::GetClampedCameraRotation(float a) const {
    while (a < 0.0f) a += 360.0f;
    while (a > 360.0f) a -= 360.0f;
    // Angles from 180 up look upwards: with an up limit of 300, -80 wraps to 280 and becomes 300,
    // while -10 wraps to 350 and stays.
    if (a >= 180.0f && a < maxCameraAngleUp) return maxCameraAngleUp;
    if (a < 180.0f && a > maxCameraAngleDown) return maxCameraAngleDown;
    return a;
}

void PlayerCameraController::SetSocket(Engine::Transform& socket) {
    Engine::Transform& t = transform();
    t.SetParent(&socket, false);
    t.SetLocalPositionAndRotation(Engine::Vector3::zero(), Engine::Quaternion::identity());
}

}  // namespace Tollmere
