/*
 * Adds up pointer movement until it is read, and tells a tap from a drag by movement and press
 * time.
 */
#include "game/world/player/RotationAreaUI.h"

#include "platform/core/Time.h"

namespace Tollmere {

void RotationAreaUI::OnPointerDown(Engine::Input::PointerEventData& data) {
    lastPosition = data.position;
    downTime = Engine::Time::time();
    tryClick = true;
}

void RotationAreaUI::OnDrag(Engine::Input::PointerEventData& data) {
    tryClick = false;
    curentOffset += data.position - lastPosition;
    lastPosition = data.position;
}

void RotationAreaUI::OnPointerUp(Engine::Input::PointerEventData&) {
    curentOffset = Engine::Vector2::zero();
    upTime = Engine::Time::time();
    // One drag event cancels the tap. Otherwise, with the default threshold, a press of 0.15
    // raises the event and one of 0.25 does not.
    if (tryClick && upTime - downTime < clickThreshold) OnPointerClickEvent.Raise();
}

void RotationAreaUI::OnPointerClick(Engine::Input::PointerEventData&) {}

Engine::Vector2 RotationAreaUI::GetCurrentOffset() {
    const Engine::Vector2 offset = curentOffset;
    curentOffset = Engine::Vector2::zero();
    return offset;
}

}  // namespace Tollmere
