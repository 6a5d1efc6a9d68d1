/*
 * Plays one selection transition at a time on the element.
 */
#include "game/ui/framework/UISelectableAnimator.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

void UISelectableAnimator::PerformTransition(Transitions::UITransition& transition, bool instant) {
    if (!transition.Enabled()) return;
    // Stops all five, not just the given one, because the transition of the previous state may
    // still be running on the same element.
    StopAll();
    if (instant)
        transition.PlayInstant(this);
    else
        transition.Play(this);
}

void UISelectableAnimator::StopAll() {
    for (auto* t :
         {&normalTransition, &highlightedTransition, &pressedTransition, &selectedTransition, &disabledTransition})
        t->StopAll();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
