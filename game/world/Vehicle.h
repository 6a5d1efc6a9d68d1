#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace Tollmere {

// A vehicle the player can get into, as the player's side sees it. The driving itself (engine, fuel,
// damage, exit checks) joins with the vehicles; until then getting in and out always works.
class Vehicle : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::Transform> activeCameraPoint;
    Engine::Ref<Engine::Transform> exitPoint;
    Engine::Ref<Engine::Collider> mainCollider;

    virtual void Enter() {}
    virtual void Exit() {}
    // Hands out where the player gets out; false keeps the player in.
    virtual bool CanPlayerExit(Engine::Transform*& point) {
        point = exitPoint.get();
        if (!point) point = &transform();
        return true;
    }
    virtual void ResetVelocity() {}
};

class ForkliftVehicle final : public Vehicle {};
class DeliveryCarVehicle final : public Vehicle {};

// The vehicle being driven.
class PlayerVehicleController final : public Engine::SceneBehaviour {
public:
    Engine::Ref<Vehicle> ActiveVehicle;
};

}  // namespace Tollmere
