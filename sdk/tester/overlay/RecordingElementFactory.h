#pragma once

#include "sdk/tester/overlay/ElementFactory.h"

#include <map>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

// A real factory over a plain element that also keeps what a panel adds and the sub-factories it asks
// for, and describes its content one line per element, for readable checks of a panel's FillContent.
class RecordingElementFactory : public ElementFactory {
public:
    using ElementFactory::Add;
    void Add(Element element) override;
    std::shared_ptr<IElementFactory> GetSubFactory(const std::string& name) override;

    // The last sub-factory asked for under that name, or none.
    std::shared_ptr<IElementFactory> SubFactory(const std::string& name) const;
    const std::vector<std::string>& SubFactoryNames() const { return subFactoryNames_; }

    // "Label: text", "Value: label = value" ("no value" when none), "Status: name = on|off",
    // "Button: text", "Section: title".
    std::vector<std::string> Lines() const { return LinesOf(*content_); }
    static std::vector<std::string> LinesOf(::Engine::UI::VisualElement& container);

    std::vector<Element> elements;

private:
    std::map<std::string, std::shared_ptr<IElementFactory>> subFactories_;
    std::vector<std::string> subFactoryNames_;
};

}  // namespace Vantorin::TesterGUI
