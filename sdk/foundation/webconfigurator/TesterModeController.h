#pragma once

#include <optional>

namespace Vantorin::WebConfigurator {

// Whether this device asks the remote configuration service for tester diffs; kept in a preference.
class TesterModeController {
public:
    static constexpr const char* TesterModePrefKey = "remoteConfigTesterMode";

    static bool IsTesterModeEnabled();
    static void SetIsTesterModeEnabled(bool value);
    // Forgets the cached state, so the next read takes the preference (a new install in tests).
    static void ResetCache();

private:
    static std::optional<bool> testerMode;
};

}  // namespace Vantorin::WebConfigurator
