#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"

namespace Tollmere {

// Tilts the camera up and down within its two limits.
class PlayerCameraController final : public Engine::SceneBehaviour {
public:
    // Scene settings, degrees: the up limit lies between 180 and 360, the down limit between 0 and 180.
    float maxCameraAngleUp = 300.0f;
    float maxCameraAngleDown = 70.0f;
    // The camera's object.
    Engine::Ref<Engine::SceneObject> camera;

    Engine::SceneObject* Camera() const { return camera.get(); }
    void Rotate(float rotationOffset);
    float GetClampedCameraRotation(float cameraRotation) const;
    void SetSocket(Engine::Transform& socket);
};

}  // namespace Tollmere
