/*
 * Keeps an on/off flag in a static cache over a preference: the first read loads it, later reads
 * stay in memory, and a write updates both.
 */
#include "sdk/foundation/webconfigurator/TesterModeController.h"

#include "platform/storage/Preferences.h"

namespace Vantorin::WebConfigurator {

using Prefs = ::Engine::Storage::Preferences;

std::optional<bool> TesterModeController::testerMode;

bool TesterModeController::IsTesterModeEnabled() {
    // A missing preference reads as 0, and only 1 counts as on, so a stored 2 gives false.
    if (!testerMode) testerMode = Prefs::GetInt(TesterModePrefKey, 0) == 1;
    return *testerMode;
}

void TesterModeController::SetIsTesterModeEnabled(bool value) {
    testerMode = value;
    Prefs::SetInt(TesterModePrefKey, value ? 1 : 0);
}

void TesterModeController::ResetCache() { testerMode.reset(); }

}  // namespace Vantorin::WebConfigurator
