#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace Engine::UI {

// The transform of a 2D UI element: a rectangle placed inside its parent's rectangle by anchors
// (fractions of the parent's size), a pivot (fraction of its own size) and an offset from the anchors.
// A root canvas's rectangle is the screen (in its canvas's units when it scales). Rotation does not enter the
// rectangles; the local scale does, about the pivot. The local position moves the element from where its anchors put
// it, in its parent's units, so a control placed by hand (a floating joystick) is drawn and hit where it was put.
class RectTransform : public Transform {
public:
    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& v) { pivot_ = v; }
    // Offset of the pivot from the anchors' reference point; the third value is a depth offset.
    const Vector3& anchoredPosition3D() const { return anchoredPosition_; }
    void SetAnchoredPosition3D(const Vector3& v) { anchoredPosition_ = v; }
    Vector2 anchoredPosition() const { return {anchoredPosition_.x, anchoredPosition_.y}; }
    void SetAnchoredPosition(const Vector2& v) { anchoredPosition_.x = v.x, anchoredPosition_.y = v.y; }
    // Size beyond what the anchors span.
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }

    // In its own space, relative to the pivot (unscaled).
    Rect rect() const;
    // In screen pixels from the bottom-left, scales included.
    Rect screenRect() const;
    // The parent's rectangle in the parent's own space (the screen for a root).
    Vector2 parentSize() const;
    // A screen point (pixels from the bottom-left) in this element's own space: from its pivot, in its units.
    Vector2 ScreenPointToLocalPoint(const Vector2& screenPoint) const;

private:
    struct Frame {
        Vector2 min;    // screen pixels
        Vector2 size;   // screen pixels
        Vector2 scale;  // screen pixels per local unit of the content
    };
    Frame ScreenFrame() const;
    Frame RootFrame() const;
    bool IsScreenRoot() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector3 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace Engine::UI
