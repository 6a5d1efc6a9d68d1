#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"
#include "platform/ui/VisualElement.h"

#include <functional>
#include <string_view>

namespace Engine::UI {

// The flex pass of the retained-mode toolkit: gives every shown element its box (VisualElement::layout),
// in panel pixels. Children of an element follow its flex direction (column by default) with their
// margins, stretch across it unless sized, and share the space left along it by their flex grow;
// absolutely placed children take their offsets inside the parent's padding box. Percent sizes are of
// the parent's content box; a percent height inside a parent sized by its content counts as unset.
// Elements with display none get an empty box and take no space.
class ElementLayout {
public:
    // Text size in panel pixels for a string at a font size, wrapped at `maxWidth` (infinite: one line).
    // Without a window a fixed-advance estimate serves; the desktop window installs its font's measure.
    using TextMeasure = std::function<Vector2(std::string_view text, float fontSize, float maxWidth)>;
    static void SetTextMeasure(TextMeasure measure);
    static Vector2 MeasureText(std::string_view text, float fontSize, float maxWidth);

    // Lays out `root` and everything below it inside `box`.
    static void Run(VisualElement& root, const Rect& box);

    // For elements that place their own children: lays out `element` (styled from `parentStyle`) in its
    // border box, and measures the height it wants at a width.
    static void Arrange(VisualElement& element, const ResolvedStyle& style, const Rect& borderBox);
    static float MeasureHeight(VisualElement& element, const ResolvedStyle& style, float width);
    static float MeasureWidth(VisualElement& element, const ResolvedStyle& style);
};

}  // namespace Engine::UI
