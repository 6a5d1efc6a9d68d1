// The log console: its history and lines, filters and redraws, the console panel with its filter
// sections, and recording to files and replaying them, on the fake clock in a temporary data folder.
#include "platform/core/Clipboard.h"
#include "platform/core/Debug.h"
#include "platform/runtime/DateTime.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/tester/overlay/ConsoleFoldout.h"
#include "sdk/tester/overlay/ConsoleLogReplayFoldout.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/FilterSubFoldout.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

namespace UI = ::Engine::UI;
using Prefs = ::Engine::Storage::Preferences;
using ::Engine::LogMessageType;

// Binary mode keeps line ends and any byte-order mark as they are on disk, so tests compare the
// exact bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns the first control of type T below the root whose caption equals the text. The branches
// are needed because each kind of control keeps its caption in a different member. A missing
// control marks the test as failed but does not stop it, and the result is then null.
template <class T>
std::shared_ptr<T> FindControl(UI::VisualElement& root, const std::string& text) {
    for (T* found : root.FindAll<T>()) {
        if constexpr (std::is_same_v<T, UI::ButtonElement>) {
            if (found->text == text) return std::static_pointer_cast<T>(found->SharedFromThis());
        } else if constexpr (std::is_same_v<T, UI::FoldoutElement>) {
            if (found->text() == text) return std::static_pointer_cast<T>(found->SharedFromThis());
        } else if constexpr (std::is_same_v<T, UI::Label>) {
            if (found->text == text) return std::static_pointer_cast<T>(found->SharedFromThis());
        } else {
            if (found->label == text) return std::static_pointer_cast<T>(found->SharedFromThis());
        }
    }
    ADD_FAILURE() << "no control " << text;
    return nullptr;
}

// Raises the click event directly, without any pointer input. When the button is missing,
// FindControl has already reported it and nothing is raised.
void Click(UI::VisualElement& root, const std::string& text) {
    if (auto button = FindControl<UI::ButtonElement>(root, text)) button->clicked.Raise();
}

// ---- lines, without a console ----

struct LineCase {
    const char* name;
    std::string text;
    // Counted in characters; 0 trims away the whole text and -1 turns the limit off.
    int maxMessageLen;
    bool zoom;
    bool lineNumbers;
    std::string expected;
};

// The zoom cases leave the window at its default start of 20: "short" has nothing there, so the
// brackets stay blank, while 20 letters followed by ten digits show just the digits. The limit is
// exceeded at one character more than maxMessageLen, so with 5 "abcde" stays whole and "abcdef" is
// cut.
TEST(ConsoleLineTest, ALineIsTrimmedZoomedAndNumberedByTheSettings) {
    const std::vector<LineCase> cases = {
        {"trim to nothing", "abc", 0, false, false, " (log trimmed)"},
        {"empty text, trim to nothing", "", 0, false, false, ""},
        {"exactly the limit", "abcde", 5, false, false, "abcde"},
        {"one over the limit", "abcdef", 5, false, false, "abcde (log trimmed)"},
        {"no limit", std::string(400, 'x'), -1, false, false, std::string(400, 'x')},
        {"characters, not bytes", "\u00e4\u00e4\u00e4\u00e4", 2, false, false, "\u00e4\u00e4 (log trimmed)"},
        {"zoom before the text starts", "short", 300, true, false, "\u3016   \u3017"},
        {"zoom window", std::string(20, 'a') + "0123456789", 300, true, false, "\u3016  0123456789 \u3017"},
        {"numbered", "hello", 300, false, true, "7 hello"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = std::make_shared<ConsoleLineHandlerConfiguration>();
        config->maxMessageLen = c.maxMessageLen;
        config->useMessageZoom = c.zoom;
        config->lineNumbers = c.lineNumbers;
        const ConsoleLineHandler handler(config);
        ConsoleMessage record(c.text, "", LogMessageType::Log);
        // The constructor leaves the number at 0, so it is set by hand; the case with lineNumbers
        // on is the one that shows it.
        record.sequenceNumber = 7;
        EXPECT_EQ(handler.LineText(record), c.expected);
    }
}

// Exceptions and errors share one colour, warnings have their own, and plain logs and asserts are
// white. Each record is given a stack trace, so the text check also shows which types ignore it.
TEST(ConsoleLineTest, LinesTakeTheColourOfTheirTypeAndABindBeyondTheListIsLogged) {
    ::Engine::Testing::TestHost host;
    ::Engine::Testing::LogCapture log;
    auto config = std::make_shared<ConsoleLineHandlerConfiguration>();
    ConsoleLineHandler handler(config);
    MessageList list(0, 0);
    const std::vector<std::pair<LogMessageType, ::Engine::Color>> types = {
        {LogMessageType::Exception, {1, 0.2f, 0.4f, 1}}, {LogMessageType::Error, {1, 0.2f, 0.4f, 1}},
        {LogMessageType::Warning, {1, 1, 0, 1}},         {LogMessageType::Log, {1, 1, 1, 1}},
        {LogMessageType::Assert, {1, 1, 1, 1}},
    };
    for (const auto& [type, color] : types) list.Add(std::make_shared<ConsoleMessage>("text", "at Main()", type));
    handler.SetBuffer(&list);
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        SCOPED_TRACE(i);
        UI::Label label;
        handler.BindItem(label, i);
        EXPECT_EQ(label.style.color, std::optional<::Engine::Color>(types[i].second));
        // Only an exception carries its stack trace into the line.
        EXPECT_EQ(label.text, types[i].first == LogMessageType::Exception ? "text\nat Main()" : "text");
    }
    MessageList three(0, 0);
    for (int i = 0; i < 3; ++i) three.Add(std::make_shared<ConsoleMessage>("x", "", LogMessageType::Log));
    handler.SetBuffer(&three);
    UI::Label untouched("before");
    // Index 5 in a list of three must leave the label as it was and log one message, not read past
    // the end.
    handler.BindItem(untouched, 5);
    EXPECT_EQ(untouched.text, "before");
    EXPECT_EQ(log.Count("requested index 5 is larger than 3"), 1);
}

// ---- the console in a running overlay ----

// The overlay service with its console, the per-frame host and a shown document with a status line;
// `nodeJson` is the overlay's configuration section.
class QuietPanel : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Quiet"; }
    void FillContent(IElementFactory&) override {}
};

// Runs a real overlay service on the test host. A test calls Start before anything that reaches
// the console, because service_ and document_ are null until then.
class ConsoleTest : public ::testing::Test {
protected:
    // Shuts down in the reverse order of Start: the overlay service, then the host service, then
    // Core. The null check covers a test that ends before Start has created the service.
    ~ConsoleTest() override {
        if (service_) service_->Deinitialize();
        hostService_->Deinitialize();
        Core::ResetForTests();
    }

    // Brings the overlay up in the order it depends on: the configuration first, then the
    // services, then the document. The configuration must be in place before the overlay service
    // initialises, as that is when it decides whether to listen to the log. A remote service takes
    // part just when a test passes one in.
    void Start(const std::string& nodeJson = "{}", std::shared_ptr<ICoreService> remote = nullptr) {
        RegisterTesterGuiTypes();
        Core::ResetForTests();
        // The section is wrapped under its node name, so the default "{}" becomes
        // {"TesterGUIConfigNode":{}}.
        Core::SetConfig(
            std::make_shared<Config>(*Json::GetPropertyTreeFromJson(R"({"TesterGUIConfigNode":)" + nodeJson + "}")));
        hostService_->Initialize();
        service_ = std::make_shared<TesterGUIService>();
        std::vector<std::shared_ptr<ICoreService>> services{hostService_, service_};
        if (remote) services.push_back(remote);
        Core::SetServices(services);
        service_->Initialize();
        auto& object = host_.CreateObject("Overlay");
        document_ = &object.AddComponent<UI::DocumentComponent>();
        // The component is off while its layout is put in, so that it is enabled with the document
        // already set.
        document_->SetEnabled(false);
        document_->document = UI::LayoutDocument::Parse(
            R"({"root": {"name": "statusBar", "children": [{"name": "background"}, {"type": "Button", "name": "CloseButton"}]}})",
            "Overlay");
        document_->SetEnabled(true);
        // One quiet panel, so the opening logs nothing the console would count.
        service_->UseFoldouts({std::make_shared<QuietPanel>()});
        service_->AttachToDocument(*document_);
        // One frame passes before the test body begins.
        host_.Step();
    }

    OutputPanel& Console() { return *service_->Console(); }
    // Reads the first label inside the status bar. An absent bar or label gives an empty text, so
    // a comparison fails instead of the test crashing.
    std::string Status() {
        auto* bar = document_->rootVisualElement()->FindByName("statusBar");
        auto* label = bar ? bar->FindFirst<UI::Label>() : nullptr;
        return label ? label->text : std::string();
    }
    // Sends "message 1" to "message <count>" through the normal log call. The texts start again
    // from 1 at each call, while the console's sequence numbers run on.
    void Post(int count, const std::string& prefix = "message ") {
        for (int i = 1; i <= count; ++i) ::Engine::Debug::Log(prefix + std::to_string(i));
    }
    // The texts of whichever list the console shows at the moment: the full history, the filtered
    // one or a replayed file. No list at all gives an empty result.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        if (const MessageList* shown = Console().Shown())
            for (const auto& record : *shown) texts.push_back(record->message);
        return texts;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<TesterGUIService> service_;
    UI::DocumentComponent* document_ = nullptr;
};

// Of 3101 messages the oldest 100 are dropped, which leaves numbers 101 to 3101. The sequence
// number is a running count and not an index, so neither dropping nor clearing may reset it.
TEST_F(ConsoleTest, TheHistoryKeepsItsNewestMessagesNumberedWithoutEverRestarting) {
    Start();
    Post(3101);
    const MessageList& all = Console().AllMessages();
    ASSERT_EQ(all.Count(), 3001);
    EXPECT_EQ(all[0]->sequenceNumber, 101);
    EXPECT_EQ(all[0]->message, "message 101");
    EXPECT_EQ(all[3000]->sequenceNumber, 3101);

    Console().Clear();
    EXPECT_EQ(all.Count(), 0);
    Post(29);
    // The list was emptied, yet the count goes on from 3101.
    EXPECT_EQ(all[0]->sequenceNumber, 3102);
    // With 29 messages halving is refused and the history stays untouched.
    EXPECT_FALSE(Console().ClearHalf());
    EXPECT_EQ(all.Count(), 29);
    Post(2);
    // Now there are 31 messages; 15 go and 16 stay. The oldest 29 were "message 1" to "message
    // 29", so the first one left is "message 16".
    EXPECT_TRUE(Console().ClearHalf());
    ASSERT_EQ(all.Count(), 16);
    EXPECT_EQ(all[0]->message, "message 16");
}

TEST_F(ConsoleTest, CopyingSeparatesMessagesByAnEmptyLineAndItsOwnLineArrivesAsANewMessage) {
    Start();
    Post(2);
    // The confirmation "copied 2" is logged after the text was gathered, so it is missing from the
    // clipboard but becomes the third message of the history.
    Console().CopyToClipboard();
    EXPECT_EQ(::Engine::Clipboard::GetText(), "message 1\n\nmessage 2\n\n");
    ASSERT_EQ(Console().AllMessages().Count(), 3);
    EXPECT_EQ(Console().AllMessages()[2]->message, "copied 2");
}

TEST_F(ConsoleTest, AFilterListRebuildsTheFilteredHistoryAndAnEmptyOneShowsEverything) {
    Start();
    ::Engine::Debug::Log("AdLoaded");
    ::Engine::Debug::Log("an error");
    ::Engine::Debug::Log("ERROR");
    // Matching respects case here: "error" finds "an error" but not "ERROR", hence 2 of 3. Setting
    // the filter works on messages that arrived before it.
    Console().SetFilters({"Ad", "error"}, false);
    EXPECT_TRUE(Console().FiltersEnabled());
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"AdLoaded", "an error"}));
    EXPECT_EQ(Status(), "Filtered 2 vs 3 (Ad, error)");
    ::Engine::Debug::Log("Ad again");
    // A matching message that arrives later joins the filtered list without the filter being set
    // again.
    EXPECT_EQ(Console().FilteredMessages().Count(), 3);

    struct DisableCase {
        const char* name;
        std::vector<std::string> filters;
        bool caseInsensitive;
    };
    for (const DisableCase& c :
         std::vector<DisableCase>{{"empty list", {}, false}, {"only empty entries, any case", {"", ""}, true}}) {
        SCOPED_TRACE(c.name);
        // A working filter is set first in each round, so that the next call really has something
        // to switch off.
        Console().SetFilters({"Ad"}, false);
        Console().LineConfig().caseInsensitive = c.caseInsensitive;
        Console().SetFilters(c.filters, false);
        EXPECT_FALSE(Console().FiltersEnabled());
        EXPECT_EQ(Status(), "Filters disabled. ");
        // The three first messages and "Ad again"; the filter calls themselves add nothing to the
        // history.
        EXPECT_EQ(ShownTexts().size(), 4u);
    }
    // Changed before the filter is set, since SetFilters is what rebuilds the list. With case
    // ignored, "ERROR" finds both spellings.
    Console().LineConfig().caseInsensitive = true;
    Console().SetFilters({"ERROR"}, false);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"an error", "ERROR"}));
}

TEST_F(ConsoleTest, TheListRedrawsOncePerFrameOnlyWhileShownAndLive) {
    Start();
    // This frame takes up any redraw still pending from the start, so that the base count is
    // stable.
    host_.Step();
    const int before = Console().RedrawCount();
    Post(50);
    host_.Step(3);
    // Fifty messages before one frame cost a single redraw, and the two frames without news cost
    // none.
    EXPECT_EQ(Console().RedrawCount(), before + 1);

    service_->Hide();
    Post(5);
    host_.Step(3);
    EXPECT_EQ(Console().RedrawCount(), before + 1);
    EXPECT_EQ(Console().AllMessages().Count(), 55);  // still kept while hidden
}

TEST_F(ConsoleTest, DuringReplayTheLiveListsStillFillWithoutRedrawsAndClearLeavesTheFileShown) {
    Start();
    const auto path = host_.dataPath() / "old.log";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened. Its last line break does not produce a third, empty record.
    std::ofstream(path, std::ios::binary) << "one\ntwo\n";
    Post(3);
    Console().OpenFile(path.string());
    EXPECT_FALSE(Console().LiveFeed());
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"one", "two"}));
    // Lets the redraw caused by opening the file happen before the base count is taken.
    host_.Step();
    const int before = Console().RedrawCount();
    ::Engine::Debug::Log("live");
    host_.Step(2);
    EXPECT_EQ(Console().RedrawCount(), before);
    EXPECT_EQ(Console().AllMessages().Count(), 5);  // "Opening file: ..." and "live" too

    // Clear empties the live history and leaves the replayed records alone, so the screen does not
    // change until the live feed is back.
    Console().Clear();
    EXPECT_EQ(Console().AllMessages().Count(), 0);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"one", "two"}));
    Console().StartLiveFeed();
    EXPECT_EQ(Status(), "Live feed started");
    // The live list is still empty, which also shows that returning to live posts no message of
    // its own.
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ConsoleTest, SwitchedOffAtInitialisationTheConsoleCapturesNothing) {
    // The switch is read when the service initialises, so the messages posted below never reach
    // the history.
    Start(R"({"generalConfiguration": {"disableTesterGUI": true}})");
    Post(3);
    EXPECT_EQ(Console().AllMessages().Count(), 0);
}

// Two decisions fall at different times. Initialisation reads the configuration, finds the overlay
// disabled and does not listen to the log. The later start-up check fetches the remote value and
// clears the switch, but that does not add the listening afterwards, so the history stays at 0.
TEST_F(ConsoleTest, TheStartUpCheckAppliesTheRemoteSwitchButTheConsoleHookWasDecidedBefore) {
    auto remote = std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
    remote->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(
        Firebase::RemoteConfigValues{{"testergui_enabled", "true"}});
    Start(R"({"generalConfiguration": {"disableTesterGUI": true}})", remote);
    Core::InitializationSucceeded().Raise();
    // Gives the start-up check the frames it needs to take in the answer.
    host_.Step(2);
    EXPECT_TRUE(service_->IsInitialized());
    EXPECT_EQ(remote->fetches, 1);
    EXPECT_FALSE(service_->ConfigNode()->generalConfiguration.disableTesterGUI);
    Post(2);
    EXPECT_EQ(Console().AllMessages().Count(), 0);
}

TEST_F(ConsoleTest, AFailingRemoteCheckAtStartUpIsLoggedAndTheServiceGoesOn) {
    auto remote = std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
    Start("{}", remote);
    Core::InitializationSucceeded().Raise();
    // The request is made when the success event is raised, so the failure has to be delivered
    // after it; before that there would be no request to fail.
    remote->FaultAll(std::make_exception_ptr(std::runtime_error("bridge gone")));
    host_.Step(2);
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error, "[TesterGUI] Exception when getting remote configuration bridge gone"));
    EXPECT_TRUE(service_->IsInitialized());
}

// ---- the console panel ----

class ConsolePanelTest : public ConsoleTest {
protected:
    // Each call makes a new factory and fills the panel from the start. Stored preferences are
    // read during the fill, so a test that depends on them sets them first.
    void Fill() {
        factory_ = std::make_shared<FoldoutFactory>(*panel_);
        panel_->FillContent(*factory_);
    }
    UI::VisualElement& Section() { return *factory_->Content(); }

    // Must be held by a shared_ptr, because the panel's controls reach it through a weak reference
    // to itself.
    std::shared_ptr<ConsoleFoldout> panel_ = std::make_shared<ConsoleFoldout>();
    std::shared_ptr<FoldoutFactory> factory_;
};

TEST_F(ConsolePanelTest, ClearingHalfNeedsThirtyMessagesAndStoredLineNumbersApplyAtOnce) {
    Start();
    // Stored as text and set before the fill, which then applies it to the console without a
    // click.
    Prefs::SetString("TesterGuiPrefs_Line numbers", "True");
    Fill();
    EXPECT_TRUE(Console().LineConfig().lineNumbers);
    Post(29);
    Click(Section(), "Clear half of messages");
    // The refusal is a status text and not a log message, so the count stays at 29 and one more
    // post reaches the required 30. Halving then leaves 15.
    EXPECT_EQ(Status(), "Not enough messages");
    Post(1);
    Click(Section(), "Clear half of messages");
    EXPECT_EQ(Status(), "Cleared half of messages");
    EXPECT_EQ(Console().AllMessages().Count(), 15);

    auto lineNumbers = FindControl<UI::ToggleElement>(Section(), "Line numbers");
    ASSERT_TRUE(lineNumbers);
    lineNumbers->SetValue(false);
    EXPECT_FALSE(Console().LineConfig().lineNumbers);
    // Switching the toggle writes two preference entries: one under its caption, which the fill
    // above read back, and one under "lineNumbers".
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_Line numbers"), "False");
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_lineNumbers"), "False");
}

TEST_F(ConsolePanelTest, TheZoomLengthStaysTenAboveTheStartAndBothStoreWholeNumbers) {
    Start();
    Fill();
    auto start = FindControl<UI::SliderElement>(Section(), "\u3016    Start");
    auto length = FindControl<UI::SliderElement>(Section(), "       Len    \u3017");
    ASSERT_TRUE(start && length);
    EXPECT_EQ(Console().LineConfig().zoomStart, 20);
    EXPECT_EQ(Console().LineConfig().zoomLength, 200);

    // The slider keeps the fraction, while the configuration and the preference store take the
    // whole number, 100.
    start->SetValue(100.7f);
    EXPECT_EQ(Console().LineConfig().zoomStart, 100);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_zoomFrom"), "100");
    EXPECT_FLOAT_EQ(length->value(), 200);  // the start does not move the length

    length->SetValue(50);
    // A length of 50 lies below the start plus ten, so it is raised to 100.7 + 10 = 110.7 and
    // stored as 110. The rule is applied when the length moves, not when the start does.
    EXPECT_FLOAT_EQ(length->value(), 110.7f);
    EXPECT_EQ(Console().LineConfig().zoomLength, 110);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_zoomTo"), "110");
}

TEST_F(ConsolePanelTest, MoreWithoutABuiltConsolePanelLogsTheFailure) {
    Start();
    // The console has not been given its panel yet, so the click ends in a logged error and does
    // not throw.
    Click(*Console().GetVisualElement(), "More");
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error, "[TesterGUI:GetConsoleTop] Console Foldout not enabled? Exception "));

    Fill();
    // The panel is handed over after the fill, which is what gives it a section to open.
    Console().SetConsoleFoldout(panel_);
    Click(*Console().GetVisualElement(), "More");
    EXPECT_TRUE(factory_->IsExpanded());
}

TEST_F(ConsolePanelTest, TheTextSectionFiltersByItsOptionsAndTheCustomText) {
    Start(R"({"console": {"predefinedFilters": ["Ad", "", "error"]}})");
    // The key joins the option's text and the section's suffix, here "Ad" and "Preconfigured
    // Filters". The "Ad" option therefore starts off, while "error" has no stored value and starts
    // on.
    Prefs::SetString("TesterGuiPrefs_AdPreconfigured Filters", "False");
    Fill();
    ::Engine::Debug::Log("AdLoaded");
    ::Engine::Debug::Log("an error");
    ::Engine::Debug::Log("abd found");
    auto text = FindControl<UI::FoldoutElement>(Section(), "Text match");
    ASSERT_TRUE(text);
    // Searched inside this section, because the colour section has an "Enabled" toggle as well.
    auto enabled = FindControl<UI::ToggleElement>(*text, "Enabled");
    enabled->SetValue(true);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"an error"});

    auto custom = FindControl<UI::TextFieldElement>(*text, "Custom:");
    custom->SetValue("abc");
    // The second text replaces the first: the filter holds "abd" alone next to the predefined
    // "error". The empty entry of the configuration does not turn up in the filter either.
    custom->SetValue("abd");
    EXPECT_EQ(panel_->TextSections()[0]->CurrentFilter(), (std::vector<std::string>{"error", "abd"}));
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_Custom Filter"), "abd");
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"an error", "abd found"}));

    custom->SetValue("");
    // Emptying the field switches the custom option off, so that no empty entry remains in the
    // filter.
    EXPECT_FALSE(FindControl<UI::ToggleElement>(*text, "Use Custom Filter")->value());
    EXPECT_EQ(panel_->TextSections()[0]->CurrentFilter(), std::vector<std::string>{"error"});

    auto ad = FindControl<UI::ToggleElement>(*text, "Ad");
    ad->SetValue(true);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_AdPreconfigured Filters"), "True");
    // The new option takes effect while the section is on. "abd found" drops out because the
    // custom text is gone and "Ad" is matched with case.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"AdLoaded", "an error"}));
}

// Whether any option is on is looked at when the section is switched on, not when an option
// changes. With all five stored as off, the first switch has no effect; turning on "Engine" alone
// does not help either, until the section is switched off and on again.
TEST_F(ConsolePanelTest, ColourFilteringNeedsAnOptionOnWhenTheSectionIsSwitchedOn) {
    Start();
    for (const char* option : {"QmsdkSelector", "Advertisements", "Engine", "CrossPromotion", "the"})
        Prefs::SetString(std::string("TesterGuiPrefs_") + option + "Custom colors", "False");
    Fill();
    auto colors = FindControl<UI::FoldoutElement>(Section(), "Custom colors");
    ASSERT_TRUE(colors);
    auto enabled = FindControl<UI::ToggleElement>(*colors, "Enabled");
    enabled->SetValue(true);
    EXPECT_FALSE(Console().LineConfig().enableColorFiltering);
    FindControl<UI::ToggleElement>(*colors, "Engine")->SetValue(true);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_EngineCustom colors"), "True");
    EXPECT_FALSE(Console().LineConfig().enableColorFiltering);
    enabled->SetValue(false);
    enabled->SetValue(true);
    EXPECT_TRUE(Console().LineConfig().enableColorFiltering);
    // Index 2 is "Engine" in the default filter order, so reordering the defaults breaks this
    // line.
    EXPECT_TRUE(Console().LineConfig().settings->colorFilters[2].enabled);

    Console().LineConfig().maxMessageLen = 300;
    ConsoleLineHandler handler(Console().SharedLineConfig());
    // Both records are errors, yet neither gets the error colour: with colour filtering on, a
    // match takes the filter's colour and a message without one is dimmed.
    EXPECT_EQ(handler.LineColor(ConsoleMessage("Engine start", "", LogMessageType::Error)),
              (::Engine::Color{0.8f, 0.2f, 0.7f, 1}));
    EXPECT_EQ(handler.LineColor(ConsoleMessage("nothing", "", LogMessageType::Error)),
              (::Engine::Color{0.7f, 0.7f, 0.7f, 0.7f}));
}

TEST_F(ConsolePanelTest, WithoutColourPresetsTheSectionSaysSo) {
    Start(R"({"console": {"colorFilters": []}})");
    Fill();
    auto colors = FindControl<UI::FoldoutElement>(Section(), "Custom colors");
    ASSERT_TRUE(colors);
    EXPECT_TRUE(FindControl<UI::Label>(*colors, "No color filtering presets found."));
    EXPECT_TRUE(FindControl<UI::Label>(*colors, "Please add color filters in config node"));
    // The toggle is still created but hidden, so it can be found here and only its display style
    // tells the difference.
    EXPECT_EQ(FindControl<UI::ToggleElement>(*colors, "Enabled")->style.display, std::optional(UI::DisplayStyle::None));
}

// ---- recording and replay ----

class RecordingTest : public ConsoleTest {
protected:
    // The clock member is already pinned when this body runs. The zero offset makes local time
    // equal to that UTC time, which fixes the file names the tests expect, and it is set before
    // the overlay starts.
    RecordingTest() {
        ::Engine::DateTime::SetLocalTimeZoneOffset(::Engine::TimeSpan::Zero());
        Start();
        factory_ = std::make_shared<FoldoutFactory>(*panel_);
        panel_->FillContent(*factory_);
    }
    // The offset is global, so it is taken back here for the tests that follow. This runs before
    // the base destructor shuts the services down.
    ~RecordingTest() override { ::Engine::DateTime::SetLocalTimeZoneOffset(std::nullopt); }

    UI::VisualElement& Section() { return *factory_->Content(); }
    std::filesystem::path File(const std::string& name) { return host_.dataPath() / name; }

    ::Engine::Testing::PinnedClock clock_{::Engine::DateTime(2024, 3, 5, 14, 7, 9, ::Engine::DateTimeKind::Utc)};
    std::shared_ptr<ConsoleLogReplayFoldout> panel_ = std::make_shared<ConsoleLogReplayFoldout>();
    std::shared_ptr<FoldoutFactory> factory_;
};

// The file name comes from the pinned clock, with "Log" for a recording that saves the history
// first. The 200 earlier messages are written at once, and the start message follows as the first
// new line, since it is logged after the file was opened.
TEST_F(RecordingTest, SavingTheHistoryFirstWritesItThenEveryNewMessage) {
    Post(200);
    Click(Section(), "Save current and record");
    const auto path = File("Log 24-03-05 14-07-09.log");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Status(), "Wrote 200 messages to " + path.string() + ", will carry on writing");
    EXPECT_FALSE(FindControl<UI::ButtonElement>(Section(), "Record from now on")->enabledSelf());
    EXPECT_TRUE(FindControl<UI::ButtonElement>(Section(), "Stop and back to live")->enabledSelf());
    ::Engine::Debug::Log("\u00fcber");

    std::string expected;
    for (int i = 1; i <= 200; ++i) expected += "message " + std::to_string(i) + "\n";
    expected += "Started writing log\n\u00fcber\n";
    // Compared while the recording is still running, so the lines have to be on disk before the
    // file is closed.
    EXPECT_EQ(ReadFile(path), expected);  // flushed per line, no byte-order mark

    // A second start during a recording is turned down with a status text, and the recording in
    // progress goes on.
    Console().StartRecordingLog(false);
    EXPECT_EQ(Status(), "Already in record");
    host_.Quit();
    host_.Step();
    // Quitting appends the closing line to the file that is still open.
    EXPECT_EQ(ReadFile(path), expected + "Log closed normally\n");
}

// Without the history the name begins with "Partial", 0 messages are carried over and the start
// message is the first line. A recording stopped by hand gets no closing line, neither at the stop
// nor at the later quit.
TEST_F(RecordingTest, RecordingFromNowStartsEmptyAndQuittingClosesOnlyAnOpenFileOnce) {
    Post(200);
    Click(Section(), "Record from now on");
    const auto first = File("Partial 24-03-05 14-07-09.log");
    EXPECT_EQ(Status(), "Wrote 0 messages to " + first.string() + ", will carry on writing");
    EXPECT_EQ(ReadFile(first), "Started writing log\n");
    Click(Section(), "Stop and back to live");
    EXPECT_EQ(Status(), "Live feed started");
    // Stopping twice is harmless: the second call changes just the status text.
    Console().StopRecordingLog();
    EXPECT_EQ(Status(), "Was stopped already.");

    // File names are exact to the second. Five seconds turn 14-07-09 into 14-07-14, so the second
    // recording gets a file of its own.
    clock_.now = clock_.now.AddSeconds(5);
    Click(Section(), "Record from now on");
    const auto second = File("Partial 24-03-05 14-07-14.log");
    ::Engine::Debug::Log("later");
    host_.Quit();
    host_.Step();
    EXPECT_EQ(ReadFile(first), "Started writing log\n");
    EXPECT_EQ(ReadFile(second), "Started writing log\nlater\nLog closed normally\n");
}

TEST_F(RecordingTest, AFileThatCannotBeWrittenIsReportedAndTheConsoleGoesOn) {
    Post(3);
    // The pinned clock makes the name known in advance, and a folder in its place makes opening
    // the file fail.
    std::filesystem::create_directories(File("Log 24-03-05 14-07-09.log"));  // a folder where the file should go
    Console().StartRecordingLog(true);
    EXPECT_FALSE(Console().IsRecording());
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, "Could not open the log file"));
    EXPECT_EQ(Console().AllMessages()[0]->message, "message 1");
    ::Engine::Debug::Log("after");
    // Three posted messages, the logged error and "after". The failure is itself a message in the
    // history, and capturing goes on behind it.
    EXPECT_EQ(Console().AllMessages().Count(), 5);
    Console().StopRecordingLog();
    // The failed start left no recording behind, so there is nothing to stop.
    EXPECT_EQ(Status(), "Was stopped already.");
}

TEST_F(RecordingTest, AReplayedFileShowsEachLineAsALogRecordAndAMissingOneChangesNothing) {
    Post(2);
    ::Engine::Debug::LogException(std::runtime_error("boom"));
    Click(Section(), "Save current and record");
    Click(Section(), "Log a marker");
    Click(Section(), "Stop and back to live");
    const auto path = File("Log 24-03-05 14-07-09.log");
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("\n[Manual log marker placed] "), std::string::npos);
    const MessageList& all = Console().AllMessages();
    // The marker is the newest live message, as stopping the recording and going back to live log
    // nothing.
    EXPECT_EQ(all[all.Count() - 1]->message.rfind("[Manual log marker placed] ", 0), 0u);

    Console().OpenFile(path.string());
    const MessageList& replayed = Console().FileMessages();
    ASSERT_GT(replayed.Count(), 4);  // the exception's text and its stack trace on lines of their own
    // Two posted messages come first, so the exception's text is the third line of the file.
    EXPECT_EQ(replayed[2]->message, "boom");
    // The file holds plain text without types, so even the exception comes back as a Log record.
    for (const auto& record : replayed) EXPECT_EQ(record->type, LogMessageType::Log);
    // Records are numbered by their line, starting at 1, so the last number equals the count.
    EXPECT_EQ(replayed[replayed.Count() - 1]->sequenceNumber, replayed.Count());

    const std::string missing = File("gone.log").string();
    Console().OpenFile(missing);
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, "File not found: " + missing));
    EXPECT_EQ(Console().FileMessages().Count(), replayed.Count());
}

// Nine files leave the section open and ten close it. The files lie in a subfolder, which shows
// that the search goes below the data folder.
TEST_F(RecordingTest, TheFileListOpensWhileFewerThanTenFilesWereFound) {
    struct Case {
        int files;
        bool open;
    };
    for (const Case& c : {Case{9, true}, Case{10, false}}) {
        SCOPED_TRACE(c.files);
        // Clears the files of the round before, so that the count in each round is exact.
        std::filesystem::remove_all(host_.dataPath() / "logs");
        std::filesystem::create_directories(host_.dataPath() / "logs");
        for (int i = 0; i < c.files; ++i)
            std::ofstream(host_.dataPath() / "logs" / ("run " + std::to_string(i) + ".log")) << "line\n";
        // The folder is searched during the fill, so the panel is filled again after the files
        // were written.
        factory_ = std::make_shared<FoldoutFactory>(*panel_);
        panel_->FillContent(*factory_);
        auto files = FindControl<UI::FoldoutElement>(Section(), "Log files");
        ASSERT_TRUE(files);
        EXPECT_EQ(files->value(), c.open);
        EXPECT_TRUE(FindControl<UI::Label>(*files, "Found " + std::to_string(c.files) + " *.log files in " +
                                                       ::Engine::Application::persistentDataPath()));
        // Picking a file loads its one line and enables the button that leads back to the live
        // console.
        Click(*files, "run 0.log");
        EXPECT_EQ(Console().FileMessages().Count(), 1);
        EXPECT_TRUE(FindControl<UI::ButtonElement>(Section(), "Switch to live console")->enabledSelf());
    }
}

}  // namespace
}  // namespace Vantorin::TesterGUI
