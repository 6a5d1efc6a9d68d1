/*
 * Runs a panel's show and hide transitions as routines on its own object. Show and Hide gather the
 * animated elements if needed, switch the object on, stop any transition still running and start
 * the matching enumerator. The enumerator sets canvas and raycaster, updates the back input stack
 * and the static visible lists, raises its start event, plays or jumps the elements, then raises
 * its end event. A hide finishes by switching the object off. Subclasses hook in through the
 * On...Enumerator methods, which run just before the matching event.
 */
#include "game/ui/framework/UIPanel.h"

#include "game/ui/framework/UIAnimator.h"
#include "game/ui/framework/UIBackInput.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "platform/core/Waits.h"

#include <algorithm>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

using Enums::VisibilityState;

void UIPanel::Awake() {
    UIBehaviour::Awake();
    _initialized = false;
}

void UIPanel::SetMasterCanvas(UIMasterCanvas* canvas) { _masterCanvas = Engine::Ref<UIMasterCanvas>(canvas); }

UIMasterCanvas* UIPanel::masterCanvas() const { return _masterCanvas.get(); }

// Looked up on first use and kept; while the reference is empty, each call searches again.
Engine::UI::Canvas* UIPanel::canvas() {
    if (!_canvas) _canvas = Engine::Ref<Engine::UI::Canvas>(GetComponent<Engine::UI::Canvas>());
    return _canvas.get();
}

Engine::UI::GraphicRaycaster* UIPanel::graphicRaycaster() {
    if (!_graphicRaycaster)
        _graphicRaycaster = Engine::Ref<Engine::UI::GraphicRaycaster>(GetComponent<Engine::UI::GraphicRaycaster>());
    return _graphicRaycaster.get();
}

bool UIPanel::IsVisible(const UIPanel* panel) {
    return panel &&
           std::any_of(VisiblePanels.begin(), VisiblePanels.end(), [panel](const auto& p) { return p.get() == panel; });
}

// Compares pointers, so when two panels share an identifier this stays true until both are hidden.
bool UIPanel::IsVisible(const std::shared_ptr<Misc::UIPanelIdentifier>& identifier) {
    return std::find(VisiblePanelsIdentifiers.begin(), VisiblePanelsIdentifiers.end(), identifier) !=
           VisiblePanelsIdentifiers.end();
}

void UIPanel::ResetPosition() {
    if (!_useCustomStartPosition) {
        UIBehaviour::ResetPosition();
        return;
    }
    // Only x and y of the custom position are used; z is ignored.
    if (auto* rt = rectTransform()) rt->SetAnchoredPosition({_customStartPosition.x, _customStartPosition.y});
}

void UIPanel::EnsureInitialized() {
    if (_initialized) return;
    _initialized = true;
    // Elements switched off below the panel are left out; the panel's own object may still be off.
    for (UIAnimator* element : GetComponentsInChildren<UIAnimator>(true)) {
        bool active = true;
        // Climbs from the element to just below the panel, so one switched-off parent excludes
        // everything under it.
        for (Engine::Transform* t = &element->transform(); t && t != &transform(); t = t->parent())
            active = active && t->sceneObject().activeSelf();
        if (!active) continue;
        Engine::Ref<UIAnimator> ref(element);
        // The full list serves stopping; the two filtered lists decide what plays on show and on
        // hide.
        _uiElements.push_back(ref);
        if (!element->ShowIgnoredByPanel()) _uiElementsNotIgnoredShow.push_back(ref);
        if (!element->HideIgnoredByPanel()) _uiElementsNotIgnoredHide.push_back(ref);
    }
}

void UIPanel::Show(bool instant) {
    EnsureInitialized();
    sceneObject().SetActive(true);
    // Stops both directions, so a repeated Show restarts the transition instead of running two at
    // once.
    StopShow();
    StopHide();
    showRoutine_ = StartRoutine(ShowEnumerator(instant));
}

void UIPanel::Hide(bool instant) {
    EnsureInitialized();
    // A panel that is already off is switched on as well, so its hide still runs through all the
    // events before going off again.
    sceneObject().SetActive(true);
    StopShow();
    StopHide();
    hideRoutine_ = StartRoutine(HideEnumerator(instant));
}

void UIPanel::StopTransitions() {
    StopShow();
    StopHide();
}

void UIPanel::StopShow() {
    // Elements are stopped only while the routine runs; a finished transition is left alone.
    if (!showRoutine_.IsRunning()) return;
    StopRoutine(showRoutine_);
    showRoutine_ = {};
    for (auto& element : _uiElements)
        if (element) element->StopTransitions();
}

void UIPanel::StopHide() {
    if (!hideRoutine_.IsRunning()) return;
    StopRoutine(hideRoutine_);
    hideRoutine_ = {};
    for (auto& element : _uiElements)
        if (element) element->StopTransitions();
}

void UIPanel::SetDrawing(bool canvasOn, bool raycasterOn) {
    if (auto* c = canvas()) c->SetEnabled(canvasOn);
    if (auto* r = graphicRaycaster()) r->SetEnabled(raycasterOn);
}

float UIPanel::PlayElements(const std::vector<Engine::Ref<UIAnimator>>& elements, bool show) {
    // Real seconds until the longest tween has run, delays and loops included.
    float longest = 0.0f;
    for (auto& element : elements) {
        if (!element) continue;
        Engine::Tweening::Tween tween = show ? element->Show() : element->Hide();
        // Takes the maximum, not the sum, as the tweens run together: delay 0.2 with duration 0.5
        // beside a plain 0.6 gives 0.7. An invalid tween adds nothing, and an empty list gives 0.
        if (tween.IsValid()) longest = std::max(longest, tween.Delay() + tween.Duration(true));
    }
    return longest;
}

void UIPanel::JumpElements(const std::vector<Engine::Ref<UIAnimator>>& elements, bool show) {
    for (auto& element : elements)
        if (element) show ? element->ShowInstant() : element->HideInstant();
}

Engine::Routine UIPanel::ShowEnumerator(bool instant) {
    ResetToStartValues();
    SetDrawing(true, true);
    if (_masterCanvas) {
        // Clearing comes before adding, otherwise this panel would drop its own entry. Panels
        // without a master canvas never touch the stack here.
        if (_clearBackInputStackOnShow) Misc::UIBackInput::Clear();
        if (_useBackInputFeature) Misc::UIBackInput::Add(this);
    }
    Visibility = VisibilityState::Showing;
    // Showing a listed panel again must not add a second entry, since a hide erases just one
    // identifier.
    if (!IsVisible(this)) {
        VisiblePanels.emplace_back(this);
        VisiblePanelsIdentifiers.push_back(Identifier());
    }
    OnShowEnumeratorStart();
    OnShowStart.Raise();
    if (!instant)
        co_await Engine::Tasks::WaitRealSeconds(PlayElements(_uiElementsNotIgnoredShow, true));
    else
        JumpElements(_uiElementsNotIgnoredShow, true);
    Visibility = VisibilityState::Visible;
    OnShowEnumeratorEnd();
    OnShowEnd.Raise();
    showRoutine_ = {};
}

Engine::Routine UIPanel::HideEnumerator(bool instant) {
    ResetToStartValues();
    // The canvas keeps drawing while the elements animate out, but the raycaster is already off.
    SetDrawing(true, false);
    if (_masterCanvas && _useBackInputFeature) Misc::UIBackInput::RemoveThis(this);
    Visibility = VisibilityState::Hiding;
    if (IsVisible(this)) {
        std::erase_if(VisiblePanels, [this](const auto& p) { return p.get() == this; });
        // Erases one match only, so another visible panel with the same identifier still counts as
        // visible.
        if (auto it = std::find(VisiblePanelsIdentifiers.begin(), VisiblePanelsIdentifiers.end(), Identifier());
            it != VisiblePanelsIdentifiers.end())
            VisiblePanelsIdentifiers.erase(it);
    }
    OnHideEnumeratorStart();
    OnHideStart.Raise();
    if (!instant)
        co_await Engine::Tasks::WaitRealSeconds(PlayElements(_uiElementsNotIgnoredHide, false));
    else
        JumpElements(_uiElementsNotIgnoredHide, false);
    Visibility = VisibilityState::NotVisible;
    OnHideEnumeratorEnd();
    OnHideEnd.Raise();
    // Drawing stops and the object goes off only after the OnHideEnd listeners have run, so they
    // still find it active.
    SetDrawing(false, false);
    hideRoutine_ = {};
    sceneObject().SetActive(false);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
