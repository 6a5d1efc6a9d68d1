#pragma once

#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/input/PointerEvents.h"
#include "platform/ui/Graphic.h"

namespace Engine::UI {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// The tint of the target graphic in each state (times the graphic's own colour), cross-faded over fadeDuration real
// seconds.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

enum class SelectableTransition { None, ColorTint };

// A control the pointer and the keyboard act on. Its selection state follows the event system:
// pointer enter and exit (highlighted), primary-button down and up (pressed), the current selection
// (selected) and the interactable flag (disabled). Every change goes through DoStateTransition.
class Selectable : public SceneBehaviour,
                   public Input::IPointerDownHandler,
                   public Input::IPointerUpHandler,
                   public Input::IPointerEnterHandler,
                   public Input::IPointerExitHandler,
                   public Input::ISelectHandler,
                   public Input::IDeselectHandler {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    virtual bool IsInteractable() const { return interactable_; }
    bool IsActive() const { return isActiveAndEnabled(); }

    SelectionState currentSelectionState() const { return state_; }
    // Makes this the event system's current selection.
    void Select();
    // Forgets pointer and selection state and shows Normal.
    virtual void InstantClearState();

    void OnPointerDown(Input::PointerEventData& data) override;
    void OnPointerUp(Input::PointerEventData& data) override;
    void OnPointerEnter(Input::PointerEventData& data) override;
    void OnPointerExit(Input::PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The selectable's own transition (the colour tint); subclasses add theirs after calling it.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState();

private:
    SelectionState Evaluate() const;
    void StartColorTween(const Color& tint, bool instant);

    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    SelectionState state_ = SelectionState::Normal;
    Color baseColor_ = Color::white();  // the graphic's colour when the selectable woke
    // The colour fade in progress, on the unscaled clock.
    Color fadeFrom_, fadeTo_;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    bool fading_ = false;
};

}  // namespace Engine::UI
