#pragma once

#include "platform/core/Vector2.h"
#include "platform/input/PointerEvents.h"

namespace Engine::Input {

// The mouse's buttons and position as seen in this frame, for code that reads the pointer directly
// rather than through pointer events. Positions are screen pixels from the bottom-left. Fed by
// InputInjection and taken at the start of each frame, like Keyboard: a button goes down (or up) in
// exactly one frame, and a click between two frames goes down in one frame and up in the next.
// Main thread only.
class Mouse {
public:
    static Vector2 position();
    static bool IsDown(PointerButton button);
    static bool WentDownThisFrame(PointerButton button);
    static bool WentUpThisFrame(PointerButton button);

    // Input side.
    static void EnqueueButton(PointerButton button, bool pressed, const Vector2& position);
    static void EnqueueMove(const Vector2& position);
    static void Sample();
    static void Clear();
};

}  // namespace Engine::Input
