/*
 * Turns polled input into walking and turning of the player. Update samples the input each frame
 * and applies the turn at once, while FixedUpdate moves the capsule with the latest sample. Init
 * has to run before either is of use: it supplies the camera that takes the pitch and reads the
 * speed, which is 0 until then. Later changes arrive through two static events, one for the
 * sensitivity and one for upgraded contracts. Both permission flags start off, so another class
 * has to switch them on.
 */
#include "game/world/player/PlayerMovementController.h"

#include "game/core/SettingsManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/player/PlayerInputSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Format.h"

namespace Tollmere {

using Engine::Vector3;

void PlayerMovementController::Init(PlayerCameraController& cameraController) {
    playerCameraController = Engine::Ref<PlayerCameraController>(cameraController);
    UpdateMoveSpeedFromLevel();
    UpdateRotationSensitivity();
    // A second Init refreshes the camera, speed and sensitivity but must not add the handlers
    // twice, or one change would run them twice.
    if (!subscribed_) {
        SettingsManager::RotationSensitivityChanged.Add(this, &PlayerMovementController::UpdateRotationSensitivity);
        ContractManager::OnUpgradeUpgradeContract.Add(this, &PlayerMovementController::OnUpgradeUpgradeContract);
        subscribed_ = true;
    }
}

void PlayerMovementController::OnDestroy() {
    // The events are static and outlive this object, so a handler left behind would be called on a
    // destroyed controller.
    SettingsManager::RotationSensitivityChanged.Remove(this, &PlayerMovementController::UpdateRotationSensitivity);
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &PlayerMovementController::OnUpgradeUpgradeContract);
}

void PlayerMovementController::OnUpgradeUpgradeContract(UpgradeContract* contract, float) {
    // The null test comes first so that a null contract cannot match a null MoveSpeedContract().
    if (contract && contract == UpgradesContractsManager::MoveSpeedContract()) UpdateMoveSpeedFromLevel();
}

void PlayerMovementController::UpdateMoveSpeedFromLevel() {
    const int level = moveSpeedLevelSource ? moveSpeedLevelSource() : 0;
    const PlayerMovementSpeedLevels* levels = speedLevels.get();
    if (!levels) {
        Engine::Debug::LogError("PlayerMovementController: the player has no speed table; it cannot walk");
        moveSpeed = 0.0f;
        return;
    }
    // Reported but not fatal: GetSpeed below falls back to the last entry, so the player still
    // walks.
    if (level >= levels->LevelCount())
        Engine::Debug::LogError(
            Engine::Format("PlayerMovementController: the player template's speed table has {0} entries, none for "
                           "move-speed level {1}",
                           levels->LevelCount(), level));
    // 18 km/h gives 18 * 1000 / 3600 = 5 m/s.
    moveSpeed = levels->GetSpeed(level) * 1000.0f / 3600.0f;
}

void PlayerMovementController::UpdateRotationSensitivity() {
    if (auto* settings = SettingsManager::Instance()) rotationSensitivity = settings->GetRotationSensitivity();
}

void PlayerMovementController::SetCharacterControllerEnabled(bool value) {
    if (auto* capsule = characterController.get()) capsule->SetEnabled(value);
}

void PlayerMovementController::Update() {
    UpdateInput();
    UpdateRotation();
}

void PlayerMovementController::FixedUpdate() { UpdateMovement(); }

void PlayerMovementController::UpdateInput() {
    auto* input = PlayerInputSystem::Instance();
    // Without an input system both samples become zero, so the player stops instead of walking on
    // with the last one.
    movementInput = input ? input->GetMovementInput() : Engine::Vector2::zero();
    rotationInput = input ? input->GetRotationInput() : Engine::Vector2::zero();
}

void PlayerMovementController::UpdateRotation() {
    if (!allowRotate_) return;
    const Engine::Vector2 r = rotationInput * (rotationSpeed * rotationSensitivity);
    if (r.sqrMagnitude() < 1e-10f) return;
    // Yaw turns the body and pitch only the head, so looking up or down leaves the walking
    // direction level.
    transform().Rotate(Vector3(0.0f, r.x, 0.0f), Engine::Space::Self);
    if (auto* camera = playerCameraController.get()) camera->Rotate(-r.y);
}

void PlayerMovementController::UpdateMovement() {
    Engine::CharacterController* capsule = characterController.get();
    if (!capsule || !capsule->enabled()) return;
    Vector3 v;
    // When walking is not allowed x and z stay 0, but SimpleMove below still runs, so the player
    // goes on falling.
    if (allowMove_) {
        const Vector3 forward = transform().forward();
        const Vector3 right = transform().right();
        v.x = moveSpeed * (movementInput.y * forward.x + movementInput.x * right.x);
        v.z = moveSpeed * (movementInput.y * forward.z + movementInput.x * right.z);
    }
    v.y = capsule->isGrounded() ? 0.0f : Engine::Physics::gravity().y * Engine::Time::fixedDeltaTime();
    capsule->SimpleMove(v);
}

}  // namespace Tollmere
