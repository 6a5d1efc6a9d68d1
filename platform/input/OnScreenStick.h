#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Vector2.h"
#include "platform/input/PointerEvents.h"

#include <string>

namespace Engine::Input {

// An on-screen stick: pointer events move its knob up to `movementRange` pixels from where the press
// began, and the knob's offset divided by the range (a 2D value of length at most 1) is written to
// the control at `controlPath` ("<Gamepad>/rightStick"), which actions bound to that path then read.
// Releasing it recentres the knob and writes zero. A floating joystick may pass on only drag and up
// events: a drag without a down measures from the press position of the event.
class OnScreenStick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    std::string controlPath;
    float movementRange = 50.0f;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    // The knob's offset from its centre in pixels, and the value last written.
    const Vector2& knobOffset() const { return knobOffset_; }
    const Vector2& value() const { return value_; }

protected:
    void OnDisable() override;

private:
    void Send(const Vector2& offset);

    bool pressed_ = false;
    int pointerId_ = 0;
    Vector2 origin_;
    Vector2 knobOffset_;
    Vector2 value_;
};

}  // namespace Engine::Input
