#pragma once

#include "platform/core/Color.h"
#include "platform/ui/VisualElement.h"

#include <memory>
#include <string>

// Style shortcuts for the retained-mode elements of the tester panels.
namespace Vantorin::UIElementExtensions {

using ::Engine::UI::Label;
using ::Engine::UI::VisualElement;

Label& SetFontSize(Label& label, float size);
VisualElement& SetOpacity(VisualElement& element, float opacity);
Label& SetColor(Label& label, const ::Engine::Color& color);

// A new label, added to content when there is one.
std::shared_ptr<Label> AddLabel(VisualElement* content, const std::string& text);
std::shared_ptr<Label> AddLabelSmall(VisualElement* content, const std::string& text);
std::shared_ptr<Label> AddLabelHeader(VisualElement* content, const std::string& text);
std::shared_ptr<VisualElement> AddSpace(VisualElement* content, float height);
VisualElement& MakeElementBubble(VisualElement& content);

// The same value on all four corners or sides.
VisualElement& SetBorderRadius(VisualElement& element, float radius);
VisualElement& SetPadding(VisualElement& element, float padding);
VisualElement& SetMargin(VisualElement& element, float margin);
VisualElement& SetBorder(VisualElement& element, float width);
VisualElement& SetBorderWidth(VisualElement& element, float width);
VisualElement& SetBorderColor(VisualElement& element, const ::Engine::Color& color);

}  // namespace Vantorin::UIElementExtensions
