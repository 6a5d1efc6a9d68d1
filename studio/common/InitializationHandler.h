#pragma once

#include "platform/core/SceneBehaviour.h"

namespace VorlGames::VorlMisc::Initialization {

// Placed on an object that carries initialisable components: when the object is created it
// registers them (in the object's component order) with GameInitialization.
class InitializationHandler : public Engine::SceneBehaviour {
protected:
    void Awake() override;
};

}  // namespace VorlGames::VorlMisc::Initialization
