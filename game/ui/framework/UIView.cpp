/*
 * Puts the view back to its start values first, then applies the start behaviour: stay, hide
 * instantly or play the show.
 */
#include "game/ui/framework/UIView.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

void UIView::Start() {
    ResetToStartValues();
    switch (_startBehaviour) {
        case Enums::UIViewStartBehavior::DoNothing: break;
        case Enums::UIViewStartBehavior::InstantHide: Hide(true); break;
        case Enums::UIViewStartBehavior::PlayShow: Show(false); break;
    }
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
