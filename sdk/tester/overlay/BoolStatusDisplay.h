#pragma once

#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI::Elements {

// An on/off box with its name; the active style class is on while the value is true.
class BoolStatusDisplay : public ::Engine::UI::VisualElement, public IBoolStatusDisplay {
public:
    explicit BoolStatusDisplay(const std::string& text, bool value = false);

    bool Value() const override { return value; }
    void SetValue(bool newValue) override;
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override { return SharedFromThis(); }
    const std::string& Name() const;

private:
    std::shared_ptr<::Engine::UI::Label> label;
    bool value = false;
};

}  // namespace Vantorin::TesterGUI::Elements
