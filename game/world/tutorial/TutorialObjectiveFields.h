/*
 * Registers the scene fields of the TutorialObjective base on behalf of whichever kind T is being
 * registered, so a kind has to add only its own.
 */
#pragma once

#include "game/world/tutorial/TutorialObjective.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

// The scene fields every objective kind shares; each kind's registration starts with these.
template <class T>
void TutorialObjectiveFields(Engine::FieldList<T>& f) {
    using O = TutorialObjective;
    // The names are strings separate from the members, so a member can be renamed while its string
    // stays. The required, reached and completed state is not in this list, so it does not become
    // a scene field here.
    f.Field("descriptionLocalizedString", &O::descriptionLocalizedString)
        .Field("analyticsStepIndex", &O::analyticsStepIndex)
        .Field("showWorldArrow", &O::showWorldArrow)
        .Field("showWorldArrowTarget", &O::showWorldArrowTarget)
        .Field("showWorldArrowTargetOffset", &O::showWorldArrowTargetOffset)
        .Field("showUIHand", &O::showUIHand)
        .Field("showUIHandTarget", &O::showUIHandTarget)
        .Field("showUIHandTargetOffset", &O::showUIHandTargetOffset)
        .Field("showUIHandTargetRotation", &O::showUIHandTargetRotation)
        .Field("showOutline", &O::showOutline)
        .Field("showOutlineTarget", &O::showOutlineTarget)
        .Field("showOutlineSetting", &O::showOutlineSetting)
        .Field("OnSetActiveEvent", &O::OnSetActiveEvent)
        .Field("OnCompleteEvent", &O::OnCompleteEvent);
}

}  // namespace Tollmere
