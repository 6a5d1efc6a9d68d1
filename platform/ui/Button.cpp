#include "platform/ui/Button.h"

#include "platform/core/FloatMath.h"

#include <cmath>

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

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    isOn_ = value;
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::OnPointerClick(Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary || !IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
    if (IsActive() && IsInteractable()) SetIsOn(!isOn_);
}

float Slider::Clamp(float value) const {
    float v = FloatMath::Clamp(value, min_, max_);
    return whole_ ? std::round(v) : v;
}

void Slider::SetMinValue(float value) {
    min_ = value;
    Set(value_, true);
}

void Slider::SetMaxValue(float value) {
    max_ = value;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool value) {
    whole_ = value;
    Set(value_, true);
}

float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::Set(float value, bool notify) {
    float next = Clamp(value);
    if (next == value_) return;
    value_ = next;
    if (notify) onValueChanged.Raise(value_);
}

}  // namespace Engine::UI
