#pragma once

#include "platform/core/Color.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::UI {

// Style values set on a retained-mode element; unset values come from the element's style classes.
// Sides and corners are kept in the order top, right, bottom, left (corners from top-left, clockwise).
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
    std::optional<float> height;

    enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };
};

// An element of the retained-mode toolkit: a styled box holding child elements.
class VisualElement {
public:
    virtual ~VisualElement() = default;

    std::string name;
    StyleRecord style;

    void Add(std::shared_ptr<VisualElement> child);
    const std::vector<std::shared_ptr<VisualElement>>& Children() const { return children; }
    VisualElement* Parent() const { return parent; }

private:
    std::vector<std::shared_ptr<VisualElement>> children;
    VisualElement* parent = nullptr;
};

// A text element.
class Label : public VisualElement {
public:
    Label() = default;
    explicit Label(std::string value) : text(std::move(value)) {}
    std::string text;
};

}  // namespace Engine::UI
