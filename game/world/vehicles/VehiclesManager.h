#pragma once

#include "game/core/GameInitializables.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

class DeliveryCarVehicle;
class ForkliftVehicle;
class Package;
class PackagesStorageCapacityLevels;
class UpgradeContract;
class Vehicle;

// The van's tank size per level of the fuel-tank upgrade, in litres.
class FuelLevels final : public Engine::SceneBehaviour {
public:
    std::vector<float> fuelCapacity{0.0f};

    // A level beyond the table reads as its last entry (and is reported); an empty table as 0.
    float GetCapacity(int index) const;
    int LevelCount() const { return static_cast<int>(fuelCapacity.size()); }
};

// Refill tuning: a negative emergency amount fills the tank.
struct VehicleFuelRefillSettings {
    float EmergencyRefillAmount = -1.0f;
    float RefillAdDiscountFactor = 0.5f;
    int MaxDailyAdDiscountRefills = 2;
};

// Spawns the forklift and the van, restores their cargo, fuel and damage, sizes the van by its
// upgrades (a bigger van for each cargo level), keeps the van's record and offers the fuel, repair
// and ad-discount operations of the screens.
class VehiclesManager final : public VorlGames::Common::Singleton<VehiclesManager>,
                              public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    int initializeOrder = GameInitializables::VEHICLES_MANAGER;
    std::string forkliftTemplate;
    Engine::Ref<Engine::Transform> forkliftSpawnPoint;
    // One van template per cargo level.
    std::vector<std::string> deliveryCarTemplates;
    Engine::Ref<Engine::Transform> deliveryCarSpawnPoint;
    std::shared_ptr<VehicleFuelRefillSettings> fuelRefillSettings;
    Engine::Ref<FuelLevels> DeliveryCarFuelLevels;
    Engine::Ref<PackagesStorageCapacityLevels> DeliveryCarPackagesStorageCapacityLevels;
    float MaxDamagedVehicleSpeedPenaltyMultiplier = 0.75f;

    Engine::Ref<Vehicle> forkliftVehicle;
    Engine::Ref<Vehicle> deliveryCarVehicle;
    float lastTimeShowHeavilyDamagedCarInfo = 0.0f;
    bool showHeavilyDamagedCarInfoFirstShow = true;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;
    void OnFirstGameStart();

    DeliveryCarVehicle* GetDeliveryCar() const;
    ForkliftVehicle* GetForklift() const;
    const PackagesStorageCapacityLevels* CargoLevels() const { return DeliveryCarPackagesStorageCapacityLevels.get(); }
    const FuelLevels* FuelTankLevels() const { return DeliveryCarFuelLevels.get(); }

    void UpdateDeliveryCarFuelCapacity();
    void UpdateDeliveryCarPackagesStorageMaxCapacity();
    void OnUpgradeUpgradeContract(UpgradeContract* contract, float price);
    void SpawnUpgradedDeliveryCar(int newLevel);
    Vehicle* SpawnVehicle(const std::string& templateName, Engine::Transform& point);
    Vehicle* SpawnVehicle(const std::string& templateName, const Engine::Vector3& position,
                          const Engine::Quaternion& rotation);
    void SetVehiclesActive(bool value);
    // Whether the scene's van holds the parcel in its cargo; false without a manager or a van.
    static bool DeliveryCarContainsPackage(const Package& package);

    void MoveVehicleTo(Vehicle& vehicle, Engine::Transform& point);
    void MoveVehicleTo(Vehicle& vehicle, const Engine::Vector3& position);
    // Keeps only the heading of the rotation: the van lands upright.
    void MoveVehicleTo(Vehicle& vehicle, const Engine::Vector3& position, const Engine::Quaternion& rotation);

    void AddFuelToVehicle(Vehicle& vehicle, float amount);
    void RefillFuelToMax();
    void MakeEmergencyRefill();

    bool IsFuelingDiscountAvailable() const;
    int GetFuelingDiscountsLeft() const;
    int GetDailyFuelingDiscounts() const;
    float GetFuelingDiscountRatio() const;

    float GetVehicleRepairMoneyCost(const Vehicle& vehicle) const;
    void TryShowHeavilyDamagedCarInfo(Vehicle* vehicle);
    void OnAfterLostFocus();

    std::vector<std::string> Validate() const;

protected:
    void OnDestroy() override;

private:
    const VehicleFuelRefillSettings& RefillSettings() const;
    template <class F>
    void Teleport(Vehicle& vehicle, F&& place);
    // The van template of a storage level, clamped to the templates there are (which must not be empty).
    const std::string& DeliveryCarTemplate(int level) const;
    // Gives a freshly spawned and initialised van its upgrade capacities and its state.
    void ApplyDeliveryCarState(DeliveryCarVehicle& van, float fuel, const std::vector<Package*>& packages,
                               float damage);
    bool subscribed_ = false;
};

}  // namespace Tollmere
