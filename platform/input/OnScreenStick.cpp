/*
 * Turns pointer events into a 2D control value: a press sets the origin, and drags measured from
 * it go out through Send.
 */
#include "platform/input/OnScreenStick.h"

#include "platform/input/InputControls.h"
#include "platform/input/InputSystem.h"

namespace Engine::Input {

void OnScreenStick::OnPointerDown(PointerEventData& data) {
    pressed_ = true;
    pointerId_ = data.pointerId;
    origin_ = data.position;
}

void OnScreenStick::OnDrag(PointerEventData& data) {
    if (!pressed_ || pointerId_ != data.pointerId) {
        pressed_ = true;
        pointerId_ = data.pointerId;
        origin_ = data.pressPosition;
    }
    Send(data.position - origin_);
}

void OnScreenStick::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    Send(Vector2::zero());
}

void OnScreenStick::OnDisable() {
    pressed_ = false;
    // A stick already at zero writes nothing when disabled.
    if (value_.sqrMagnitude() != 0.0f) Send(Vector2::zero());
}

void OnScreenStick::Send(const Vector2& offset) {
    // A range of zero or less counts as 1, which keeps the division defined. With range 50, an
    // offset of (100, 0) clamps to (50, 0) and writes (1, 0).
    float range = movementRange > 0.0f ? movementRange : 1.0f;
    knobOffset_ = Vector2::ClampMagnitude(offset, range);
    value_ = knobOffset_ / range;
    InputSystem::EnsureRunning();
    InputControls::Write(controlPath, value_);
}

}  // namespace Engine::Input
