/*
 * Joins the base check with the consent of the carried object; the base check runs first, so the
 * label is filled even when the hand is empty.
 */
#include "game/world/interaction/GrabbedObjectTarget.h"

#include "game/world/interaction/Grabbable.h"
#include "game/world/player/PlayerGrabbingController.h"

namespace Tollmere {

bool GrabbedObjectTarget::CanInteract(InteractionInfo& info) {
    const bool usable = Interactable::CanInteract(info);
    Grabbable* carried = PlayerGrabbingController::CurrentGrabbedObject();
    return usable && carried && carried->CanInteractWithTarget(*this);
}

}  // namespace Tollmere
