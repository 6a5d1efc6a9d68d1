#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/NpcCityPoint.h"
#include "platform/core/Ref.h"
#include "platform/minimap/TrafficSystem.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <vector>

namespace Tollmere {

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

protected:
    void OnDestroy() override;

private:
    void OnPlayerSpawned();
    bool subscribed = false;
};

}  // namespace Tollmere
