#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

namespace Engine::UI {

// How a root canvas with a reference size grows with the screen.
enum class CanvasScaleRule {
    MatchWidth,    // the canvas is as wide as the reference
    MatchHeight,   // the canvas is as high as the reference
    Blend,         // between the two by `heightWeight` (0 width, 1 height), geometrically
    FitReference,  // the smaller of the two: the whole reference fits, the canvas grows the other way
};

// Where UI elements are drawn: a canvas draws the graphics below it, up to the next nested canvas.
// A canvas that no other canvas encloses is a root canvas and fills the screen. A graphic is drawn
// only while every canvas above it is enabled and active.
//
// A root canvas with a reference size is laid out in reference units and scaled to the screen by its
// rule, read again every time it is asked, so a resized window takes effect on the next frame. A
// landscape reference on a portrait screen is drawn letterboxed: a band of the reference's aspect
// across the middle of the screen, since the layouts are made for landscape only.
class Canvas : public Behaviour {
public:
    // Zero: no scaling, one unit is one screen pixel.
    Vector2 referenceSize;
    // Root canvases are drawn in rising sorting order, and a higher one takes the pointer first; equal
    // orders keep the hierarchy order. A nested canvas goes with its root's.
    int sortingOrder = 0;
    CanvasScaleRule scaleRule = CanvasScaleRule::FitReference;
    float heightWeight = 0.5f;

    bool isRootCanvas() const;
    // The outermost canvas of this one's hierarchy (itself for a root).
    Canvas* rootCanvas();
    // The canvas that draws the element on `transform`: the nearest one on it or above it.
    static Canvas* Of(const Transform& transform);
    // Every canvas from `transform` up is enabled and active (false when there is none).
    static bool IsDrawn(const Transform& transform);
    // The sorting order the element on `transform` is drawn with: its root canvas's (0 without one).
    static int SortingOrderOf(const Transform& transform);

    // Screen pixels per canvas unit, for the current screen.
    float scaleFactor() const;
    // The part of the screen this canvas covers, in pixels from the bottom-left (the whole screen
    // unless letterboxed).
    Rect screenArea() const;
    // The same for any screen size (for tests and layout checks).
    float ScaleFactorFor(const Vector2& screen) const;
    Rect ScreenAreaFor(const Vector2& screen) const;
};

}  // namespace Engine::UI
