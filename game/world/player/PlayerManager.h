#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/interaction/Interaction.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <string>

namespace Tollmere {

class PlayerController;
class PlayerToolsButtons;
class Vehicle;

// Creates the player at start-up, switches it on and off, runs getting into and out of vehicles and
// mirrors the shared action list on the HUD's action buttons.
class PlayerManager final : public VorlGames::Common::Singleton<PlayerManager>,
                            public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Raised once the player exists and is switched on.
    static inline Engine::Event<> PlayerSpawned;

    // Scene settings.
    int initializeOrder = GameInitializables::PLAYER_MANAGER;
    // The player's template name.
    std::string playerObjectTemplate = "Player";
    Engine::Ref<Engine::Transform> defaultPlayerSpawnPoint;
    Engine::Ref<PlayerToolsButtons> ToolsUI;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    PlayerController* Player() const { return player_.get(); }

    void SetPlayerObjectActive(bool value);
    // Takes control from the player (false) or gives it back (true).
    void SetPlayerInputAny(bool value);
    void EnterVehicle(Vehicle& vehicle);
    bool TryExitCurrentVehicle();
    // Performs without asking CanPerform, then clears the focus.
    void PerformAction(ActionBase& action);
    void AddActions(const ActionList& actions);
    void RemoveActions(const ActionList& actions);
    void ClearActions();
    void UpdateActionsUI();

protected:
    void OnDestroy() override;

private:
    void SpawnPlayerObject();

    Engine::Ref<PlayerController> player_;
};

}  // namespace Tollmere
