#pragma once

#include "platform/core/Event.h"
#include "platform/scene/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace Engine::UI {

// An on/off selectable: a click or a submit flips it. onValueChanged is raised only on a change.
class Toggle : public Selectable, public Input::IPointerClickHandler, public Input::ISubmitHandler {
public:
    Event<bool> onValueChanged;
    // Calls set in data, made with onValueChanged when the new state is on, or off.
    BoundEvent onSwitchedOn;
    BoundEvent onSwitchedOff;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    void OnPointerClick(Input::PointerEventData& data) override;
    void OnSubmit() override;

private:
    void Set(bool value, bool notify);
    bool isOn_ = false;
};

}  // namespace Engine::UI
