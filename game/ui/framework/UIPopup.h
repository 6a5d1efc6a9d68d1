#pragma once

#include "game/ui/framework/UIPanel.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// A panel made from a template on first request and kept by its master canvas, which either keeps it
// after hiding (Stay) or destroys it a short time after (Destroy).
class UIPopup : public UIPanel {
public:
    UIPopup() { _useCustomStartPosition = true; }

    Enums::UIPopupHideBehaviour _hideBehaviour = Enums::UIPopupHideBehaviour::Stay;
    float _destroyDelay = 1.0f;  // seconds of scaled game time
    bool _moveToTopOnShow = true;

    float DestroyDelay() const { return _destroyDelay; }
    bool _hideBehaviourIsDestroy() const { return _hideBehaviour == Enums::UIPopupHideBehaviour::Destroy; }

    // Releases the template when the identifier asks for it.
    void ReleaseIdentifierAsset();

protected:
    // Unlike a view, a popup starts from its start values.
    void Awake() override;
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorEnd() override;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
