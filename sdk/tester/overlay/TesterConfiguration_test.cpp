// The overlay's configuration: its sections as shipped, the remote switch, the start-up decision and the
// panel visibility list.
#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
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
    // Empty means the key is not written at all; 1 stands for open and 0 for closed.
    std::optional<int> storedVisibility;
    bool expected;
};

TEST(TesterConfigurationTest, ShouldShowOnStartFollowsTheOffSwitchTheStartFlagAndTheRememberedState) {
    // The rows set the rules against each other. In the second one everything speaks for showing
    // except the off switch, which wins; in the last one the overlay was left open, but the stored
    // state is ignored because remembering is off.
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
        // Stored before the node is made, so the result does not depend on whether the node reads
        // the key when constructed or when asked.
        if (c.storedVisibility) Prefs::SetInt(VisibilityPrefsKey, *c.storedVisibility);
        TesterGUIConfigNode node;
        node.generalConfiguration.showOnStartup = c.showOnStartup;
        node.generalConfiguration.disableTesterGUI = c.disableTesterGUI;
        node.generalConfiguration.rememberStateBetweenSessions = c.remember;
        EXPECT_EQ(node.ShouldShowOnStart(), c.expected);
    }
}

// These classes are empty because only their registered names, bases and marks matter to the
// visibility checks.
class PlainPanel {};
class HiddenPanel {};
class HiddenPanelChild : public HiddenPanel {};
class CustomParameters {};

class FoldoutVisibilityTest : public ::testing::Test {
protected:
    // HiddenPanelChild gets a base but no mark of its own, so a hidden answer for it can only come
    // through HiddenPanel. CustomParameters is marked hidden so that an entry has something to
    // override.
    FoldoutVisibilityTest() {
        registry_.RegisterAssembly("VisibilityTest", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<PlainPanel>("Game.Panels.PlainPanel");
            unit.Class<HiddenPanel>("Game.Panels.HiddenPanel").With(DefaultVisibilityAttribute(false));
            unit.Class<HiddenPanelChild>("Game.Panels.HiddenPanelChild").Base<HiddenPanel>();
            unit.Class<CustomParameters>("Game.Panels.CustomParameters").With(DefaultVisibilityAttribute(false));
        });
    }
    template <class T>
    const ::Engine::TypeInfo& TypeOf() const {
        // The lookup result is dereferenced unchecked, so T must be one of the classes registered
        // in the constructor.
        return *registry_.Of<T>();
    }
    ::Engine::TypeRegistry registry_;
};

TEST_F(FoldoutVisibilityTest, WithoutEntriesTheClassMarkDecidesAlsoThroughInheritance) {
    const FoldoutVisibility visibility;
    EXPECT_TRUE(visibility.ShouldDisplayFoldout(TypeOf<PlainPanel>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<HiddenPanel>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(TypeOf<HiddenPanelChild>()));
}

TEST_F(FoldoutVisibilityTest, TheFirstEntryOfTheSimpleNameDecides) {
    FoldoutVisibility visibility;
    // The third value of an entry is the answer. CustomParameters is shown by its entry despite
    // its mark, and of the two PlainPanel entries the first, false, beats the later true. The
    // HiddenPanel entry does not match, so the class mark still hides that panel.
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

// ---- the node as shipped ----

TEST(TesterConfigNodeTest, TheShippedNodeHoldsTheDefaultsOfEverySection) {
    ::Engine::Testing::TestHost host;
    RegisterTesterGuiTypes();
    const auto text = ConfigTools::LoadConfigText(false);
    // The text is dereferenced below, so a failed load has to end the test here.
    ASSERT_TRUE(text);
    Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(*text)));
    ASSERT_TRUE(Core::Config()->ContainsPropertyTreeKey("TesterGUIConfigNode"));
    const auto node = Core::Config()->GetConfigNode<TesterGUIConfigNode>("TesterGUIConfigNode");
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->generalConfiguration.disableTesterGUI);
    EXPECT_TRUE(node->generalConfiguration.useFirebaseRemoteConfig);
    EXPECT_EQ(node->generalConfiguration.fillContentMoment, FillContentMoment::OnFoldoutFirstExpanded);
    using Launcher::ScreenCorner;
    // The sequence runs clockwise through the four corners and closes on the one it began with,
    // which makes five entries.
    EXPECT_EQ(node->launcherConfiguration.sequence,
              (std::vector<ScreenCorner>{ScreenCorner::TopLeft, ScreenCorner::TopRight, ScreenCorner::BottomRight,
                                         ScreenCorner::BottomLeft, ScreenCorner::TopLeft}));
    EXPECT_FLOAT_EQ(node->displayConfiguration.backgroundOpacity, 0.7f);
    EXPECT_EQ(node->console.bufferLength, 3000);
    EXPECT_EQ(node->console.maxMessageLen, 300);
    // An assertion rather than an expectation, because the next checks index into the list.
    ASSERT_EQ(node->console.colorFilters.size(), 5u);
    EXPECT_EQ(node->console.colorFilters[1].filterString, "Advertisements");
    EXPECT_FLOAT_EQ(node->console.colorFilters[1].color.b, 0.8f);
    EXPECT_FALSE(node->console.colorFilters[1].enabled);
    EXPECT_EQ(node->console.predefinedFilters, DefaultPredefinedFilters());
    EXPECT_EQ(node->fpsCounterSettings.guidesColor, (::Engine::Color32{51, 178, 178, 128}));
    EXPECT_FLOAT_EQ(node->fpsCounterSettings.initialRectNormalized.height, 0.2f);
    EXPECT_TRUE(node->enabledStatusConfiguration.foldoutStatus.empty());
    // One node per section, so a remote change of the switch is seen by every reader.
    EXPECT_EQ(Core::Config()->GetConfigNode<TesterGUIConfigNode>("TesterGUIConfigNode"), node);
    // The addresses are compared, so both spellings must give the same object and not merely equal
    // settings.
    EXPECT_EQ(&node->FpsCounterSettings(), &node->FPSCounterSettings());
    // Core outlives the test, so the config installed above is taken out again.
    Core::ResetForTests();
}

// ---- the remote switch ----

using Firebase::Testing::ScriptedRemoteConfigService;

// A node on the fake clock with a scripted remote config service in the SDK core.
class RemoteSwitchTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the scripted service already exists when
    // it is handed to Core. The reset first drops whatever an earlier test left there.
    RemoteSwitchTest() {
        Core::ResetForTests();
        Core::SetServices({remote_});
    }
    // A destructor's body runs before its members are destroyed, so Core is reset while the host,
    // the log and the service are still alive.
    ~RemoteSwitchTest() override { Core::ResetForTests(); }

    // Runs the node's check to its answer, frame by frame.
    RemoteFlagState Check() {
        const auto check = node_->UpdateRemoteConfigAsync();
        // The limit of 600 lets a check that never completes fail here instead of looping for
        // ever.
        EXPECT_TRUE(host_.StepUntil([&] { return check.IsCompleted(); }, 600));
        return check.Result();
    }
    // regex_match wants the whole line to match, so a pattern has to cover the message from its
    // prefix to the final full stop.
    bool Logged(const std::string& pattern) const {
        const std::regex expected(pattern);
        for (const std::string& line : log_.messages())
            if (std::regex_match(line, expected)) return true;
        return false;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<ScriptedRemoteConfigService> remote_ = std::make_shared<ScriptedRemoteConfigService>();
    std::shared_ptr<TesterGUIConfigNode> node_ = std::make_shared<TesterGUIConfigNode>();
};

// The brackets are escaped because this is a piece of a regular expression, not plain text.
const std::string Pre = R"(\[TesterGUI:FirebaseRemoteEnableCheck\] )";
// Built from Pre during static initialisation, which follows the order of definition within a
// source file, so Pre has to stay above it. The elapsed time varies and is matched by digits only.
const std::string Closing =
    Pre + R"(Returning Unspecified - key not present, failed to parse, or timeout happened \(after \d+ms\)\.)";

struct RemoteCase {
    const char* name;
    std::optional<std::string> value;  // none: the key is missing
    bool disabledBefore;
    RemoteFlagState expected;
    bool disabledAfter;
    std::string line;
    // Whether the general "Returning Unspecified" line is expected as well as the specific one.
    bool closingLine;
    // 1 means the first answer was kept and reused; 2 means the second check fetched again.
    int fetchesAfterSecondCheck;
};

TEST_F(RemoteSwitchTest, TheRemoteValueSwitchesTheOverlayAndOnlyAFoundKeyIsKept) {
    // An answer of Unspecified leaves the local switch as it was, hence the equal before and after
    // values in the last two rows. "yes" does not parse, but its key was found, so that result is
    // kept and one fetch is enough; only the missing key leads to a second fetch.
    const std::vector<RemoteCase> cases = {
        {"TRUE", "TRUE", true, RemoteFlagState::Enabled, false,
         Pre +
             R"(Found key responsible for disabling Tester GUI : 'testergui_enabled' value =  True \(after \d+ms\)\.)",
         false, 1},
        {"false", "false", false, RemoteFlagState::Disabled, true,
         Pre +
             R"(Found key responsible for disabling Tester GUI : 'testergui_enabled' value =  False \(after \d+ms\)\.)",
         false, 1},
        {"yes", "yes", false, RemoteFlagState::Unspecified, false,
         Pre + R"(Failed parsing yes to bool \(after \d+ms\)\.)", true, 1},
        {"missing key", std::nullopt, true, RemoteFlagState::Unspecified, true,
         Pre + R"(Failed to find key : 'testergui_enabled' in fetched remote config \(after \d+ms\)\.)", true, 2},
    };
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A found answer is kept between checks, so each case needs a new node to start with a
        // fetch of its own.
        node_ = std::make_shared<TesterGUIConfigNode>();
        remote_->fetches = 0;
        log_.Clear();
        // The unrelated key keeps the map from being empty, so the last case tests a missing key
        // and not an empty answer.
        Firebase::RemoteConfigValues values{{"other", "1"}};
        if (c.value) values["testergui_enabled"] = *c.value;
        remote_->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(values);
        node_->generalConfiguration.disableTesterGUI = c.disabledBefore;

        EXPECT_EQ(Check(), c.expected);
        EXPECT_EQ(node_->generalConfiguration.disableTesterGUI, c.disabledAfter);
        EXPECT_TRUE(Logged(c.line)) << log_.Text();
        // Tested before the second check, so the log holds only the lines of the first one since
        // it was cleared.
        EXPECT_EQ(Logged(Closing), c.closingLine);
        EXPECT_EQ(Check(), c.expected);
        EXPECT_EQ(remote_->fetches, c.fetchesAfterSecondCheck);
    }
}

TEST_F(RemoteSwitchTest, AFetchSlowerThanThreeAndAHalfSecondsTimesOutAndTheNextCheckAsksAgain) {
    const auto check = node_->UpdateRemoteConfigAsync();
    // The two steps lie on either side of the 3.5 s limit: still pending at 3.4 s, finished by 3.6
    // s. The pattern below accepts 3500 to 3599 ms, so the timeout has to be noticed soon after
    // the limit.
    host_.StepSeconds(3.4f);
    EXPECT_FALSE(check.IsCompleted());
    host_.StepSeconds(0.2f);
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_EQ(check.Result(), RemoteFlagState::Unspecified);
    EXPECT_TRUE(Logged(
        Pre +
        R"(Timeout fetching remote configuration : 'testergui_enabled' in fetched remote config \(after 35\d\dms\)\.)"))
        << log_.Text();
    EXPECT_TRUE(Logged(Closing));
    host_.StepSeconds(0.5f);
    // The late answer says "false", which would switch the overlay off if it were applied. The
    // step after it gives the answer a frame in which to arrive.
    remote_->AnswerAll({{"testergui_enabled", "false"}});  // the first fetch answers at 4 s, too late
    host_.Step();
    EXPECT_FALSE(node_->generalConfiguration.disableTesterGUI);

    remote_->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(
        Firebase::RemoteConfigValues{{"testergui_enabled", "false"}});
    EXPECT_EQ(Check(), RemoteFlagState::Disabled);
    // One fetch timed out and one was answered, so neither the timeout nor the late answer was
    // kept as a result.
    EXPECT_EQ(remote_->fetches, 2);
}

TEST_F(RemoteSwitchTest, WithoutARemoteConfigServiceTheCheckAbortsOnceAndLocalSettingsStand) {
    // Replaces the services from the fixture with an empty set, so the node finds no remote config
    // service.
    Core::SetServices({});
    // Set away from its shipped default of false, so that a check which reset the switch would be
    // noticed at the end.
    node_->generalConfiguration.disableTesterGUI = true;
    EXPECT_EQ(Check(), RemoteFlagState::Unspecified);
    EXPECT_EQ(Check(), RemoteFlagState::Unspecified);
    // Both checks have run by now, so a count of 1 shows that the second one did not repeat the
    // message.
    EXPECT_EQ(log_.Count("[TesterGUI:FirebaseRemoteEnableCheck] Aborting check for 'testergui_enabled' no Firebase "
                         "Service was found"),
              1);
    EXPECT_TRUE(node_->generalConfiguration.disableTesterGUI);
}

TEST_F(RemoteSwitchTest, SwitchedOffLocallyTheRemoteIsNeverAsked) {
    node_->generalConfiguration.useFirebaseRemoteConfig = false;
    // An answer is ready that would switch the overlay off, so the unchanged switch and the zero
    // fetches both show that the remote was left alone.
    remote_->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(
        Firebase::RemoteConfigValues{{"testergui_enabled", "false"}});
    EXPECT_EQ(Check(), RemoteFlagState::Unspecified);
    EXPECT_EQ(remote_->fetches, 0);
    EXPECT_FALSE(node_->generalConfiguration.disableTesterGUI);
}

TEST_F(RemoteSwitchTest, AFailedFetchCountsAsAMissingKeyAndIsNotKept) {
    const auto check = node_->UpdateRemoteConfigAsync();
    // No frame has been stepped yet, so this also shows that the fetch starts within the call
    // itself. Without a waiting fetch, FailAll would have nothing to fail.
    ASSERT_TRUE(remote_->Waiting());
    remote_->FailAll();
    // One step has to be enough for the failure to reach the check, since completion is asserted
    // right after it.
    host_.Step();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_EQ(check.Result(), RemoteFlagState::Unspecified);  // a fetch that failed has no map: the key is missing
    EXPECT_TRUE(Logged(Pre + R"(Failed to find key : 'testergui_enabled' in fetched remote config \(after \d+ms\)\.)"));
}

}  // namespace
}  // namespace Vantorin::TesterGUI::Configuration
