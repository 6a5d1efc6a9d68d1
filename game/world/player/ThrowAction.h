#pragma once

#include "game/world/Interaction.h"

namespace Tollmere {

// The throw button: throws what the player carries.
class ThrowAction final : public ActionBase {
public:
    bool CanPerform() override { return true; }
    void Perform() override;
};

}  // namespace Tollmere
