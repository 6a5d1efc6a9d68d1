/*
 * Scrolls a panel's content by writing the anchored y of the content's rect transform, which is
 * itself the stored offset, and works out the screen rectangle that clips what lies below a panel.
 * The drag handlers turn pointer movement into calls of SetScrollOffset, which limits the result.
 * Enabling and disabling a panel keeps a shared list current, and ClipOf compares a transform's
 * ancestors with that list.
 */
#include "platform/ui/ScrollPanel.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::UI {
namespace {

// Panels enabled now, few at any time: ClipOf compares each parent with these rather than asking every
// parent for its components, as it runs for every graphic drawn or hit in a frame.
std::vector<const ScrollPanel*>& EnabledPanels() {
    static std::vector<const ScrollPanel*> panels;
    return panels;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
    const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not overlap get a size of 0 rather than a negative one: spans 0 to 10 and
    // 15 to 20 give x0 = 15, x1 = 10 and width 0.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace

float ScrollPanel::scrollOffset() const { return content ? content->anchoredPosition().y : 0.0f; }

float ScrollPanel::maxScrollOffset() const {
    auto* own = dynamic_cast<const RectTransform*>(&transform());
    if (!content || !own) return 0.0f;
    return std::max(0.0f, content->rect().height - own->rect().height);
}

void ScrollPanel::SetScrollOffset(float offset) {
    if (!content) return;
    // std::clamp would hand a NaN straight back, so a non-finite offset, infinity included,
    // becomes 0.
    const float clamped = std::isfinite(offset) ? std::clamp(offset, 0.0f, maxScrollOffset()) : 0.0f;
    content->SetAnchoredPosition({content->anchoredPosition().x, clamped});
}

void ScrollPanel::OnBeginDrag(Input::PointerEventData& data) {
    if (data.button != Input::PointerButton::Primary) return;
    dragging_ = true;
}

void ScrollPanel::OnDrag(Input::PointerEventData& data) {
    auto* own = dynamic_cast<RectTransform*>(&transform());
    if (!dragging_ || !own || !content) return;
    // The pointer moves in screen pixels, the content in the panel's units.
    const float localHeight = own->rect().height, screenHeight = own->screenRect().height;
    if (localHeight <= 0.0f || screenHeight <= 0.0f) return;
    // With a panel 400 units high that covers 800 pixels, a drag of 10 pixels moves the content 5
    // units.
    SetScrollOffset(scrollOffset() + data.delta.y * localHeight / screenHeight);
}

void ScrollPanel::OnEndDrag(Input::PointerEventData&) { dragging_ = false; }

void ScrollPanel::OnEnable() { EnabledPanels().push_back(this); }

void ScrollPanel::OnDisable() {
    auto& panels = EnabledPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    // A panel disabled in mid-drag must not carry that drag on when it is enabled again.
    dragging_ = false;
}

std::optional<Rect> ScrollPanel::ClipOf(const Transform& transform) {
    const auto& panels = EnabledPanels();
    if (panels.empty()) return std::nullopt;
    std::optional<Rect> clip;
    // The walk starts at the parent, so a panel does not clip its own graphic; nested panels
    // narrow the result step by step.
    for (const Transform* t = transform.parent(); t; t = t->parent())
        for (const ScrollPanel* panel : panels) {
            if (&panel->transform() != t) continue;
            auto* rt = dynamic_cast<const RectTransform*>(t);
            if (!rt) continue;
            const Rect r = rt->screenRect();
            clip = clip ? Intersect(*clip, r) : r;
        }
    return clip;
}

}  // namespace Engine::UI
