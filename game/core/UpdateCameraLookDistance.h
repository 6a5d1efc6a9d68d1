#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/Camera.h"

namespace Tollmere {

// Keeps a camera's far clip at the graphics manager's look distance: on every enable (once the
// manager exists) and after every quality change. The camera's other lens settings stay.
class UpdateCameraLookDistance final : public Engine::SceneBehaviour {
public:
    // Scene setting: the camera rig's camera.
    Engine::Ref<Engine::Render::Camera> camera;

    void UpdateValue();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine UpdateWhenGraphicsExist();
    bool subscribed_ = false;
};

}  // namespace Tollmere
