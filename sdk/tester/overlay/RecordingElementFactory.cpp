/*
 * Keeps a record of what passes through a real element factory and describes an element tree as
 * short text lines. Add and GetSubFactory still do the base class's work, so the content is built
 * as usual. LinesOf walks the container itself and does not use the recorded list.
 */
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include "sdk/tester/overlay/BoolStatusDisplay.h"
#include "sdk/tester/overlay/UIStyles.h"

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;

void RecordingElementFactory::Add(Element element) {
    // Copied first, because the next line moves the element away.
    elements.push_back(element);
    ElementFactory::Add(std::move(element));
}

std::shared_ptr<IElementFactory> RecordingElementFactory::GetSubFactory(const std::string& name) {
    auto sub = ElementFactory::GetSubFactory(name);
    // A name is listed once, at its first request, while the map below takes the newest
    // sub-factory.
    if (!subFactories_.count(name)) subFactoryNames_.push_back(name);
    subFactories_[name] = sub;
    return sub;
}

std::shared_ptr<IElementFactory> RecordingElementFactory::SubFactory(const std::string& name) const {
    const auto found = subFactories_.find(name);
    return found == subFactories_.end() ? nullptr : found->second;
}

std::vector<std::string> RecordingElementFactory::LinesOf(UI::VisualElement& container) {
    std::vector<std::string> lines;
    // Only direct children are visited, and one that matches no branch gives no line.
    for (const auto& element : container.Children()) {
        // The style class is tested before the types, so a value box is reported as a value
        // whatever its element type.
        if (element->ClassListContains(Styles::UIStyles::valueBoxClass)) {
            const auto labels = element->FindAll<UI::Label>();
            // The name in the header row, then the value (or "no value").
            lines.push_back("Value: " + (labels.size() > 0 ? labels[0]->text : "") + " = " +
                            (labels.size() > 1 ? labels.back()->text : ""));
        } else if (const auto* status = dynamic_cast<const Elements::BoolStatusDisplay*>(element.get())) {
            lines.push_back("Status: " + status->Name() + " = " + (status->Value() ? "on" : "off"));
        } else if (const auto* foldout = dynamic_cast<const UI::FoldoutElement*>(element.get())) {
            lines.push_back("Section: " + foldout->text());
        } else if (const auto* button = dynamic_cast<const UI::ButtonElement*>(element.get())) {
            lines.push_back("Button: " + button->text);
        } else if (const auto* label = dynamic_cast<const UI::Label*>(element.get())) {
            lines.push_back("Label: " + label->text);
        }
    }
    return lines;
}

}  // namespace Vantorin::TesterGUI
