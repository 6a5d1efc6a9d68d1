#pragma once

#include "platform/core/SceneBehaviour.h"

namespace VorlGames::VorlMisc {

// Sets the app's frame-rate target when its object is created.
class TargetFrameRate final : public Engine::SceneBehaviour {
public:
    int value = -1;

protected:
    void Awake() override;
};

}  // namespace VorlGames::VorlMisc
