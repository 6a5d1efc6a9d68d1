/*
 * Captures an element's pose and writes it back on request, as the base for the components that
 * animate it. Awake takes the first capture, so a subclass that overrides Awake must call this one
 * before it relies on the start values.
 */
#include "game/ui/framework/UIBehaviour.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// Looked up until found, then remembered: a component added after this one is still seen.
Engine::UI::RectTransform* UIBehaviour::rectTransform() {
    // The rect transform is the object's own transform, so a cast finds it without a component
    // search.
    if (!_rectTransform)
        _rectTransform = Engine::Ref<Engine::UI::RectTransform>(dynamic_cast<Engine::UI::RectTransform*>(&transform()));
    return _rectTransform.get();
}

Engine::UI::CanvasGroup* UIBehaviour::canvasGroup() {
    if (!_canvasGroup) _canvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(GetComponent<Engine::UI::CanvasGroup>());
    return _canvasGroup.get();
}

void UIBehaviour::Awake() { UpdateStartValues(); }

// Takes the pose as it is now; calling this in the middle of an animation would make the half-way
// pose the new start.
void UIBehaviour::UpdateStartValues() {
    UpdateStartPosition();
    UpdateStartRotation();
    UpdateStartScale();
    UpdateStartAlpha();
}

void UIBehaviour::UpdateStartPosition() {
    // Without a rect transform the earlier StartPosition is kept, which is zero at first.
    if (auto* rt = rectTransform())
        StartPosition = Engine::Vector3(rt->anchoredPosition().x, rt->anchoredPosition().y, 0.0f);
}

void UIBehaviour::UpdateStartRotation() { StartRotation = transform().localEulerAngles(); }

void UIBehaviour::UpdateStartScale() { StartScale = transform().localScale(); }

void UIBehaviour::UpdateStartAlpha() {
    // Without a canvas group StartAlpha keeps its default of 1.
    if (auto* group = canvasGroup()) StartAlpha = group->alpha();
}

void UIBehaviour::ResetToStartValues() {
    ResetPosition();
    ResetRotation();
    ResetScale();
    ResetAlpha();
}

void UIBehaviour::ResetPosition() {
    if (auto* rt = rectTransform()) rt->SetAnchoredPosition({StartPosition.x, StartPosition.y});
}

void UIBehaviour::ResetRotation() { transform().SetLocalEulerAngles(StartRotation); }

void UIBehaviour::ResetScale() { transform().SetLocalScale(StartScale); }

void UIBehaviour::ResetAlpha() {
    if (auto* group = canvasGroup()) group->SetAlpha(StartAlpha);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
