#pragma once

// Internal: the raw touch events between InputInjection and the frame step.

#include "platform/core/Vector2.h"

namespace Engine::Input::detail {

enum class TouchEventKind { Down, Move, Up, Cancel };

void EnqueueTouch(TouchEventKind kind, int fingerId, const Vector2& position);
// Turns the queued events into this frame's touches.
void SampleTouches();
void ClearTouches();

}  // namespace Engine::Input::detail
