#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector2.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/vehicles/CarController.h"
#include "platform/vehicles/CarInputs.h"

#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

// A band of damage ratios (both ends inclusive) and the objects shown while the ratio lies in it.
struct DamageLevel {
    Engine::Vector2 damageRatioRange;
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToActive;
};

// The space beside a vehicle the player needs to get out on that side.
class ExitVehicleCheck final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    int layerMask = -1;
    Engine::Ref<Engine::SphereCollider> trigger;

    // True when no solid collider on layerMask overlaps the trigger's sphere; logs what it found.
    bool CanExit();
};

// How the follow camera sits behind a vehicle.
struct VehicleCameraSetting {
    float Height = 2.0f;
    float Distance = 6.0f;
    bool AutoReverse = true;
};

// The game's layer over a car controller on the same object: takes and releases control, keeps the
// fuel tank and the damage (with its visuals and the lower top speed), and says where the player gets
// out.
class Vehicle : public Engine::SceneBehaviour {
public:
    Engine::Event<> OnEnter;
    Engine::Event<> OnExit;

    // Scene settings.
    Engine::Ref<Engine::Transform> getOutPoint;
    Engine::Ref<Engine::Transform> getOutPointSecond;
    Engine::Ref<Engine::Transform> activeCameraPoint;
    Engine::Ref<Engine::Collider> mainCollider;
    Engine::Ref<ExitVehicleCheck> exitVehicleCheck;
    Engine::Ref<ExitVehicleCheck> exitVehicleCheckSecond;
    bool canResetPosition = false;
    std::shared_ptr<VehicleCameraSetting> customVehicleCameraSetting;
    bool useFuel = false;
    float defaultFuelCapacity = 60.0f;
    bool useDamage = false;
    float maxDamage = 100.0f;
    float damageMultiplier = 1.0f;
    std::vector<DamageLevel> damageLevels;

    float damage = 0.0f;
    bool playerIn = false;
    float maxSpeedLimit = 0.0f;

    virtual void Init();
    virtual void Enter();
    virtual void Exit();

    bool CanPlayerEnter() const { return true; }
    // Hands out where the player gets out; false (and no point) keeps the player in.
    bool CanPlayerExit(Engine::Transform*& point);

    float GetFuelTankAmount() const;
    float GetFuelTankCapacity() const;
    bool UseFuel() const { return useFuel; }
    bool UseDamage() const { return useDamage; }
    void SetFuelAmount(float amount);
    void AddFuelAmount(float amount);
    void SetMaxFuelAmount();
    // The capacity only: the amount may stay above it until the next fuel change.
    void SetFuelCapacity(float capacity);
    void RunEngine();

    void AddDamage(float value);
    void SetDamage(float value);
    float GetDamage() const { return damage; }
    float GetDamageRatio() const;
    void UpdateOnDamageChanged();
    void Repair();
    void ResetVelocity();

    Engine::Vehicles::CarController* CarController() const { return carController_.get(); }
    void SetCarController(Engine::Vehicles::CarController* controller) {
        carController_ = Engine::Ref<Engine::Vehicles::CarController>(controller);
    }
    const VehicleCameraSetting* GetVehicleCameraSetting() const { return customVehicleCameraSetting.get(); }
    Engine::Transform* GetOutPoint() const { return getOutPoint.get(); }
    Engine::Transform* GetOutPointSecond() const { return getOutPointSecond.get(); }
    Engine::Transform* ActiveCameraPoint() const { return activeCameraPoint.get(); }
    bool CanResetPosition() const { return canResetPosition; }
    Engine::Collider* GetMainCollider() const { return mainCollider.get(); }

    // What its template lacks: exit points and checks, camera point and setting, a car controller,
    // damage settings when it takes damage.
    std::vector<std::string> Validate() const;

    // The speed limit for a damage ratio: whole km/h, in single precision, one step per fifth.
    static float DamagedSpeedLimit(float undamagedLimit, float ratio, float penaltyMultiplier);

protected:
    void OnDestroy() override;

    Engine::Ref<Engine::Vehicles::CarController> carController_;

private:
    bool damageSubscribed_ = false;
};

// The one input record every driven car reads, and the emergency offers when the van cannot drive.
class PlayerVehicleController final : public Engine::SceneBehaviour {
public:
    Engine::Ref<Vehicle> ActiveVehicle;

    // Created on first use and never replaced; the driving screen writes it.
    static const std::shared_ptr<Engine::Vehicles::CarInputs>& Inputs();
    static void SetInputs(const Engine::Vehicles::CarInputs& values) { *Inputs() = values; }
    // The driving screen's throttle or brake was pressed.
    static void ThorttleInputDown(Vehicle* activeVehicle);
};

// A decorative rotor that spins about its own up axis.
class MainRotorRotation final : public Engine::SceneBehaviour {
public:
    float rotationSpeed = 1000.0f;  // degrees per second

protected:
    void Update() override;
};

}  // namespace Tollmere
