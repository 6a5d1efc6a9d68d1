#pragma once

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace Engine::UI {

// A selectable that raises onClick on a primary-button click or a submit, while active and interactable.
class Button : public Selectable, public Input::IPointerClickHandler, public Input::ISubmitHandler {
public:
    Event<> onClick;

    void OnPointerClick(Input::PointerEventData& data) override;
    void OnSubmit() override;

private:
    void Press();
};

}  // namespace Engine::UI
