#pragma once

#include "game/world/interaction/Interactable.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

// The scene fields every interactable kind reads, registered once for all of them.
template <class T>
void InteractableFields(Engine::FieldList<T>& f) {
    f.Field("changeToInteractableLayerOnStart", &Interactable::changeToInteractableLayerOnStart)
        .Field("changeToInteractableLayerOnStartRecursive", &Interactable::changeToInteractableLayerOnStartRecursive)
        .Field("ignoreOutline", &Interactable::ignoreOutline)
        .Field("toOutline", &Interactable::toOutline)
        .Field("customOutlineSetting", &Interactable::customOutlineSetting)
        .Field("recreateOutline", &Interactable::recreateOutline)
        .Field("canInteract", &Interactable::canInteract);
}

}  // namespace Tollmere
