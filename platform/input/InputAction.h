#pragma once

#include "platform/core/Event.h"
#include "platform/core/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Input {

class InputActionMap;

enum class InputActionType {
    Value,   // the strongest bound control; started when it leaves zero, performed on every change, canceled at zero
    Button,  // performed when the strongest control reaches the press point (0.5)
    PassThrough,  // performed on every change of any bound control, with that control's value
};

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// A part of a binding: a control path, or a composite made of parts ("2DVector": up, down, left, right).
struct InputBinding {
    std::string path;  // "<Gamepad>/rightStick", or the composite's kind ("2DVector")
    std::string name;  // part name inside a composite ("up"); the composite's own name otherwise
    bool isComposite = false;
    bool isPartOfComposite = false;
};

// A named input with bindings; its value is read from the controls once per frame while enabled
// (InputSystem), so ReadValue and triggered hold still during the frame.
class InputAction {
public:
    struct CallbackContext {
        InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        Vector2 value;
        template <class T>
        T ReadValue() const;
    };

    InputAction(std::string name, InputActionType type, std::string expectedControlType = "Vector2");
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    InputActionMap* actionMap() const { return map_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    void AddBinding(InputBinding binding);

    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return enabled_ ? phase_ : InputActionPhase::Disabled; }

    // Vector2 or float (the x, or the length for a 2D value read as a float).
    template <class T>
    T ReadValue() const;
    // Performed in this frame.
    bool triggered() const;
    bool WasPerformedThisFrame() const { return triggered(); }

    Event<const CallbackContext&> started;
    Event<const CallbackContext&> performed;
    Event<const CallbackContext&> canceled;

    // Frame side (InputSystem): reads the bound controls and updates value, phase and callbacks.
    void Evaluate(std::int64_t frame);

private:
    friend class InputActionMap;
    struct Source {
        // Plain control (path) or a 2D composite of four button paths.
        std::string path;
        bool composite = false;
        std::string up, down, left, right;
        Vector2 last;
        Vector2 Read() const;
    };
    void BuildSources();
    void Raise(Event<const CallbackContext&>& event, InputActionPhase phase);

    std::string name_;
    InputActionType type_;
    std::string expectedControlType_;
    InputActionMap* map_ = nullptr;
    std::vector<InputBinding> bindings_;
    std::vector<Source> sources_;
    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Waiting;
    Vector2 value_;
    std::int64_t performedFrame_ = -1;
};

template <>
Vector2 InputAction::ReadValue<Vector2>() const;
template <>
float InputAction::ReadValue<float>() const;
template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const;
template <>
float InputAction::CallbackContext::ReadValue<float>() const;

}  // namespace Engine::Input
