#pragma once

#include "game/world/vehicles/Vehicle.h"

#include <string>
#include <vector>

namespace Tollmere {

class Package;
class PackagesStorage;
class PackagesStorageInteractable;

// The delivery van: a vehicle with a cargo hold whose every change is stored at once and whose
// delivery parcels light up their customers on the minimap.
class DeliveryCarVehicle final : public Vehicle {
public:
    // Raised whenever a parcel enters any van's hold.
    static inline Engine::Event<> PackageAdded;

    // Scene settings.
    Engine::Ref<Tollmere::PackagesStorage> packagesStorage;
    Engine::Ref<Tollmere::PackagesStorageInteractable> packagesStorageInteractable;
    Engine::Ref<Engine::SceneObject> mainEnterDoor;
    Engine::Ref<Engine::Transform> backdoor;
    std::vector<Engine::Ref<Engine::Transform>> enterDoors;

    void Init() override;
    std::vector<std::string> GetPackagesIds() const;
    void SetPackages(const std::vector<Package*>& packages);
    bool ContainsPackage(const Package& package) const;
    std::vector<Package*> RemoveAllPackagesInstant();
    void SetPackagesStorageMaxCapacity(int capacity);
    Tollmere::PackagesStorage* GetPackagesStorage() const { return packagesStorage.get(); }
    // Room for more than a litre.
    bool CanBeFuel() const { return GetFuelTankAmount() < GetFuelTankCapacity() - 1.0f; }

    void UpdateDataSave(Package* package);
    void AddMinimapItem(Package* package);
    void RemoveMinimapItem(Package* package);
    void InvokePackageAddedToDeliveryCarPackagesStorage(Package* package);

    Engine::Transform* Backdoor() const { return backdoor.get(); }
    const std::vector<Engine::Ref<Engine::Transform>>& EnterDoors() const { return enterDoors; }
    Tollmere::PackagesStorageInteractable* PackagesStorageInteractable() const {
        return packagesStorageInteractable.get();
    }
    Engine::SceneObject* MainEnterDoor() const { return mainEnterDoor.get(); }
    Tollmere::PackagesStorage* PackagesStorage() const { return packagesStorage.get(); }

protected:
    void OnDestroy() override;

private:
    bool holdSubscribed_ = false;
};

}  // namespace Tollmere
