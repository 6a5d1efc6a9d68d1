#pragma once

#include "game/ui/framework/Enums.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

struct Utility {
    // The other side; the three positions map to themselves. Engine::ArgumentOutOfRangeException
    // naming "moveDirection" for any other value.
    static Enums::MoveDirection GetOpposite(Enums::MoveDirection moveDirection);
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
