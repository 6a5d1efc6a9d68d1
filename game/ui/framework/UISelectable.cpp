/*
 * Mirrors the engine selectable's state changes into events, animations and a stored state. The
 * engine calls DoStateTransition, which converts the state and passes it to SetState; that stores
 * it, raises the state's event and then plays the animator's transition. Clearing the selection
 * inside SetState can re-enter it through the same path. Animator and press sound are optional,
 * and calls that use them do nothing when they are missing.
 */
#include "game/ui/framework/UISelectable.h"

#include "game/ui/framework/UIButtonPlaySound.h"
#include "game/ui/framework/UISelectableAnimator.h"
#include "platform/core/SceneObject.h"
#include "platform/input/EventSystem.h"
#include "platform/runtime/Exceptions.h"

#include <string>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

using Engine::UI::SelectionState;

void UISelectable::Awake() {
    Selectable::Awake();
    // An animator assigned beforehand wins over the one on the object.
    if (!selectableAnimator)
        selectableAnimator = Engine::Ref<UISelectableAnimator>(GetComponent<UISelectableAnimator>());
}

void UISelectable::TakeButtonPlaySound() {
    if (!buttonPlaySound) buttonPlaySound = Engine::Ref<UIButtonPlaySound>(GetComponent<UIButtonPlaySound>());
}

UISelectionState UISelectable::GetUISelectionState(SelectionState state) {
    // Checks the number before the cast: 3 becomes Selected, while 5 or -1 throws.
    const int value = static_cast<int>(state);
    if (value < 0 || value > static_cast<int>(UISelectionState::Disabled))
        throw Engine::ArgumentOutOfRangeException("state", "No selection state of value " + std::to_string(value));
    return static_cast<UISelectionState>(value);
}

void UISelectable::DoStateTransition(SelectionState state, bool instant) {
    // The base class goes first, so its own transition is applied before listeners of this class
    // hear of the change.
    Selectable::DoStateTransition(state, instant);
    SetState(GetUISelectionState(state), instant);
}

void UISelectable::SetState(UISelectionState state, bool instant) {
    // Needs the previous state, so it must run before currentUISelectionState is overwritten.
    // Refreshing a control that is already Selected does not match and keeps the selection.
    if (deselectAfterPress && state == UISelectionState::Selected &&
        currentUISelectionState == UISelectionState::Pressed) {
        if (Engine::Input::EventSystem* es = Engine::Input::EventSystem::current(); es && es->currentSelection()) {
            es->SetCurrentSelection(nullptr);
            // Losing the selection has already moved this control on to the state it is really in
            // (and raised that state); storing Selected now would leave it showing a state it is not in.
            if (currentSelectionState() != SelectionState::Selected) return;
        }
    }
    currentUISelectionState = state;
    // Raised even when the state is unchanged, which RefreshState relies on to repeat it. The
    // animator is read afterwards, so one added by a listener already plays this transition.
    EventOf(state).Invoke();
    UISelectableAnimator* animator = selectableAnimator.get();
    if (!animator) return;
    switch (state) {
        case UISelectionState::Normal: animator->PerformTransitionNormal(instant); break;
        case UISelectionState::Highlighted: animator->PerformTransitionHighlighted(instant); break;
        case UISelectionState::Pressed: animator->PerformTransitionPressed(instant); break;
        case UISelectionState::Selected: animator->PerformTransitionSelected(instant); break;
        case UISelectionState::Disabled: animator->PerformTransitionDisabled(instant); break;
    }
}

void UISelectable::InstantClearState() {
    Selectable::InstantClearState();
    // When the state is already Normal, its event and transition are not repeated.
    if (currentUISelectionState != UISelectionState::Normal) SetState(UISelectionState::Normal, true);
}

Engine::BoundEvent& UISelectable::EventOf(UISelectionState state) {
    switch (state) {
        case UISelectionState::Highlighted: return stateHighlightedEvent;
        case UISelectionState::Pressed: return statePressedEvent;
        case UISelectionState::Selected: return stateSelectedEvent;
        case UISelectionState::Disabled: return stateDisabledEvent;
        case UISelectionState::Normal: break;
    }
    // Normal leaves the switch and ends here, as would a value outside the enum, so a valid
    // reference is returned in every case.
    return stateNormalEvent;
}

void UISelectable::AddSelectableAnimator() {
    if (selectableAnimator) return;
    UISelectableAnimator* animator = GetComponent<UISelectableAnimator>();
    // Reuses a component already on the object, so a second one is added only if none is found.
    if (!animator) animator = &sceneObject().AddComponent<UISelectableAnimator>();
    selectableAnimator = Engine::Ref<UISelectableAnimator>(animator);
}

void UISelectable::AddButtonPlaySound() {
    if (buttonPlaySound) return;
    UIButtonPlaySound* sound = GetComponent<UIButtonPlaySound>();
    if (!sound) sound = &sceneObject().AddComponent<UIButtonPlaySound>();
    buttonPlaySound = Engine::Ref<UIButtonPlaySound>(sound);
}

void UISelectable::PlayButtonPressSound() {
    if (UIButtonPlaySound* sound = buttonPlaySound.get()) sound->PlayOnPressSound();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
