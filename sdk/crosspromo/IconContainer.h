#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

#include <vector>

namespace Engine::UI {
class CanvasGroup;
}

namespace Vantorin::CrossPromo::InteractiveIconsUI {

class InteractiveIconsUiSingleDisplay;

// Fades a group of single icon displays in and out together: shown as soon as one of them shows an
// icon, hidden once none does. The displays are its children when it is created. Main thread only.
class IconContainer : public ::Engine::SceneBehaviour {
public:
    ::Engine::Ref<::Engine::UI::CanvasGroup> canvasGroup;
    const std::vector<::Engine::Ref<InteractiveIconsUiSingleDisplay>>& Icons() const { return icons; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnIconShown(InteractiveIconsUiSingleDisplay* display);
    void OnIconHidden(InteractiveIconsUiSingleDisplay* display);
    void SetGroupVisible(bool visible);

    std::vector<::Engine::Ref<InteractiveIconsUiSingleDisplay>> icons;
};

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
