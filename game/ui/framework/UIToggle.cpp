/*
 * Flips an on/off value and announces it. Clicks and submits meet in Activate, which toggles and
 * then plays the press sound; every write ends in ValueChanged.
 */
#include "game/ui/framework/UIToggle.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

using Engine::Input::PointerButton;

void UIToggle::Awake() {
    UISelectable::Awake();
    TakeButtonPlaySound();
}

void UIToggle::Set(bool value, bool notify) {
    const bool previous = m_IsOn;
    // Stored before ValueChanged, so listeners that read IsOn see the new value.
    m_IsOn = value;
    ValueChanged(previous, value, true, notify);
}

// Silences only onValueChanged; the on or off event still fires.
void UIToggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void UIToggle::ToggleValue() {
    const bool previous = m_IsOn;
    m_IsOn = !m_IsOn;
    ValueChanged(previous, m_IsOn, true, true);
}

void UIToggle::ValueChanged(bool previousValue, bool newValue, bool animateChange, bool triggerValueChanged) {
    (void)previousValue;
    // Repeats the current selection state instantly, raising its event before the toggle events.
    RefreshState();
    if (newValue)
        (animateChange ? onToggleOn : onInstantToggleOn).Invoke();
    else
        (animateChange ? onToggleOff : onInstantToggleOff).Invoke();
    if (triggerValueChanged) onValueChanged.Raise(newValue);
}

void UIToggle::Activate() {
    if (!IsActive() || !IsInteractable()) return;
    ToggleValue();
    PlayButtonPressSound();
}

void UIToggle::OnPointerClick(Engine::Input::PointerEventData& data) {
    // Other pointer buttons are ignored.
    if (data.button == PointerButton::Primary) Activate();
}

void UIToggle::OnSubmit() { Activate(); }

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
