#pragma once

#include "platform/core/Vector2.h"
#include "platform/input/PointerEvents.h"

#include <string_view>

namespace Engine::Input {

// The one way input enters the engine: a window turns its events into these calls, and so do tests
// and the headless run. Touch events are queued and seen from the next frame on (InputSystem samples
// them at the start of each frame); control writes are read by actions at the start of the next frame.
class InputInjection {
public:
    static void TouchDown(int fingerId, const Vector2& position);
    static void TouchMove(int fingerId, const Vector2& position);
    static void TouchUp(int fingerId, const Vector2& position);
    static void TouchCancel(int fingerId);
    // The mouse: a button going down or up at a point, and a move (hover, or a drag of the buttons held).
    static void MouseButton(PointerButton button, bool pressed, const Vector2& position);
    static void MouseMove(const Vector2& position);
    // A keyboard key by its control name ("w", "space", "enter" for Return, "escape" for the back
    // button): writes "<Keyboard>/<key>" and is seen by Keyboard from the next frame on.
    static void Key(std::string_view key, bool pressed);
    // Any control by path ("<Gamepad>/rightStick").
    static void SetControl(std::string_view path, const Vector2& value);
};

}  // namespace Engine::Input
