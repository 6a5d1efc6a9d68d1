#pragma once

#include "platform/ui/VisualElement.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

// A box whose content scrolls vertically and is clipped to it. Children go into its content container.
// The wheel, a drag and ScrollTo move the content; the offset stays within the content's height.
class ScrollViewElement : public VisualElement {
public:
    static constexpr const char* kClass = "scroll-view";
    static constexpr const char* kContentClass = "scroll-view__content";
    ScrollViewElement();

    VisualElement& contentContainer() override { return *content_; }
    float scrollOffset() const { return offset_; }
    void SetScrollOffset(float offset);
    // Moves the content so that `element`, inside it, is in view (as laid out last).
    void ScrollTo(const VisualElement& element);
    // Whether the horizontal scroller is shown (the content is then laid out at its own width).
    bool horizontalScrollerVisible = true;

    bool placesOwnChildren() const override { return true; }
    bool ArrangeChildren(const Rect& contentBox, const ResolvedStyle& resolved) override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;
    bool OnScroll(float dy) override;
    float contentHeight() const { return contentHeight_; }

private:
    std::shared_ptr<VisualElement> content_;
    float offset_ = 0;
    float contentHeight_ = 0;
    float viewportHeight_ = 0;
};

// A virtualized list: of `itemCount` items it makes (makeItem) and binds (bindItem) only the rows that fit
// its box, reusing them as it scrolls. Rows may differ in height: a row's height is measured when it is
// bound and kept for its item; items not yet seen count as `estimatedItemHeight`. No selection.
class ListViewElement : public VisualElement {
public:
    static constexpr const char* kClass = "list-view";
    static constexpr const char* kRowClass = "list-view__row";
    ListViewElement();

    std::function<std::shared_ptr<VisualElement>()> makeItem;
    std::function<void(VisualElement& row, int index)> bindItem;
    float estimatedItemHeight = 22;

    std::size_t itemCount() const { return count_; }
    // Sets the number of items; the rows are bound again at the next layout.
    void SetItemCount(std::size_t count);
    // Binds every row that is in view again, at once.
    void RefreshItems();
    // Shows the item at `index`: at the top when above the view, at the bottom when below.
    void ScrollToItem(int index);
    float scrollOffset() const { return offset_; }
    void SetScrollOffset(float offset);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Index of the first and one past the last item bound in view, as laid out last.
    int firstVisibleIndex() const { return first_; }
    int endVisibleIndex() const { return end_; }

    bool placesOwnChildren() const override { return true; }
    bool ArrangeChildren(const Rect& contentBox, const ResolvedStyle& resolved) override;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;
    bool OnScroll(float dy) override;

private:
    struct Row {
        std::shared_ptr<VisualElement> element;
        int index = -1;  // bound item, -1 for none
    };
    float HeightOf(std::size_t index) const;
    float OffsetOf(std::size_t index) const;
    float TotalHeight() const;
    void Bind(Row& row, int index);

    std::size_t count_ = 0;
    std::vector<float> heights_;  // measured height per item, 0 while unknown
    std::vector<Row> rows_;
    float offset_ = 0;
    float viewportHeight_ = 0;
    int pendingScrollIndex_ = -1;
    int first_ = 0, end_ = 0;
};

}  // namespace Engine::UI
