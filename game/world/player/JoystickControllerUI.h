#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/input/OnScreenStick.h"
#include "platform/input/PointerEvents.h"

namespace Engine::UI {
class RectTransform;
}

namespace Tollmere {

// The floating joystick: the stick rests at its place in the scene and jumps to where a drag over the
// touch area begins; its knob (an on-screen stick feeding "Move") follows the finger up to the stick's
// range. The stick group's alpha is shown through a canvas group on it, when it has one.
class JoystickControllerUI final : public Engine::SceneBehaviour,
                                   public Engine::Input::IBeginDragHandler,
                                   public Engine::Input::IDragHandler,
                                   public Engine::Input::IEndDragHandler {
public:
    // Scene settings.
    float enabledAlpha = 1.0f;
    Engine::Ref<Engine::SceneObject> panel;
    Engine::Ref<Engine::UI::RectTransform> touchArea;
    // The group holding the stick graphic.
    Engine::Ref<Engine::SceneObject> joystick;
    Engine::Ref<Engine::Input::OnScreenStick> joystickMiddle;

    Engine::Vector3 joystickBasePosition;
    bool isDragging = false;
    // The stick group's alpha and interactable flag.
    float joystickAlpha = 1.0f;
    bool joystickInteractable = false;

    void EnableJoystick(Engine::Input::PointerEventData& data);
    void DisableJoystick();
    void OnBeginDrag(Engine::Input::PointerEventData& data) override;
    void OnDrag(Engine::Input::PointerEventData& data) override;
    void OnEndDrag(Engine::Input::PointerEventData& data) override;

protected:
    void Awake() override;

private:
    void ApplyAlpha();
    // The knob drawn at the on-screen stick's offset, in the stick's units.
    void PlaceKnob(const Engine::Vector2& pressPosition);
};

}  // namespace Tollmere
