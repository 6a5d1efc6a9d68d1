#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/physics/CharacterController.h"

namespace Tollmere {

// A moving object with a capsule of its own. Nothing drives it yet: it only measures whether it
// stands on ground.
class ObjectMovementController : public Engine::SceneBehaviour {
public:
    // Scene settings.
    bool setMoveSpeedOnAwake = false;
    float moveSpeedKmH = 0.0f;
    float fallSpeed = 0.0f;
    float rotationSpeed = 0.0f;
    Engine::Ref<Engine::CharacterController> characterController;
    float isGroundedDetectionRayDistance = 0.1f;
    float slopedDetectionRayDistance = 0.1f;
    float slopeTolerance = 0.05f;

    // Metres per second.
    float moveSpeed = 0.0f;
    bool isGrounded = false;

    void SetMoveSpeed(float kmH) { moveSpeed = kmH * 1000.0f / 3600.0f; }

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    virtual void UpdateMovement();
    virtual void UpdateRotation() {}

private:
    void UpdateIsGrounded();
};

}  // namespace Tollmere
