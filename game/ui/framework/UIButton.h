#pragma once

#include "game/ui/framework/UISelectable.h"
#include "platform/core/Routine.h"
#include "platform/input/PointerEvents.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// Raises its click event on a primary-button click or a submit, then plays its press sound.
class UIButton : public UISelectable, public Engine::Input::IPointerClickHandler, public Engine::Input::ISubmitHandler {
public:
    Engine::BoundEvent m_OnClick;
    Engine::BoundEvent& onClick() { return m_OnClick; }

    // Only while active and interactable.
    void Press();

    void OnPointerClick(Engine::Input::PointerEventData& data) override;
    void OnSubmit() override;

protected:
    void Awake() override;

private:
    // After a submit's Pressed look, back to the look of the state it is in once the colour fade has run.
    Engine::Routine OnFinishSubmit();
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
