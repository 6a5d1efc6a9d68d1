/*
 * Gives every element under a root its box in two recursive steps: measuring works out wanted
 * sizes from the children up, and arranging hands border boxes from the root down, measuring where
 * a child has no size of its own. Text size comes from an installed measure or from a fixed
 * estimate. Changed boxes of elements with listeners are queued, and Run tells the listeners after
 * a pass, then lays out again because they may have restyled the tree. The queue, the run depth
 * and the text measure are statics without locks, so all layout has to happen on one thread.
 */
#include "platform/ui/ElementLayout.h"

#include "platform/core/Debug.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::UI {

// ---- text ----

namespace {
// The wrapping width for asking an element's natural width: no line is wider than infinity, so the
// estimate breaks text only at newlines.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// Without a window: every character as wide as 0.55 of the font size, lines 1.25 of it high. Rich-text
// tags take no room.
Vector2 EstimateText(std::string_view text, float fontSize, float maxWidth) {
    // At font size 10 a character is 5.5 wide and a line is ceil(12.5) = 13 high.
    const float advance = fontSize * 0.55f, lineHeight = std::ceil(fontSize * 1.25f);
    float widest = 0;
    int lines = 1;
    float line = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        // Newlines are tested before this, so one inside a tag still starts a line. After a '<'
        // that is never closed, the remaining characters add no width.
        if (c == '<') inTag = true;
        if (inTag) {
            if (c == '>') inTag = false;
            continue;
        }
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: same character
        // Breaks fall between any two characters, not at words. At 5.5 a character and a maxWidth
        // of 20, three characters (16.5) fit and the fourth starts a new line. The test for line >
        // 0 lets a character wider than maxWidth stand alone on its line instead of leaving an
        // empty line before it.
        if (line + advance > maxWidth && line > 0) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    // The line count starts at 1, so empty text is still one line high.
    return {std::ceil(widest), lineHeight * static_cast<float>(lines)};
}

// A static inside a function is built at first use, so a measure can be installed even during
// another file's static initialization.
ElementLayout::TextMeasure& Measure() {
    static ElementLayout::TextMeasure measure;
    return measure;
}

// ---- box arithmetic ----

float Horizontal(const ResolvedStyle& s) {
    // What separates the border box from the content box across. Margins are kept apart because
    // the widths handled here are border-box widths.
    return s.padding[StyleRecord::Left] + s.padding[StyleRecord::Right] + s.borderWidth[StyleRecord::Left] +
           s.borderWidth[StyleRecord::Right];
}
float Vertical(const ResolvedStyle& s) {
    return s.padding[StyleRecord::Top] + s.padding[StyleRecord::Bottom] + s.borderWidth[StyleRecord::Top] +
           s.borderWidth[StyleRecord::Bottom];
}
float MarginsX(const ResolvedStyle& s) { return s.margin[StyleRecord::Left] + s.margin[StyleRecord::Right]; }
float MarginsY(const ResolvedStyle& s) { return s.margin[StyleRecord::Top] + s.margin[StyleRecord::Bottom]; }
// Only pixel lengths can be used while measuring, since the parent's size that a percentage needs
// may itself depend on the result.
bool IsPixels(const std::optional<Length>& l) { return l && !l->isPercent(); }
// The measuring functions pass 0 as the whole, so a percent minimum adds nothing there; Arrange
// resolves it against the real box.
float MinOf(const Length& l, float whole) { return l.Resolve(whole); }

// Insets larger than the box give size 0, not a negative one: 8 on each side of a width of 10
// leaves 0.
Rect Inset(const Rect& box, const std::array<float, 4>& by) {
    return {box.x + by[StyleRecord::Left], box.y + by[StyleRecord::Top],
            std::max(0.0f, box.width - by[StyleRecord::Left] - by[StyleRecord::Right]),
            std::max(0.0f, box.height - by[StyleRecord::Top] - by[StyleRecord::Bottom])};
}

bool Shown(const ResolvedStyle& s) { return s.display != DisplayStyle::None; }

// ---- geometry changes ----

// Boxes changed during the pass, of elements someone listens to; told once the pass is over, since a
// listener may restyle the tree.
struct PendingChange {
    // Weak, because an earlier listener may destroy this element before its own turn comes.
    std::weak_ptr<VisualElement> element;
    GeometryChange change;
};
std::vector<PendingChange>& PendingChanges() {
    static std::vector<PendingChange> pending;
    return pending;
}
// How many Run calls are active at once; it exceeds 1 when layout is started from inside a layout,
// for example by a listener.
int& RunDepth() {
    static int depth = 0;
    return depth;
}

// An unchanged box queues nothing, which is what lets the passes in Run settle. The change is
// queued before SetLayout because it needs the old box.
void Place(VisualElement& element, const Rect& box) {
    if (element.layout() == box) return;
    if (!element.geometryChanged.Empty())
        PendingChanges().push_back({element.weak_from_this(), {element.layout(), box}});
    element.SetLayout(box);
}

// Tells the listeners; true when someone was told.
bool RaiseGeometryChanges() {
    // The list is taken out first because a handler may start a nested layout that queues more
    // changes, which would otherwise grow the vector being iterated. Those changes stay queued for
    // a later telling.
    auto pending = std::move(PendingChanges());
    PendingChanges().clear();
    bool told = false;
    for (const auto& p : pending) {
        const auto element = p.element.lock();
        if (!element) continue;
        // Set before the call, so a handler that fails halfway still causes another pass for
        // whatever it had already changed.
        told = true;
        try {
            element->geometryChanged.Raise(p.change);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("[UI] A geometry-changed handler failed: ") + e.what());
        }
    }
    return told;
}

// Clears the whole subtree, or descendants would keep the boxes they had while shown. Going
// through Place also tells their listeners.
void Hide(VisualElement& element) {
    Place(element, {});
    for (auto& child : element.HierarchyChildren()) Hide(*child);
}
}  // namespace

// An empty function brings the estimate back. Boxes already laid out stay as they are until the
// next run.
void ElementLayout::SetTextMeasure(TextMeasure measure) { Measure() = std::move(measure); }

Vector2 ElementLayout::MeasureText(std::string_view text, float fontSize, float maxWidth) {
    if (Measure()) return Measure()(text, fontSize, maxWidth);
    return EstimateText(text, fontSize, maxWidth);
}

// ---- measuring ----

float ElementLayout::MeasureWidth(VisualElement& element, const ResolvedStyle& s) {
    // The result is a border-box width without margins. A pixel width is already one, so padding
    // and border are not added, and only the minimum can raise it: width 100 with minimum 120
    // gives 120.
    if (IsPixels(s.width)) return std::max(s.width->value, MinOf(s.minWidth, 0));
    float children = 0;
    if (!element.placesOwnChildren()) {
        for (auto& child : element.HierarchyChildren()) {
            const ResolvedStyle cs = child->ResolveWithParent(&s);
            if (!Shown(cs) || cs.position == Position::Absolute) continue;
            const float w = MeasureWidth(*child, cs) + MarginsX(cs);
            // Children 30 and 50 wide without margins need 80 in a row but only 50 in a column.
            children = s.flexDirection == FlexDirection::Row ? children + w : std::max(children, w);
        }
    }
    const float content = element.MeasureContent(kUnbounded, s).x;
    // The element's own content and its children share the same space, so the larger counts, not
    // the sum: content 40, children 80 and 5 of padding on each side give 90.
    return std::max(std::max(content, children) + Horizontal(s), MinOf(s.minWidth, 0));
}

// Needs the border-box width first, because text wraps to it and so decides the height. A percent
// height falls through to the content's height.
float ElementLayout::MeasureHeight(VisualElement& element, const ResolvedStyle& s, float width) {
    if (IsPixels(s.height)) return std::max(s.height->value, MinOf(s.minHeight, 0));
    const float inner = std::max(0.0f, width - Horizontal(s));
    float children = 0;
    if (!element.placesOwnChildren()) {
        for (auto& child : element.HierarchyChildren()) {
            const ResolvedStyle cs = child->ResolveWithParent(&s);
            if (!Shown(cs) || cs.position == Position::Absolute) continue;
            // The child's width before minimums, growing and shrinking, needed for its own height.
            // With an inner width of 200, a 50% child gets 100; an unsized one in a column gets
            // 200 less its margins.
            float w;
            if (cs.width)
                w = cs.width->Resolve(inner);
            else
                w = s.flexDirection == FlexDirection::Row ? MeasureWidth(*child, cs) : inner - MarginsX(cs);
            const float h = MeasureHeight(*child, cs, w) + MarginsY(cs);
            children = s.flexDirection == FlexDirection::Row ? std::max(children, h) : children + h;
        }
    }
    const float content = element.MeasureContent(inner, s).y;
    return std::max(std::max(content, children) + Vertical(s), MinOf(s.minHeight, 0));
}

// ---- arranging ----

void ElementLayout::Arrange(VisualElement& element, const ResolvedStyle& s, const Rect& borderBox) {
    // Three nested boxes matter from here on: the border box is the element's layout, the padding
    // box holds absolute children and the content box holds those in the flow.
    Place(element, borderBox);
    const Rect paddingBox = Inset(borderBox, s.borderWidth);
    const Rect content = Inset(paddingBox, s.padding);
    // True means the element has arranged its children itself, so the flow below must not place
    // them again.
    if (element.ArrangeChildren(content, s)) return;

    const bool row = s.flexDirection == FlexDirection::Row;
    struct Item {
        VisualElement* element;
        ResolvedStyle style;
        // Border-box sizes without margins: main is the width in a row and the height in a column,
        // cross is the other one.
        float main, cross;
    };
    std::vector<Item> flow;
    std::vector<std::pair<VisualElement*, ResolvedStyle>> placed;
    for (auto& child : element.HierarchyChildren()) {
        ResolvedStyle cs = child->ResolveWithParent(&s);
        if (!Shown(cs)) {
            Hide(*child);
            continue;
        }
        if (cs.position == Position::Absolute) {
            // Kept out of the flow, so it takes no space from its siblings, and arranged after
            // them.
            placed.emplace_back(child.get(), std::move(cs));
            continue;
        }
        float w, h;
        if (row) {
            w = cs.width ? cs.width->Resolve(content.width) : MeasureWidth(*child, cs);
            w = std::max(w, MinOf(cs.minWidth, content.width));
            h = cs.height ? cs.height->Resolve(content.height) : content.height - MarginsY(cs);
            h = std::max(h, MinOf(cs.minHeight, content.height));
            flow.push_back({child.get(), std::move(cs), w, h});
        } else {
            // An unsized child stretches: in a content width of 200 with margins of 10 on both
            // sides it becomes 180 wide. The width comes before the height, which is measured from
            // it.
            w = cs.width ? cs.width->Resolve(content.width) : content.width - MarginsX(cs);
            w = std::max(w, MinOf(cs.minWidth, content.width));
            h = cs.height ? cs.height->Resolve(content.height) : MeasureHeight(*child, cs, w);
            h = std::max(h, MinOf(cs.minHeight, content.height));
            // Height goes first here because it is the main size of a column.
            flow.push_back({child.get(), std::move(cs), h, w});
        }
    }

    // Space left along the main axis goes to the growing children.
    float used = 0, grow = 0;
    // Margins use up space but neither grow nor shrink. A negative flexGrow counts as 0.
    for (auto& item : flow) {
        used += item.main + (row ? MarginsX(item.style) : MarginsY(item.style));
        grow += std::max(0.0f, item.style.flexGrow);
    }
    const float free = (row ? content.width : content.height) - used;
    const auto ShrinkToFit = [](auto& items, float lack, bool inRow, const Rect& box) {
        // Weighted by size as well as by shrink, so that a large element gives more than a small one.
        float weighted = 0;
        // With 100 lacking and items of 300 and 100 that both shrink by 1, the shares are 75 and
        // 25, leaving 225 and 75.
        for (auto& item : items) weighted += std::max(0.0f, item.style.flexShrink) * item.main;
        // Nothing can shrink: the items keep their size and run over the box, and the division
        // below is avoided.
        if (weighted <= 0) return;
        for (auto& item : items) {
            const float least = inRow ? MinOf(item.style.minWidth, box.width) : MinOf(item.style.minHeight, box.height);
            const float share = lack * std::max(0.0f, item.style.flexShrink) * item.main / weighted;
            // There is a single round, so what an item at its minimum cannot give is not taken
            // from the others.
            item.main = std::max(least, item.main - share);
        }
    };
    // With 100 free, two items of 100 growing by 1 and 3 become 125 and 175. Shares are relative
    // to the sum, so a lone item with 0.5 takes all the free space.
    if (free > 0 && grow > 0)
        for (auto& item : flow) item.main += free * std::max(0.0f, item.style.flexGrow) / grow;
    if (free < 0) ShrinkToFit(flow, -free, row, content);

    // Neighbouring margins add up instead of collapsing: 10 on the right followed by 5 on the left
    // leaves a gap of 15.
    float at = row ? content.x : content.y;
    for (auto& item : flow) {
        const auto& m = item.style.margin;
        Rect box;
        if (row) {
            at += m[StyleRecord::Left];
            box = {at, content.y + m[StyleRecord::Top], item.main, item.cross};
            at += item.main + m[StyleRecord::Right];
        } else {
            at += m[StyleRecord::Top];
            box = {content.x + m[StyleRecord::Left], at, item.cross, item.main};
            at += item.main + m[StyleRecord::Bottom];
        }
        box.width = std::max(0.0f, box.width);
        box.height = std::max(0.0f, box.height);
        Arrange(*item.element, item.style, box);
    }

    // Offsets count from the padding box, so the parent's border shifts these children but its
    // padding does not. Their margins play no part.
    for (auto& [child, cs] : placed) {
        const auto& off = cs.offset;
        const auto offsetOf = [&](int side, float whole) -> std::optional<float> {
            if (!off[static_cast<std::size_t>(side)]) return std::nullopt;
            return off[static_cast<std::size_t>(side)]->Resolve(whole);
        };
        const auto left = offsetOf(StyleRecord::Left, paddingBox.width),
                   right = offsetOf(StyleRecord::Right, paddingBox.width);
        const auto top = offsetOf(StyleRecord::Top, paddingBox.height),
                   bottom = offsetOf(StyleRecord::Bottom, paddingBox.height);
        // The child's own width wins, then the span between two offsets, then its natural width.
        // In a padding box 200 wide, left 10 and right 30 give 160.
        float w = cs.width          ? cs.width->Resolve(paddingBox.width)
                  : (left && right) ? paddingBox.width - *left - *right
                                    : MeasureWidth(*child, cs);
        w = std::max({0.0f, w, MinOf(cs.minWidth, paddingBox.width)});
        float h = cs.height         ? cs.height->Resolve(paddingBox.height)
                  : (top && bottom) ? paddingBox.height - *top - *bottom
                                    : MeasureHeight(*child, cs, w);
        h = std::max({0.0f, h, MinOf(cs.minHeight, paddingBox.height)});
        // Left wins when both offsets are set. With only right 30, a child 50 wide in a box from 0
        // to 200 starts at 120; with neither it starts at the box's edge.
        const float x = left ? paddingBox.x + *left : right ? paddingBox.xMax() - *right - w : paddingBox.x;
        const float y = top ? paddingBox.y + *top : bottom ? paddingBox.yMax() - *bottom - h : paddingBox.y;
        Arrange(*child, cs, {x, y, w, h});
    }
}

// Repeats the pass while listeners were told of changes. The limit keeps listeners that go on
// changing the tree from looping forever.
void ElementLayout::Run(VisualElement& root, const Rect& box) {
    constexpr int kMostPasses = 4;
    ++RunDepth();
    for (int pass = 0; pass < kMostPasses; ++pass) {
        // Resolved again in each pass, since a listener may have changed the root's style.
        const ResolvedStyle s = root.resolvedStyle();
        if (!Shown(s))
            Hide(root);
        else
            Arrange(root, s, box);
        // A nested run leaves the telling to the outermost one.
        if (RunDepth() > 1 || !RaiseGeometryChanges()) break;
    }
    --RunDepth();
}

// ---- elements' own content ----

Vector2 VisualElement::MeasureContent(float, const ResolvedStyle&) { return {0, 0}; }

// MeasureWidth passes an infinite width here and uses x; MeasureHeight passes the inner width and
// uses y, which grows as the text wraps.
Vector2 Label::MeasureContent(float maxWidth, const ResolvedStyle& s) {
    return ElementLayout::MeasureText(text, s.fontSize, maxWidth);
}

}  // namespace Engine::UI
