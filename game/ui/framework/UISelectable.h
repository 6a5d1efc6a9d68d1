#pragma once

#include "platform/core/Ref.h"
#include "platform/scene/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

class UISelectableAnimator;
class UIButtonPlaySound;

// The same values as the engine selectable's states.
enum class UISelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// A selectable with a selection state of its own: one event per state, an optional animator that
// plays one transition per state, and an optional press sound.
class UISelectable : public Engine::UI::Selectable {
public:
    // Pressed going to Selected clears the event system's selection, so a pressed control does not stay selected.
    bool deselectAfterPress = true;
    Engine::BoundEvent stateNormalEvent;
    Engine::BoundEvent stateHighlightedEvent;
    Engine::BoundEvent statePressedEvent;
    Engine::BoundEvent stateSelectedEvent;
    Engine::BoundEvent stateDisabledEvent;
    UISelectionState currentUISelectionState = UISelectionState::Normal;
    Engine::Ref<UISelectableAnimator> selectableAnimator;
    Engine::Ref<UIButtonPlaySound> buttonPlaySound;

    // Subscribing adds a listener to the state's event; Remove(token) unsubscribes.
    struct StateEvent {
        Engine::BoundEvent& event;
        Engine::EventToken Add(std::function<void()> listener) { return event.AddListener(std::move(listener)); }
        void Remove(Engine::EventToken token) { event.RemoveListener(token); }
    };
    StateEvent OnStateNormal() { return {stateNormalEvent}; }
    StateEvent OnStateHighlighted() { return {stateHighlightedEvent}; }
    StateEvent OnStatePressed() { return {statePressedEvent}; }
    StateEvent OnStateSelected() { return {stateSelectedEvent}; }
    StateEvent OnStateDisabled() { return {stateDisabledEvent}; }

    void SetState(UISelectionState state, bool instant);
    void RefreshState() { SetState(currentUISelectionState, true); }
    void InstantClearState() override;
    // By value; above Disabled: Engine::ArgumentOutOfRangeException.
    static UISelectionState GetUISelectionState(Engine::UI::SelectionState state);

    // Take the object's component, or add one; nothing when one is already assigned.
    void AddSelectableAnimator();
    void AddButtonPlaySound();

    void PlayButtonPressSound();

protected:
    void Awake() override;
    void DoStateTransition(Engine::UI::SelectionState state, bool instant) override;
    // Buttons and toggles take the object's press sound at creation.
    void TakeButtonPlaySound();

private:
    Engine::BoundEvent& EventOf(UISelectionState state);
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
