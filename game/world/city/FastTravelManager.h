#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <vector>

namespace Tollmere {

// Where a fast travel puts the player and where it puts the van.
class FastTravelPoint final : public Engine::SceneBehaviour {
public:
    Engine::Ref<Engine::Transform> playerPoint;
    Engine::Ref<Engine::Transform> vehiclePoint;
};

// Teleports the player, the van, or both, at once or behind the night screen with the game paused.
class FastTravelManager final : public VorlGames::Common::Singleton<FastTravelManager> {
public:
    Engine::Ref<FastTravelPoint> fastTravelPoint;

    void FastTravelTo(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool withVehicle,
                      bool instant);
    void FastTravelTo(FastTravelPoint& point, bool withVehicle, bool instant);
    void FastTravelTo(const Engine::Vector3& position, bool withVehicle, bool instant);
    void MovePlayerOrVehicleTo(FastTravelPoint& point, bool withVehicle);
    void MovePlayerOrVehicleTo(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool withVehicle);
    // Night screen in, the game paused for one real second around the move, night screen out.
    Engine::Routine FastTravelRoutine(std::function<void()> moveAction);
    // On foot only while nothing is carried; in a vehicle only in the van.
    bool CanUseFastTravel() const;

private:
    void Travel(std::function<void()> move, bool instant);
};

enum class ResetPointTypes : int { Player = 0, Vehicle = 1 };

// A safe place to put a stuck player or vehicle back.
class ResetPoint final : public Engine::SceneBehaviour {
public:
    ResetPointTypes Type = ResetPointTypes::Player;
};

// The reset points of the level, by kind; the nearest one wins.
class ResetStuckedPlayerManager final : public VorlGames::Common::Singleton<ResetStuckedPlayerManager> {
public:
    std::vector<Engine::Ref<ResetPoint>> playerResetPoints;
    std::vector<Engine::Ref<ResetPoint>> vehicleResetPoints;

    // The nearest point of the kind; the first listed among equals; none when there is none.
    Engine::Transform* GetBestPoint(const Engine::Vector3& from, ResetPointTypes type) const;
    // Fills both lists from the reset points among the children, in child order.
    void FillResetPoints();
};

}  // namespace Tollmere
