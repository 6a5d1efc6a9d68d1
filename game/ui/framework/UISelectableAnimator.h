/*
 * Holds a transition for each selection state and plays the one asked for. The per-state methods
 * all go through PerformTransition, which stops the others before it plays the new one, either
 * animated or instantly.
 */
#pragma once

#include "game/ui/framework/UIBehaviour.h"
#include "game/ui/framework/UITransition.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// One transition per selection state, played on this element. One per object.
class UISelectableAnimator : public UIBehaviour {
public:
    // The transitions are held by value and PerformTransition takes them by reference, so it plays
    // the stored object that StopAll later stops.
    Transitions::UITransition normalTransition;
    Transitions::UITransition highlightedTransition;
    Transitions::UITransition pressedTransition;
    Transitions::UITransition selectedTransition;
    Transitions::UITransition disabledTransition;

    // A transition with nothing enabled leaves what plays running.
    void PerformTransition(Transitions::UITransition& transition, bool instant);
    void PerformTransitionNormal(bool instant) { PerformTransition(normalTransition, instant); }
    void PerformTransitionHighlighted(bool instant) { PerformTransition(highlightedTransition, instant); }
    void PerformTransitionPressed(bool instant) { PerformTransition(pressedTransition, instant); }
    void PerformTransitionSelected(bool instant) { PerformTransition(selectedTransition, instant); }
    void PerformTransitionDisabled(bool instant) { PerformTransition(disabledTransition, instant); }
    void StopAll();

protected:
    // Stops the transitions before the element goes away, since they play on it.
    void OnDestroy() override { StopAll(); }
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
