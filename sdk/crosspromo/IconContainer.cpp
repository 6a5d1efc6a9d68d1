/*
 * Listens to the child icon displays and switches one canvas group on when a display shows an
 * icon, and off when the last visible one hides. Awake collects the displays, and OnEnable and
 * OnDisable add and remove the same two handlers as a pair, so a disabled container hears no
 * events.
 */
#include "sdk/crosspromo/IconContainer.h"

#include "platform/ui/CanvasGroup.h"
#include "sdk/crosspromo/InteractiveIconsUiSingleDisplay.h"

namespace Vantorin::CrossPromo::InteractiveIconsUI {

void IconContainer::Awake() {
    for (auto* display : GetComponentsInChildren<InteractiveIconsUiSingleDisplay>(true)) icons.emplace_back(display);
}

void IconContainer::OnEnable() {
    for (const auto& display : icons) {
        if (!display) continue;
        display->Shown.Add(this, &IconContainer::OnIconShown);
        display->Hidden.Add(this, &IconContainer::OnIconHidden);
    }
}

void IconContainer::OnDisable() {
    for (const auto& display : icons) {
        if (!display) continue;
        display->Shown.Remove(this, &IconContainer::OnIconShown);
        display->Hidden.Remove(this, &IconContainer::OnIconHidden);
    }
}

void IconContainer::OnIconShown(InteractiveIconsUiSingleDisplay*) { SetGroupVisible(true); }

void IconContainer::OnIconHidden(InteractiveIconsUiSingleDisplay*) {
    // The display that raised the event is checked too, so the group goes dark only if that one
    // already reports itself hidden.
    for (const auto& display : icons)
        if (display && display->IsVisible()) return;
    SetGroupVisible(false);
}

void IconContainer::SetGroupVisible(bool visible) {
    if (!canvasGroup) return;
    canvasGroup->SetAlpha(visible ? 1.0f : 0.0f);
    canvasGroup->interactable = visible;
}

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
