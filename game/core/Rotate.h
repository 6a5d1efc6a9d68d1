#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"

namespace VorlGames::VorlMisc {

// Spins its object by fixed Euler angles every frame (so the speed follows the frame rate).
class Rotate final : public Engine::SceneBehaviour {
public:
    Engine::Vector3 directions{0, 0, 0};
    Engine::Space space = Engine::Space::Self;

protected:
    void Update() override;
};

}  // namespace VorlGames::VorlMisc
