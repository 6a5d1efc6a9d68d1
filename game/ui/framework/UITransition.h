#pragma once

#include "game/ui/framework/Enums.h"
#include "game/ui/framework/UIAnimation.h"
#include "platform/scene/BoundEvent.h"
#include "platform/tween/Tween.h"

#include <memory>

namespace VorlGames::VorlUI::Runtime::Scripts::Transitions {

// Up to four animations of one element played together (move, rotate, scale, fade), with events at
// the start and the end.
class UITransition {
public:
    UITransition() : UITransition(Transition::Show) {}
    // Show or Hide; any other kind is not implemented (Engine::NotImplementedException).
    explicit UITransition(Transition kind);

    bool ignoredByPanel = false;
    std::unique_ptr<Animations::UIMoveAnimation> moveAnimation;
    std::unique_ptr<Animations::UIRotateAnimation> rotateAnimation;
    std::unique_ptr<Animations::UIScaleAnimation> scaleAnimation;
    std::unique_ptr<Animations::UIFadeAnimation> fadeAnimation;
    Engine::BoundEvent onStart;
    Engine::BoundEvent onComplete;

    bool Enabled() const;
    bool IgnoredByPanel() const { return ignoredByPanel; }

    // A sequence of the enabled animations, empty (zero long, no events) when nothing is enabled.
    Engine::Tweening::Sequence Play(Components::UIBehaviour* target);
    // Every enabled animation jumps to its end, between the two events.
    void PlayInstant(Components::UIBehaviour* target);
    void StopAll();

private:
    template <class F>
    void ForEachEnabled(F&& f);
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Transitions
