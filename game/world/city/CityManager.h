#pragma once

#include "game/core/GameInitializables.h"
#include "game/core/GameTimeSpan.h"
#include "game/world/city/NpcCityPoint.h"
#include "platform/core/Ref.h"
#include "platform/minimap/TrafficSystem.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

class DeliveryContract;

// The city's customer spots: which are free, which hold a waiting order.
class CityManager : public VorlGames::Common::Singleton<CityManager>,
                    public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    Engine::Ref<Engine::Minimap::TrafficSystem> trafficSystem;
    Engine::Ref<Engine::SceneObject> npcPointsContainer;
    std::vector<Engine::Ref<NpcCityPoint>> npcPoints;

    std::vector<Engine::Ref<NpcCityPoint>> freePoints;
    std::vector<Engine::Ref<NpcCityPoint>> occupiedPoints;

    int InitializeOrder() const override { return GameInitializables::CITY_MANAGER; }
    void Initialize() override;

    NpcCityPoint* GetPoint(int id) const;
    NpcCityPoint* FindNpcCityPoint(int id) const { return GetPoint(id); }
    int GetFreePointsCount() const { return static_cast<int>(freePoints.size()); }
    // Does not reserve it; none when no spot is free.
    NpcCityPoint* GetRandomFreePoint() const;
    void PreparePointForPackage(Package& parcel);
    void RegisterOccupiedPoint(NpcCityPoint& point);
    void ReleaseOccupiedPoint(NpcCityPoint& point);
    void SetCityPointMinimapItemActiveForPackage(const Package& parcel, bool value);
    void SetPlayer(Engine::Transform* placement);
    void FillNpcPoints();
    void FillNpcPointsIds();

    // Spots with a repeated id, one line each.
    std::vector<std::string> Validate() const;

    // The most spots one weekday can ask for: the largest order count of every contract whose
    // truck comes that day, with the day's pick-ups. Delivery parcels hold their spots from the
    // morning, so a city smaller than this leaves a truck short of spots.
    struct DailyDemand {
        DayType day = DayType::Monday;
        int deliveries = 0;
        int pickups = 0;
        int Spots() const { return deliveries + pickups; }
    };
    static DailyDemand LargestDailyDemand(const std::vector<std::shared_ptr<DeliveryContract>>& contracts,
                                          int pickupsPerDay);
    // A warning when the spots cannot hold the largest daily demand of the shipped contracts;
    // empty when they can.
    std::string CheckSpotsHoldTheDailyDemand() const;

protected:
    void OnDestroy() override;

private:
    void OnPlayerSpawned();
    bool subscribed_ = false;
};

}  // namespace Tollmere
