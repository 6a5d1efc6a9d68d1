#pragma once

#include "game/world/player/Inputs.h"
#include "platform/core/Vector2.h"
#include "studio/common/Singleton.h"

#include <cstdint>
#include <memory>

namespace Tollmere {

// The one place the game reads the player's inputs: "Move" from the joystick (or keys), the turn
// from the look-around drag area.
class PlayerInputSystem final : public VorlGames::Common::Singleton<PlayerInputSystem> {
public:
    std::unique_ptr<Inputs> inputs;

    // x to the right, y forward.
    Engine::Vector2 GetMovementInput() const;
    // The drag distance in pixels since the previous frame's read. The first read of a frame empties
    // the drag area; later reads in that frame (the player's turn, the controls intro) see the same value.
    Engine::Vector2 GetRotationInput() const;

    bool GetVehicleInputForwardWasPressedThisFrame() const { return Triggered() && Move().y > 0; }
    bool GetVehicleInputForwardWasReleasedThisFrame() const { return Triggered() && Move().y == 0; }
    bool GetVehicleInputBrakeWasPressedThisFrame() const { return Triggered() && Move().y < 0; }
    bool GetVehicleInputBrakeWasReleasedThisFrame() const { return Triggered() && Move().y == 0; }
    bool GetVehicleInputRightWasPressedThisFrame() const { return Triggered() && Move().x > 0; }
    bool GetVehicleInputRightWasReleasedThisFrame() const { return Triggered() && Move().x == 0; }
    bool GetVehicleInputLeftWasPressedThisFrame() const { return Triggered() && Move().x < 0; }
    bool GetVehicleInputLeftWasReleasedThisFrame() const { return Triggered() && Move().x == 0; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Vector2 Move() const;
    bool Triggered() const;

    mutable std::int64_t rotationReadFrame_ = -1;
    mutable Engine::Vector2 rotationThisFrame_;
};

}  // namespace Tollmere
