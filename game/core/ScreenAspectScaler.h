#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace VorlGames::VorlMisc {

// Rescales its object by how far the screen's aspect ratio (height / width) is from the reference one.
class ScreenAspectScaler final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    bool updateScaleInUpdate = false;
    Engine::Vector2 referenceScreenSize{1920, 1080};
    Engine::Vector3 referenceScale{1, 1, 1};
    Engine::Vector3 scale{0, 0, 0};

    // Uses the current screen size.
    void UpdateScale();
    void UpdateScale(float screenWidth, float screenHeight);
    float LastAspectRatio() const { return lastAspectRatio; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Routine ScaleAfterOneFrame();
    float lastAspectRatio = 0;
};

}  // namespace VorlGames::VorlMisc
