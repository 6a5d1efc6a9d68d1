/*
 * Adds popup behaviour to the panel's transitions: start values on waking, moving to the front on
 * show, and handover for destruction after hiding.
 */
#include "game/ui/framework/UIPopup.h"

#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPopupIdentifier.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

void UIPopup::Awake() {
    UIPanel::Awake();
    ResetToStartValues();
}

void UIPopup::OnShowEnumeratorStart() {
    // Drawn above the other panels of the canvas.
    if (_moveToTopOnShow) transform().SetAsLastSibling();
}

void UIPopup::OnHideEnumeratorEnd() {
    if (!_hideBehaviourIsDestroy()) return;
    // Runs before OnHideEnd is raised and before the object is switched off. Without a master
    // canvas nothing is queued.
    if (UIMasterCanvas* canvas = masterCanvas()) canvas->AddPopupToDestroy(this);
}

void UIPopup::ReleaseIdentifierAsset() {
    if (auto popupIdentifier = std::dynamic_pointer_cast<Misc::UIPopupIdentifier>(Identifier()))
        popupIdentifier->ReleaseAsset();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
