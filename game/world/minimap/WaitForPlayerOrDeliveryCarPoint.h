#pragma once

#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/interaction/Trigger.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

namespace Tollmere {

// A route destination that leaves the player's route when the player or the van reaches it.
class WaitForPlayerOrDeliveryCarPoint : public Engine::SceneBehaviour {
public:
    // Scene settings.
    GameMinimapItemTypes itemType = GameMinimapItemTypes::None;
    Engine::Ref<TriggerPlayer> triggerPlayer;
    Engine::Ref<TriggerDeliveryCar> triggerDeliveryCar;
    Engine::Ref<GameMinimapItem> gameMinimapItem;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnReached(Engine::Collider& other);
};

}  // namespace Tollmere
