#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tollmere {

class IMinimapRouteServices;

// The map's points of interest and the player's route over them: a chain of destinations chosen on
// the full-screen map (one route object per leg), kept in the save at focus loss, its fuel estimate,
// automatic planning (auto GPS) and putting the player back on the route. Reveals the pick-up spots,
// the gas station and the upgrade shops once their tutorial objectives are done.
class MinimapManager : public VorlGames::Common::Singleton<MinimapManager>,
                       public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    static constexpr std::string_view MinimapItem_Home = "Home";
    static constexpr std::string_view MinimapItem_GasStation = "GasStation";
    static constexpr std::string_view MinimapItem_Upgrade = "Upgrade";
    static constexpr std::string_view MinimapItem_NpcPoint = "NpcPoint";

    // Scene settings.
    Engine::Ref<Engine::Minimap::MinimapCamera> fullScreenMinimapCamera;
    Engine::Ref<Engine::Minimap::MinimapRenderer> minimapRenderer;
    // Route object i draws the leg to destination i.
    std::vector<Engine::Ref<Engine::Minimap::MinimapRoute>> minimapRoutes;
    float defaultMinimapRouteLineWidth = 5.0f;
    float onFullscreenMinimapRouteLineWidth = 20.0f;
    // The highest height at which back to route places the player or the van.
    float maxPlayerYPositionOnBackToRoute = -18.0f;
    float estimatedDriveDistanceForOneFuelLitre = 185.0f;
    Engine::Ref<TutorialObjective> minTutorialStepToShowPickupPoints;
    Engine::Ref<TutorialObjective> minTutorialStepToShowGasStationPoint;
    Engine::Ref<TutorialObjective> minTutorialStepToShowUpgradesPoints;

    static inline Engine::Event<bool> FullScreenMinimapVisiblilityChanged;
    static inline Engine::Event<GameMinimapItem*> MapItemClicked;
    static inline Engine::Event<> RoutesChanged;

    std::vector<Engine::Ref<Engine::Minimap::MinimapRoute>> activeMinimapRoutes;
    std::vector<Engine::Ref<GameMinimapItem>> routeDestinations;

    int InitializeOrder() const override { return GameInitializables::MINIMAP_MANAGER; }
    void Initialize() override;

    Engine::Minimap::MinimapCamera* FullScreenMinimapCamera() const { return fullScreenMinimapCamera.get(); }
    std::vector<GameMinimapItem*> RouteDestinations() const;

    // Adds the item to the chain, or takes it out when it is in; false (and nothing changed, nothing
    // raised) when the chain is full.
    bool OnRouteDestinationMinimapClick(GameMinimapItem* item);
    // Takes the item out of the chain when it is in it.
    bool RemoveRouteMinimapItem(GameMinimapItem* item);
    void ClearRoutes();
    void UpdateRoutes();
    void AddRoute(Engine::Transform* start, Engine::Transform* destination);
    float GetAllRoutesDistance() const;
    float GetAllRoutesEstimatedFuelUsage() const;
    bool AutoGpsPerform();
    void MovePlayerToClosestRoutePosition();

    void OnFullScreenMinimapShow();
    void OnFullScreenMinimapHide();
    void SetDefaultMinimapRouteLineWidth();
    void SetFullscreenMinimapRouteLineWidth();
    void AddMinimapItemToHighlight(GameMinimapItem* item);
    void RemoveMinimapItemOfHighlight(GameMinimapItem* item);

    bool GetAllowShowPickupPoints() const { return IsCompleted(minTutorialStepToShowPickupPoints); }
    bool GetAllowShowGasStationPoint() const { return IsCompleted(minTutorialStepToShowGasStationPoint); }
    bool GetAllowShowUpgradesPoint() const { return IsCompleted(minTutorialStepToShowUpgradesPoints); }

    // The same asked of the scene's manager; true in a scene without one.
    static bool PickupPointsRevealed() { return !Instance() || Instance()->GetAllowShowPickupPoints(); }
    static bool GasStationPointRevealed() { return !Instance() || Instance()->GetAllowShowGasStationPoint(); }
    static bool UpgradesPointsRevealed() { return !Instance() || Instance()->GetAllowShowUpgradesPoint(); }

    void SaveData();
    // The item a saved route key names; none for a key that no longer resolves.
    GameMinimapItem* TryParseTarget(const std::string& key) const;
    // The driving side's services, when the scene has them.
    static IMinimapRouteServices* RouteServices();

protected:
    void OnDestroy() override;

private:
    // No objective set gates nothing.
    static bool IsCompleted(const Engine::Ref<TutorialObjective>& objective) {
        const TutorialObjective* o = objective.get();
        return !o || o->Completed();
    }
    void StopActiveRoutes();
    bool PlanAutoGps();
    void SetRoutesLineWidth(float width);

    bool subscribed_ = false;
};

}  // namespace Tollmere
