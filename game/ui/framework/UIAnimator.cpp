/*
 * Plays an element's show and hide transitions, animated or instant. All four entry points restore
 * the captured pose first, so values left by an interrupted transition do not carry over into the
 * next one. With no transition set, the element simply stays in that pose.
 */
#include "game/ui/framework/UIAnimator.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

Engine::Tweening::Tween UIAnimator::Show() {
    ResetToStartValues();
    return showTransition ? Engine::Tweening::Tween(showTransition->Play(this)) : Engine::Tweening::Tween();
}

void UIAnimator::ShowInstant() {
    ResetToStartValues();
    if (showTransition) showTransition->PlayInstant(this);
}

Engine::Tweening::Tween UIAnimator::Hide() {
    ResetToStartValues();
    return hideTransition ? Engine::Tweening::Tween(hideTransition->Play(this)) : Engine::Tweening::Tween();
}

void UIAnimator::HideInstant() {
    ResetToStartValues();
    if (hideTransition) hideTransition->PlayInstant(this);
}

void UIAnimator::StopTransitions() {
    if (showTransition) showTransition->StopAll();
    if (hideTransition) hideTransition->StopAll();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
