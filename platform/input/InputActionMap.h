#pragma once

#include "platform/input/InputAction.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

class InputActionAsset;

// A named group of actions, enabled and disabled together.
class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    InputActionAsset* asset() const { return asset_; }
    InputAction& AddAction(std::string name, InputActionType type, std::string expectedControlType = "Vector2");
    // By name, ignoring case; none when missing.
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

    void Enable();
    void Disable();
    // Every action is enabled.
    bool enabled() const;

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace Engine::Input
