/*
 * Writes values straight into the style records of elements and builds small styled elements out
 * of those setters. A setter returns the element it was given, so calls can be chained, while the
 * Add functions return a shared pointer for further styling. Setters overwrite, so where two touch
 * the same side the later call wins.
 */
#include "sdk/foundation/testmenu/UIElementExtensions.h"

namespace Vantorin::UIElementExtensions {

using ::Engine::UI::StyleRecord;

namespace {
// Assigns through references, so the element's own style changes; one helper serves corners and
// sides alike.
template <class T, class V>
void SetAll(T& sides, const V& value) {
    for (auto& side : sides) side = value;
}
void SetSidePadding(VisualElement& element, float padding) {
    element.style.padding[StyleRecord::Left] = padding;
    element.style.padding[StyleRecord::Right] = padding;
}
}  // namespace

Label& SetFontSize(Label& label, float size) {
    label.style.fontSize = size;
    return label;
}

VisualElement& SetOpacity(VisualElement& element, float opacity) {
    element.style.opacity = opacity;
    return element;
}

Label& SetColor(Label& label, const ::Engine::Color& color) {
    label.style.color = color;
    return label;
}

std::shared_ptr<Label> AddLabel(VisualElement* content, const std::string& text) {
    auto label = std::make_shared<Label>(text);
    // Without a parent the label is still returned, which lets the small and header variants style
    // it unchecked.
    if (content) content->Add(label);
    return label;
}

std::shared_ptr<Label> AddLabelSmall(VisualElement* content, const std::string& text) {
    auto label = AddLabel(content, text);
    SetFontSize(*label, 10);
    SetOpacity(*label, 0.65f);
    SetSidePadding(*label, 4);
    return label;
}

std::shared_ptr<Label> AddLabelHeader(VisualElement* content, const std::string& text) {
    auto label = AddLabel(content, text);
    SetFontSize(*label, 16);
    return label;
}

std::shared_ptr<VisualElement> AddSpace(VisualElement* content, float height) {
    auto space = std::make_shared<VisualElement>();
    space->style.height = height;
    if (content) content->Add(space);
    return space;
}

VisualElement& MakeElementBubble(VisualElement& content) {
    content.style.backgroundColor = ::Engine::Color(0.35f, 0.35f, 0.35f, 0.35f);
    SetBorderRadius(content, 5);
    SetPadding(content, 5);
    SetMargin(content, 5);
    content.style.overflowHidden = true;
    // Has to follow SetPadding, which writes all four sides: left and right end at 4, top and
    // bottom stay at 5. In the other order all would be 5.
    SetSidePadding(content, 4);
    return content;
}

VisualElement& SetBorderRadius(VisualElement& element, float radius) {
    SetAll(element.style.borderRadius, radius);
    return element;
}

VisualElement& SetPadding(VisualElement& element, float padding) {
    SetAll(element.style.padding, padding);
    return element;
}

VisualElement& SetMargin(VisualElement& element, float margin) {
    SetAll(element.style.margin, margin);
    return element;
}

// Sets the width only; the colour is left to SetBorderColor.
VisualElement& SetBorder(VisualElement& element, float width) { return SetBorderWidth(element, width); }

VisualElement& SetBorderWidth(VisualElement& element, float width) {
    SetAll(element.style.borderWidth, width);
    return element;
}

VisualElement& SetBorderColor(VisualElement& element, const ::Engine::Color& color) {
    SetAll(element.style.borderColor, color);
    return element;
}

}  // namespace Vantorin::UIElementExtensions
