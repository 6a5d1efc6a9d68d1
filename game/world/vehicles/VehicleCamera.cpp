/*
 * Points the camera rig at the driven vehicle, or switches it off when there is none, and copies
 * that vehicle's view settings onto it.
 */
#include "game/world/vehicles/VehicleCamera.h"

#include "game/world/vehicles/Vehicle.h"
#include "platform/core/SceneObject.h"

namespace Tollmere {

void VehicleCamera::StickCameraToVehicle(Vehicle* vehicle, Engine::Transform* activeCameraPoint) {
    Engine::Render::CameraRig* rig = cameraRig.get();
    if (!rig) return;
    Engine::Vehicles::CarController* controller = vehicle ? vehicle->CarController() : nullptr;
    rig->sceneObject().SetActive(controller != nullptr);
    if (!controller) {
        rig->RemoveTarget();
        return;
    }
    // The snap is optional: with a null point the rig keeps its pose and only changes target.
    if (activeCameraPoint)
        rig->transform().SetPositionAndRotation(activeCameraPoint->position(), activeCameraPoint->rotation());
    rig->SetTarget(controller->transform());
    SetCameraSetting(vehicle->GetVehicleCameraSetting());
}

void VehicleCamera::SetCameraSetting(const VehicleCameraSetting* setting) {
    Engine::Render::CameraRig* rig = cameraRig.get();
    // Null settings leave the values of the previous vehicle in force.
    if (!rig || !setting) return;
    rig->distance = setting->Distance;
    rig->height = setting->Height;
    rig->autoReverse = setting->AutoReverse;
}

}  // namespace Tollmere
