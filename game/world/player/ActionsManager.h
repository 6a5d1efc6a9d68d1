#pragma once

#include "game/world/player/ThrowAction.h"
#include "studio/common/Singleton.h"

#include <memory>

namespace Tollmere {

// Holds the action assets the world code hands out.
class ActionsManager final : public VorlGames::Common::PersistentSingleton<ActionsManager> {
public:
    // Scene setting.
    std::shared_ptr<Tollmere::ThrowAction> ThrowAction;
};

}  // namespace Tollmere
