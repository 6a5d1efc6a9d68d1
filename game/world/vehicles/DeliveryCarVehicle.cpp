/*
 * Ties a vehicle's cargo hold to the save data and the city minimap. Init subscribes handlers to
 * the hold's add and remove events, and OnDestroy takes the same handlers off again. From then on
 * a package event leads to a fresh save snapshot and, for city deliveries, a minimap change; an
 * addition is also passed on through the vehicle's own event. The remaining methods forward to the
 * hold and do nothing, or return an empty or false result, when there is none.
 */
#include "game/world/vehicles/DeliveryCarVehicle.h"

#include "game/core/GameDataSaver.h"
#include "game/world/city/CityManager.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace Tollmere {

namespace {
// The order pointer is tested first, so a package without a delivery order counts as not a
// delivery instead of being dereferenced.
bool IsDelivery(const Package& package) {
    return package.DeliveryOrder && package.DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity;
}
}  // namespace

void DeliveryCarVehicle::Init() {
    Vehicle::Init();
    Tollmere::PackagesStorage* hold = packagesStorage.get();
    if (!hold) {
        Engine::Debug::LogError("DeliveryCarVehicle '" + sceneObject().name() + "': no cargo hold");
        return;
    }
    // Keeps a repeated Init from registering the handlers twice, which would save and raise events
    // twice per package. The capacity below is still set again each time.
    if (!holdSubscribed_) {
        hold->PackageAdded.Add(this, &DeliveryCarVehicle::UpdateDataSave);
        hold->PackageAdded.Add(this, &DeliveryCarVehicle::AddMinimapItem);
        hold->PackageAdded.Add(this, &DeliveryCarVehicle::InvokePackageAddedToDeliveryCarPackagesStorage);
        hold->PackageRemoved.Add(this, &DeliveryCarVehicle::UpdateDataSave);
        hold->PackageRemoved.Add(this, &DeliveryCarVehicle::RemoveMinimapItem);
        holdSubscribed_ = true;
    }
    const VehiclesManager* manager = VehiclesManager::Instance();
    const PackagesStorageCapacityLevels* levels = manager ? manager->CargoLevels() : nullptr;
    // Starts at capacity level 0. Without a manager or level table, the hold's current maximum is
    // written back, leaving it unchanged.
    SetPackagesStorageMaxCapacity(levels ? levels->GetCapacity(0) : hold->GetMaxStorage());
}

void DeliveryCarVehicle::OnDestroy() {
    Vehicle::OnDestroy();
    // Still false if Init found no hold, so there is nothing to detach.
    if (!holdSubscribed_) return;
    if (Tollmere::PackagesStorage* hold = packagesStorage.get()) {
        hold->PackageAdded.Remove(this, &DeliveryCarVehicle::UpdateDataSave);
        hold->PackageAdded.Remove(this, &DeliveryCarVehicle::AddMinimapItem);
        hold->PackageAdded.Remove(this, &DeliveryCarVehicle::InvokePackageAddedToDeliveryCarPackagesStorage);
        hold->PackageRemoved.Remove(this, &DeliveryCarVehicle::UpdateDataSave);
        hold->PackageRemoved.Remove(this, &DeliveryCarVehicle::RemoveMinimapItem);
    }
}

std::vector<std::string> DeliveryCarVehicle::GetPackagesIds() const {
    std::vector<std::string> ids;
    if (const Tollmere::PackagesStorage* hold = packagesStorage.get())
        for (const Package* package : hold->GetPackages()) ids.push_back(package->Id);
    return ids;
}

void DeliveryCarVehicle::SetPackages(const std::vector<Package*>& packages) {
    Tollmere::PackagesStorage* hold = packagesStorage.get();
    if (!hold) return;
    hold->AddPackagesInstant(packages);
    // Walks the whole hold, not just the packages passed in, and also sends false for
    // non-deliveries, where AddMinimapItem would skip them.
    if (auto* city = CityManager::Instance())
        for (Package* package : hold->GetPackages())
            city->SetCityPointMinimapItemActiveForPackage(*package, IsDelivery(*package));
}

bool DeliveryCarVehicle::ContainsPackage(const Package& package) const {
    const Tollmere::PackagesStorage* hold = packagesStorage.get();
    return hold && hold->Contains(package);
}

std::vector<Package*> DeliveryCarVehicle::RemoveAllPackagesInstant() {
    Tollmere::PackagesStorage* hold = packagesStorage.get();
    // An empty result can mean either an empty hold or no hold.
    return hold ? hold->RemovePackagesInstant() : std::vector<Package*>{};
}

void DeliveryCarVehicle::SetPackagesStorageMaxCapacity(int capacity) {
    if (Tollmere::PackagesStorage* hold = packagesStorage.get()) hold->SetMaxStorage(capacity);
}

// Ignores which package changed and rebuilds the full record, so fuel and damage are stored as
// they stand at that moment.
void DeliveryCarVehicle::UpdateDataSave(Package*) {
    if (auto* saver = GameDataSaver::Instance())
        saver->SetDeliveryCarData(
            std::make_shared<DeliveryCarDatabox>(GetPackagesIds(), GetFuelTankAmount(), GetDamage()));
}

void DeliveryCarVehicle::AddMinimapItem(Package* package) {
    if (!package || !IsDelivery(*package)) return;
    if (auto* city = CityManager::Instance()) city->SetCityPointMinimapItemActiveForPackage(*package, true);
}

void DeliveryCarVehicle::RemoveMinimapItem(Package* package) {
    if (!package || !IsDelivery(*package)) return;
    if (auto* city = CityManager::Instance()) city->SetCityPointMinimapItemActiveForPackage(*package, false);
}

// Drops the package pointer: listeners learn that something was added, not what.
void DeliveryCarVehicle::InvokePackageAddedToDeliveryCarPackagesStorage(Package*) { PackageAdded.Raise(); }

}  // namespace Tollmere
