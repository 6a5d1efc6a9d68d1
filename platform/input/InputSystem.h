#pragma once

#include <cstdint>

namespace Engine::Input {

class InputAction;

// The input frame step, at the start of every frame (BeginFrame phase, before anything else):
// 0. queued key presses and mouse input become this frame's key and button changes (Keyboard, Mouse);
// 1. queued touch events become this frame's touches (Touchscreen);
// 2. touches become pointer events (PointerEvents), so the on-screen stick writes its control now;
// 3. every enabled action reads its controls (InputAction::Evaluate).
// Everything it holds (touches, controls, raycasters, pointer state) is dropped when the engine
// resets, as after each test.
class InputSystem {
public:
    // Frame side, and for tests that drive input without frames.
    static void Update();
    // Starts the frame step and the reset watch; called by everything that feeds input.
    static void EnsureRunning();
    static void Clear();

    // Enabled actions (InputAction keeps its registration).
    static void Register(InputAction* action);
    static void Unregister(InputAction* action);
};

}  // namespace Engine::Input
