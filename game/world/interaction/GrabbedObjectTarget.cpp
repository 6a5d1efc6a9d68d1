#include "game/world/GrabbedObjectTarget.h"

#include "game/world/Grabbable.h"
#include "game/world/PlayerGrabbingController.h"

namespace Tollmere {

bool GrabbedObjectTarget::CanInteract(InteractionInfo& info) {
    const bool usable = Interactable::CanInteract(info);
    Grabbable* carried = PlayerGrabbingController::CurrentGrabbedObject();
    return usable && carried && carried->CanInteractWithTarget(*this);
}

}  // namespace Tollmere
