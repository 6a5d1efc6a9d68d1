/*
 * Turns pointer, selection and interactable changes into one visible state and fades the target
 * graphic's colour to match. The event handlers only set flags and then ask for an evaluation,
 * which picks the state and starts a transition if it differs from the current one. Update carries
 * the fade on frame by frame. Disabling clears the flags, and enabling works the state out afresh
 * without a fade.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"

namespace Engine::UI {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
    // Tints multiply this remembered colour rather than the one on show, so repeated transitions
    // do not darken the graphic further and further.
    if (Graphic* graphic = targetGraphic.get()) baseColor_ = graphic->color;
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        // A control that cannot be used gives up the selection.
        if (Input::EventSystem* es = Input::EventSystem::current(); es && es->currentSelection() == &sceneObject())
            es->SetCurrentSelection(nullptr);
    }
    EvaluateAndTransitionToSelectionState();
}

void Selectable::Select() {
    if (Input::EventSystem* es = Input::EventSystem::current()) es->SetCurrentSelection(&sceneObject());
}

void Selectable::InstantClearState() {
    // Sets Normal directly instead of asking Evaluate, so even a control that is not interactable
    // returns to the normal tint.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    state_ = SelectionState::Normal;
    if (transition == SelectableTransition::ColorTint) StartColorTween(colors.normalColor, true);
}

SelectionState Selectable::Evaluate() const {
    // The order is the priority: a control that is pressed, selected and under the pointer shows
    // Pressed, then Selected on release, and Highlighted only once the selection has gone too.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // While inactive only the flags change; OnEnable evaluates again.
    if (!IsActive()) return;
    SelectionState next = Evaluate();
    if (next == state_) return;
    state_ = next;
    DoStateTransition(next, false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != SelectableTransition::ColorTint) return;
    Color tint = colors.normalColor;
    switch (state) {
        case SelectionState::Normal: tint = colors.normalColor; break;
        case SelectionState::Highlighted: tint = colors.highlightedColor; break;
        case SelectionState::Pressed: tint = colors.pressedColor; break;
        case SelectionState::Selected: tint = colors.selectedColor; break;
        case SelectionState::Disabled: tint = colors.disabledColor; break;
    }
    StartColorTween(tint * colors.colorMultiplier, instant);
}

void Selectable::StartColorTween(const Color& tint, bool instant) {
    Graphic* graphic = targetGraphic.get();
    if (!graphic) return;
    // A base channel of 0.5 under a tint of 0.78 ends at 0.39.
    const Color target = baseColor_ * tint;
    // A duration of zero or less must end here, since Update divides by it.
    if (instant || colors.fadeDuration <= 0) {
        graphic->color = target;
        fading_ = false;
        return;
    }
    // Starting from the colour on show keeps a fade that interrupts another from jumping.
    fadeFrom_ = graphic->color;
    fadeTo_ = target;
    fadeElapsed_ = 0;
    fadeDuration_ = colors.fadeDuration;
    fading_ = true;
}

void Selectable::Update() {
    if (!fading_) return;
    Graphic* graphic = targetGraphic.get();
    if (!graphic) {
        fading_ = false;
        return;
    }
    // Unscaled time keeps the fade running while the game's time scale is 0.
    fadeElapsed_ += Time::unscaledDeltaTime();
    float t = fadeElapsed_ / fadeDuration_;
    graphic->color = Color::Lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1) fading_ = false;
}

void Selectable::OnEnable() {
    SceneBehaviour::OnEnable();
    // OnDisable dropped the flag, so a control that is still the current selection has to pick it
    // up again before the state is evaluated.
    if (Input::EventSystem* es = Input::EventSystem::current(); es && es->currentSelection() == &sceneObject())
        hasSelection_ = true;
    state_ = Evaluate();
    DoStateTransition(state_, true);
}

void Selectable::OnDisable() {
    InstantClearState();
    SceneBehaviour::OnDisable();
}

void Selectable::OnPointerDown(Input::PointerEventData& data) {
    // Other buttons neither press nor release the control, so the pressed flag follows the primary
    // button alone.
    if (data.button != Input::PointerButton::Primary) return;
    pointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary) return;
    pointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(Input::PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(Input::PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

}  // namespace Engine::UI
