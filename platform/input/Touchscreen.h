#pragma once

#include "platform/core/Vector2.h"

#include <vector>

namespace Engine::Input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as seen in this frame. Positions are screen pixels from the bottom-left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    Vector2 startPosition;
    TouchPhase phase = TouchPhase::Began;
};

// The touches of this frame, in the order the fingers went down. A touch reads Began in its first
// frame and Ended or Canceled in its last; one that goes down and up between two frames still shows
// Began in one frame and Ended in the next. Fed by InputInjection (tests, the headless run, a window).
class Touchscreen {
public:
    static int touchCount();
    // Index in [0, touchCount()); out of range gives a default touch with an error line.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
};

}  // namespace Engine::Input
