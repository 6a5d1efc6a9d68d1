/*
 * Runs the animations of one UI element as a single show or hide, with an event at each end. The
 * constructor picks the move animation from the kind and adds rotate, scale and fade; Play joins
 * whichever are enabled into one sequence, while PlayInstant jumps them to their ends within the
 * same call. Both leave the events silent when there is no target or nothing is enabled.
 */
#include "game/ui/framework/UITransition.h"

#include "platform/tween/Tweens.h"

#include "platform/runtime/Exceptions.h"

#include <string>

namespace VorlGames::VorlUI::Runtime::Scripts::Transitions {

// The kind decides the move animation alone; rotate, scale and fade are the same types for Show
// and Hide.
UITransition::UITransition(Transition kind) {
    switch (kind) {
        case Transition::Show: moveAnimation = std::make_unique<Animations::UIMoveShowAnimation>(); break;
        case Transition::Hide: moveAnimation = std::make_unique<Animations::UIMoveHideAnimation>(); break;
        default:
            throw Engine::NotImplementedException("UITransition: the transition kind " +
                                                  std::to_string(static_cast<int>(kind)) + " is not implemented");
    }
    rotateAnimation = std::make_unique<Animations::UIRotateAnimation>();
    scaleAnimation = std::make_unique<Animations::UIScaleAnimation>();
    fadeAnimation = std::make_unique<Animations::UIFadeAnimation>();
}

bool UITransition::Enabled() const {
    return (moveAnimation && moveAnimation->Enabled) || (rotateAnimation && rotateAnimation->Enabled) ||
           (scaleAnimation && scaleAnimation->Enabled) || (fadeAnimation && fadeAnimation->Enabled);
}

template <class F>
void UITransition::ForEachEnabled(F&& f) {
    if (moveAnimation && moveAnimation->Enabled) f(*moveAnimation);
    if (rotateAnimation && rotateAnimation->Enabled) f(*rotateAnimation);
    if (scaleAnimation && scaleAnimation->Enabled) f(*scaleAnimation);
    if (fadeAnimation && fadeAnimation->Enabled) f(*fadeAnimation);
}

Engine::Tweening::Sequence UITransition::Play(Components::UIBehaviour* target) {
    Engine::Tweening::Sequence sequence = Engine::Tweening::Tweens::CreateSequence();
    if (!target || !Enabled()) return sequence;
    // Tied to the element: if it goes, the sequence stops without raising anything.
    sequence.SetTarget(*target);
    // The callbacks hold a raw this, so the transition has to outlive the sequence it returned.
    sequence.OnStart([this] { onStart.Invoke(); });
    // Join runs them side by side, so the longest one decides when onComplete fires.
    ForEachEnabled([&](auto& animation) { sequence.Join(animation.Play(*target)); });
    sequence.OnComplete([this] { onComplete.Invoke(); });
    return sequence;
}

void UITransition::PlayInstant(Components::UIBehaviour* target) {
    if (!target || !Enabled()) return;
    onStart.Invoke();
    ForEachEnabled([&](auto& animation) { animation.InstantEnd(*target); });
    onComplete.Invoke();
}

void UITransition::StopAll() {
    // Enabled is not checked here, so an animation switched off while it was playing is stopped as
    // well.
    if (moveAnimation) moveAnimation->Stop();
    if (rotateAnimation) rotateAnimation->Stop();
    if (scaleAnimation) scaleAnimation->Stop();
    if (fadeAnimation) fadeAnimation->Stop();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Transitions
