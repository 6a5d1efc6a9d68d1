#pragma once

#include "platform/ui/Controls.h"
#include "sdk/tester/overlay/PrefsParam.h"

#include <string>

namespace Vantorin::TesterGUI {

// A toggle whose state is kept in the preference store under its own label: it starts at the stored
// state, and only a change of the toggle is written.
class PrefsToggle : public ::Engine::UI::ToggleElement {
public:
    PrefsToggle(const std::string& name, bool defaultValue);

    BoolParam prefs;

private:
    void OnToggled(const ::Engine::UI::ValueChange<bool>& change);
};

}  // namespace Vantorin::TesterGUI
