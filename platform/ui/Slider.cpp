#include "platform/ui/Slider.h"

#include "platform/core/FloatMath.h"

#include <cmath>

namespace Engine::UI {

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
