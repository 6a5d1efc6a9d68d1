#pragma once

#include "game/world/interaction/Interaction.h"

namespace Tollmere {

// The throw button: throws what the player carries.
class ThrowAction final : public ActionBase {
public:
    bool CanPerform() override { return true; }
    void Perform() override;
};

}  // namespace Tollmere
