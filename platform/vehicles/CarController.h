#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/physics/ICollisionHandler.h"
#include "platform/vehicles/CarInputs.h"

#include <memory>
#include <vector>

namespace Engine {
class Rigidbody;
}

namespace Engine::Vehicles {

// One wheel: where its suspension is fixed to the car (in the car object's space, the top of the
// spring travel), its size, and whether it steers and drives.
struct WheelSetting {
    Vector3 position;
    float radius = 0.35f;
    bool steer = false;
    bool power = false;
};

// A car on Bullet's raycast vehicle: the Rigidbody on the same object is the chassis, each wheel a
// suspension ray. The controller reads an input record in every physics step, runs a one-gear engine
// (idle to maxEngineRPM with the speed), draws fuel, keeps to the speed limit and turns hard contacts
// into damage amounts. The wheels are read at the first physics step (or when it finds a new Rigidbody).
//
// While `canControl` is off, or the component is disabled, the car ignores its inputs and holds its
// brakes. Reversing: braking at a standstill drives backwards, up to maxReverseSpeed.
class CarController : public Behaviour, public ICollisionHandler {
public:
    CarController();
    ~CarController() override;

    // ---- control ----
    bool canControl = true;
    // Reads `shared` instead of its own `inputs` from the next physics step on, while it holds it.
    void OverrideInputs(std::shared_ptr<const CarInputs> shared);
    void DisableOverrideInputs();
    bool overridingInputs() const { return overrideInputs_ != nullptr; }
    // Its own record, read while no override is set.
    CarInputs inputs;

    // ---- engine ----
    // A normal start cranks for engineStartDuration seconds before the engine runs; an instant one
    // runs at once. Neither starts on an empty tank while fuel is consumed.
    void StartEngine() { StartEngine(false); }
    void StartEngine(bool instantStart);
    void KillEngine();
    bool engineRunning() const { return engineRunning_; }
    bool engineStarting() const { return engineStarting_; }
    float engineRPM() const { return engineRPM_; }
    float minEngineRPM = 800.0f;
    float maxEngineRPM = 6000.0f;
    float engineStartDuration = 1.0f;  // seconds
    float engineForce = 6000.0f;       // newtons at full throttle, shared by the driven wheels
    float brakeForce = 12000.0f;       // newtons at full brake, shared by all wheels
    float reverseForce = 3000.0f;      // newtons at full brake from a standstill
    float maxSteerAngle = 35.0f;       // degrees
    // The maximum-speed limit, km/h: no drive at or above it.
    float maxSpeed = 120.0f;
    float maxReverseSpeed = 20.0f;  // km/h

    // ---- fuel ----
    bool useFuelConsumption = false;
    float fuelTankCapacity = 60.0f;      // litres
    float fuelTank = 60.0f;              // litres
    float fuelConsumptionRate = 0.005f;  // litres per second per 1000 rpm while the engine runs

    // ---- damage ----
    bool useDamage = false;
    int damageFilter = -1;  // layers whose objects can damage the car
    // Amounts below this do no damage.
    float minimumCollisionImpulse = 0.1f;
    // Once per damaging collision, when it begins: the impulse in units of 10000 newton seconds, times
    // the other body's mass in tonnes when it has a body, nothing below minimumCollisionImpulse, at
    // most 10; only for a relative speed of at least 5 m/s and another object in damageFilter.
    Event<float> OnCollisionDamage;
    // Undoes deformation; this package deforms nothing, so there is nothing to undo.
    void Repair() {}

    // ---- state ----
    // Km/h along the car's forward axis (negative when reversing), measured at each physics step.
    float speed = 0.0f;
    Rigidbody* rigidbody() const;

    // ---- wheels and suspension ----
    std::vector<WheelSetting> wheels;
    float suspensionRestLength = 0.3f;  // metres
    float suspensionStiffness = 30.0f;  // per unit of the car's mass
    float suspensionCompressionDamping = 5.0f;
    float suspensionRelaxationDamping = 4.0f;
    float wheelFriction = 1.5f;  // grip as a multiple of the load on the wheel
    float rollInfluence = 0.1f;

    void OnCollisionEnter(const Collision& collision) override;

protected:
    void OnDisable() override;
    void FixedUpdate() override;

private:
    struct Vehicle;
    bool EnsureVehicle();
    void RemoveVehicle();
    void Hold();

    Ref<Rigidbody> rigidbody_;
    std::unique_ptr<Vehicle> vehicle_;
    std::shared_ptr<const CarInputs> overrideInputs_;
    bool engineRunning_ = false;
    bool engineStarting_ = false;
    float startTimer_ = 0.0f;
    float engineRPM_ = 0.0f;
};

}  // namespace Engine::Vehicles
