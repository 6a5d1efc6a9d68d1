#pragma once

#include "sdk/tester/TesterGui.h"

#include <map>
#include <vector>

namespace Vantorin::TesterGUI {

// Keeps what a section adds, for checks without the overlay.
class RecordingElementFactory : public IElementFactory {
public:
    void Add(std::shared_ptr<::Engine::UI::VisualElement> element) override { elements.push_back(std::move(element)); }
    std::shared_ptr<IElementFactory> GetSubFactory(const std::string& name) override;

    // Sub-sections by name, in the order they were asked for.
    std::shared_ptr<RecordingElementFactory> SubFactory(const std::string& name) const;
    const std::vector<std::string>& SubFactoryNames() const { return subFactoryNames; }

    // One line per element ("Label: text", "Value: label = value", "Status: name = on|off", "Button: text",
    // "Section: name"), for readable expectations.
    std::vector<std::string> Lines() const;

    std::vector<std::shared_ptr<::Engine::UI::VisualElement>> elements;

private:
    std::map<std::string, std::shared_ptr<RecordingElementFactory>> subFactories;
    std::vector<std::string> subFactoryNames;
};

}  // namespace Vantorin::TesterGUI
