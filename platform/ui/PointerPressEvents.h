#pragma once

#include "platform/core/Behaviour.h"
#include "platform/input/PointerEvents.h"
#include "platform/scene/BoundEvent.h"

namespace Engine::UI {

// Runs the calls set in data when a pointer goes down on its object and when that pointer is lifted
// again, wherever it is then: what a control held down needs (a pedal, a steering button), where a
// click would come only at the release. Any pointer button counts.
class PointerPressEvents : public Behaviour, public Input::IPointerDownHandler, public Input::IPointerUpHandler {
public:
    BoundEvent pressed;
    BoundEvent released;

    void OnPointerDown(Input::PointerEventData& data) override;
    void OnPointerUp(Input::PointerEventData& data) override;
};

}  // namespace Engine::UI
