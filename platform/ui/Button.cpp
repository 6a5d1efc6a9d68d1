/*
 * Clicks and submits both pass through one gate, so the active and interactable checks hold for
 * either.
 */
#include "platform/ui/Button.h"

namespace Engine::UI {

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Raise();
}

void Button::OnPointerClick(Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary) return;
    Press();
}

void Button::OnSubmit() { Press(); }

}  // namespace Engine::UI
