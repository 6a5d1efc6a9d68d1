#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// The crosshair in the middle of the screen.
class CrosshairUI final : public VorlGames::Common::Singleton<CrosshairUI> {
public:
    // Scene setting: the crosshair image.
    Engine::Ref<Engine::SceneObject> crosshair;

    void SetVisible(bool value) {
        if (auto* image = crosshair.get()) image->SetActive(value);
    }
    bool IsVisible() const { return crosshair && crosshair->activeSelf(); }
};

}  // namespace Tollmere
