/*
 * Stores the on/off state and reports changes: Set assigns isOn_ before raising events, so
 * listeners reading isOn() see the new state, and an equal value returns early.
 */
#include "platform/ui/Toggle.h"

namespace Engine::UI {

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    isOn_ = value;
    if (!notify) return;
    onValueChanged.Raise(isOn_);
    (isOn_ ? onSwitchedOn : onSwitchedOff).Invoke();
}

void Toggle::OnPointerClick(Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary || !IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
    if (IsActive() && IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace Engine::UI
