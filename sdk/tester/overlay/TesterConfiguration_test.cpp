// The overlay's configuration: the start-up decision and the panel visibility list.
#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/TestHost.h"
#include "sdk/tester/TesterGui.h"
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI::Configuration {
namespace {

using Prefs = ::Engine::Storage::Preferences;

struct StartCase {
    const char* name;
    bool showOnStartup;
    bool disableTesterGUI;
    bool remember;
    std::optional<int> storedVisibility;
    bool expected;
};

TEST(TesterConfigurationTest, ShouldShowOnStartFollowsTheOffSwitchTheStartFlagAndTheRememberedState) {
    const std::vector<StartCase> cases = {
        {"disabled", false, true, true, 1, false},
        {"disabled beats show on start-up", true, true, true, 1, false},
        {"show on start-up", true, false, false, std::nullopt, true},
        {"remembered open", false, false, true, 1, true},
        {"remembered closed", false, false, true, 0, false},
        {"never stored", false, false, true, std::nullopt, false},
        {"open but not remembered", false, false, false, 1, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::Engine::Testing::TestHost host;
        if (c.storedVisibility) Prefs::SetInt(VisibilityPrefsKey, *c.storedVisibility);
        GeneralConfiguration general;
        general.showOnStartup = c.showOnStartup;
        general.disableTesterGUI = c.disableTesterGUI;
        general.rememberStateBetweenSessions = c.remember;
        EXPECT_EQ(ShouldShowOnStart(general), c.expected);
    }
}

class PlainPanel {};
class HiddenPanel {};
class HiddenPanelChild : public HiddenPanel {};
class CustomParameters {};

class FoldoutVisibilityTest : public ::testing::Test {
protected:
    FoldoutVisibilityTest() {
        registry.RegisterAssembly("VisibilityTest", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<PlainPanel>("Game.Panels.PlainPanel");
            unit.Class<HiddenPanel>("Game.Panels.HiddenPanel").With(DefaultVisibilityAttribute(false));
            unit.Class<HiddenPanelChild>("Game.Panels.HiddenPanelChild").Base<HiddenPanel>();
            unit.Class<CustomParameters>("Game.Panels.CustomParameters").With(DefaultVisibilityAttribute(false));
        });
    }
    template <class T>
    const ::Engine::TypeInfo& TypeOf() const {
        return *registry.Of<T>();
    }
    ::Engine::TypeRegistry registry;
};

TEST_F(FoldoutVisibilityTest, WithoutEntriesTheClassMarkDecidesAlsoThroughInheritance) {
    const FoldoutVisibility visibility;
    EXPECT_TRUE(visibility.ShouldDisplayFoldout(TypeOf<PlainPanel>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<HiddenPanel>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<HiddenPanelChild>()));
}

TEST_F(FoldoutVisibilityTest, TheFirstEntryOfTheSimpleNameDecides) {
    FoldoutVisibility visibility;
    visibility.foldoutStatus = {
        {"", "CustomParameters", true, false},
        {"", "PlainPanel", false, true},
        {"", "PlainPanel", true, true},
        {"", "Game.Panels.HiddenPanel", true, false},  // a full name is not the simple name
    };
    EXPECT_TRUE(visibility.ShouldDisplayFoldout(TypeOf<CustomParameters>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<PlainPanel>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<HiddenPanel>()));
}

}  // namespace
}  // namespace Vantorin::TesterGUI::Configuration
