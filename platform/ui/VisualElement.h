#pragma once

#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The retained-mode UI toolkit, file by file:
//   VisualElement.h      elements, their tree, queries, style classes and inline style values
//   StyleSheet.h         class values shared by a tree
//   Controls.h           button, toggle, text field, slider, dropdown, foldout
//   ScrollView.h         scroll view and the virtualized list view
//   ElementLayout.h      the flex pass that gives every shown element its box
//   ElementScheduler.h   per-element steps on the unscaled clock
//   LayoutDocument.h     layout documents, style sheets and panel settings read from the resources
//   DocumentComponent.h  the scene component that shows a document; Panel.h the shown panels
//   PanelInput.h         presses, drags, wheel and typing, from the window or from tests
//   PanelDrawList.h      what a panel looks like, as commands the desktop window draws

namespace Engine::Render {
class Texture2D;
}

namespace Engine::UI {

class ElementScheduler;
class StyleSheet;
struct Panel;

// A length in a style: pixels, or a percentage of the parent's content box.
struct Length {
    enum class Unit { Pixel, Percent };
    float value = 0;
    Unit unit = Unit::Pixel;

    Length() = default;
    Length(float pixels) : value(pixels) {}  // NOLINT: a plain number is a pixel length
    static Length Pixels(float v) { return Length(v); }
    static Length Percent(float v) {
        Length l(v);
        l.unit = Unit::Percent;
        return l;
    }
    bool isPercent() const { return unit == Unit::Percent; }
    // The length in pixels inside a parent box `whole` pixels long.
    float Resolve(float whole) const { return isPercent() ? whole * value / 100.0f : value; }

    bool operator==(const Length&) const = default;
    friend bool operator==(const Length& length, float pixels) { return !length.isPercent() && length.value == pixels; }
};

enum class DisplayStyle { Flex, None };
enum class FlexDirection { Column, Row };
enum class Position { Relative, Absolute };
// Whether presses can land on the element itself (its children are hit either way).
enum class PickingMode { Position, Ignore };

// Style values of a retained-mode element. On an element they are its inline values, which win over the
// values its style classes get from the panel's style sheets; a style sheet rule holds the same record.
// Unset values fall back to the class values, then to the defaults (text colour, font size, italic and
// bold are inherited from the parent). Sides and corners are kept in the order top, right, bottom, left
// (corners from top-left, clockwise).
struct StyleRecord {
    std::optional<float> fontSize;
    std::optional<float> opacity;
    std::optional<Color> color;
    std::optional<Color> backgroundColor;
    std::array<std::optional<float>, 4> padding;
    std::array<std::optional<float>, 4> margin;
    std::array<std::optional<float>, 4> borderWidth;
    std::array<std::optional<Color>, 4> borderColor;
    std::array<std::optional<float>, 4> borderRadius;
    std::optional<bool> overflowHidden;  // content clipped to the element
    std::optional<Length> width;
    std::optional<Length> height;
    std::optional<Length> minWidth;
    std::optional<Length> minHeight;
    std::optional<DisplayStyle> display;
    std::optional<FlexDirection> flexDirection;
    std::optional<float> flexGrow;
    std::optional<Position> position;
    std::array<std::optional<Length>, 4> offset;  // top, right, bottom, left of an absolutely placed element
    std::optional<Color> tint;                    // multiplies the element's picture (a check mark, say)
    std::optional<bool> italic;
    std::optional<bool> bold;
    std::optional<float> scale;       // drawn size around the element's centre; the layout keeps its box
    std::optional<float> flexShrink;  // share of a lack of room along the parent taken from this element
    // Stretched over the border box, tinted; an empty picture clears one set by a class.
    std::optional<std::shared_ptr<Render::Texture2D>> backgroundImage;

    enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    // Values set in `over` replace those of this record.
    void Overlay(const StyleRecord& over);
};

// A style with every value decided, as the element is laid out and drawn.
struct ResolvedStyle {
    float fontSize = 14;
    float opacity = 1;
    Color color{0.9f, 0.9f, 0.9f, 1};
    Color backgroundColor = Color::clear();
    std::array<float, 4> padding{};
    std::array<float, 4> margin{};
    std::array<float, 4> borderWidth{};
    std::array<Color, 4> borderColor{Color::clear(), Color::clear(), Color::clear(), Color::clear()};
    std::array<float, 4> borderRadius{};
    bool overflowHidden = false;
    std::optional<Length> width;
    std::optional<Length> height;
    Length minWidth;
    Length minHeight;
    DisplayStyle display = DisplayStyle::Flex;
    FlexDirection flexDirection = FlexDirection::Column;
    float flexGrow = 0;
    Position position = Position::Relative;
    std::array<std::optional<Length>, 4> offset;
    Color tint = Color::white();
    bool italic = false;
    bool bold = false;
    float scale = 1;
    float flexShrink = 0;  // elements keep their size unless they ask to shrink
    std::shared_ptr<Render::Texture2D> backgroundImage;
};

// An element's box before and after a layout pass moved or resized it.
struct GeometryChange {
    Rect oldRect;
    Rect newRect;
};

// An element of the retained-mode toolkit: a styled box holding child elements, laid out by the flex pass
// (ElementLayout) and drawn by the desktop window while it is in a shown document (DocumentComponent).
//
// Elements are shared (std::shared_ptr); a parent owns its children. An element kept after its tree was
// dropped stays valid: it can be read and changed, and is simply no longer shown. Its scheduled items stop
// running once it is outside a shown document, and are dropped with it. Main thread only.
class VisualElement : public std::enable_shared_from_this<VisualElement> {
public:
    VisualElement();
    virtual ~VisualElement();
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;

    std::string name;
    StyleRecord style;  // inline values
    PickingMode pickingMode = PickingMode::Position;

    // Raised after a layout pass changed the element's box; the pass runs again when handlers change
    // styles, a few times at most.
    Event<const GeometryChange&> geometryChanged;
    // Raised for a click on the element or on a child that did not take it.
    Event<> pointerClicked;

    // ---- tree ----
    // Children go into the element's content container: itself for plain elements, an inner element for
    // controls with parts of their own (a foldout's content, a scroll view's content). An element added
    // elsewhere first leaves its old parent.
    void Add(std::shared_ptr<VisualElement> child);
    void Insert(int index, std::shared_ptr<VisualElement> child);
    void Remove(const VisualElement& child);
    void RemoveAt(int index);
    void Clear();
    // Leaves the parent, when there is one.
    void RemoveFromHierarchy();
    int childCount() const;
    // The content container's children.
    const std::vector<std::shared_ptr<VisualElement>>& Children() const;
    // The element's own children, parts of a control included.
    const std::vector<std::shared_ptr<VisualElement>>& HierarchyChildren() const { return children_; }
    VisualElement* Parent() const { return parent_; }
    VisualElement& TopmostAncestor();
    virtual VisualElement& contentContainer() { return *this; }
    std::shared_ptr<VisualElement> SharedFromThis() { return shared_from_this(); }

    // ---- queries (the element itself included, in tree order: depth first, parents before children) ----
    VisualElement* FindByName(std::string_view elementName);
    VisualElement* FindWithClass(std::string_view className);
    std::vector<VisualElement*> FindAllWithClass(std::string_view className);
    template <class T>
    T* FindFirst() {
        T* found = nullptr;
        Visit([&](VisualElement& e) {
            if (!found) found = dynamic_cast<T*>(&e);
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll() {
        std::vector<T*> found;
        Visit([&](VisualElement& e) {
            if (auto* t = dynamic_cast<T*>(&e)) found.push_back(t);
            return true;
        });
        return found;
    }
    // Calls `visit` in tree order until it returns false; returns false when stopped.
    bool Visit(const std::function<bool(VisualElement&)>& visit);

    // ---- classes and style ----
    void AddToClassList(std::string_view className);
    void RemoveFromClassList(std::string_view className);
    void EnableInClassList(std::string_view className, bool enable);
    bool ClassListContains(std::string_view className) const;
    const std::vector<std::string>& classList() const { return classes_; }
    // Style sheets apply to the element and everything below it (a document's sheets sit on its root).
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& styleSheets() const { return sheets_; }
    // Defaults, then class values of every sheet above, then inline values; inherited text values
    // follow the parent.
    ResolvedStyle resolvedStyle() const;
    // The same, from the parent's resolved style (the layout pass walks down with it).
    ResolvedStyle ResolveWithParent(const ResolvedStyle* parentStyle) const;

    // Greyed out and deaf to input when disabled, itself or through an ancestor.
    void SetEnabled(bool enabled) { enabledSelf_ = enabled; }
    bool enabledSelf() const { return enabledSelf_; }
    bool enabledInHierarchy() const;
    // Shown: display is not none here or above.
    bool isDisplayed() const;

    // ---- layout and panel ----
    // The box the last layout pass gave the element, in panel pixels from the panel's top left.
    const Rect& layout() const { return layout_; }
    void SetLayout(const Rect& rect) { layout_ = rect; }
    // The panel the element's tree is shown in, or none.
    Panel* panel();
    bool isInShownPanel();

    // ---- scheduler ----
    ElementScheduler& schedule();

    // ---- layout hooks (ElementLayout) ----
    // The size of what the element draws itself (its text, a control's box) inside `maxWidth`, without
    // padding and borders.
    virtual Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved);
    // Elements whose children are not measured as a flex box (scroll and list views: their content scrolls).
    virtual bool placesOwnChildren() const { return false; }
    // Elements that place their own children (scroll and list views) do it here and return true.
    virtual bool ArrangeChildren(const Rect& contentBox, const ResolvedStyle& resolved) {
        (void)contentBox;
        (void)resolved;
        return false;
    }

    // ---- input, as the window and the injection path deliver it ----
    // A press released on the element (a click). Returns true when the element took it; a plain element
    // takes it when it has pointerClicked handlers.
    virtual bool OnClick();
    // A press coming down on the element at a panel point.
    virtual bool OnPointerDown(const Vector2& at) {
        (void)at;
        return false;
    }
    // The pointer moving with the press held, after OnPointerDown took it.
    virtual void OnPointerDrag(const Vector2& at) { (void)at; }
    // Whether the element wants the keyboard after a click (text fields).
    virtual bool TakesKeyboard() const { return false; }
    virtual void OnText(std::string_view typed) { (void)typed; }
    // Wheel or drag scrolling; returns true when the element moved its content.
    virtual bool OnScroll(float dy) {
        (void)dy;
        return false;
    }

    // The panel root carries the panel while its document is shown.
    void AttachPanel(Panel* panel) { panel_ = panel; }

    // Liveness for scheduled items: expires with the element.
    std::weak_ptr<const int> lifeToken() const { return life_; }

protected:
    // Controls build their parts as hierarchy children with this.
    void AddPart(std::shared_ptr<VisualElement> part);

private:
    void Adopt(std::shared_ptr<VisualElement>& child);

    std::vector<std::shared_ptr<VisualElement>> children_;
    VisualElement* parent_ = nullptr;
    std::vector<std::string> classes_;
    std::vector<std::shared_ptr<const StyleSheet>> sheets_;
    Rect layout_;
    Panel* panel_ = nullptr;
    bool enabledSelf_ = true;
    std::unique_ptr<ElementScheduler> scheduler_;
    std::shared_ptr<const int> life_;
};

// A text element; the text is kept as given, colour and style tags included (the window draws them).
class Label : public VisualElement {
public:
    static constexpr const char* kClass = "label";
    Label();
    explicit Label(std::string value);
    std::string text;
    Vector2 MeasureContent(float maxWidth, const ResolvedStyle& resolved) override;
};

}  // namespace Engine::UI
