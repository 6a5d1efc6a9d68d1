/*
 * Spawns the forklift and the delivery van, gives them their saved state and replaces the van when
 * its cargo upgrade is bought. Initialize reads the upgrade levels and the saved record, spawns
 * from templates and then subscribes to the upgrade and lost-focus events, which drive later
 * changes. A start and an upgrade both end in ApplyDeliveryCarState, so capacities and contents
 * are set in the same order. Most operations look the van up through GetDeliveryCar and do nothing
 * when there is none. Problems in the scene setup are logged and do not stop the start.
 */
#include "game/world/vehicles/VehiclesManager.h"

#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameplaySetting.h"
#include "game/core/MyExtensions.h"
#include "game/ui/UIManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/ForkliftVehicle.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/VehicleCamera.h"
#include "game/world/tutorial/TutorialManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/runtime/Format.h"
#include "platform/scene/Templates.h"

#include <algorithm>
#include <cmath>

namespace Tollmere {

namespace {
using Engine::Debug;
using Engine::Format;

// A missing TutorialManager counts as not completed, so the damage hint can still be shown.
bool TutorialCompleted() {
    const TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->IsCompleted();
}

// No contract reads as level 0, which selects the first template and the first capacity.
int UpgradeLevel(UpgradeContract* contract) { return contract ? contract->Level() : 0; }

// Gives "a, b" for two parcels and an empty string for none. The pointers must not be null.
std::string JoinIds(const std::vector<Package*>& packages) {
    std::string out;
    for (std::size_t i = 0; i < packages.size(); ++i) out += (i ? ", " : "") + packages[i]->Id;
    return out;
}
}  // namespace

// Out-of-range levels are clamped at both ends. With capacities 40, 60 and 80, level 3 logs an
// error and gives 80, and level -1 logs an error and gives 40.
float FuelLevels::GetCapacity(int index) const {
    if (fuelCapacity.empty()) return 0.0f;
    if (index < 0 || index >= LevelCount()) {
        Debug::LogError(Format("FuelLevels: no capacity for level {0}; {1} levels", index, LevelCount()));
        return index < 0 ? fuelCapacity.front() : fuelCapacity.back();
    }
    return fuelCapacity[static_cast<std::size_t>(index)];
}

// Collects every problem instead of stopping at the first. The caller decides what to do with the
// list; Initialize logs it and carries on.
std::vector<std::string> VehiclesManager::Validate() const {
    std::vector<std::string> errors;
    if (deliveryCarTemplates.empty()) errors.push_back("VehiclesManager: no van templates");
    for (const std::string& name : deliveryCarTemplates)
        if (!Engine::Templates::Exists(name)) errors.push_back("VehiclesManager: no van template '" + name + "'");
    // An empty name is allowed and means that the scene has no forklift; only a name without a
    // template is an error.
    if (!forkliftTemplate.empty() && !Engine::Templates::Exists(forkliftTemplate))
        errors.push_back("VehiclesManager: no forklift template '" + forkliftTemplate + "'");
    // Reports a table that is shorter than the contract's list of levels. Spare entries are
    // accepted, and a missing contract skips the check. Three entries for four levels are
    // reported; five are not.
    const auto tableCheck = [&](const char* what, int entries, UpgradeContract* contract) {
        if (contract && entries < static_cast<int>(contract->levels.size()))
            errors.push_back(Format("VehiclesManager: the {0} table has {1} entries for {2} levels", std::string(what),
                                    entries, contract->levels.size()));
    };
    tableCheck("fuel", DeliveryCarFuelLevels ? DeliveryCarFuelLevels->LevelCount() : 0,
               UpgradesContractsManager::DeliveryCarFuelTankContract());
    tableCheck("cargo",
               DeliveryCarPackagesStorageCapacityLevels ? DeliveryCarPackagesStorageCapacityLevels->LevelCount() : 0,
               UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract());
    // Checked against the cargo contract, because the cargo level is what picks the van template.
    tableCheck("van template", static_cast<int>(deliveryCarTemplates.size()),
               UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract());
    if (!fuelRefillSettings) errors.push_back("VehiclesManager: no fuel refill settings; defaults used");
    return errors;
}

// Each vehicle is spawned, then initialised, then given its saved state. A problem with the
// forklift does not keep the van from being set up.
void VehiclesManager::Initialize() {
    for (const std::string& error : Validate()) Debug::LogError(error);
    if (!forkliftTemplate.empty()) {
        if (Engine::Transform* point = forkliftSpawnPoint.get()) {
            forkliftVehicle = Engine::Ref<Vehicle>(SpawnVehicle(forkliftTemplate, *point));
            if (Vehicle* forklift = forkliftVehicle.get()) forklift->Init();
            auto* saver = GameDataSaver::Instance();
            // The cast is separate from the Init call above: a template with a plain Vehicle is
            // initialised but gets no saved data.
            if (ForkliftVehicle* forklift = GetForklift(); forklift && saver)
                forklift->LoadData(saver->GetForkliftData());
        } else {
            Debug::LogError("VehiclesManager: no forklift spawn point");
        }
    }

    // The saved upgrade level picks the template before anything is spawned, so an upgraded van
    // needs no swap at start. DeliveryCarTemplate may only be called with a non-empty list.
    if (!deliveryCarTemplates.empty()) {
        const std::string& templateName =
            DeliveryCarTemplate(UpgradeLevel(UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract()));
        // Unlike the forklift, the van is spawned even without a spawn point, at the zero position
        // with no rotation.
        Engine::Transform* point = deliveryCarSpawnPoint.get();
        deliveryCarVehicle = Engine::Ref<Vehicle>(
            point ? SpawnVehicle(templateName, *point)
                  : SpawnVehicle(templateName, Engine::Vector3::zero(), Engine::Quaternion::identity()));
    }
    if (DeliveryCarVehicle* van = GetDeliveryCar()) {
        van->Init();
        auto* saver = GameDataSaver::Instance();
        // Without a record the van starts with an empty tank, no parcels and no damage;
        // OnFirstGameStart is what fills the tank.
        const std::shared_ptr<DeliveryCarDatabox> record = saver ? saver->GetDeliveryCarData() : nullptr;
        std::vector<Package*> packages;
        if (auto* manager = PackagesManager::Instance(); manager && record)
            packages = manager->FindPackages(record->PackagesInside);
        ApplyDeliveryCarState(*van, record ? record->FuelTankAmount : 0.0f, packages, record ? record->Damage : 0.0f);
    } else {
        Debug::LogError("VehiclesManager: no delivery van spawned");
    }

    // The flag keeps a repeated Initialize from adding the handlers a second time.
    if (!subscribed_) {
        ContractManager::OnUpgradeUpgradeContract.Add(this, &VehiclesManager::OnUpgradeUpgradeContract);
        if (auto* game = GameManager::Instance()) game->AfterLostFocus.Add(this, &VehiclesManager::OnAfterLostFocus);
        subscribed_ = true;
    }
}

// Takes the handlers off again, so that neither event calls into a destroyed manager.
void VehiclesManager::OnDestroy() {
    if (!subscribed_) return;
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &VehiclesManager::OnUpgradeUpgradeContract);
    if (auto* game = GameManager::Instance()) game->AfterLostFocus.Remove(this, &VehiclesManager::OnAfterLostFocus);
}

// Has to come after Initialize, since without a spawned van it does nothing.
void VehiclesManager::OnFirstGameStart() {
    if (DeliveryCarVehicle* van = GetDeliveryCar()) van->SetMaxFuelAmount();
}

// Null when no van was spawned, when it is gone, or when the template carried another kind of
// Vehicle.
DeliveryCarVehicle* VehiclesManager::GetDeliveryCar() const {
    return dynamic_cast<DeliveryCarVehicle*>(deliveryCarVehicle.get());
}
ForkliftVehicle* VehiclesManager::GetForklift() const { return dynamic_cast<ForkliftVehicle*>(forkliftVehicle.get()); }

void VehiclesManager::UpdateDeliveryCarFuelCapacity() {
    DeliveryCarVehicle* van = GetDeliveryCar();
    const FuelLevels* levels = DeliveryCarFuelLevels.get();
    if (!van || !levels) return;
    van->SetFuelCapacity(levels->GetCapacity(UpgradeLevel(UpgradesContractsManager::DeliveryCarFuelTankContract())));
}

void VehiclesManager::UpdateDeliveryCarPackagesStorageMaxCapacity() {
    DeliveryCarVehicle* van = GetDeliveryCar();
    const PackagesStorageCapacityLevels* levels = DeliveryCarPackagesStorageCapacityLevels.get();
    if (!van || !levels) return;
    van->SetPackagesStorageMaxCapacity(
        levels->GetCapacity(UpgradeLevel(UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract())));
}

// Reacts to the two van contracts and ignores the others. A fuel upgrade changes the existing van;
// a cargo upgrade replaces it.
void VehiclesManager::OnUpgradeUpgradeContract(UpgradeContract* contract, float) {
    if (!contract) return;
    if (contract == UpgradesContractsManager::DeliveryCarFuelTankContract()) {
        // The capacity goes first, so that the fill below works with the new tank size.
        UpdateDeliveryCarFuelCapacity();
        if (DeliveryCarVehicle* van = GetDeliveryCar()) van->SetMaxFuelAmount();
    } else if (contract == UpgradesContractsManager::DeliveryCarPackagesStorageCapacityContract()) {
        // With no templates the swap below returns early, and the present van then keeps the new
        // cargo limit set here.
        UpdateDeliveryCarPackagesStorageMaxCapacity();
        SpawnUpgradedDeliveryCar(contract->Level());
    }
}

// Swaps the van for the template of the new level and carries over position, rotation, parcels,
// fuel and driver. Everything needed from the old van is read before it is destroyed.
void VehiclesManager::SpawnUpgradedDeliveryCar(int newLevel) {
    DeliveryCarVehicle* old = GetDeliveryCar();
    if (!old || deliveryCarTemplates.empty()) return;
    const std::string& templateName = DeliveryCarTemplate(newLevel);
    const Engine::Vector3 position = old->transform().position();
    const Engine::Quaternion rotation = old->transform().rotation();
    // The parcels are taken out before the van is destroyed, so that they can be loaded into the
    // new one.
    const std::vector<Package*> packages = old->RemoveAllPackagesInstant();
    const float fuel = old->GetFuelTankAmount();

    // The driver is a child of the van: taken out first, or destroying the van would take them along.
    auto* players = PlayerManager::Instance();
    PlayerController* player = players ? players->Player() : nullptr;
    const bool driving = player && player->ActiveVehicle() == old;
    if (driving) player->transform().SetParent(&players->transform(), true);

    Engine::Object::Destroy(&old->sceneObject());
    Debug::Log(JoinIds(packages));

    deliveryCarVehicle = Engine::Ref<Vehicle>(SpawnVehicle(templateName, position, rotation));
    DeliveryCarVehicle* van = GetDeliveryCar();
    if (!van) {
        Debug::LogError("VehiclesManager: the van template '" + templateName + "' gave no DeliveryCarVehicle");
        return;
    }
    van->Init();
    // Damage is not carried over: the replacement starts with none.
    ApplyDeliveryCarState(*van, fuel, packages, 0.0f);

    // Uses the flag stored before the swap, as the old van must not be touched any more.
    if (driving) {
        player->EnterToVehicle(*van);
        // The rig stays where it is and follows the new van from there.
        if (auto* camera = VehicleCamera::Instance()) camera->StickCameraToVehicle(van, nullptr);
    }
}

// With three templates, level 5 gives the last and level -1 the first. An empty list would make
// the upper bound -1, below the lower one, which std::clamp does not allow.
const std::string& VehiclesManager::DeliveryCarTemplate(int level) const {
    return deliveryCarTemplates[static_cast<std::size_t>(
        std::clamp(level, 0, static_cast<int>(deliveryCarTemplates.size()) - 1))];
}

// The two capacity updates find their van through GetDeliveryCar, not through the parameter, so
// deliveryCarVehicle must already refer to this van. They come first so that fuel and parcels are
// set against the upgraded limits.
void VehiclesManager::ApplyDeliveryCarState(DeliveryCarVehicle& van, float fuel, const std::vector<Package*>& packages,
                                            float damage) {
    UpdateDeliveryCarFuelCapacity();
    UpdateDeliveryCarPackagesStorageMaxCapacity();
    van.SetFuelAmount(fuel);
    van.SetPackages(packages);
    van.SetDamage(damage);
}

Vehicle* VehiclesManager::SpawnVehicle(const std::string& templateName, Engine::Transform& point) {
    return SpawnVehicle(templateName, point.position(), point.rotation());
}

// Places the new object under the manager's own transform. Returns null if the template gives no
// object or no Vehicle; errors from the vehicle's own Validate are logged and the vehicle is still
// returned. Init is left to the caller.
Vehicle* VehiclesManager::SpawnVehicle(const std::string& templateName, const Engine::Vector3& position,
                                       const Engine::Quaternion& rotation) {
    Engine::SceneObject* object = Engine::Templates::Instantiate(templateName, position, rotation, &transform());
    Vehicle* vehicle = object ? object->GetComponent<Vehicle>() : nullptr;
    if (!vehicle)
        Debug::LogError("VehiclesManager: the template '" + templateName + "' gave no Vehicle");
    else
        for (const std::string& error : vehicle->Validate()) Debug::LogError(error);
    return vehicle;
}

bool VehiclesManager::DeliveryCarContainsPackage(const Package& package) {
    const VehiclesManager* vehicles = Instance();
    const DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    return van && van->ContainsPackage(package);
}

void VehiclesManager::SetVehiclesActive(bool value) {
    for (const Engine::Ref<Vehicle>* vehicle : {&forkliftVehicle, &deliveryCarVehicle})
        if (Vehicle* v = vehicle->get()) v->sceneObject().SetActive(value);
}

// Stops the vehicle, then moves it while its controller is off, and turns the controller on again
// afterwards. A vehicle without a controller is simply moved.
template <class F>
void VehiclesManager::Teleport(Vehicle& vehicle, F&& place) {
    vehicle.ResetVelocity();
    Engine::Vehicles::CarController* controller = vehicle.CarController();
    if (controller) controller->SetEnabled(false);
    place(vehicle.transform());
    if (controller) controller->SetEnabled(true);
}

// The pose is copied before the move starts, so a point attached to the vehicle itself can't shift
// halfway through.
void VehiclesManager::MoveVehicleTo(Vehicle& vehicle, Engine::Transform& point) {
    const Engine::Vector3 position = point.position();
    const Engine::Quaternion rotation = point.rotation();
    Teleport(vehicle, [&](Engine::Transform& t) { t.SetPositionAndRotation(position, rotation); });
}

// Leaves the rotation as it is.
void VehiclesManager::MoveVehicleTo(Vehicle& vehicle, const Engine::Vector3& position) {
    Teleport(vehicle, [&](Engine::Transform& t) { t.SetPosition(position); });
}

void VehiclesManager::MoveVehicleTo(Vehicle& vehicle, const Engine::Vector3& position,
                                    const Engine::Quaternion& rotation) {
    // A rotation of 10, 90, 5 degrees becomes 0, 90, 0: pitch and roll are dropped.
    const Engine::Quaternion heading = Engine::Quaternion::Euler(0.0f, rotation.eulerAngles().y, 0.0f);
    Teleport(vehicle, [&](Engine::Transform& t) { t.SetPositionAndRotation(position, heading); });
}

void VehiclesManager::AddFuelToVehicle(Vehicle& vehicle, float amount) { vehicle.AddFuelAmount(amount); }

void VehiclesManager::RefillFuelToMax() {
    DeliveryCarVehicle* van = GetDeliveryCar();
    if (!van) return;
    van->SetMaxFuelAmount();
    van->RunEngine();
}

// Only a negative amount fills the tank. Zero adds nothing, yet the engine is still told to run.
void VehiclesManager::MakeEmergencyRefill() {
    DeliveryCarVehicle* van = GetDeliveryCar();
    if (!van) return;
    const float amount = RefillSettings().EmergencyRefillAmount;
    if (amount < 0.0f)
        van->SetMaxFuelAmount();
    else
        van->AddFuelAmount(amount);
    van->RunEngine();
}

const VehicleFuelRefillSettings& VehiclesManager::RefillSettings() const {
    // Static, so the returned reference stays valid after the call.
    static const VehicleFuelRefillSettings defaults;
    return fuelRefillSettings ? *fuelRefillSettings : defaults;
}

bool VehiclesManager::IsFuelingDiscountAvailable() const { return GetFuelingDiscountsLeft() > 0; }

// With a limit of 2 and one discount used today, 1 is left. A missing saver or record counts as
// none used. The result drops below zero if the limit is set under the number already used, which
// is why availability tests for more than zero.
int VehiclesManager::GetFuelingDiscountsLeft() const {
    auto* saver = GameDataSaver::Instance();
    const auto limits = saver ? saver->GetAdsLimitsData() : nullptr;
    return GetDailyFuelingDiscounts() - (limits ? limits->TodaysFuelDiscounts : 0);
}

int VehiclesManager::GetDailyFuelingDiscounts() const { return RefillSettings().MaxDailyAdDiscountRefills; }
float VehiclesManager::GetFuelingDiscountRatio() const { return RefillSettings().RefillAdDiscountFactor; }

// The cost grows in step with the damage ratio up to the configured maximum. A ratio of 0.25 with
// a maximum of 150 costs 37.5, and a vehicle that does not use damage costs 0.
float VehiclesManager::GetVehicleRepairMoneyCost(const Vehicle& vehicle) const {
    const float ratio = vehicle.UseDamage() ? vehicle.GetDamageRatio() : 0.0f;
    const GameplaySetting* setting = GameplaySetting::Instance();
    const float cap =
        setting ? setting->Money.MoneyMaxRepairVehicle : GameplaySetting::MoneyValues{}.MoneyMaxRepairVehicle;
    const float cost = ratio * cap;
    return MyExtensions::RoundToPlaces(cost, 2);
}

void VehiclesManager::TryShowHeavilyDamagedCarInfo(Vehicle* vehicle) {
    if (TutorialCompleted() || !vehicle || !vehicle->UseDamage() || vehicle->GetDamageRatio() < 0.5f) return;
    const float now = Engine::Time::time();
    // The first hint is shown at once; later ones need more than 60 seconds since the last. After
    // a hint at 100 seconds, a call at 150 stays silent and one at 161 shows it again.
    if (!showHeavilyDamagedCarInfoFirstShow && !(now > 5.0f && now - lastTimeShowHeavilyDamagedCarInfo > 60.0f)) return;
    showHeavilyDamagedCarInfoFirstShow = false;
    lastTimeShowHeavilyDamagedCarInfo = now;
    Debug::Log("TryShowHeavilyDamagedCarInfo");
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize("UI_HEAVILY_DAMAGED_CAR_INFO"), -1.0f);
}

// Only the van's record is updated here; the forklift is not touched.
void VehiclesManager::OnAfterLostFocus() {
    if (DeliveryCarVehicle* van = GetDeliveryCar()) van->UpdateDataSave(nullptr);
}

}  // namespace Tollmere
