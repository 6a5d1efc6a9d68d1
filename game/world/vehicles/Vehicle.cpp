/*
 * Wraps a car controller with the game's own rules for entering and leaving, fuel and damage. Init
 * must run first: it finds the controller, copies the settings into it and remembers its undamaged
 * top speed, and until then the fuel getters return zero and the setters change nothing. Fuel
 * lives in the controller, while damage lives here and is turned into visible objects and a lower
 * top speed at each change. All driven cars read one shared input record, and pressing the
 * throttle in a van that is out of fuel or fully damaged brings up the emergency offers.
 */
#include "game/world/vehicles/Vehicle.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <cmath>

namespace Tollmere {

namespace {
using Engine::Debug;
using Engine::Format;

// Without a manager the penalty is 0.75, which leaves a fully damaged vehicle a quarter of its top
// speed.
float PenaltyMultiplier() {
    const VehiclesManager* manager = VehiclesManager::Instance();
    return manager ? manager->MaxDamagedVehicleSpeedPenaltyMultiplier : 0.75f;
}
}  // namespace

bool ExitVehicleCheck::CanExit() {
    Engine::SphereCollider* sphere = trigger.get();
    // A check without a sphere has nothing to test and counts as free space.
    if (!sphere) return true;
    // The offset is added as it stands, neither rotated nor scaled.
    const Engine::Vector3 center = sphere->transform().position() + sphere->center();
    const auto found =
        Engine::Physics::OverlapSphere(center, sphere->radius(), layerMask, Engine::QueryTriggerInteraction::Ignore);
    std::string names;
    // The names serve only the log; the result depends on whether anything was found.
    for (std::size_t i = 0; i < found.size(); ++i) names += (i ? ", " : "") + found[i]->sceneObject().name();
    Debug::Log(names);
    return found.empty();
}

// Collects every problem instead of stopping at the first, so one run lists all that a template
// lacks. An empty result means that none was found.
std::vector<std::string> Vehicle::Validate() const {
    std::vector<std::string> errors;
    const std::string name = "Vehicle '" + sceneObject().name() + "': ";
    if (!GetComponent<Engine::Vehicles::CarController>()) errors.push_back(name + "no CarController");
    if (!getOutPoint) errors.push_back(name + "no getOutPoint");
    if (!exitVehicleCheck) errors.push_back(name + "no exitVehicleCheck");
    if (exitVehicleCheckSecond && !getOutPointSecond)
        errors.push_back(name + "a second exit check without getOutPointSecond");
    if (!activeCameraPoint) errors.push_back(name + "no activeCameraPoint");
    if (!customVehicleCameraSetting) errors.push_back(name + "no customVehicleCameraSetting");
    if (!mainCollider) errors.push_back(name + "no mainCollider");
    // Written as a negated comparison so that a maxDamage that is not a number is reported too.
    if (useDamage && !(maxDamage > 0.0f)) errors.push_back(name + "maxDamage must be above 0");
    if (useDamage && damageLevels.empty()) errors.push_back(name + "no damage levels");
    return errors;
}

void Vehicle::Init() {
    carController_ = Engine::Ref<Engine::Vehicles::CarController>(GetComponent<Engine::Vehicles::CarController>());
    Engine::Vehicles::CarController* controller = carController_.get();
    damage = 0.0f;
    if (!controller) {
        Debug::LogError("Vehicle '" + sceneObject().name() + "': no CarController on its object");
        return;
    }
    // The vehicle starts without player control, which Enter gives and Exit takes away.
    controller->canControl = false;
    controller->useFuelConsumption = useFuel;
    controller->fuelTankCapacity = defaultFuelCapacity;
    controller->useDamage = useDamage;
    // The flag prevents a second subscription if Init runs again, which could count each collision
    // twice.
    if (useDamage && !damageSubscribed_) {
        controller->OnCollisionDamage.Add(this, &Vehicle::AddDamage);
        damageSubscribed_ = true;
    }
    // Must be read while maxSpeed is still undamaged, because every later limit is worked out from
    // this value.
    maxSpeedLimit = controller->maxSpeed;
}

void Vehicle::OnDestroy() {
    if (damageSubscribed_)
        if (auto* controller = carController_.get()) controller->OnCollisionDamage.Remove(this, &Vehicle::AddDamage);
}

void Vehicle::Enter() {
    playerIn = true;
    if (auto* controller = carController_.get()) {
        controller->canControl = true;
        // The controller receives the shared record itself, so later writes through SetInputs
        // reach it without another call.
        controller->OverrideInputs(PlayerVehicleController::Inputs());
        controller->StartEngine(false);
    }
    // Raised last, so listeners find playerIn set and the controller already taking input. It is
    // raised even when there is no controller.
    OnEnter.Raise();
}

void Vehicle::Exit() {
    playerIn = false;
    if (auto* controller = carController_.get()) {
        controller->canControl = false;
        controller->DisableOverrideInputs();
        controller->KillEngine();
    }
    OnExit.Raise();
}

bool Vehicle::CanPlayerExit(Engine::Transform*& point) {
    point = nullptr;
    // A missing first check counts as free, whereas a missing second check rules that side out.
    // The second side is tried only when the first is blocked, so a free first side without a
    // getOutPoint keeps the player in.
    if (ExitVehicleCheck* first = exitVehicleCheck.get(); !first || first->CanExit()) {
        point = getOutPoint.get();
    } else if (ExitVehicleCheck* second = exitVehicleCheckSecond.get(); second && second->CanExit()) {
        point = getOutPointSecond.get();
    }
    return point != nullptr;
}

float Vehicle::GetFuelTankAmount() const {
    auto* controller = carController_.get();
    return controller ? controller->fuelTank : 0.0f;
}

float Vehicle::GetFuelTankCapacity() const {
    auto* controller = carController_.get();
    return controller ? controller->fuelTankCapacity : 0.0f;
}

void Vehicle::SetFuelAmount(float amount) {
    // Keeps the amount between zero and the capacity, so when both change the capacity must be set
    // first. With a capacity of 60, adding 20 to 50 gives 60. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    if (auto* controller = carController_.get())
        controller->fuelTank = std::clamp(amount, 0.0f, std::max(controller->fuelTankCapacity, 0.0f));
}

void Vehicle::AddFuelAmount(float amount) { SetFuelAmount(GetFuelTankAmount() + amount); }

void Vehicle::SetMaxFuelAmount() { SetFuelAmount(GetFuelTankCapacity()); }

void Vehicle::SetFuelCapacity(float capacity) {
    if (auto* controller = carController_.get()) controller->fuelTankCapacity = capacity;
}

void Vehicle::RunEngine() {
    if (auto* controller = carController_.get()) controller->StartEngine(true);
}

void Vehicle::AddDamage(float value) {
    if (!useDamage) return;
    // Hits add up to maxDamage and no further: at a maximum of 100 and a multiplier of 1.5, a hit
    // of 20 on 80 gives 100 instead of 110.
    damage = std::min(maxDamage, damage + damageMultiplier * value);
    UpdateOnDamageChanged();
    // Comes after the update, so the manager sees the new damage. SetDamage leaves this call out
    // and changes the damage without a notice.
    if (auto* manager = VehiclesManager::Instance()) manager->TryShowHeavilyDamagedCarInfo(this);
}

void Vehicle::SetDamage(float value) {
    damage = std::clamp(value, 0.0f, std::max(maxDamage, 0.0f));
    UpdateOnDamageChanged();
}

// The test of maxDamage avoids a division by zero. Vehicles that take no damage report 0, whatever
// the damage field holds.
float Vehicle::GetDamageRatio() const { return useDamage && maxDamage > 0.0f ? damage / maxDamage : 0.0f; }

// Lowers the limit in steps of a fifth. With a limit of 125, a ratio of 0.5 and a penalty
// multiplier of 0.75, two full steps give a penalty of 0.3 and a factor of 0.7, and 87.5 is cut to
// 87. A ratio of 1 gives five steps, a factor of 0.25 and a limit of 31. A ratio of exactly 0
// returns the limit unchanged, fraction included, while one between 0 and 0.2 only loses the
// fraction.
float Vehicle::DamagedSpeedLimit(float undamagedLimit, float ratio, float penaltyMultiplier) {
    if (ratio == 0.0f) return undamagedLimit;
    // Each product is rounded to a float before the next, as the factors 0.55 and 0.4 need.
    const float steps = std::floor(ratio / 0.2f);
    const float penalty = steps * 0.2f * penaltyMultiplier;
    const float factor = 1.0f - penalty;
    return std::trunc(undamagedLimit * factor);
}

void Vehicle::UpdateOnDamageChanged() {
    if (!useDamage) return;
    const float ratio = GetDamageRatio();
    Debug::Log(Format("UpdateOnDamageChanged damageRatio: {0}", ratio));
    // The levels are applied in list order and each writes its own objects, so an object listed in
    // two levels ends up as the later one sets it. Where two bands share an edge, both are shown
    // at that ratio.
    for (const DamageLevel& level : damageLevels) {
        const bool show = ratio >= level.damageRatioRange.x && ratio <= level.damageRatioRange.y;
        for (const auto& object : level.objectsToActive)
            if (Engine::SceneObject* target = object.get()) target->SetActive(show);
    }
    // Starts from the remembered undamaged limit and not from the controller's current maxSpeed,
    // so repeated hits do not compound the penalty.
    const float limit = DamagedSpeedLimit(maxSpeedLimit, ratio, PenaltyMultiplier());
    if (auto* controller = carController_.get()) controller->maxSpeed = limit;
    Debug::Log(Format("update car controller gears limitMaxSpeedAt: {0}", limit));
}

void Vehicle::Repair() {
    damage = 0.0f;
    if (auto* controller = carController_.get()) controller->Repair();
    // Needs damage to be zero already: the ratio of 0 then brings back the full top speed and
    // switches the damage objects to match.
    UpdateOnDamageChanged();
    AchievementsManager::Report(AchievementConsts::Maintenance, 100);
}

void Vehicle::ResetVelocity() {
    auto* controller = carController_.get();
    if (!controller) return;
    // Both the body's motion and the controller's own speed value are cleared, as stopping only
    // one would leave the two in disagreement.
    if (Engine::Rigidbody* body = controller->rigidbody()) {
        body->SetLinearVelocity(Engine::Vector3::zero());
        body->SetAngularVelocity(Engine::Vector3::zero());
    }
    controller->speed = 0.0f;
}

const std::shared_ptr<Engine::Vehicles::CarInputs>& PlayerVehicleController::Inputs() {
    // SetInputs copies values into this object and never swaps it, which keeps the pointers
    // already given to controllers valid.
    static const std::shared_ptr<Engine::Vehicles::CarInputs> inputs = std::make_shared<Engine::Vehicles::CarInputs>();
    return inputs;
}

void PlayerVehicleController::ThorttleInputDown(Vehicle* activeVehicle) {
    if (!VehiclesManager::Instance() || !activeVehicle) return;
    auto* van = dynamic_cast<DeliveryCarVehicle*>(activeVehicle);
    // Other vehicles, and a van that uses no fuel, leave here, so such a van gets no repair offer
    // either.
    if (!van || !van->UseFuel()) return;
    auto* ui = UIManager::Instance();
    if (!ui) return;
    const GameplaySetting* setting = GameplaySetting::Instance();
    const GameplaySetting::PremiumValues prices = setting ? setting->Premium : GameplaySetting::PremiumValues{};
    // Only a tank at exactly 0 counts as empty. The two tests are independent, so a van that is
    // both empty and fully damaged triggers both offers.
    if (van->GetFuelTankAmount() == 0.0f) ui->ShowBuyFuelEmergency(prices.PremiumCostForBuyFuelEmergency);
    if (van->GetDamageRatio() >= 1.0f)
        ui->ShowBuyCarRepairEmergency(prices.PremiumCostForBuyAutoVehicleRepairEmergency);
}

void MainRotorRotation::Update() {
    // Scaling by the frame time makes the speed independent of the frame rate: at 1000 degrees per
    // second, a frame of 0.02 seconds turns the rotor by 20 degrees.
    transform().Rotate(Engine::Vector3::up(), rotationSpeed * Engine::Time::deltaTime(), Engine::Space::Self);
}

}  // namespace Tollmere
