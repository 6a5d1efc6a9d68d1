/*
 * Makes the joystick jump to where a drag begins and return to its base position when the drag
 * ends, passing drag and release events on to the knob.
 */
#include "game/world/JoystickControllerUI.h"

#include "platform/ui/RectTransform.h"

namespace Tollmere {

void JoystickControllerUI::Awake() {
    if (auto* stick = joystick.get()) joystickBasePosition = stick->transform().localPosition();
}

void JoystickControllerUI::EnableJoystick(Engine::Input::PointerEventData& data) {
    // A drag that begins while another is active is ignored, so the stick does not jump away from
    // the first finger.
    if (isDragging) return;
    Engine::Vector2 local = data.pressPosition;
    // Makes the press position relative to the touch area's origin.
    if (auto* area = touchArea.get()) local -= area->screenRect().position();
    if (auto* stick = joystick.get()) stick->transform().SetLocalPosition({local.x, local.y, 0.0f});
    joystickInteractable = true;
    joystickAlpha = enabledAlpha;
    isDragging = true;
}

void JoystickControllerUI::DisableJoystick() {
    isDragging = false;
    if (auto* stick = joystick.get()) stick->transform().SetLocalPosition(joystickBasePosition);
    joystickInteractable = false;
    joystickAlpha = 1.0f;
}

void JoystickControllerUI::OnBeginDrag(Engine::Input::PointerEventData& data) { EnableJoystick(data); }

void JoystickControllerUI::OnDrag(Engine::Input::PointerEventData& data) {
    if (auto* knob = joystickMiddle.get()) knob->OnDrag(data);
}

void JoystickControllerUI::OnEndDrag(Engine::Input::PointerEventData& data) {
    // The knob gets its release before the stick moves back.
    if (auto* knob = joystickMiddle.get()) knob->OnPointerUp(data);
    DisableJoystick();
}

}  // namespace Tollmere
