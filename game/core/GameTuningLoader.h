#pragma once

#include "platform/core/SceneBehaviour.h"

namespace Tollmere {

// Placed in the game scene: when the scene starts, the tuning assets are loaded, checked and applied
// to the scene's components (GameTuning::ApplyToScene), ahead of the ordered start-up that reads them.
class GameTuningLoader final : public Engine::SceneBehaviour {
protected:
    void Start() override;
};

}  // namespace Tollmere
