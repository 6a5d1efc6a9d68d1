/*
 * Drives a car as a Bullet raycast vehicle on the Rigidbody of its object. Each fixed step rebinds
 * or rebuilds the vehicle if the body or physics world changed, measures speed, updates engine and
 * fuel, then turns clamped inputs into engine force, brake and steering per wheel. Bullet picks
 * those values up when the world runs the vehicle's action. The vehicle holds raw pointers to
 * chassis and raycaster, and the world one to the vehicle, so it has to be unregistered before it
 * is freed. Collisions are handled apart from this and raised as a damage amount.
 */
#include "platform/vehicles/CarController.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

namespace Engine::Vehicles {

using detail::FromBt;
using detail::PhysicsWorld;
using detail::ToBt;

namespace {

constexpr float kMsToKmh = 3.6f;

// Wheel rays see what the car's own layer collides with, never the car itself or triggers.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(const btCollisionObject& chassis, const SceneObject& car) : chassis_(chassis), car_(car) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Vector3 point, normal;
        float fraction = 1.0f;
        if (!PhysicsWorld::Get().SolidRay(FromBt(from), FromBt(to), &chassis_, car_.layer(), point, normal, fraction))
            return nullptr;
        result.m_hitPointInWorld = ToBt(point);
        result.m_hitNormalInWorld = ToBt(normal);
        // Bullet places the hit point along the ray by this fraction and derives the spring's
        // current length from it.
        result.m_distFraction = fraction;
        return const_cast<btCollisionObject*>(&chassis_);  // any non-null marker: the vehicle uses a fixed ground body
    }

private:
    const btCollisionObject& chassis_;
    const SceneObject& car_;
};

// Skips its update while its chassis is not simulated (or gone), so it never touches a stale body.
class CarVehicle : public btRaycastVehicle {
public:
    // The base class keeps only a raw chassis pointer, so the Ref is held beside it to tell when
    // the body is gone.
    CarVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster, Ref<Rigidbody> body)
        : btRaycastVehicle(tuning, chassis, raycaster), body_(std::move(body)) {}
    void updateAction(btCollisionWorld* world, btScalar step) override {
        Rigidbody* b = body_.get();
        // The last test catches a Rigidbody that lives on but now has a different Bullet body than
        // the one this vehicle was built with.
        if (!b || !PhysicsWorld::StateOf(*b).inWorld || &PhysicsWorld::BulletBody(*b) != getRigidBody()) return;
        btRaycastVehicle::updateAction(world, step);
    }

private:
    Ref<Rigidbody> body_;
};

}  // namespace

// Member order matters: the vehicle points at the raycaster, and members are destroyed in reverse,
// so the vehicle goes first.
struct CarController::Vehicle {
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<CarVehicle> vehicle;
    btDiscreteDynamicsWorld* world = nullptr;  // the world it was added to
};

CarController::CarController() = default;

CarController::~CarController() { RemoveVehicle(); }

Rigidbody* CarController::rigidbody() const {
    Rigidbody* body = rigidbody_.get();
    return body ? body : GetComponent<Rigidbody>();
}

// The record is read in place on each fixed step, so later changes by its owner take effect
// without another call. Null returns control to the component's own inputs.
void CarController::OverrideInputs(std::shared_ptr<const CarInputs> shared) { overrideInputs_ = std::move(shared); }

void CarController::DisableOverrideInputs() { overrideInputs_.reset(); }

// Does nothing when already running or when fuel is in use and the tank is empty. A repeated
// delayed start keeps the timer already running, while an instant start cuts a pending one short.
void CarController::StartEngine(bool instantStart) {
    if (engineRunning_) return;
    if (useFuelConsumption && fuelTank <= 0.0f) return;
    if (instantStart) {
        engineStarting_ = false;
        engineRunning_ = true;
        engineRPM_ = minEngineRPM;
        return;
    }
    if (engineStarting_) return;
    engineStarting_ = true;
    startTimer_ = engineStartDuration;
}

void CarController::KillEngine() {
    engineRunning_ = false;
    engineStarting_ = false;
    engineRPM_ = 0.0f;
}

void CarController::OnDisable() {
    // Switched off on a live object (a teleport, say): the springs stay, the drive goes.
    if (sceneObject().activeInHierarchy() && !IsBeingDestroyed() && !sceneObject().IsBeingDestroyed())
        Hold();
    else
        RemoveVehicle();
}

// Returns false only when there is no Rigidbody. Suspension, friction and wheel geometry are
// copied into Bullet here, so later edits to them show only after a rebuild; the power and steer
// flags are read again each step.
bool CarController::EnsureVehicle() {
    Rigidbody* body = rigidbody_.get();
    if (!body) {
        body = GetComponent<Rigidbody>();
        if (!body) return false;
        RemoveVehicle();
        rigidbody_ = body;
    }
    btDiscreteDynamicsWorld& world = PhysicsWorld::Get().dynamics();
    if (vehicle_ && vehicle_->world == &world) return true;
    RemoveVehicle();
    btRigidBody& chassis = PhysicsWorld::BulletBody(*body);
    auto v = std::make_unique<Vehicle>();
    v->raycaster = std::make_unique<WheelRaycaster>(chassis, sceneObject());
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompressionDamping;
    tuning.m_suspensionDamping = suspensionRelaxationDamping;
    tuning.m_frictionSlip = wheelFriction;
    tuning.m_maxSuspensionForce = 1e6f;
    v->vehicle = std::make_unique<CarVehicle>(tuning, &chassis, v->raycaster.get(), rigidbody_);
    // Right x, up y, forward z, as the engine's frame.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    for (const WheelSetting& w : wheels) {
        btWheelInfo& info = v->vehicle->addWheel(ToBt(w.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                 suspensionRestLength, w.radius, tuning, w.steer);
        info.m_rollInfluence = rollInfluence;
        // Bullet takes this travel in centimetres: a rest length of 0.3 gives 30, which lets the
        // spring compress all the way to zero length.
        info.m_maxSuspensionTravelCm = suspensionRestLength * 100.0f;
    }
    world.addAction(v->vehicle.get());
    v->world = &world;
    vehicle_ = std::move(v);
    return true;
}

void CarController::RemoveVehicle() {
    if (!vehicle_) return;
    // A world recreated by a reset no longer knows the vehicle.
    if (vehicle_->world == &PhysicsWorld::Get().dynamics()) vehicle_->world->removeAction(vehicle_->vehicle.get());
    vehicle_.reset();
}

// Bullet's brake value is an impulse per step, hence the multiplication by the step: a brakeForce
// of 4000 on four wheels at 0.02 s gives 20 each. The values stay in the vehicle until set again,
// so one call keeps holding after updates stop.
void CarController::Hold() {
    if (!vehicle_) return;
    btRaycastVehicle& v = *vehicle_->vehicle;
    const int n = v.getNumWheels();
    const float perWheel = n > 0 ? brakeForce / static_cast<float>(n) * Time::fixedDeltaTime() : 0.0f;
    for (int i = 0; i < n; ++i) {
        v.applyEngineForce(0.0f, i);
        v.setBrake(perWheel, i);
    }
}

void CarController::FixedUpdate() {
    Rigidbody* body = rigidbody_.get();
    // EnsureVehicle checks only for a missing body or a new world, so a replaced Bullet body must
    // be caught here and both references dropped to force a rebuild.
    if (!body || (vehicle_ && &PhysicsWorld::BulletBody(*body) != vehicle_->vehicle->getRigidBody())) {
        RemoveVehicle();
        rigidbody_.Reset();
    }
    if (!EnsureVehicle()) return;
    body = rigidbody_.get();
    btRaycastVehicle& v = *vehicle_->vehicle;
    const float dt = Time::deltaTime();

    // Signed km/h along the car's nose, negative in reverse: 10 m/s forward reads 36.
    speed = Vector3::Dot(body->linearVelocity(), transform().forward()) * kMsToKmh;

    if (engineStarting_) {
        startTimer_ -= dt;
        if (startTimer_ <= 0.0f) {
            engineStarting_ = false;
            engineRunning_ = true;
        }
    }
    const float topSpeed = std::max(maxSpeed, 1.0f);
    // Linear in speed either way: with limits of 1000 and 7000, half of top speed gives 4000. The
    // floor of 1 on topSpeed keeps the division valid.
    engineRPM_ = engineRunning_
                     ? minEngineRPM + (maxEngineRPM - minEngineRPM) * FloatMath::Clamp01(std::fabs(speed) / topSpeed)
                     : 0.0f;
    if (useFuelConsumption) {
        // The rate is per 1000 rpm per second: 0.1 at 3000 rpm burns 0.3 a second. This runs
        // before the drive flag is read, so a tank that empties cuts the force in the same step.
        if (engineRunning_) fuelTank -= fuelConsumptionRate * (engineRPM_ / 1000.0f) * dt;
        fuelTank = FloatMath::Clamp(fuelTank, 0.0f, std::max(fuelTankCapacity, 0.0f));
        if (fuelTank <= 0.0f && (engineRunning_ || engineStarting_)) KillEngine();  // ran dry
    }

    if (!canControl) {
        Hold();
        return;
    }
    const CarInputs& in = overrideInputs_ ? *overrideInputs_ : inputs;
    const float throttle = FloatMath::Clamp01(in.throttleInput);
    const float brake = FloatMath::Clamp01(in.brakeInput);
    const float steer = FloatMath::Clamp(in.steerInput, -1.0f, 1.0f);
    const bool drive = engineRunning_;

    float force = 0.0f;
    float braking = 0.0f;
    if (throttle > 0.0f && drive && speed < maxSpeed) force = engineForce * throttle;
    // Above 1 km/h forward the pedal brakes; below that it reverses, replacing any throttle force,
    // until maxReverseSpeed is reached.
    if (brake > 0.0f) {
        if (speed > 1.0f)
            braking = brakeForce * brake;
        else if (drive && -speed < maxReverseSpeed)
            force = -reverseForce * brake;
    }
    // Rolling resistance and engine drag while coasting.
    if (force == 0.0f && braking == 0.0f) braking = brakeForce * 0.05f;

    const int n = v.getNumWheels();
    int powered = 0;
    // The force is split among powered wheels, so the total stays the same however many there are:
    // 3000 over two gives 1500 each.
    for (const WheelSetting& w : wheels) powered += w.power ? 1 : 0;
    const float steerAngle = steer * maxSteerAngle * FloatMath::Deg2Rad;
    // Bounded by both counts, since the settings list can change length after the vehicle was
    // built.
    for (int i = 0; i < n && i < static_cast<int>(wheels.size()); ++i) {
        const WheelSetting& w = wheels[static_cast<std::size_t>(i)];
        v.applyEngineForce(w.power && powered > 0 ? force / static_cast<float>(powered) : 0.0f, i);
        v.setBrake(braking / static_cast<float>(n) * dt, i);
        v.setSteeringValue(w.steer ? steerAngle : 0.0f, i);
    }
    if (force != 0.0f || steer != 0.0f)
        PhysicsWorld::BulletBody(*body).activate(true);  // a sleeping chassis would not move
}

void CarController::OnCollisionEnter(const Collision& collision) {
    if (!useDamage || collision.contactCount() == 0) return;
    if (collision.relativeVelocity.magnitude() < 5.0f) return;
    SceneObject* other = collision.sceneObject();
    // Bit n of the filter stands for layer n, so layer 3 passes when the value 8 is set.
    if (!other || !((static_cast<unsigned>(damageFilter) >> other->layer()) & 1u)) return;
    float amount = collision.impulse.magnitude() / 10000.0f;
    // Hitting a body scales damage by its mass: an impulse of 20000 gives 2, and 1500 of mass
    // makes it 3. Without a Rigidbody on the other side it stays 2.
    if (Rigidbody* otherBody = collision.rigidbody.get()) amount *= otherBody->mass() / 1000.0f;
    // The threshold is compared with the scaled amount, not the raw impulse; anything below it
    // raises no event.
    if (amount < minimumCollisionImpulse) amount = 0.0f;
    amount = std::min(amount, 10.0f);
    if (amount > 0.0f) OnCollisionDamage.Raise(amount);
}

}  // namespace Engine::Vehicles
