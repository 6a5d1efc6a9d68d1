#pragma once

#include "platform/core/SceneBehaviour.h"

namespace VorlGames::VorlReview::Sample {

// Two buttons that drive the review singleton by hand in a test scene.
class Tester : public Engine::SceneBehaviour {
protected:
    void OnImmediateGui() override;
};

}  // namespace VorlGames::VorlReview::Sample
