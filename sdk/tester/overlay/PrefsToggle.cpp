/*
 * Binds a toggle to a stored setting; the handler is attached after the stored state is shown, so
 * showing it writes nothing.
 */
#include "sdk/tester/overlay/PrefsToggle.h"

namespace Vantorin::TesterGUI {

PrefsToggle::PrefsToggle(const std::string& name, bool defaultValue) : ToggleElement(name), prefs(name, defaultValue) {
    SetValue(prefs.Value());
    valueChanged.Add(this, &PrefsToggle::OnToggled);
}

void PrefsToggle::OnToggled(const ::Engine::UI::ValueChange<bool>& change) { prefs.SetValue(change.newValue); }

}  // namespace Vantorin::TesterGUI
