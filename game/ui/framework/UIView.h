#pragma once

#include "game/ui/framework/UIPanel.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// A panel placed in the scene under a master canvas; lives as long as the scene.
class UIView : public UIPanel {
public:
    UIView() { _useCustomStartPosition = true; }

    Enums::UIViewStartBehavior _startBehaviour = Enums::UIViewStartBehavior::DoNothing;

protected:
    void Start() override;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
