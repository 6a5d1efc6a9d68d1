#pragma once

#include "game/ui/framework/UISelectable.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// An on/off control: a click or a submit flips it.
class UIToggle : public UISelectable, public Engine::Input::IPointerClickHandler, public Engine::Input::ISubmitHandler {
public:
    Engine::Event<bool> onValueChanged;
    bool m_IsOn = false;
    Engine::BoundEvent onToggleOn;
    Engine::BoundEvent onInstantToggleOn;
    Engine::BoundEvent onToggleOff;
    Engine::BoundEvent onInstantToggleOff;

    bool IsOn() const { return m_IsOn; }
    // Writing notifies, as Set(value, true).
    void SetIsOn(bool value) { Set(value, true); }
    void Set(bool value, bool notify);
    void SetIsOnWithoutNotify(bool value);
    virtual void ToggleValue();
    // The on/off event fires even when the value did not change; onValueChanged only when `triggerValueChanged`.
    virtual void ValueChanged(bool previousValue, bool newValue, bool animateChange, bool triggerValueChanged);

    void OnPointerClick(Engine::Input::PointerEventData& data) override;
    void OnSubmit() override;

protected:
    void Awake() override;

private:
    void Activate();
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
