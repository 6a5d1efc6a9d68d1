/*
 * Sends primary-button clicks and submits through Press, which raises the click event and plays
 * the sound. A submit has no pointer press to show, so it also displays the Pressed look for the
 * length of the colour fade.
 */
#include "game/ui/framework/UIButton.h"

#include "platform/core/Profiler.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

using Engine::Input::PointerButton;
using Engine::UI::SelectionState;

void UIButton::Awake() {
    UISelectable::Awake();
    TakeButtonPlaySound();
}

void UIButton::Press() {
    if (!IsActive() || !IsInteractable()) return;
    Engine::Profiler::Mark("UIButton.Press");
    m_OnClick.Invoke();
    PlayButtonPressSound();
}

void UIButton::OnPointerClick(Engine::Input::PointerEventData& data) {
    if (data.button != PointerButton::Primary) return;
    Press();
}

void UIButton::OnSubmit() {
    Press();
    // Checked again because a click handler run by Press may have deactivated or disabled the
    // button.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, false);
    StartRoutine(OnFinishSubmit());
}

Engine::Routine UIButton::OnFinishSubmit() {
    const float fadeTime = colors.fadeDuration;
    float elapsed = 0;
    while (elapsed < fadeTime) {
        // Unscaled time lets the look return even while the game's time scale is 0.
        elapsed += Engine::Time::unscaledDeltaTime();
        co_await Engine::Tasks::NextFrame();
    }
    // The state is read after the wait, so a change made meanwhile is respected.
    DoStateTransition(currentSelectionState(), false);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
