/*
 * Passes the throw on to the current player and does nothing without a manager or player.
 */
#include "game/world/player/ThrowAction.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"

namespace Tollmere {

void ThrowAction::Perform() {
    if (auto* manager = PlayerManager::Instance())
        if (auto* player = manager->Player()) player->ThrowCurrentGrabbedObject();
}

}  // namespace Tollmere
