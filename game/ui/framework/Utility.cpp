/*
 * Maps a side to the one across from it, such as Left to Right, and leaves positions unchanged.
 */
#include "game/ui/framework/Utility.h"

#include "platform/runtime/Exceptions.h"

#include <string>

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

Enums::MoveDirection Utility::GetOpposite(Enums::MoveDirection moveDirection) {
    using Enums::MoveDirection;
    switch (moveDirection) {
        case MoveDirection::Left: return MoveDirection::Right;
        case MoveDirection::Top: return MoveDirection::Bottom;
        case MoveDirection::Right: return MoveDirection::Left;
        case MoveDirection::Bottom: return MoveDirection::Top;
        case MoveDirection::CustomPosition:
        case MoveDirection::StartPosition:
        case MoveDirection::CurrentPosition: return moveDirection;
    }
    // Reached by a value outside the enum, for instance a cast integer. The switch has no default,
    // which lets a compiler warn when a new direction is not handled.
    throw Engine::ArgumentOutOfRangeException(
        "moveDirection", std::to_string(static_cast<int>(moveDirection)) + " is not a MoveDirection");
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
