/*
 * Moves the stick group to the point where a drag begins, forwards the drag to the on-screen stick
 * and redraws its knob, then returns the group to rest when the drag ends. Awake has to record the
 * rest position before the first drag, since DisableJoystick restores it.
 */
#include "game/world/player/JoystickControllerUI.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Tollmere {

namespace {
Engine::UI::RectTransform* RectOf(Engine::SceneObject* go) {
    return go ? dynamic_cast<Engine::UI::RectTransform*>(&go->transform()) : nullptr;
}
}  // namespace

void JoystickControllerUI::Awake() {
    if (auto* stick = joystick.get()) joystickBasePosition = stick->transform().localPosition();
    ApplyAlpha();
}

void JoystickControllerUI::EnableJoystick(Engine::Input::PointerEventData& data) {
    if (isDragging) return;
    // Without a touch area the raw screen position serves as the local one.
    Engine::Vector2 local = data.pressPosition;
    if (auto* area = touchArea.get()) local = area->ScreenPointToLocalPoint(data.pressPosition);
    if (auto* stick = joystick.get()) stick->transform().SetLocalPosition({local.x, local.y, 0.0f});
    joystickInteractable = true;
    joystickAlpha = enabledAlpha;
    isDragging = true;
    ApplyAlpha();
}

void JoystickControllerUI::DisableJoystick() {
    isDragging = false;
    if (auto* stick = joystick.get()) stick->transform().SetLocalPosition(joystickBasePosition);
    joystickInteractable = false;
    // At rest the stick is shown at full alpha; enabledAlpha is applied when a drag begins.
    joystickAlpha = 1.0f;
    ApplyAlpha();
}

void JoystickControllerUI::OnBeginDrag(Engine::Input::PointerEventData& data) { EnableJoystick(data); }

void JoystickControllerUI::OnDrag(Engine::Input::PointerEventData& data) {
    // The knob handles the event first, so PlaceKnob reads the offset that results from it.
    if (auto* knob = joystickMiddle.get()) knob->OnDrag(data);
    PlaceKnob(data.pressPosition);
}

void JoystickControllerUI::OnEndDrag(Engine::Input::PointerEventData& data) {
    if (auto* knob = joystickMiddle.get()) knob->OnPointerUp(data);
    PlaceKnob(data.pressPosition);
    DisableJoystick();
}

void JoystickControllerUI::ApplyAlpha() {
    if (Engine::SceneObject* stick = joystick.get())
        if (auto* group = stick->GetComponent<Engine::UI::CanvasGroup>()) group->SetAlpha(joystickAlpha);
}

// Converting two points and subtracting cancels the stick's own position and leaves the offset in
// its units: at a scale of 2, 80 pixels become 40 units.
void JoystickControllerUI::PlaceKnob(const Engine::Vector2& pressPosition) {
    Engine::Input::OnScreenStick* knob = joystickMiddle.get();
    Engine::UI::RectTransform* stick = RectOf(joystick.get());
    if (!knob || !stick) return;
    // The stick's offset is in screen pixels; the knob moves in the stick's own units.
    const Engine::Vector2 offset = stick->ScreenPointToLocalPoint(pressPosition + knob->knobOffset()) -
                                   stick->ScreenPointToLocalPoint(pressPosition);
    knob->transform().SetLocalPosition({offset.x, offset.y, 0.0f});
}

}  // namespace Tollmere
