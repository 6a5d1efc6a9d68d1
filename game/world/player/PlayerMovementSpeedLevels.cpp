/*
 * Turns a level into a walking speed and gives an answer for a bad level too: the first entry for
 * a negative one, the last for one beyond the table.
 */
#include "game/world/player/PlayerMovementSpeedLevels.h"

#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"

namespace Tollmere {

float PlayerMovementSpeedLevels::GetSpeed(int index) const {
    // Tested first, since front() and back() need at least one entry.
    if (moveSpeeds.empty()) {
        Engine::Debug::LogError("PlayerMovementSpeedLevels: the speed table is empty");
        return 0.0f;
    }
    if (index < 0 || index >= LevelCount()) {
        Engine::Debug::LogWarning(Engine::Format(
            "PlayerMovementSpeedLevels: no speed for move-speed level {0} (the table has {1}); the last one is used",
            index, LevelCount()));
        return index < 0 ? moveSpeeds.front() : moveSpeeds.back();
    }
    return moveSpeeds[static_cast<std::size_t>(index)];
}

}  // namespace Tollmere
