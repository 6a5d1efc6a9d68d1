#pragma once

#include "platform/core/Behaviour.h"

namespace Engine::UI {

// Where UI elements are drawn: a canvas draws the graphics below it, up to the next nested canvas.
// A canvas that no other canvas encloses is a root canvas and fills the screen. A graphic is drawn
// only while every canvas above it is enabled and active.
class Canvas : public Behaviour {
public:
    bool isRootCanvas() const;
    // The outermost canvas of this one's hierarchy (itself for a root).
    Canvas* rootCanvas();
    // The canvas that draws the element on `transform`: the nearest one on it or above it.
    static Canvas* Of(const Transform& transform);
    // Every canvas from `transform` up is enabled and active (false when there is none).
    static bool IsDrawn(const Transform& transform);
};

}  // namespace Engine::UI
