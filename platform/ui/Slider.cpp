/*
 * Keeps a value within a range and shows it through the anchors of the fill and handle rectangles.
 * Pointer input, SetValue and changes to the range or rounding all end in Set, which limits the
 * value, places the rectangles and then notifies listeners.
 */
#include "platform/ui/Slider.h"

#include "platform/core/FloatMath.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Engine::UI {

float Slider::Clamp(float value) const {
    float v = FloatMath::Clamp(value, min_, max_);
    return whole_ ? std::round(v) : v;
}

void Slider::SetMinValue(float value) {
    min_ = value;
    // The current value has to fit the new limit: at value 8, lowering the maximum to 5 sets 5 and
    // raises the event.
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

// An empty range counts as 0 and avoids dividing by zero.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::OnPointerDown(Input::PointerEventData& data) {
    Selectable::OnPointerDown(data);
    SetFromPointer(data);
}

void Slider::OnDrag(Input::PointerEventData& data) { SetFromPointer(data); }

void Slider::SetFromPointer(const Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary || !IsInteractable() || !IsActive()) return;
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (!rect) return;
    const Rect area = rect->screenRect();
    if (area.width == 0.0f) return;
    // Over a range of 0 to 10, a pointer at 150 on an area from 100 to 300 gives t = 0.25 and
    // value 2.5. A drag beyond either edge stays at that end.
    const float t = FloatMath::Clamp01((data.position.x - area.xMin()) / std::fabs(area.width));
    Set(min_ + (max_ - min_) * t, true);
}

void Slider::Set(float value, bool notify) {
    float next = Clamp(value);
    const bool changed = next != value_;
    value_ = next;
    // Placed even when the value stays: a new range moves it, and so does a first set after loading.
    UpdateFill();
    // Raised last, so listeners that read the slider find the new value and fill in place.
    if (changed && notify) onValueChanged.Raise(value_);
}

void Slider::UpdateFill() {
    const float at = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->SetAnchorMin({0.0f, fill->anchorMin().y});
        fill->SetAnchorMax({at, fill->anchorMax().y});
    }
    // Both anchors on the value, so the handle keeps its authored width and only slides.
    if (RectTransform* handle = handleRect.get()) {
        handle->SetAnchorMin({at, handle->anchorMin().y});
        handle->SetAnchorMax({at, handle->anchorMax().y});
    }
}

}  // namespace Engine::UI
