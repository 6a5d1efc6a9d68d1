/*
 * Keeps the stack of open panels and, when the back key goes down, presses the top panel's back
 * button or hides the panel if it has none. Update never pops the stack itself; entries leave
 * through RemoveThis, RemoveLast or Clear. While `ignore` is set, both the key and these stack
 * changes are off, whereas `blockInput` stops only the key.
 */
#include "game/ui/framework/UIBackInput.h"

#include "game/ui/framework/UIButton.h"
#include "game/ui/framework/UIPanel.h"
#include "platform/core/Time.h"
#include "platform/input/Keyboard.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

void UIBackInput::Awake() {
    PersistentSingleton::Awake();
    if (IsDuplicate()) return;
    onBackInputStack.clear();
    ignore = false;
}

void UIBackInput::Add(Components::UIPanel* panel) {
    UIBackInput* self = Instance();
    if (!self || self->ignore || !panel) return;
    // There is no check for duplicates: a panel added twice is listed twice and needs two
    // removals.
    self->onBackInputStack.emplace_back(panel);
}

void UIBackInput::RemoveThis(Components::UIPanel* panel) {
    UIBackInput* self = Instance();
    if (!self || !panel || self->onBackInputStack.empty()) return;
    if (self->onBackInputStack.back().get() == panel) self->RemoveLast();
}

void UIBackInput::RemoveLast() {
    if (!ignore && !onBackInputStack.empty()) onBackInputStack.pop_back();
}

void UIBackInput::Clear() {
    UIBackInput* self = Instance();
    if (self && !self->ignore) self->onBackInputStack.clear();
}

void UIBackInput::SetBlockInput(bool value) {
    // Only one earlier value is kept, so each SetBlockInput overwrites what RestoreBlockInput
    // would bring back.
    lastBlockInput = blockInput;
    blockInput = value;
}

void UIBackInput::RestoreBlockInput() { blockInput = lastBlockInput; }

void UIBackInput::Update() {
    if (ignore || blockInput) return;
    if (!Engine::Input::Keyboard::BackWentDownThisFrame()) return;
    if (onBackInputStack.empty()) return;
    // A destroyed panel on top blocks the key until something is pushed above it or the stack clears.
    Components::UIPanel* top = onBackInputStack.back().get();
    if (!top) return;
    using Enums::VisibilityState;
    // A press during the top panel's animation is dropped without starting the cooldown.
    if (top->Visibility == VisibilityState::Showing || top->Visibility == VisibilityState::Hiding) return;
    // With a cooldown of 0.1, a press handled at 5.00 makes one at 5.05 be dropped and one at 5.20
    // be handled.
    if (Engine::Time::time() - lastBackInputTime < cooldown) return;
    lastBackInputTime = Engine::Time::time();
    // A close button that cannot be pressed now (hidden, not interactable) keeps the panel open.
    if (auto* button = top->_backButton.get())
        button->Press();
    else
        top->Hide(false);
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
