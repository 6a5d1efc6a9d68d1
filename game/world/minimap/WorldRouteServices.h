#pragma once

#include "game/world/minimap/MinimapRouteServices.h"
#include "platform/core/SceneBehaviour.h"

namespace Tollmere {

// The driving side of the world as the map's routes see it: the van of the vehicles manager, the gas
// station's marker, the reset points and fast travel, each looked up when asked.
class WorldRouteServices final : public Engine::SceneBehaviour, public IMinimapRouteServices {
public:
    PackagesStorage* GetDeliveryCarPackagesStorage() override;
    GameMinimapItem* GetGasStationMinimapItem() override;
    void UpdateGasStationMinimapPointActive() override;
    bool GetBestResetPoint(const Engine::Vector3& from, bool forVehicle, Engine::Vector3& position,
                           Engine::Quaternion& rotation) override;
    void FastTravelTo(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool withCar,
                      bool instant) override;
};

}  // namespace Tollmere
