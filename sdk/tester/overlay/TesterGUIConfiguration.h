#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <string>
#include <vector>

namespace Vantorin::TesterGUI::Configuration {

enum class FillContentMoment { OnFoldoutFirstExpanded = 0, OnTesterGUIOpened = 1 };

struct GeneralConfiguration {
    bool showOnStartup = false;
    bool disableTesterGUI = false;
    bool rememberStateBetweenSessions = true;
    FillContentMoment fillContentMoment = FillContentMoment::OnFoldoutFirstExpanded;
    bool useFirebaseRemoteConfig = true;
};

struct FoldoutVisibilityPreference {
    std::string foldoutType;  // kept in the file only
    std::string foldoutName;
    bool enabled = false;
    bool enabledByDefault = false;  // kept in the file only
};

struct FoldoutVisibility {
    std::vector<FoldoutVisibilityPreference> foldoutStatus;

    // The first entry for the class's simple name decides; without one, the class's mark.
    bool ShouldDisplayFoldout(const ::Engine::TypeInfo& type) const;
    static bool GetDefaultEnabledStatus(const ::Engine::TypeInfo& type);
};

// Preference written by the overlay service while the overlay is open.
inline constexpr const char* VisibilityPrefsKey = "TesterGUIVisibilityKey";

// Whether the overlay opens by itself after start-up.
bool ShouldShowOnStart(const GeneralConfiguration& general);
// The overlay was open when the app last ran, and that is to be remembered.
bool SavedState(const GeneralConfiguration& general);

}  // namespace Vantorin::TesterGUI::Configuration
