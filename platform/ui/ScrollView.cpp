/*
 * Two elements that place their own children and scroll them vertically: one shifts a single
 * content element, the other lays out pooled rows for just the items in view. ArrangeChildren does
 * the real work in both: it measures, limits the offset again and positions the children. Setting
 * an offset only stores a number, limited by the sizes known so far, and the next layout shows it.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/ElementLayout.h"

#include <algorithm>

namespace Engine::UI {

// ---- scroll view ----

ScrollViewElement::ScrollViewElement() : content_(std::make_shared<VisualElement>()) {
    AddToClassList(kClass);
    style.overflowHidden = true;
    content_->AddToClassList(kContentClass);
    AddPart(content_);
}

void ScrollViewElement::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, std::max(0.0f, contentHeight_ - viewportHeight_));
}

void ScrollViewElement::ScrollTo(const VisualElement& element) {
    const Rect& view = layout();
    const Rect& target = element.layout();
    // A target below the view moves up just far enough to show its bottom, but not past its own
    // top. For a view from 100 to 300, a target from 350 to 400 scrolls by 100, while one from 150
    // to 500 scrolls by 50, which puts its top at the view's top.
    if (target.y < view.y)
        SetScrollOffset(offset_ - (view.y - target.y));
    else if (target.yMax() > view.yMax())
        SetScrollOffset(offset_ + std::min(target.yMax() - view.yMax(), target.y - view.y));
}

bool ScrollViewElement::ArrangeChildren(const Rect& box, const ResolvedStyle& s) {
    const ResolvedStyle cs = content_->ResolveWithParent(&s);
    const float width =
        horizontalScrollerVisible ? std::max(box.width, ElementLayout::MeasureWidth(*content_, cs)) : box.width;
    contentHeight_ = ElementLayout::MeasureHeight(*content_, cs, width);
    viewportHeight_ = box.height;
    // The content may have shrunk or the box grown since the offset was set, so it is limited
    // again, after both heights are known and before the content is placed with it.
    SetScrollOffset(offset_);
    ElementLayout::Arrange(*content_, cs, {box.x, box.y - offset_, width, std::max(contentHeight_, box.height)});
    return true;
}

Vector2 ScrollViewElement::MeasureContent(float, const ResolvedStyle&) { return {100, 100}; }

bool ScrollViewElement::OnScroll(float dy) {
    const float before = offset_;
    SetScrollOffset(offset_ + dy);
    // False at either end of the range, where the offset could not move.
    return offset_ != before;
}

// ---- list view ----

ListViewElement::ListViewElement() {
    AddToClassList(kClass);
    style.overflowHidden = true;
}

void ListViewElement::SetItemCount(std::size_t count) {
    count_ = count;
    // Measured heights belong to the old items, so each item counts as the estimate again until it
    // is laid out.
    heights_.assign(count, 0.0f);
    for (auto& row : rows_) row.index = -1;  // bound again at the next layout
}

float ListViewElement::HeightOf(std::size_t index) const {
    return heights_[index] > 0 ? heights_[index] : estimatedItemHeight;
}

float ListViewElement::OffsetOf(std::size_t index) const {
    // Mixes measured and estimated heights: with item 0 measured at 30 and item 1 unknown at 22,
    // item 2 starts at 52. The cost grows with the index.
    float y = 0;
    for (std::size_t i = 0; i < index && i < count_; ++i) y += HeightOf(i);
    return y;
}

float ListViewElement::TotalHeight() const { return OffsetOf(count_); }

void ListViewElement::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, std::max(0.0f, TotalHeight() - viewportHeight_));
}

void ListViewElement::ScrollToItem(int index) {
    if (count_ == 0) return;
    // Only noted here, because the target offset depends on the box height and row heights that
    // ArrangeChildren finds. An index out of range goes to the nearest item: 15 of 10 items means
    // item 9.
    pendingScrollIndex_ = std::clamp(index, 0, static_cast<int>(count_) - 1);
}

void ListViewElement::Bind(Row& row, int index) {
    row.index = index;
    if (bindItem) bindItem(*row.element, index);
}

void ListViewElement::RefreshItems() {
    for (auto& row : rows_) {
        // Rows hidden by the last layout keep their index, so they are bound again too; rows
        // without an item are left to the next layout.
        if (row.index < 0) continue;
        if (row.index >= static_cast<int>(count_)) {
            row.index = -1;
            row.element->style.display = DisplayStyle::None;
            continue;
        }
        Bind(row, row.index);
    }
}

bool ListViewElement::ArrangeChildren(const Rect& box, const ResolvedStyle& s) {
    viewportHeight_ = box.height;
    // Twice when scrolling to an item: the rows measured in the first pass correct the estimate.
    for (int pass = 0; pass < 2; ++pass) {
        if (pendingScrollIndex_ >= 0) {
            const auto i = static_cast<std::size_t>(pendingScrollIndex_);
            // Item 10 at 22 per item spans 220 to 242; in a box 100 high with offset 0, the offset
            // becomes 142. An item already in full view leaves it alone.
            const float top = OffsetOf(i), bottom = top + HeightOf(i);
            if (top < offset_)
                offset_ = top;
            else if (bottom > offset_ + viewportHeight_)
                offset_ = bottom - viewportHeight_;
        }
        SetScrollOffset(offset_);

        std::size_t first = 0;
        float y = 0;
        while (first < count_ && y + HeightOf(first) <= offset_) y += HeightOf(first++);
        // From here y is the first row's top relative to the box, zero or negative when partly
        // scrolled out. With rows of 22 and offset 50, items 0 and 1 are skipped and y is 44 - 50
        // = -6.
        y -= offset_;
        std::size_t slot = 0;
        for (std::size_t i = first; i < count_ && y < viewportHeight_; ++i, ++slot) {
            // The pool grows when more rows fit than before and does not shrink; a makeItem that
            // returns null still yields a label.
            if (slot == rows_.size()) {
                auto element = makeItem ? makeItem() : std::make_shared<Label>();
                if (!element) element = std::make_shared<Label>();
                element->AddToClassList(kRowClass);
                AddPart(element);
                rows_.push_back({std::move(element), -1});
            }
            Row& row = rows_[slot];
            row.element->style.display = DisplayStyle::Flex;
            // Slots follow the order in view, so a row is bound again only when its slot now shows
            // another item.
            if (row.index != static_cast<int>(i)) Bind(row, static_cast<int>(i));
            const ResolvedStyle rs = row.element->ResolveWithParent(&s);
            // At least 1, because a stored 0 means unknown, and because y has to advance for the
            // loop to stop at the box's bottom.
            const float h = std::max(1.0f, ElementLayout::MeasureHeight(*row.element, rs, box.width));
            heights_[i] = h;
            ElementLayout::Arrange(*row.element, rs, {box.x, box.y + y, box.width, h});
            y += h;
        }
        first_ = static_cast<int>(first);
        end_ = static_cast<int>(first + slot);
        // Spare rows stay in the pool, hidden and with an empty layout, ready for a taller view or
        // shorter rows.
        for (std::size_t k = slot; k < rows_.size(); ++k) {
            rows_[k].element->style.display = DisplayStyle::None;
            rows_[k].element->SetLayout({});
        }
        if (pendingScrollIndex_ < 0) break;
        if (pass == 1) pendingScrollIndex_ = -1;
    }
    return true;
}

Vector2 ListViewElement::MeasureContent(float, const ResolvedStyle&) { return {100, estimatedItemHeight * 5}; }

bool ListViewElement::OnScroll(float dy) {
    const float before = offset_;
    SetScrollOffset(offset_ + dy);
    return offset_ != before;
}

}  // namespace Engine::UI
