/*
 * Answers the route code's requests about the driving world by forwarding each one to the manager
 * that holds the answer. No manager is kept between calls, so one that appears or goes away is
 * noticed at the next request. A missing manager gives null, false or no action.
 */
#include "game/world/minimap/WorldRouteServices.h"

#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/city/FastTravelManager.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/vehicles/VehiclesManager.h"

namespace Tollmere {

PackagesStorage* WorldRouteServices::GetDeliveryCarPackagesStorage() {
    const VehiclesManager* vehicles = VehiclesManager::Instance();
    // A missing manager and a missing van both end as null, so the caller cannot tell them apart.
    const DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    return van ? van->GetPackagesStorage() : nullptr;
}

GameMinimapItem* WorldRouteServices::GetGasStationMinimapItem() {
    const GasStationManager* station = GasStationManager::Instance();
    return station ? station->GameMinimapItem() : nullptr;
}

void WorldRouteServices::UpdateGasStationMinimapPointActive() {
    if (GasStationManager* station = GasStationManager::Instance()) station->UpdateGasStationMinimapPointActive();
}

bool WorldRouteServices::GetBestResetPoint(const Engine::Vector3& from, bool forVehicle, Engine::Vector3& position,
                                           Engine::Quaternion& rotation) {
    const ResetStuckedPlayerManager* resets = ResetStuckedPlayerManager::Instance();
    const Engine::Transform* point =
        resets ? resets->GetBestPoint(from, forVehicle ? ResetPointTypes::Vehicle : ResetPointTypes::Player) : nullptr;
    // The outputs are written only after a point is found; on false the caller's position and
    // rotation keep their earlier values.
    if (!point) return false;
    position = point->position();
    rotation = point->rotation();
    return true;
}

void WorldRouteServices::FastTravelTo(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool withCar,
                                      bool instant) {
    if (FastTravelManager* travel = FastTravelManager::Instance())
        travel->FastTravelTo(position, rotation, withCar, instant);
}

}  // namespace Tollmere
