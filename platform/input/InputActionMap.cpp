/*
 * Owns a group of actions, finds them by name regardless of case, and enables or disables them in
 * the order they were added.
 */
#include "platform/input/InputActionMap.h"

#include "platform/input/InputControls.h"

namespace Engine::Input {

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string expectedControlType) {
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, std::move(expectedControlType)));
    actions_.back()->map_ = this;
    return *actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    std::string wanted = InputControls::Normalize(name);
    for (const auto& a : actions_)
        if (InputControls::Normalize(a->name()) == wanted) return a.get();
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
    // An empty map counts as disabled. One action switched off on its own also makes this false;
    // Enable then restarts only that action, since the running ones ignore the call.
    if (actions_.empty()) return false;
    for (const auto& a : actions_)
        if (!a->enabled()) return false;
    return true;
}

}  // namespace Engine::Input
