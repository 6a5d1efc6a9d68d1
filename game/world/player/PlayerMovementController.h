#pragma once

#include "game/world/player/PlayerMovementSpeedLevels.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector2.h"
#include "platform/physics/CharacterController.h"

#include <functional>

namespace Tollmere {

class PlayerCameraController;
class UpgradeContract;

// Walking (in the fixed step, at the move-speed upgrade's speed) and turning (per pixel of drag).
class PlayerMovementController final : public Engine::SceneBehaviour {
public:
    // Where the move-speed upgrade's current level comes from; level 0 until the upgrades join.
    static inline std::function<int()> moveSpeedLevelSource;

    // Scene settings.
    Engine::Ref<Engine::CharacterController> characterController;
    // Degrees per pixel of drag.
    float rotationSpeed = 0.2f;
    Engine::Ref<PlayerMovementSpeedLevels> speedLevels;

    Engine::Vector2 movementInput;
    Engine::Vector2 rotationInput;
    Engine::Ref<PlayerCameraController> playerCameraController;
    float rotationSensitivity = 1.0f;
    // Metres per second.
    float moveSpeed = 0.0f;

    void Init(PlayerCameraController& cameraController);
    // From km/h.
    void SetMoveSpeed(float moveSpeedKmH) { moveSpeed = moveSpeedKmH * 1000.0f / 3600.0f; }
    void SetAllowMove(bool value) { allowMove_ = value; }
    void SetAllowRotate(bool value) { allowRotate_ = value; }
    void SetAllowMoveAndRotate(bool move, bool rotate) {
        allowMove_ = move;
        allowRotate_ = rotate;
    }
    void SetCharacterControllerEnabled(bool value);
    void UpdateRotationSensitivity();
    bool AllowMove() const { return allowMove_; }
    bool AllowRotate() const { return allowRotate_; }
    PlayerMovementSpeedLevels* SpeedLevels() const { return speedLevels.get(); }

protected:
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void UpdateInput();
    void UpdateRotation();
    void UpdateMovement();
    void UpdateMoveSpeedFromLevel();
    void OnUpgradeUpgradeContract(UpgradeContract* contract, float price);

    bool allowMove_ = false;
    bool allowRotate_ = false;
    bool subscribed_ = false;
};

}  // namespace Tollmere
