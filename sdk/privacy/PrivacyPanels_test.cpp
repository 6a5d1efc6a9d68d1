// The consent and Firebase tester panels: service names and lists, copying, the location and rule-set
// lines, the first-layer layout, remote values with overrides, fetches, updates, the test event and crash.
#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/PrivacyClasses.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/Clipboard.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/ConsentFoldout.h"
#include "sdk/privacy/FirebaseFoldouts.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/ScriptedConsentService.h"
#include "sdk/privacy/UsercentricsConsentView.h"
#include "sdk/tester/overlay/ElementFactory.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Privacy {
namespace {

namespace UI = ::Engine::UI;
using ::Engine::Android::JavaValue;
using ::Engine::Android::PlatformThread;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedUsercentrics;
using TesterGUI::FoldoutFactory;
using TesterGUI::ITesterGUIFoldout;
using Usercentrics::UsercentricsLocalization;

// Compares the whole text and gives the first match in FindAll's order. Null for no match lets the
// caller use the result directly in an expectation.
UI::Label* FindLabel(UI::VisualElement& root, const std::string& text) {
    for (auto* label : root.FindAll<UI::Label>())
        if (label->text == text) return label;
    return nullptr;
}
// For lines whose ending a test cannot pin, such as what follows "Last refresh: "; only the fixed
// start is compared.
bool HasLabelStartingWith(UI::VisualElement& root, const std::string& start) {
    for (auto* label : root.FindAll<UI::Label>())
        if (label->text.starts_with(start)) return true;
    return false;
}
// Throws instead of returning null, so a missing button ends the test at the lookup, with its text
// in the message, before anything is raised on it.
UI::ButtonElement& Button(UI::VisualElement& root, const std::string& text) {
    for (auto* button : root.FindAll<UI::ButtonElement>())
        if (button->text == text) return *button;
    throw std::runtime_error("no button " + text);
}
// Compares only the start because a title can carry a count: "Remote Values" also finds "Remote
// Values (2)". With several matches the first one wins.
UI::FoldoutElement& SubPanel(UI::VisualElement& root, const std::string& title) {
    for (auto* foldout : root.FindAll<UI::FoldoutElement>())
        if (foldout->text().starts_with(title)) return *foldout;
    throw std::runtime_error("no sub-panel " + title);
}

// Panels filled as the overlay fills them, over a fresh SDK core and the app's resources in a folder.
class PrivacyPanelTest : public ::testing::Test {
protected:
    PrivacyPanelTest() {
        // The fixture is built anew for each test, so this call repeats, and registering the same
        // types again has to be harmless.
        RegisterPrivacyTypes();
        Core::ResetForTests();
        Utility::ThreadUtility::ResetForTests();
        Utility::ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        UsercentricsLocalization::ResetForTests();
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        // Comes after the core's reset, so each test starts from an empty configuration object; a
        // test that needs values calls Configure again before it fills the panel.
        Configure("{}");
    }
    // Members of the derived fixtures (panels and scripted services) are already destroyed when
    // this body runs, while the host, log, folder and sections of this class are still alive and
    // go afterwards, sections first.
    ~PrivacyPanelTest() override {
        SimulatedClasses::Reset();
        UsercentricsLocalization::ResetForTests();
        Core::ResetForTests();
        Utility::ThreadUtility::ResetForTests();
    }
    // Replaces the whole configuration, merging nothing from the earlier one. The text must parse,
    // because the resulting tree is dereferenced directly.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }
    // Each call makes a new section, even for a panel that was filled before. The returned
    // reference is meant for use while sections_ holds the factory; adding further sections moves
    // only the shared pointers, not the factories.
    UI::VisualElement& Fill(ITesterGUIFoldout& panel) {
        sections_.push_back(std::make_shared<FoldoutFactory>(panel));
        panel.FillContent(*sections_.back());
        return *sections_.back()->Content();
    }
    void Settle() {
        // The condition returns false each time, so the host steps until the limit of 5 is used up
        // rather than stopping early. Flushing the platform thread within the condition lets work
        // that passes between the two sides go on from step to step.
        host_.StepUntil(
            [] {
                PlatformThread::Flush();
                return false;
            },
            5);
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    ::Engine::Testing::TempFolder resources_{"privacy-panels"};
    // Keeps the opened sections alive in the order of their filling; clearing it stands for
    // closing the overlay.
    std::vector<std::shared_ptr<FoldoutFactory>> sections_;
};

// ---- consent ----

class ConsentPanelTest : public PrivacyPanelTest {
protected:
    ConsentPanelTest() {
        // Written under the resource root that the base constructor has already set, and before
        // any panel is filled. The "#" line is skipped as a comment, which leaves one named
        // service, abc.
        resources_.Write("TesterGUIFoldouts/consent_service.txt", "# template|name\nabc|Analytics\n");
        Core::SetServices({consent_});
    }
    // Initialized before the constructor body, which hands this same object to the core; a test
    // that changes records therefore changes what the panel reads.
    std::shared_ptr<Testing::ScriptedConsentService> consent_ = std::make_shared<Testing::ScriptedConsentService>();
    TesterGUIFoldouts::ConsentFoldout panel_;
};

// In the expected map, abc is "Later" because a repeated id takes its last name, the blanks around
// def and its name are gone, and k gets "v|w" because only the first bar splits. Lines with a
// blank side, such as "trail|" or "x |\t ", give no entry.
TEST(ConsentServiceMap, OnlyLinesPairingTwoNonEmptySidesCount) {
    const auto names = TesterGUIFoldouts::ConsentFoldout::ParseServiceMap(
        "abc|Analytics\r\n|lead\ntrail|\n# c|Comment\n  def | Defined Name  \n\nbar|\nabc|Later\nx |\t \nk|v|w");
    const std::map<std::string, std::string> expected{{"abc", "Later"}, {"def", "Defined Name"}, {"k", "v|w"}};
    EXPECT_EQ(names, expected);
}

TEST_F(ConsentPanelTest, LegalLinesNameMappedServicesAndTheCopyListsTheUnnamedOnes) {
    // Scripted in the opposite order to the one the copy must show (abc first, then xyz), so
    // merely keeping the service's order would not pass.
    consent_->records = {Consent(ConsentType::Legal, "xyz", ConsentStatus::Denied),
                         Consent(ConsentType::Legal, "abc", ConsentStatus::Granted)};
    auto& content = Fill(panel_);
    // The list has not been built yet, so the button may only show the hint.
    Button(content, "Copy Legal list").clicked.Raise();
    EXPECT_NE(FindLabel(content, "Expand 'Consents' first to copy the Legal list."), nullptr);
    ::Engine::Clipboard::SetText("untouched");
    // With a known text on the clipboard, the second early press proves that nothing is copied;
    // the hint label alone would not show that.
    Button(content, "Copy Legal list").clicked.Raise();
    EXPECT_EQ(::Engine::Clipboard::GetText(), "untouched");

    Button(content, "Open / refresh consents list").clicked.Raise();
    // The reference is kept for the event at the end of the test, so a refresh has to refill this
    // same sub-panel instead of putting a new one in its place.
    auto& list = SubPanel(content, "Consents");
    EXPECT_TRUE(list.value());
    EXPECT_NE(FindLabel(list, "Analytics (abc) => Granted (contextFlags: None)"), nullptr);
    EXPECT_NE(FindLabel(list, "NOT PROVIDED (xyz) => Denied (contextFlags: None)"), nullptr);
    EXPECT_NE(FindLabel(list, "Legal consents: 2"), nullptr);
    EXPECT_TRUE(HasLabelStartingWith(content, "Last refresh: "));

    Button(content, "Copy Legal list").clicked.Raise();
    const std::string copied = ::Engine::Clipboard::GetText();
    // Start and end are checked apart, since the text after " @ " is not fixed here. An id without
    // a name appears twice in the copy: in its consent line and again in the closing list of ids
    // to be named.
    EXPECT_TRUE(copied.starts_with("Legal consents (2) @ ")) << copied;
    EXPECT_TRUE(copied.ends_with(
        "\nAnalytics (abc) => Granted (contextFlags: None)\nNOT PROVIDED (xyz) => Denied (contextFlags: None)"
        "\n\nNOT PROVIDED ids:\n- xyz"))
        << copied;
    EXPECT_TRUE(HasLabelStartingWith(content, "Copied Legal list: "));

    // A status event refreshes the open list.
    consent_->records.push_back(Consent(ConsentType::Legal, "", ConsentStatus::Granted));
    // The record is added before the event is raised, so the service already holds the entry when
    // the panel refreshes without a button press. An empty id counts as unnamed and is shown as
    // <no-id>.
    consent_->ConsentStatusChanged().Raise(ConsentType::Legal, "", ConsentStatus::Granted);
    EXPECT_NE(FindLabel(list, "NOT PROVIDED (<no-id>) => Granted (contextFlags: None)"), nullptr);
}

// An unknown age leads to the same rule set as a denied one, "kids", and only the wording tells
// them apart; a granted age gives "gen". With no age record at all the line ends in a dash.
TEST_F(ConsentPanelTest, TheRuleSetLineFollowsTheAgeStatusAndTheConfiguration) {
    Configure(R"({"usercentrics": {"ruleSetId": "", "generalRuleSetId": "gen", "ageRestrictedRuleSetId": "kids"}})");
    struct Case {
        std::optional<ConsentStatus> age;
        const char* line;
    };
    for (const Case c : {Case{std::nullopt, "Usercentrics active ruleset: —"},
                         Case{ConsentStatus::Unknown, "Usercentrics active ruleset: Default / pending age (kids)"},
                         Case{ConsentStatus::Denied, "Usercentrics active ruleset: Age restricted (kids)"},
                         Case{ConsentStatus::Granted, "Usercentrics active ruleset: General (gen)"}}) {
        // Puts the expected line into any failure message, since the four cases share one test
        // body.
        SCOPED_TRACE(c.line);
        // Cleared so that each round holds at most one age record. The first case leaves none,
        // which the panel must tell apart from a record whose status is Unknown.
        consent_->records.clear();
        if (c.age) consent_->records.push_back(Consent(ConsentType::AgeCompliance, *c.age));
        auto& content = Fill(panel_);
        Button(content, "Open / refresh consents list").clicked.Raise();
        EXPECT_NE(FindLabel(SubPanel(content, "Consents"), c.line), nullptr);
    }
}

TEST_F(ConsentPanelTest, ALocationRequestCollidingWithTheAgeViewsShowsTheErrorAndIsNotRepeated) {
    SimulatedUsercentrics::SetLocation("DE", "DEBY");
    // Started before the panel is filled and left pending, so that the panel's own location
    // request runs into it.
    auto ageViews = UsercentricsLocalization::GetCountryAndRegion();
    auto& content = Fill(panel_);
    const std::string busy = "error (Unable to get Usercentrics status: another method is already obtaining status.)";
    EXPECT_NE(FindLabel(SubPanel(content, "Diagnostics"), "Location: " + busy), nullptr);
    // Lets the pending request finish. Its completion shows that the collision did not disturb it,
    // and from here on a new request from the panel would no longer be refused as busy.
    Settle();
    ASSERT_TRUE(ageViews.IsCompleted());
    auto& again = Fill(panel_);
    Button(again, "Open / refresh consents list").clicked.Raise();
    EXPECT_NE(FindLabel(SubPanel(again, "Consents"), "Usercentrics country: " + busy), nullptr);
    // The single native call is the one made for the age views. The second filling still shows the
    // old error although nothing is pending, which proves that the panel keeps its first answer
    // instead of asking again.
    EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedUsercentrics::ClassName, "checkCountryAndRegion").size(), 1u);
}

TEST_F(PrivacyPanelTest, WithoutAConsentServiceThePanelOnlySaysSo) {
    // An empty list of services makes the lookup come back without one. The message then replaces
    // the panel's content, so not even a refresh or copy button may be built.
    Core::SetServices({});
    TesterGUIFoldouts::ConsentFoldout panel;
    auto& content = Fill(panel);
    EXPECT_NE(FindLabel(content, "IConsentService not available."), nullptr);
    EXPECT_TRUE(content.FindAll<UI::ButtonElement>().empty());
}

TEST_F(PrivacyPanelTest, AChosenPopupLayoutIsForcedOnTheNextFirstLayerForTheRestOfTheRun) {
    Usercentrics::TesterGUIFoldouts::UsercentricsFoldout panel;
    auto& content = Fill(panel);
    auto* layouts = content.FindAll<UI::DropdownElement>().front();
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->value(), "Default");
    layouts->SetValue("Fullscreen");
    // The view is created after the choice and is given no reference to the panel, so the layout
    // has to reach it through state that both share.
    auto shown = std::make_shared<Usercentrics::UsercentricsConsentView>()->Show();
    Settle();
    const auto calls = SimulatedClasses::CallsTo(SimulatedUsercentrics::ClassName, "showFirstLayerIfNeeded");
    ASSERT_EQ(calls.size(), 1u);
    // Indices count from 0: choosing "Fullscreen" gives the value 4 as the third argument and true
    // as the fourth. The braces fix the Java value's type as a 32-bit integer.
    EXPECT_EQ(calls[0].args[2], JavaValue(std::int32_t{4}));
    EXPECT_EQ(calls[0].args[3], JavaValue(true));
}

// ---- Firebase ----

class FirebasePanelTest : public PrivacyPanelTest {
protected:
    // Remote config is the only service installed, so the panel must fill itself without a
    // Firebase or consent service.
    FirebasePanelTest() { Core::SetServices({remote_}); }
    std::shared_ptr<Firebase::Testing::ScriptedRemoteConfigService> remote_ =
        std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
    Firebase::FirebaseRemoteConfigFoldout panel_;
};

TEST_F(FirebasePanelTest, WithoutOverridesOnlyTheValuesAndTheFetchShow) {
    auto& content = Fill(panel_);
    EXPECT_NE(FindLabel(SubPanel(content, "Remote Values"), "No values received (Please fetch)."), nullptr);
    // The one button is the fetch. The restart button is absent from the tree here, not just
    // hidden, because the empty configuration holds no overrides to switch on.
    EXPECT_EQ(content.FindAll<UI::ButtonElement>().size(), 1u);
    EXPECT_TRUE(content.FindAll<UI::ToggleElement>().empty());
}

TEST_F(FirebasePanelTest, OverridesStartOffUntilTheToggleStoresTheSwitch) {
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Android);
    Configure(
        R"({"core_firebaseRemoteConfig": {"overrideValues": [{"key": "speed", "value": "9"}, {"key": "off", "value": "1", "enabled": false}]}})");
    auto& content = Fill(panel_);
    auto* toggle = content.FindAll<UI::ToggleElement>().front();
    // Two overrides are configured but "off" is disabled, so only "speed" counts. Leaving out
    // "enabled", as "speed" does, means enabled.
    EXPECT_EQ(toggle->label, "Use 1 overrides");
    EXPECT_FALSE(toggle->value());
    EXPECT_NE(FindLabel(content, "Use the toggle to enable overrides for this install."), nullptr);
    // The panel marks the received value and does not replace it: speed shows 3 with the mark, not
    // the override's 9, and plain, which has no override, shows just its value.
    remote_->RemoteConfigUpdated().Raise({{"speed", "3"}, {"plain", "x"}}, {});
    EXPECT_EQ(SubPanel(content, "Remote Values").text(), "Remote Values (2)");
    EXPECT_NE(FindLabel(content, "3 [Override Available]"), nullptr);
    EXPECT_NE(FindLabel(content, "x"), nullptr);

    // The button is in the tree from the start but hidden. Flipping the toggle stores the switch
    // in the preferences and reveals the button, as the choice applies only after a restart.
    auto& restart = Button(content, "Restart App to apply changes");
    EXPECT_EQ(restart.style.display, UI::DisplayStyle::None);
    toggle->SetValue(true);
    EXPECT_EQ(::Engine::Storage::Preferences::GetInt("firebaseRemoteConfig_override_enable"), 1);
    EXPECT_NE(restart.style.display, UI::DisplayStyle::None);
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Desktop);
}

TEST_F(FirebasePanelTest, EachFailedFetchAddsALineAndOneUpdateRefreshesEveryFilledSectionOnce) {
    // A null set of values as the answer means a failed fetch, and it stays in place for both
    // presses below.
    remote_->immediateAnswer = std::shared_ptr<const Firebase::RemoteConfigValues>();
    auto& first = Fill(panel_);
    Button(first, "Fetch Remote Config").clicked.Raise();
    Button(first, "Fetch Remote Config").clicked.Raise();
    int failed = 0;
    // The comparison adds 1 for each matching label; a total of 2 shows that the second failure
    // gets its own line instead of reusing the first.
    for (auto* label : first.FindAll<UI::Label>()) failed += label->text == "Fetch failed.";
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(log_.Count("[FirebaseRemoteConfigFoldout] Fetch failed"), 2);

    // The overlay closes: the first opening's tree goes, and only its subscription keeps its values section.
    std::weak_ptr<UI::VisualElement> firstValues;
    // Goes through the parent's shared pointers to obtain a weak one. A strong pointer held here
    // would keep the section alive by itself and hide whether the subscription does.
    for (const auto& child : first.Children())
        if (child.get() == &SubPanel(first, "Remote Values")) firstValues = child;
    // From here on the reference named first must not be used; the old section is reached through
    // firstValues alone.
    sections_.clear();
    auto& second = Fill(panel_);
    remote_->RemoteConfigUpdated().Raise({{"a", "1"}, {"b", "2"}}, {});
    const auto shownBefore = firstValues.lock();
    ASSERT_NE(shownBefore, nullptr);
    // One event has to reach the old section and the new one, and each must replace its rows, the
    // "No values received" line included: two values give exactly two children, where appending
    // them twice would give four.
    for (auto* values : {dynamic_cast<UI::FoldoutElement*>(shownBefore.get()), &SubPanel(second, "Remote Values")}) {
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->text(), "Remote Values (2)");
        EXPECT_EQ(values->contentContainer().Children().size(), 2u);
    }
}

// The analytics calls the test event makes, with the kinds of their values.
class RecordingAnalytics : public Firebase::IFirebaseService {
public:
    std::string name;
    // Set only by the overload that takes values; a plain LogEvent changes the name and leaves the
    // parameters of an earlier event in place.
    Firebase::EventParameters parameters;
    // Reports ready although Initialize does nothing, so a caller that checks this first still
    // goes on to log.
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    void LogEvent(const std::string& eventName) override { name = eventName; }
    void LogEvent(const std::string& eventName, const Firebase::EventParameters& values) override {
        name = eventName;
        parameters = values;
    }
    void LogEventOnce(const std::string&) override {}
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string&, const std::optional<std::string>&) override {}
    std::optional<std::string> AppInstanceId() const override { return std::nullopt; }
    void SetAppInstanceId(std::optional<std::string>) override {}
};

TEST_F(PrivacyPanelTest, TheTestEventKeepsItsValueKindsAndTheCrashButtonCrashesTheMainAndroidThread) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    Core::SetServices({analytics});
    Firebase::FirebaseSDKFoldout sdk;
    Button(Fill(sdk), "Test Event").clicked.Raise();
    EXPECT_EQ(analytics->name, "testEvent");
    // A cast to a value throws unless the stored type matches exactly, so these lines check the
    // kind along with the value: 1.0 stored as a double or "val2" stored as a character pointer
    // would fail.
    EXPECT_EQ(std::any_cast<float>(analytics->parameters.at("keyA")), 1.0f);
    EXPECT_EQ(std::any_cast<std::string>(analytics->parameters.at("keyB")), "val2");
    EXPECT_EQ(std::any_cast<std::int32_t>(analytics->parameters.at("keyC")), 15);

    // The hook records each exception in this local vector, which it captures by reference, so it
    // is taken off again right after the button press.
    std::vector<::Engine::Android::UncaughtException> crashes;
    ::Engine::Android::SimulatedDevice::SetUncaughtExceptionHook([&](const auto& e) { crashes.push_back(e); });
    Firebase::FirebaseCrashlyticsFoldout crashlytics;
    Button(Fill(crashlytics), "Crash").clicked.Raise();
    ::Engine::Android::SimulatedDevice::SetUncaughtExceptionHook(nullptr);
    ASSERT_EQ(crashes.size(), 1u);
    // The thread name shows where the exception surfaced: on Android's main thread, not on a
    // worker.
    EXPECT_EQ(crashes[0].threadName, "main");
    EXPECT_EQ(crashes[0].message, "This is a test crash, ignore.");
    EXPECT_TRUE(log_.Contains("FirebaseCrashlyticsFoldout :: CrashTest"));
}

}  // namespace
}  // namespace Vantorin::Privacy
