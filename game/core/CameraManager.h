#pragma once

#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// Holds the scene's main camera for the player code, which hides it while the player drives.
class CameraManager final : public VorlGames::Common::Singleton<CameraManager> {
public:
    // Scene setting; other code reads it through MainCamera().
    Engine::Ref<Engine::Render::Camera> mainCamera;

    Engine::Render::Camera* MainCamera() const { return mainCamera.get(); }
    // Activates or deactivates the main camera's object; nothing without a camera.
    void SetActiveMainCamera(bool value) {
        if (Engine::Render::Camera* camera = mainCamera.get()) camera->sceneObject().SetActive(value);
    }
};

}  // namespace Tollmere
