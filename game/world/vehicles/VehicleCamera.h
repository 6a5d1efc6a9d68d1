#pragma once

#include "platform/core/Ref.h"
#include "platform/render/CameraRig.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

class Vehicle;
struct VehicleCameraSetting;

// The follow camera of the driven vehicle.
class VehicleCamera final : public VorlGames::Common::Singleton<VehicleCamera> {
public:
    // Scene setting.
    Engine::Ref<Engine::Render::CameraRig> cameraRig;

    // No vehicle (getting out): the rig drops its target and is switched off.
    void StickCameraToVehicle(Vehicle* vehicle, Engine::Transform* activeCameraPoint);
    void SetCameraSetting(const VehicleCameraSetting* setting);
};

}  // namespace Tollmere
