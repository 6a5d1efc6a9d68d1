#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace Tollmere {

class GameMinimapItem;
class PackagesStorage;

// What the map's routes need from the driving side of the world: the van's hold, the gas station's
// marker, the reset points and the teleport. The scene component that owns them implements this, and
// MinimapManager looks it up each time it needs it. Without one, auto GPS sees no van, "GasStation"
// route keys resolve to nothing and back to route does nothing.
class IMinimapRouteServices {
public:
    virtual ~IMinimapRouteServices() = default;

    // The delivery van's hold (its parcels in hold order and its maximum); none without a van.
    virtual PackagesStorage* GetDeliveryCarPackagesStorage() = 0;
    // The gas station's marker; none without one.
    virtual GameMinimapItem* GetGasStationMinimapItem() = 0;
    // Shows or hides the gas station's marker as MinimapManager::GetAllowShowGasStationPoint says.
    virtual void UpdateGasStationMinimapPointActive() = 0;
    // The best reset point for a vehicle (or a player on foot) near `from`; false when there is none.
    virtual bool GetBestResetPoint(const Engine::Vector3& from, bool forVehicle, Engine::Vector3& position,
                                   Engine::Quaternion& rotation) = 0;
    // Moves the player (with the van when withCar) to the placement, at once or behind a fade.
    virtual void FastTravelTo(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool withCar,
                              bool instant) = 0;
};

}  // namespace Tollmere
