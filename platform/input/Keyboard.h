#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

// Raw key presses by control name ("escape", "space", "w"; any case), as InputInjection reports them.
// The presses of each frame are taken at the start of the frame (InputSystem's frame step): a key
// reads as gone down (or up) during exactly that frame. A key pressed and released between two
// frames still goes down in one frame and up in the next. Main thread only.
class Keyboard {
public:
    static bool IsDown(std::string_view key);
    static bool WentDownThisFrame(std::string_view key);
    static bool WentUpThisFrame(std::string_view key);
    // Every key that went down this frame, by control name, sorted.
    static std::vector<std::string> KeysWentDownThisFrame();
    // The platform's back button, which arrives as the Escape key.
    static bool BackWentDownThisFrame() { return WentDownThisFrame("escape"); }

    // Input side.
    static void Enqueue(std::string_view key, bool pressed);
    static void Sample();
    static void Clear();
};

}  // namespace Engine::Input
