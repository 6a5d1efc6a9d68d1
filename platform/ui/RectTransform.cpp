/*
 * Works out rectangles on demand by walking up the parents; nothing is cached, so a change in an
 * ancestor shows at the next call. rect() gives the unscaled size in local units, while
 * ScreenFrame builds the parent's frame first and places this one in it, in pixels. A root canvas
 * ends both walks.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

namespace Engine::UI {
namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(Render::Screen::width()), static_cast<float>(Render::Screen::height())};
}
Vector2 Mul(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
// A zero divisor gives 0, so an element scaled to nothing yields no infinities.
Vector2 Div(const Vector2& a, const Vector2& b) {
    return {b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f};
}
}  // namespace

bool RectTransform::IsScreenRoot() const {
    // A canvas that no other canvas encloses fills the screen.
    if (!GetComponent<Canvas>()) return false;
    for (Transform* p = parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Vector2 RectTransform::parentSize() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect().size();
    return ScreenSize();
}

// Call only after IsScreenRoot has returned true, as the canvas pointer is used unchecked.
RectTransform::Frame RectTransform::RootFrame() const {
    const Canvas* canvas = GetComponent<Canvas>();
    const Rect area = canvas->screenArea();
    const float s = canvas->scaleFactor();
    return {area.position(), area.size(), Vector2(s, s)};
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (IsScreenRoot()) {
        const Frame root = RootFrame();
        size = Div(root.size, root.scale);
    } else {
        // With a parent 800 wide, anchors at 0.25 and 0.75 and a size delta of 20, the width is
        // 400 + 20 = 420.
        size = Mul(parentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

RectTransform::Frame RectTransform::ScreenFrame() const {
    if (IsScreenRoot()) return RootFrame();
    Frame outer;
    if (auto* p = dynamic_cast<const RectTransform*>(parent()))
        outer = p->ScreenFrame();
    else
        outer = {Vector2::zero(), ScreenSize(), Vector2::one()};
    Vector2 localParent = Div(outer.size, outer.scale);
    Vector2 size = Mul(localParent, anchorMax_ - anchorMin_) + sizeDelta_;
    Vector2 reference = outer.min + Mul(outer.size, anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_));
    const Vector2 offset = anchoredPosition() + Vector2(localPosition().x, localPosition().y);
    // The offset uses the parent's scale only; the element's own scale then grows it about the
    // pivot. A width of 100 at scale 2, pivot 0.5 and pivot point 400 spans 300 to 500.
    Vector2 pivotPoint = reference + Mul(offset, outer.scale);
    Vector2 scale = Mul(outer.scale, Vector2(localScale().x, localScale().y));
    Vector2 screenSize = Mul(size, scale);
    return {pivotPoint - Mul(pivot_, screenSize), screenSize, scale};
}

Vector2 RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint) const {
    const Frame f = ScreenFrame();
    return Div(screenPoint - (f.min + Mul(pivot_, f.size)), f.scale);
}

Rect RectTransform::screenRect() const {
    Frame f = ScreenFrame();
    return Rect(f.min, f.size);
}

}  // namespace Engine::UI
