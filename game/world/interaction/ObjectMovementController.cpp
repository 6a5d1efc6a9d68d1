/*
 * Casts a short ray straight down on each physics step and keeps whether it hit in isGrounded; the
 * per-frame rotation update is an empty hook here.
 */
#include "game/world/interaction/ObjectMovementController.h"

#include "platform/physics/Physics.h"

namespace Tollmere {

void ObjectMovementController::Awake() {
    if (setMoveSpeedOnAwake) SetMoveSpeed(moveSpeedKmH);
}

void ObjectMovementController::Update() { UpdateRotation(); }

void ObjectMovementController::FixedUpdate() { UpdateMovement(); }

// The ground check is private, so an override that skips this base version leaves isGrounded
// unchanged.
void ObjectMovementController::UpdateMovement() { UpdateIsGrounded(); }

void ObjectMovementController::UpdateIsGrounded() {
    isGrounded =
        Engine::Physics::Raycast(transform().position(), Engine::Vector3::down(), isGroundedDetectionRayDistance);
}

}  // namespace Tollmere
