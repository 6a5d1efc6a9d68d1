#pragma once

#include "game/ui/framework/UIBehaviour.h"
#include "game/ui/framework/UITransition.h"

#include <memory>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// An animated element of a panel: one transition for showing and one for hiding. One per object.
class UIAnimator : public UIBehaviour {
public:
    std::unique_ptr<Transitions::UITransition> showTransition =
        std::make_unique<Transitions::UITransition>(Transitions::Transition::Show);
    std::unique_ptr<Transitions::UITransition> hideTransition =
        std::make_unique<Transitions::UITransition>(Transitions::Transition::Hide);

    bool ShowIgnoredByPanel() const { return showTransition && showTransition->IgnoredByPanel(); }
    bool HideIgnoredByPanel() const { return hideTransition && hideTransition->IgnoredByPanel(); }

    // From the start values; an invalid tween when there is no such transition.
    Engine::Tweening::Tween Show();
    void ShowInstant();
    Engine::Tweening::Tween Hide();
    void HideInstant();
    void StopTransitions();
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
