#pragma once

#include "platform/core/SceneBehaviour.h"

#include <vector>

namespace Tollmere {

// Walking speeds in km/h, one per level of the move-speed upgrade from level 0.
class PlayerMovementSpeedLevels final : public Engine::SceneBehaviour {
public:
    // Scene setting.
    std::vector<float> moveSpeeds;

    // A level beyond the table (a template error) reads as the last entry; an empty table as 0.
    float GetSpeed(int index) const;
    int LevelCount() const { return static_cast<int>(moveSpeeds.size()); }
};

}  // namespace Tollmere
