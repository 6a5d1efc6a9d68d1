#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine::UI {

class RectTransform;

// A value between minValue and maxValue, optionally whole numbers. A primary press or drag on it,
// while active and interactable, sets the value from the pointer's place along its rectangle (left is
// the minimum); the fill rectangle, when set, spans from the left to the value, and the handle
// rectangle, when set, is centred on the value.
class Slider : public Selectable, public Input::IDragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetWholeNumbers(bool value);

    float value() const { return value_; }
    // Clamped (and rounded with whole numbers); onValueChanged only on a change.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float normalizedValue() const;

    // Listeners are removable by token.
    Event<float> onValueChanged;

    void OnPointerDown(Input::PointerEventData& data) override;
    void OnDrag(Input::PointerEventData& data) override;

private:
    void SetFromPointer(const Input::PointerEventData& data);
    void UpdateFill();
    void Set(float value, bool notify);
    float Clamp(float value) const;
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace Engine::UI
