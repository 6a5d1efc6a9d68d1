#pragma once

#include "platform/input/InputActionMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

// A set of action maps built from a definition in data:
//
//   { "name": "Inputs",
//     "maps": [ { "name": "Player",
//                 "actions": [ { "name": "Move", "type": "PassThrough", "expectedControlType": "Vector2" } ],
//                 "bindings": [ { "action": "Move", "path": "<Gamepad>/rightStick" },
//                               { "action": "Move", "name": "WASD", "path": "2DVector", "isComposite": true },
//                               { "action": "Move", "name": "up", "path": "<Keyboard>/w", "isPartOfComposite": true },
//                               ... ] } ] }
//
// Destroying the asset disables and removes its actions.
class InputActionAsset {
public:
    explicit InputActionAsset(std::string name = "") : name_(std::move(name)) {}
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Null, with an error line naming `source`, when the text is not a valid definition.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json,
                                                      std::string_view source = "input definition");
    // From the app's resources ("input/PlayerInput").
    static std::unique_ptr<InputActionAsset> LoadFromResources(std::string_view name);

    const std::string& name() const { return name_; }
    InputActionMap& AddActionMap(std::string name);
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or an action name searched in every map.
    InputAction* FindAction(std::string_view nameOrPath) const;
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

    void Enable();
    void Disable();
    bool enabled() const;

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace Engine::Input
