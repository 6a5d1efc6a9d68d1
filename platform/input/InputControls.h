#pragma once

#include "platform/core/Vector2.h"

#include <string>
#include <string_view>

namespace Engine::Input {

// The current value of every input control, by control path: "<Keyboard>/w" (a button: 0 or 1 in x),
// "<Gamepad>/rightStick" (a 2D value). Devices, the on-screen stick and injected input all write here;
// actions read it once per frame (InputSystem). Paths compare without regard to case. Main thread only.
class InputControls {
public:
    static Vector2 Read(std::string_view path);
    static float ReadButton(std::string_view path) { return Read(path).x; }
    static void Write(std::string_view path, const Vector2& value);
    static void WriteButton(std::string_view path, bool pressed) { Write(path, {pressed ? 1.0f : 0.0f, 0.0f}); }
    // Every control back to zero.
    static void Clear();
    static std::string Normalize(std::string_view path);
};

}  // namespace Engine::Input
