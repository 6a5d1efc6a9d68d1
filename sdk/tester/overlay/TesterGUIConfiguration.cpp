/*
 * Decides whether a foldout is displayed, from the configured list first and otherwise from the
 * class's DefaultVisibilityAttribute, with true for a class that has none.
 */
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include "sdk/contracts/TesterGui.h"

namespace Vantorin::TesterGUI::Configuration {

bool FoldoutVisibility::ShouldDisplayFoldout(const ::Engine::TypeInfo& type) const {
    // Given entries {"A", false} and {"A", true}, class A stays hidden.
    for (const FoldoutVisibilityPreference& entry : foldoutStatus)
        if (entry.foldoutName == type.Name()) return entry.enabled;
    return GetDefaultEnabledStatus(type);
}

bool FoldoutVisibility::GetDefaultEnabledStatus(const ::Engine::TypeInfo& type) {
    const auto* mark = type.FindAttribute<DefaultVisibilityAttribute>();
    return mark ? mark->enabledByDefault : true;
}

}  // namespace Vantorin::TesterGUI::Configuration
