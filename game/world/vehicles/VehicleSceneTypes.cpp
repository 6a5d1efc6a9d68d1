/*
 * Binds the members of the vehicle, gas station, travel, reset and lighting classes to the names
 * that scene data uses for them. RegisterVehicleSceneTypes is the single way in; it runs four
 * helpers, each of which hands one group of types to ComponentRegistry. Components, plain structs
 * and enums have separate calls, and most types come with a lambda that pairs names with members.
 * VehicleFields and InteractableFields hold lists shared by several types. The code only describes
 * types: it creates no vehicles and keeps no state of its own.
 */
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/environment/EnvironmentManager.h"
#include "game/world/city/FastTravelManager.h"
#include "game/world/vehicles/ForkliftVehicle.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/interaction/InteractableFields.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/SceneTypes.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/vehicles/VehicleCamera.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "game/world/minimap/WorldRouteServices.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/vehicles/CarController.h"

namespace Tollmere {

namespace {

using Engine::ComponentRegistry;

// The fields common to Vehicle and its subclasses, kept in one list so that they can't drift
// apart. The member pointers belong to Vehicle, so T has to be Vehicle or a class derived from it.
// A field added here reaches the plain vehicle, the forklift and the delivery car at once.
template <class T>
void VehicleFields(Engine::FieldList<T>& f) {
    // The quoted name is the key on the scene side and the pointer is the C++ side. Renaming a
    // member therefore leaves scene data alone, while changing a string means changing the data
    // with it.
    f.Field("getOutPoint", &Vehicle::getOutPoint)
        .Field("getOutPointSecond", &Vehicle::getOutPointSecond)
        .Field("activeCameraPoint", &Vehicle::activeCameraPoint)
        .Field("mainCollider", &Vehicle::mainCollider)
        .Field("exitVehicleCheck", &Vehicle::exitVehicleCheck)
        .Field("exitVehicleCheckSecond", &Vehicle::exitVehicleCheckSecond)
        .Field("canResetPosition", &Vehicle::canResetPosition)
        .Field("customVehicleCameraSetting", &Vehicle::customVehicleCameraSetting)
        .Field("useFuel", &Vehicle::useFuel)
        .Field("defaultFuelCapacity", &Vehicle::defaultFuelCapacity)
        .Field("useDamage", &Vehicle::useDamage)
        .Field("maxDamage", &Vehicle::maxDamage)
        .Field("damageMultiplier", &Vehicle::damageMultiplier)
        .Field("damageLevels", &Vehicle::damageLevels);
}

void RegisterCar() {
    using Engine::Vehicles::CarController;
    using Engine::Vehicles::WheelSetting;
    // WheelSetting is registered as a struct, not a component: it is a plain value without a scene
    // object of its own.
    ComponentRegistry::RegisterStruct<WheelSetting>("WheelSetting", [](auto& f) {
        f.Field("position", &WheelSetting::position)
            .Field("radius", &WheelSetting::radius)
            .Field("steer", &WheelSetting::steer)
            .Field("power", &WheelSetting::power);
    });
    ComponentRegistry::Register<CarController>("CarController", [](auto& f) {
        f.Field("minEngineRPM", &CarController::minEngineRPM)
            .Field("maxEngineRPM", &CarController::maxEngineRPM)
            .Field("engineStartDuration", &CarController::engineStartDuration)
            .Field("engineForce", &CarController::engineForce)
            .Field("brakeForce", &CarController::brakeForce)
            .Field("reverseForce", &CarController::reverseForce)
            .Field("maxSteerAngle", &CarController::maxSteerAngle)
            .Field("maxSpeed", &CarController::maxSpeed)
            .Field("maxReverseSpeed", &CarController::maxReverseSpeed)
            .Field("fuelTankCapacity", &CarController::fuelTankCapacity)
            .Field("fuelTank", &CarController::fuelTank)
            .Field("fuelConsumptionRate", &CarController::fuelConsumptionRate)
            .Field("damageFilter", &CarController::damageFilter)
            .Field("minimumCollisionImpulse", &CarController::minimumCollisionImpulse)
            .Field("wheels", &CarController::wheels)
            .Field("suspensionRestLength", &CarController::suspensionRestLength)
            .Field("suspensionStiffness", &CarController::suspensionStiffness)
            .Field("suspensionCompressionDamping", &CarController::suspensionCompressionDamping)
            .Field("suspensionRelaxationDamping", &CarController::suspensionRelaxationDamping)
            .Field("wheelFriction", &CarController::wheelFriction)
            .Field("rollInfluence", &CarController::rollInfluence);
    });
}

// Registers the vehicles along with the structs, level tables and manager that configure them. The
// component name matters to VehiclesManager: its GetDeliveryCar and GetForklift cast to the exact
// subclass, so a van template that carries a plain Vehicle is spawned but not accepted as the van.
void RegisterVehicles() {
    ComponentRegistry::RegisterStruct<DamageLevel>("DamageLevel", [](auto& f) {
        f.Field("damageRatioRange", &DamageLevel::damageRatioRange)
            .Field("objectsToActive", &DamageLevel::objectsToActive);
    });
    // These three values are the ones VehicleCamera::SetCameraSetting copies onto the rig.
    ComponentRegistry::RegisterStruct<VehicleCameraSetting>("VehicleCameraSetting", [](auto& f) {
        f.Field("Height", &VehicleCameraSetting::Height)
            .Field("Distance", &VehicleCameraSetting::Distance)
            .Field("AutoReverse", &VehicleCameraSetting::AutoReverse);
    });
    ComponentRegistry::Register<ExitVehicleCheck>("ExitVehicleCheck", [](auto& f) {
        f.Field("layerMask", &ExitVehicleCheck::layerMask).Field("trigger", &ExitVehicleCheck::trigger);
    });
    ComponentRegistry::Register<Vehicle>("Vehicle", [](auto& f) { VehicleFields(f); });
    ComponentRegistry::Register<ForkliftVehicle>("ForkliftVehicle", [](auto& f) {
        // The shared list has to be called by each subclass; registering Vehicle above covers that
        // type alone. The fields that follow are the forklift's own.
        VehicleFields(f);
        f.Field("packagePlaceStack", &ForkliftVehicle::packagePlaceStack)
            .Field("npcOnSeat", &ForkliftVehicle::npcOnSeat);
    });
    ComponentRegistry::Register<DeliveryCarVehicle>("DeliveryCarVehicle", [](auto& f) {
        VehicleFields(f);
        f.Field("packagesStorage", &DeliveryCarVehicle::packagesStorage)
            .Field("packagesStorageInteractable", &DeliveryCarVehicle::packagesStorageInteractable)
            .Field("mainEnterDoor", &DeliveryCarVehicle::mainEnterDoor)
            .Field("backdoor", &DeliveryCarVehicle::backdoor)
            .Field("enterDoors", &DeliveryCarVehicle::enterDoors);
    });
    // Without a bound rig both methods of VehicleCamera return at once, so no follow camera
    // appears.
    ComponentRegistry::Register<VehicleCamera>("VehicleCamera",
                                               [](auto& f) { f.Field("cameraRig", &VehicleCamera::cameraRig); });
    ComponentRegistry::Register<MainRotorRotation>(
        "MainRotorRotation", [](auto& f) { f.Field("rotationSpeed", &MainRotorRotation::rotationSpeed); });
    // The position in the list is the upgrade level, counted from 0. With capacities 40, 60 and
    // 80, level 1 reads 60, so reordering the entries changes the tank of existing saves.
    ComponentRegistry::Register<FuelLevels>("FuelLevels",
                                            [](auto& f) { f.Field("fuelCapacity", &FuelLevels::fuelCapacity); });
    // This struct is held by pointer in VehiclesManager. When the pointer is null, RefillSettings
    // uses the in-class values instead: -1 for the emergency amount, a factor of 0.5 and 2
    // discounts a day.
    ComponentRegistry::RegisterStruct<VehicleFuelRefillSettings>("VehicleFuelRefillSettings", [](auto& f) {
        f.Field("EmergencyRefillAmount", &VehicleFuelRefillSettings::EmergencyRefillAmount)
            .Field("RefillAdDiscountFactor", &VehicleFuelRefillSettings::RefillAdDiscountFactor)
            .Field("MaxDailyAdDiscountRefills", &VehicleFuelRefillSettings::MaxDailyAdDiscountRefills);
    });
    // Only the settings are bound. The spawned vehicles, the time of the last damage hint and its
    // first-show flag are runtime state, so they are left out of the list.
    ComponentRegistry::Register<VehiclesManager>("VehiclesManager", [](auto& f) {
        using V = VehiclesManager;
        // The key starts with a capital although the member does not. A scene value replaces the
        // in-class default taken from GameInitializables.
        f.Field("InitializeOrder", &V::initializeOrder)
            .Field("forkliftTemplate", &V::forkliftTemplate)
            .Field("forkliftSpawnPoint", &V::forkliftSpawnPoint)
            .Field("deliveryCarTemplates", &V::deliveryCarTemplates)
            .Field("deliveryCarSpawnPoint", &V::deliveryCarSpawnPoint)
            .Field("fuelRefillSettings", &V::fuelRefillSettings)
            .Field("DeliveryCarFuelLevels", &V::DeliveryCarFuelLevels)
            .Field("DeliveryCarPackagesStorageCapacityLevels", &V::DeliveryCarPackagesStorageCapacityLevels)
            .Field("MaxDamagedVehicleSpeedPenaltyMultiplier", &V::MaxDamagedVehicleSpeedPenaltyMultiplier);
    });
}

void RegisterGasStation() {
    ComponentRegistry::Register<GasStationManager>("GasStationManager", [](auto& f) {
        f.Field("InitializeOrder", &GasStationManager::initializeOrder)
            .Field("minFuelPrice", &GasStationManager::minFuelPrice)
            .Field("maxFuelPrice", &GasStationManager::maxFuelPrice)
            .Field("gameMinimapItem", &GasStationManager::gameMinimapItem);
    });
    ComponentRegistry::Register<GasPump>("GasPump", [](auto& f) {
        // The pump takes the shared interactable fields first and adds its own trigger, in the
        // same pattern as the vehicle subclasses.
        InteractableFields(f);
        f.Field("triggerDeliveryCar", &GasPump::triggerDeliveryCar);
    });
    // Nothing beyond the shared interactable fields is bound for this type.
    ComponentRegistry::Register<MechanicInteractable>("MechanicInteractable", [](auto& f) { InteractableFields(f); });
    ComponentRegistry::Register<CarDealerCars>("CarDealerCars", [](auto& f) { f.Field("cars", &CarDealerCars::cars); });
}

void RegisterTravelAndLighting() {
    ComponentRegistry::Register<FastTravelPoint>("FastTravelPoint", [](auto& f) {
        f.Field("playerPoint", &FastTravelPoint::playerPoint).Field("vehiclePoint", &FastTravelPoint::vehiclePoint);
    });
    // Neither this type nor the next binds any field; they are registered by name alone.
    ComponentRegistry::Register<FastTravelManager>("FastTravelManager");
    ComponentRegistry::Register<WorldRouteServices>("WorldRouteServices");
    // Scene data names the enum value as text, so "Vehicle" becomes ResetPointTypes::Vehicle. A
    // new enumerator needs its own pair here before a scene can use it.
    ComponentRegistry::RegisterEnum<ResetPointTypes>(
        "ResetPointTypes", {{"Player", ResetPointTypes::Player}, {"Vehicle", ResetPointTypes::Vehicle}});
    ComponentRegistry::Register<ResetPoint>("ResetPoint", [](auto& f) { f.Field("Type", &ResetPoint::Type); });
    ComponentRegistry::Register<ResetStuckedPlayerManager>("ResetStuckedPlayerManager", [](auto& f) {
        f.Field("playerResetPoints", &ResetStuckedPlayerManager::playerResetPoints)
            .Field("vehicleResetPoints", &ResetStuckedPlayerManager::vehicleResetPoints);
    });
    // Light and sky values come in day and night pairs bound to separate members, so each can be
    // tuned alone.
    ComponentRegistry::Register<EnvironmentManager>("EnvironmentManager", [](auto& f) {
        using E = EnvironmentManager;
        f.Field("zeroYPoint", &E::zeroYPoint)
            .Field("mainLight", &E::mainLight)
            .Field("dayLightTemp", &E::dayLightTemp)
            .Field("nightLightTemp", &E::nightLightTemp)
            .Field("dayLightIntense", &E::dayLightIntense)
            .Field("nightLightIntense", &E::nightLightIntense)
            // The sky material by name; its exposure is the only property set.
            .Custom("skyboxMaterial",
                    [](E& manager, const Engine::SceneValue& value, Engine::FieldReader& reader) {
                        // The scene holds text while the member holds a material, so a plain Field
                        // can't bind it. The name is read first and the material is then built
                        // from it.
                        std::string name;
                        // If the value can't be read as a string, no material is created and
                        // skyboxMaterial stays as it was.
                        if (Engine::SceneFields::ReadValue(value, name, reader))
                            manager.skyboxMaterial = Engine::Render::Material::Create(name, "Skybox");
                    })
            .Field("daySkyboxExposure", &E::daySkyboxExposure)
            .Field("nightSkyboxExposure", &E::nightSkyboxExposure);
    });
}

}  // namespace

// Registers all the groups above. The helpers sit in an unnamed namespace, so other code can reach
// them only through this function.
void RegisterVehicleSceneTypes() {
    RegisterCar();
    RegisterVehicles();
    RegisterGasStation();
    RegisterTravelAndLighting();
}

}  // namespace Tollmere
