/*
 * Records what a section adds, in order, so that a check can read it back as text. A sub-section
 * gets its own recorder plus a marker in the parent's list, which keeps its position among the
 * other elements.
 */
#include "sdk/tester/RecordingElementFactory.h"

namespace Vantorin::TesterGUI {

namespace {
// Stands in the element list for a sub-section, in the place it was asked for.
class SectionMarker : public ::Engine::UI::VisualElement {};
}  // namespace

std::shared_ptr<IElementFactory> RecordingElementFactory::GetSubFactory(const std::string& name) {
    // The lookup inserts an empty slot for a new name, and the null pointer tells it from a known
    // one. Asking twice for "Graphics" gives one recorder, one listed name and one marker.
    auto& sub = subFactories[name];
    if (!sub) {
        sub = std::make_shared<RecordingElementFactory>();
        subFactoryNames.push_back(name);
        auto marker = std::make_shared<SectionMarker>();
        marker->name = name;
        elements.push_back(std::move(marker));
    }
    return sub;
}

std::shared_ptr<RecordingElementFactory> RecordingElementFactory::SubFactory(const std::string& name) const {
    // Uses find, so asking for an unknown name returns null and does not create a sub-section.
    const auto found = subFactories.find(name);
    return found == subFactories.end() ? nullptr : found->second;
}

std::vector<std::string> RecordingElementFactory::Lines() const {
    std::vector<std::string> lines;
    // Sub-sections are not expanded: read their lines through SubFactory. An element of a type not
    // tested below gives no line, so there can be fewer lines than elements.
    for (const auto& element : elements) {
        if (const auto* label = dynamic_cast<const ::Engine::UI::Label*>(element.get())) lines.push_back("Label: " + label->text);
        else if (const auto* value = dynamic_cast<const ValueElement*>(element.get()))
            lines.push_back("Value: " + value->label + " = " + value->value);
        else if (const auto* status = dynamic_cast<const BoolStatusElement*>(element.get()))
            lines.push_back("Status: " + status->statusName + " = " + (status->value ? "on" : "off"));
        else if (const auto* button = dynamic_cast<const ButtonElement*>(element.get())) lines.push_back("Button: " + button->text);
        else if (dynamic_cast<const SectionMarker*>(element.get())) lines.push_back("Section: " + element->name);
    }
    return lines;
}

}  // namespace Vantorin::TesterGUI
