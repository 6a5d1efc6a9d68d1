#pragma once

#include "platform/core/Vector2.h"

namespace Vantorin::Utility {

// The four corner squares of the screen that the hidden corner gestures are drawn through, and the one
// primary pointer those gestures follow (the mouse on the desktop, the first finger on a phone). Shared by
// the remote-configuration test menu and the tester overlay's launcher. Main thread.
class ScreenCornerSquares {
public:
    // In the order of both gestures' corner enums: TopLeft 0, BottomLeft 1, TopRight 2, BottomRight 3.
    enum class Corner { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3, None = 4 };

    // Squares of `size` times the width and height, in screen pixels from the bottom left.
    void Compute(float width, float height, float size);
    // The bounds belong to the corner; corners are tested top left, bottom left, top right, bottom right.
    Corner CornerOf(const ::Engine::Vector2& position) const;

    // The inner point of each square.
    ::Engine::Vector2 vTopLeft, vBottomLeft, vTopRight, vBottomRight;
};

// What the gesture's pointer did in this frame.
struct CornerPointerStep {
    enum class Kind { Nothing, Restart, Track };
    Kind kind = Kind::Nothing;
    ::Engine::Vector2 position;
};

// A new press or touch restarts the gesture; a held button, or a finger that moved, is tracked. The mouse
// in the editor and off mobile platforms, the first touch on them.
CornerPointerStep ReadCornerPointer();

// Reads the pointer and calls restart() or track(position) for this frame, at once.
template <class Restart, class Track>
void FollowCornerPointer(Restart&& restart, Track&& track) {
    const CornerPointerStep step = ReadCornerPointer();
    if (step.kind == CornerPointerStep::Kind::Restart)
        restart();
    else if (step.kind == CornerPointerStep::Kind::Track)
        track(step.position);
}

}  // namespace Vantorin::Utility
