#include "game/world/ThrowAction.h"

#include "game/world/PlayerController.h"
#include "game/world/PlayerManager.h"

namespace Tollmere {

void ThrowAction::Perform() {
    if (auto* manager = PlayerManager::Instance())
        if (auto* player = manager->Player()) player->ThrowCurrentGrabbedObject();
}

}  // namespace Tollmere
