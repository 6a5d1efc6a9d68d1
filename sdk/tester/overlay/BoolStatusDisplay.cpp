/*
 * Pairs a label with an on/off state shown through style classes: the inactive class is added once
 * and stays, while SetValue switches only the active class on top of it.
 */
#include "sdk/tester/overlay/BoolStatusDisplay.h"

#include "sdk/tester/overlay/UIStyles.h"

namespace Vantorin::TesterGUI::Elements {

using Styles::UIStyles;

BoolStatusDisplay::BoolStatusDisplay(const std::string& text, bool initial)
    : label(std::make_shared<::Engine::UI::Label>(text)) {
    AddToClassList(UIStyles::statusBoxInactive);
    Add(label);
    SetValue(initial);
}

void BoolStatusDisplay::SetValue(bool newValue) {
    value = newValue;
    EnableInClassList(UIStyles::statusBoxActive, newValue);
}

const std::string& BoolStatusDisplay::Name() const { return label->text; }

}  // namespace Vantorin::TesterGUI::Elements
