#pragma once

#include "game/world/interaction/Interactable.h"

namespace Tollmere {

// A place that can be used only while the player carries an object that accepts it.
class GrabbedObjectTarget : public Interactable {
public:
    bool CanInteract(InteractionInfo& info) override;
};

}  // namespace Tollmere
