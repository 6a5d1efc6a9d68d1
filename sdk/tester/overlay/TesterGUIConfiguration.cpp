#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include "platform/storage/Preferences.h"
#include "sdk/tester/TesterGui.h"

namespace Vantorin::TesterGUI::Configuration {

bool FoldoutVisibility::ShouldDisplayFoldout(const ::Engine::TypeInfo& type) const {
    for (const FoldoutVisibilityPreference& entry : foldoutStatus)
        if (entry.foldoutName == type.Name()) return entry.enabled;
    return GetDefaultEnabledStatus(type);
}

bool FoldoutVisibility::GetDefaultEnabledStatus(const ::Engine::TypeInfo& type) {
    const auto* mark = type.FindAttribute<DefaultVisibilityAttribute>();
    return mark ? mark->enabledByDefault : true;
}

bool SavedState(const GeneralConfiguration& general) {
    using Prefs = ::Engine::Storage::Preferences;
    const auto stored = Prefs::TryGetInt(VisibilityPrefsKey);
    return stored && *stored == 1 && general.rememberStateBetweenSessions;
}

bool ShouldShowOnStart(const GeneralConfiguration& general) {
    if (general.disableTesterGUI) return false;
    if (general.showOnStartup) return true;
    return SavedState(general);
}

}  // namespace Vantorin::TesterGUI::Configuration
