// The tester overlay on screen: the service's start-up, showing and hiding, panel discovery, the layout
// binding and panel filling, the document host, the launcher gesture and the built-in panels, on the fake
// clock with the shipped layout.
#include "platform/android/SimulatedDevice.h"
#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/render/Screen.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/tester/overlay/BasicAppInfoFoldout.h"
#include "sdk/tester/overlay/CleanupFoldout.h"
#include "sdk/tester/overlay/CustomParameters.h"
#include "sdk/tester/overlay/DocumentBinding.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/OpenTesterGUIButton.h"
#include "platform/ui/Button.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/StatusDisplayer.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUILauncherService.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/TimeFoldout.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

namespace UI = ::Engine::UI;
using Prefs = ::Engine::Storage::Preferences;
using ::Engine::Vector2;
using Launcher::ScreenCorner;
using Launcher::TesterGUILauncherService;

// ---- probe panels, registered once for the whole test binary; they act only while a test arms them ----

struct Probe {
    // Holds the probes' calls in the order they came, across all instances; tests compare
    // positions in it to check order.
    static inline std::vector<std::string> journal;
    static inline bool nameThrows = false;
    static inline bool fillThrows = false;
    static inline double fillMs = 0;  // what a fill of "Slow" takes on the fake clock
    // The fake fill clock in milliseconds: SlowPanel moves it forward by fillMs, and the fixture
    // hands it to DocumentBinding.
    static inline double clockMs = 0;
    // Statics outlive a test, so the fixture's constructor calls this each time; an exception
    // armed in one test would otherwise go off in the next.
    static void Reset() {
        journal.clear();
        nameThrows = fillThrows = false;
        fillMs = clockMs = 0;
    }
};

// The title is a template argument, so each title gives a class of its own. The registry can then
// hold two panels that share one body.
template <const char* Title>
class ProbePanel : public ITesterGUIFoldout, public IStartOnTesterGUIServiceInitialize {
public:
    // Asking for the name is recorded too, which lets a test check that OnInitialize ran before
    // the name was first needed.
    std::string Name() const override {
        Probe::journal.push_back(std::string("name ") + Title);
        return Title;
    }
    void FillContent(IElementFactory& factory) override {
        Probe::journal.push_back(std::string("fill ") + Title);
        ElementFactoryExtensions::AddLabel(factory, std::string("filled ") + Title);
    }
    void OnInitialize() override { Probe::journal.push_back(std::string("init ") + Title); }
    void OnDeinitialize() override { Probe::journal.push_back(std::string("deinit ") + Title); }
};
// Named arrays with static storage, because a string literal cannot be a template argument of
// pointer type.
constexpr char kBeta[] = "beta probe";
constexpr char kAlpha[] = "Alpha probe";
using BetaPanel = ProbePanel<kBeta>;
using AlphaPanel = ProbePanel<kAlpha>;

// Has no start or end hooks, so it leaves no trace in the journal. Its name fails while a test
// arms it.
class NamelessPanel : public ITesterGUIFoldout {
public:
    std::string Name() const override {
        if (Probe::nameThrows) throw std::runtime_error("no name today");
        return "Nameless probe";
    }
    void FillContent(IElementFactory&) override {}
};

class SlowPanel : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Slow probe"; }
    void FillContent(IElementFactory& factory) override {
        // Time passes on the fake clock without waiting. It moves before the throw, so a failing
        // fill takes time as well.
        Probe::clockMs += Probe::fillMs;
        if (Probe::fillThrows) throw std::logic_error("the panel broke");
        ElementFactoryExtensions::AddLabel(factory, "slow content");
    }
};

// A plain panel that tests hide by its class name.
class A : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "A"; }
    void FillContent(IElementFactory&) override {}
};
// Inherits even the displayed name, so its section would be titled "A" too. A test that expects no
// section "A" must hide both classes.
class B : public A {};

void RegisterProbes() {
    RegisterTesterGuiTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly("Tests.Overlay", [](::Engine::TypeRegistry::Unit& unit) {
        unit.Class<BetaPanel>("Tests.Overlay.BetaPanel").Implements<ITesterGUIFoldout>();
        unit.Class<AlphaPanel>("Tests.Overlay.AlphaPanel").Implements<ITesterGUIFoldout>();
        unit.Class<NamelessPanel>("Tests.Overlay.NamelessPanel").Implements<ITesterGUIFoldout>();
        unit.Class<SlowPanel>("Tests.Overlay.SlowPanel").Implements<ITesterGUIFoldout>();
        unit.Class<A>("Tests.Overlay.A").Implements<ITesterGUIFoldout>();
        // Registered with its base alone, not the contract, so discovery has to reach
        // ITesterGUIFoldout through A.
        unit.Class<B>("Tests.Overlay.B").Base<A>();
    });
}

// Returns the first match in the order FindAll gives, or null. The caption sits in a different
// member depending on the control, and if constexpr keeps the branches for other controls from
// being compiled for this T.
template <class T>
T* Find(UI::VisualElement& root, const std::string& text) {
    for (T* found : root.FindAll<T>()) {
        if constexpr (std::is_same_v<T, UI::ButtonElement> || std::is_same_v<T, UI::Label>) {
            if (found->text == text) return found;
        } else if constexpr (std::is_same_v<T, UI::FoldoutElement>) {
            if (found->text() == text) return found;
        } else {
            if (found->label == text) return found;
        }
    }
    return nullptr;
}

// ---- the overlay as the app has it: Core with the per-frame host, the service and the launcher ----

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        RegisterProbes();
        Probe::Reset();
        // Fill times are read from the probe's clock, so a test sets them to the millisecond.
        DocumentBinding::SetFillClockForTests([] { return Probe::clockMs; });
        ::Engine::Render::Screen::SetResolution(1000, 500);
    }
    ~OverlayTest() override {
        // Tests that fill a panel without Start leave these two pointers null; the host service
        // exists from construction and needs no check.
        if (launcher_) launcher_->Deinitialize();
        if (service_) service_->Deinitialize();
        hostService_->Deinitialize();
        Core::ResetForTests();
        // The fill clock and the platform are set for the whole process, so they are put back for
        // the tests that follow.
        DocumentBinding::SetFillClockForTests(nullptr);
        ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Desktop);
    }

    // general: the JSON of the node's general section.
    void Start(const std::string& general = R"({"useFirebaseRemoteConfig": false})", const std::string& more = "",
               std::shared_ptr<ICoreService> remote = nullptr) {
        // A test may call Start again to play a second launch of the app; emptying Core first
        // keeps services of the earlier launch from being found.
        Core::ResetForTests();
        // The text in more begins with a comma and adds sections beside the general one, such as a
        // launcherConfiguration.
        const std::string node = R"({"TesterGUIConfigNode": {"generalConfiguration": )" + general + more + "}}";
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(node)));
        hostService_->Initialize();
        service_ = std::make_shared<TesterGUIService>();
        launcher_ = std::make_shared<TesterGUILauncherService>();
        std::vector<std::shared_ptr<ICoreService>> services{hostService_, service_, launcher_};
        if (remote) services.push_back(remote);
        // Registered before Initialize runs, so a lookup through Core already finds them.
        Core::SetServices(services);
        service_->Initialize();
        launcher_->Initialize();
        // The services are initialised by hand here, so the signal that Core has finished starting
        // is raised by hand as well.
        Core::InitializationSucceeded().Raise();
        host_.Step(2);
    }
    // Every panel class but the probes listed, shown whatever its mark: discovery then finds a known set.
    void ShowOnly(const std::vector<std::string>& hidden) {
        // Call it after Start, which makes the service, and before the first Open, because the
        // panels are made then and kept for later openings.
        auto& list = service_->ConfigNode()->enabledStatusConfiguration.foldoutStatus;
        list.clear();
        const auto* contract = ::Engine::TypeRegistry::Instance().Of<ITesterGUIFoldout>();
        for (const auto* type : Utility::ReflectionUtility::GetInheritingTypes(contract, false)) {
            const bool hide = std::find(hidden.begin(), hidden.end(), type->Name()) != hidden.end();
            list.push_back({"", type->Name(), !hide, true});
        }
    }
    void Open() {
        service_->Show();
        // Show takes effect a frame later, so without this step the overlay would still be closed.
        host_.Step();
    }
    // Reads the live document, so the overlay must have been opened first.
    UI::VisualElement& Root() { return *TesterGUIDocumentHandler::Instance().Doc()->rootVisualElement(); }
    // Throws instead of returning null, so a missing section fails the test with its name rather
    // than crashing the whole run.
    UI::FoldoutElement& Section(const std::string& name) {
        auto* section = Find<UI::FoldoutElement>(Root(), name);
        if (!section) throw std::runtime_error("no section " + name);
        return *section;
    }
    std::string Status() { return service_->StatusDisplay()->Label()->text; }
    // Asks the panels for their names, which adds entries to the probes' journal; a test that
    // compares the journal exactly clears it after this.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& panel : service_->Foldouts()) names.push_back(panel->Name());
        return names;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<TesterGUIService> service_;
    std::shared_ptr<TesterGUILauncherService> launcher_;
};

// ---- start-up, showing and hiding ----

TEST_F(OverlayTest, ARememberedOpenOverlayOpensAfterStartUpAndOneClosedByItsButtonDoesNot) {
    // Stored before Start, as if an earlier run had left the overlay open.
    Prefs::SetInt(TesterGUIService::VisibilityPrefKey, 1);
    Start();
    host_.Step();
    ASSERT_TRUE(service_->IsVisible());
    // Closing by the button is the user's choice, so it is stored, unlike the hiding when Core
    // shuts down.
    Find<UI::ButtonElement>(Root(), "Close")->clicked.Raise();
    EXPECT_FALSE(service_->IsVisible());
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 0);
    EXPECT_FALSE(TesterGUIDocumentHandler::Instance().IsShowing());

    // A second launch: the preferences survive it, so the stored 0 is what it finds. Three frames
    // give a late opening the time to show itself.
    service_->Deinitialize();
    Start();
    host_.Step(3);
    EXPECT_FALSE(service_->IsVisible());
}

TEST_F(OverlayTest, ShowOpensAFrameLaterStoresAndTellsAndRepeatedCallsDoNothing) {
    Start();
    std::vector<bool> told;
    service_->OnVisibilityChanged().Add([&](bool visible) { told.push_back(visible); });
    service_->Show();
    // The call alone opens nothing; the opening waits for the next frame.
    EXPECT_FALSE(service_->IsVisible());
    host_.Step();
    ASSERT_TRUE(service_->IsVisible());
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 1);
    EXPECT_EQ(Status(), "TesterGUI started with " + std::to_string(service_->Foldouts().size()) + " foldouts.");

    // With the key removed, a repeated Show that stored again would bring it back, so its absence
    // shows that the call did nothing.
    Prefs::DeleteKey(TesterGUIService::VisibilityPrefKey);
    service_->Show();
    host_.Step();
    EXPECT_FALSE(Prefs::HasKey(TesterGUIService::VisibilityPrefKey));
    service_->Hide();
    service_->Hide();
    // Two calls to Show and two to Hide led to one report each.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    service_->Show();
    host_.Step();
    Core::Deinitialized().Raise();  // hides, and the overlay is still remembered as open
    EXPECT_FALSE(service_->IsVisible());
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 1);
}

TEST_F(OverlayTest, AStatusMessageStartsGreenAndSettlesToADimWhiteWithinHalfASecond) {
    Start();
    Open();
    service_->DisplayStatus("first");
    // A tenth of a second in, the fade has begun but is far from its end.
    host_.Step(1, 0.1f);
    auto label = service_->StatusDisplay()->Label();
    EXPECT_EQ(label->text, "first");
    EXPECT_GT(label->style.color->g, 1.0f);  // green beyond full: it stays saturated at first
    EXPECT_LT(*label->style.opacity, 1.0f);
    // Makes 0.7 seconds in all since the message, past the half second the fade may take.
    host_.StepSeconds(0.6f, 0.1f);
    EXPECT_EQ(service_->StatusDisplay()->FadePhase(), 1);
    EXPECT_EQ(label->style.color, std::optional<::Engine::Color>(::Engine::Color(1, 1, 1, 1)));
    EXPECT_FLOAT_EQ(*label->style.opacity, 0.4f);
    service_->DisplayStatus("second");
    // A new message starts the fade from the beginning, even after the last one has settled.
    EXPECT_EQ(service_->StatusDisplay()->FadePhase(), 0);
    host_.Step(1, 0.1f);
    // A tenth of a second is too short to finish a fade, so the phase must lie below 1.
    EXPECT_LT(service_->StatusDisplay()->FadePhase(), 1);
}

// ---- discovery ----

TEST_F(OverlayTest, PanelsAreMadeOnceInitialisedFirstSortedByNameAndToldOfTheEndInThatOrder) {
    Start();
    ShowOnly({"A", "B"});
    Open();
    auto names = Names();
    std::vector<std::string> sorted = names;
    // Case does not decide the order: "Alpha probe" before "beta probe" before "Slow probe".
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Alpha probe"), at("beta probe"));
    // This pair shows that case is ignored: by plain character codes the capital S would come
    // before the small b.
    EXPECT_LT(at("beta probe"), at("Slow probe"));
    const auto& j = Probe::journal;
    // find gives the first occurrence. If the panel had not been initialised, the left side would
    // be the end of the journal and the check would fail.
    EXPECT_LT(std::find(j.begin(), j.end(), "init beta probe"), std::find(j.begin(), j.end(), "name beta probe"));

    service_->Hide();
    Open();
    EXPECT_EQ(Names(), names);  // the same instances, not made again
    // Cleared so that the exact comparison below sees what the shutdown adds and nothing else.
    Probe::journal.clear();
    service_->Deinitialize();
    // The two probes with start and end hooks appear, in the sorted order; the other panels leave
    // no entry.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"deinit Alpha probe", "deinit beta probe"}));
}

TEST_F(OverlayTest, HiddenPanelsAreNamedInOneLineAndAPanelThatCannotBeNamedIsLeftOut) {
    Start();
    ShowOnly({"A", "B"});
    // Armed before the opening, which is when the panels are made and asked for their names.
    Probe::nameThrows = true;
    Open();
    // Matched up to the time taken, which differs from run to run. The hidden panels are listed by
    // class, so B appears under its own name here.
    EXPECT_TRUE(
        log_.Contains("[TesterGUI] not displaying 2 foldouts set to hidden in ConfigNode: A,  B,). Generation took "));
    EXPECT_TRUE(log_.Contains(
        "[TesterGUIService] Error while  creating foldout of type Tests.Overlay.NamelessPanel: no name today."));
    // The exception is still armed, so a nameless panel left in the list would make this call
    // throw as well.
    const auto names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Nameless probe"), 0);
    // One failing panel does not keep the others from being made.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Alpha probe"), 1);
}

// ---- binding ----

TEST_F(OverlayTest, TheStoredSplitAndScaleApplyAndTheSlidersKeepTheirRanges) {
    // Stored before Start, as a split chosen in an earlier run.
    FloatParam(DocumentBinding::LayoutScaleKey).SetValue(50);
    Start();
    Open();
    auto* view = Root().FindByName("OutputPanel");
    auto* tools = Root().FindByName("ToolbarPanel");
    EXPECT_EQ(view->style.width, std::optional<UI::Length>(UI::Length::Percent(50)));
    EXPECT_EQ(tools->style.width, std::optional<UI::Length>(UI::Length::Percent(50)));
    auto* split = dynamic_cast<UI::SliderElement*>(Root().FindByName("ConsolePosSlider"));
    EXPECT_EQ(split->lowValue(), 20);
    EXPECT_EQ(split->highValue(), 80);
    // Asks for more than the upper end. The slider stops at 80, and the clamped value is what gets
    // reported and stored, not the 95.
    split->SetValue(95);
    EXPECT_EQ(split->value(), 80);
    EXPECT_EQ(Status(), "Layout split 80");
    EXPECT_EQ(FloatParam(DocumentBinding::LayoutScaleKey).Value(), 80);

    auto* dpi = dynamic_cast<UI::SliderElement*>(Root().FindByName("ScreenScaleSlider"));
    EXPECT_EQ(dpi->lowValue(), 30);
    EXPECT_EQ(dpi->highValue(), 300);
    // Opening alone leaves the dpi at 160; it changes when the slider is moved.
    EXPECT_EQ(TesterGUIDocumentHandler::Instance().Doc()->panel().referenceDpi, 160);
    dpi->SetValue(240);
    EXPECT_EQ(TesterGUIDocumentHandler::Instance().Doc()->panel().referenceDpi, 240);
    EXPECT_EQ(Status(), "Setting dpi: 240");
}

TEST_F(OverlayTest, TheHeaderNamesTheAppAndTheBackgroundIsTheConfiguredGrey) {
    ::Engine::Application::SetProductName("Tollmere");
    ::Engine::Application::SetVersion("1.2");
    ::Engine::Application::SetIdentifier("com.example.game");
    Start();
    Open();
    // The spaces before the line break and at the end belong to the text, so the comparison
    // includes them.
    EXPECT_EQ(dynamic_cast<UI::Label*>(Root().FindByName("appHeader"))->text, "Tollmere 1.2 \ncom.example.game  ");
    // Gives the layout another frame before its sizes are read.
    host_.Step();
    const auto box = Root().FindByName("background")->layout();
    EXPECT_EQ(box.width, Root().layout().width);
    EXPECT_EQ(box.height, Root().layout().height);
    EXPECT_EQ(Root().FindByName("background")->style.backgroundColor,
              std::optional<::Engine::Color>(::Engine::Color(0.14f, 0.14f, 0.14f, 0.7f)));
}

class BrokenLayoutTest : public OverlayTest {
protected:
    // The overlay's resources from a folder of the test's own; an empty layout text: none at all.
    void StartWith(const std::string& layout) {
        // Lies in the test's own data folder, so the shipped layout is not touched.
        const auto folder = host_.dataPath() / "layouts";
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the overlay reads it.
        if (!layout.empty()) std::ofstream(folder / "Broken_Layout.json") << layout;
        // Written in both cases, so the layout is the one thing that can be missing.
        std::ofstream(folder / "Broken_Settings.json") << R"({"name": "x", "referenceDpi": 160})";
        ::Engine::Storage::Resources::SetRoot(folder);
        Start(
            R"({"useFirebaseRemoteConfig": false})",
            R"(, "displayConfiguration": {"uxmlFileName": "Broken_Layout", "panelSettingsFileName": "Broken_Settings"})");
        Open();
    }
};

TEST_F(BrokenLayoutTest, ALayoutWithoutAStatusBarFailsTheOpening) {
    // Can be loaded, but holds nothing besides a background and a close button. The opening fails
    // on the way, and the overlay must then end up closed and off the screen, not half open.
    StartWith(R"({"root": {"children": [{"name": "background"}, {"type": "Button", "name": "CloseButton"}]}})");
    EXPECT_FALSE(service_->IsVisible());
    EXPECT_TRUE(log_.Contains("[TesterGUI] Exception "));
    EXPECT_FALSE(TesterGUIDocumentHandler::Instance().IsShowing());
}

TEST_F(BrokenLayoutTest, AMissingLayoutLeavesTheOverlayClosed) {
    // The empty text writes no layout file. Two lines follow: one from the document host about the
    // load and one from the overlay about the opening.
    StartWith("");
    EXPECT_FALSE(service_->IsVisible());
    EXPECT_TRUE(log_.Contains("[TesterGUIDocumentHandler:CheckDocument] Failed to load UXML Layout."));
    EXPECT_TRUE(log_.Contains("[TesterGUI] Could not show UI Document."));
}

// ---- filling ----

TEST_F(OverlayTest, FirstExpandedPanelsFillOnlyWhenOpenedAndTheLastOneExpandedOpensAgain) {
    Start();
    Open();
    // By default a section is filled when it is first expanded, so opening the overlay has not
    // touched this one.
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "fill Alpha probe"), 0);
    Section("beta probe").SetValue(true);
    Section("beta probe").SetValue(false);
    Section("beta probe").SetValue(true);
    // Expanded twice but filled once: the content is kept while the overlay stays open.
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "fill beta probe"), 1);
    EXPECT_EQ(StringParam(DocumentBinding::FoldoutPrefKey).Value(), std::optional<std::string>("beta probe"));

    service_->Hide();
    Open();
    // The panel expanded last was remembered by its name and opens by itself.
    EXPECT_TRUE(Section("beta probe").value());
    EXPECT_FALSE(Section("Alpha probe").value());
    // The count runs over the whole test: one fill from the first opening and one from the second,
    // which starts with empty sections.
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "fill beta probe"), 2);
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "fill Alpha probe"), 0);
}

TEST_F(OverlayTest, OnOpeningEveryPanelFillsAtEveryOpeningAndAHiddenRememberedOneExpandsNothing) {
    // Remembers a panel that the configuration hides below, so no section can match it.
    StringParam(DocumentBinding::FoldoutPrefKey).SetValue(std::string("A"));
    Start(R"({"useFirebaseRemoteConfig": false, "fillContentMoment": "OnTesterGUIOpened"})");
    ShowOnly({"A", "B"});
    Open();
    service_->Hide();
    Open();
    // Two openings give two fills, though no section was expanded.
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "fill Alpha probe"), 2);
    // B shares this title, so the check holds because both classes are hidden.
    EXPECT_EQ(Find<UI::FoldoutElement>(Root(), "A"), nullptr);
    for (auto* section : Root().FindAll<UI::FoldoutElement>())
        if (section->ClassListContains("foldout-toolbar")) {
            EXPECT_FALSE(section->value()) << section->text();
        }
}

TEST_F(OverlayTest, SlowFillsAreReportedByTheirTimeAndAThrowingFillShowsItsErrorInside) {
    struct Case {
        double ms;
        const char* line;  // none: nothing logged
        bool warning;
    };
    // The cases lie on either side of two limits: between 3 and 6 ms a line starts to be logged,
    // and between 6 and 800 ms it becomes a warning.
    const std::vector<Case> cases = {
        {3, nullptr, false},
        {6, "[TesterGUI:FillContent] Foldout 'Slow probe' took 6ms to populate", false},
        {800, "[TesterGUI:FillContent] Warning : Foldout 'Slow probe' took 800ms to populate", true},
    };
    Start();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // Otherwise a line from the case before would still be found and spoil the check for
        // "took".
        log_.Clear();
        Probe::fillMs = c.ms;
        // Made by hand, apart from the service's own panels, so one fill is timed alone.
        SlowPanel panel;
        ElementFactory factory("Slow probe");
        DocumentBinding::FillContent(panel, factory);
        EXPECT_EQ(log_.Contains("took"), c.line != nullptr);
        if (c.line) {
            EXPECT_TRUE(log_.Contains(c.line));
        }
        if (c.warning) {
            EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning, c.line));
        }
    }

    Probe::fillThrows = true;
    SlowPanel panel;
    FoldoutFactory section(panel);
    // The exception does not leave this call: it is turned into labels inside the section, so one
    // broken panel cannot stop the others from being shown.
    DocumentBinding::FillContent(panel, section);
    auto& content = *section.Content();
    EXPECT_NE(Find<UI::Label>(content, "Exception when filling content:"), nullptr);
    auto* message = Find<UI::Label>(content, "the panel broke");
    // Must hold before the pointer is used on the next line.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->style.color, std::optional<::Engine::Color>(Styles::UIStyles::exceptionColor));
    EXPECT_NE(Find<UI::Label>(content, "Stack Trace"), nullptr);
    EXPECT_NE(Find<UI::ButtonElement>(content, "Copy"), nullptr);
}

// ---- the host ----

TEST_F(OverlayTest, TheBackKeyClosesTheOverlayAndTheEventSystemStepsAsideWhileItShows) {
    // Made before the overlay opens, so the opening finds it active and has something to switch
    // off.
    auto& ui = host_.CreateObject("EventSystem");
    auto* events = &ui.AddComponent<::Engine::Input::EventSystem>();
    Start();
    std::vector<bool> told;
    service_->OnVisibilityChanged().Add([&](bool visible) { told.push_back(visible); });
    Open();
    EXPECT_FALSE(events->isActiveAndEnabled());
    ::Engine::Input::InputInjection::Key("escape", true);
    // Press and release get a frame each, so both are there to be read when input is polled.
    host_.Step();
    ::Engine::Input::InputInjection::Key("escape", false);
    host_.Step();
    EXPECT_FALSE(service_->IsVisible());
    // The back key counts as closing by the user, so the overlay is remembered as closed.
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // The event system that was switched off for the overlay is active again afterwards.
    EXPECT_TRUE(events->isActiveAndEnabled());

    Open();
    ::Engine::Object::Destroy(ui);
    // Lets the destruction finish, so the overlay finds its event system gone when it closes.
    host_.Step();
    service_->Hide();
    EXPECT_TRUE(
        log_.Contains("[TesterGUI] The event system was destroyed while the overlay was open; creating a new one."));
    // Without a replacement the app's own screens would get no input after the overlay closes.
    EXPECT_NE(::Engine::Input::EventSystem::current(), nullptr);
}

TEST_F(OverlayTest, ASecondHostRemovesItselfAndTheWarningShowsWhileAnEventSystemIsActive) {
    Start();
    Open();
    auto& second = host_.CreateObject("Another");
    second.AddComponent<UI::DocumentComponent>();
    // The first host already exists at this point, so this one is surplus.
    second.AddComponent<TesterGUIDocumentHandler>();
    host_.Step(2);
    // The component goes but its object stays, which is why it can still be asked.
    EXPECT_EQ(second.GetComponent<TesterGUIDocumentHandler>(), nullptr);

    auto* warning = dynamic_cast<UI::ButtonElement*>(Root().FindByName("EventSystemActive"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->style.display, std::optional<UI::DisplayStyle>(UI::DisplayStyle::None));
    // Added while the overlay is open, so the step that switches event systems off at the opening
    // has missed it.
    auto& ui = host_.CreateObject("LateEvents");
    auto& events = ui.AddComponent<::Engine::Input::EventSystem>();
    // Gives the overlay time to notice the newcomer; the warning is not expected at once.
    host_.StepSeconds(0.6f);
    EXPECT_EQ(warning->style.display, std::optional<UI::DisplayStyle>(UI::DisplayStyle::Flex));
    warning->clicked.Raise();
    EXPECT_FALSE(events.isActiveAndEnabled());
    // The warning disappears with the click itself, without waiting for another frame.
    EXPECT_EQ(warning->style.display, std::optional<UI::DisplayStyle>(UI::DisplayStyle::None));
}

TEST_F(OverlayTest, AnOpenButtonOpensTheOverlayOnClickOrAtOnce) {
    Start();
    auto& object = host_.CreateObject("OpenButton");
    auto& button = object.AddComponent<UI::Button>();
    auto& opener = object.AddComponent<Launcher::OpenTesterGUIButton>();
    (void)opener;
    // Lets the button component start. Being in the scene must not open the overlay by itself.
    host_.Step(2);
    EXPECT_FALSE(service_->IsVisible());
    button.onClick.Raise();
    // A click goes through the same delayed opening as Show, so it needs a frame.
    host_.Step();
    EXPECT_TRUE(service_->IsVisible());

    service_->Hide();
    auto& eager = host_.CreateObject("EagerButton");
    eager.AddComponent<UI::Button>();
    // Set before the next step, so the component finds it true when it starts.
    eager.AddComponent<Launcher::OpenTesterGUIButton>().openOnStart = true;
    host_.Step(2);
    EXPECT_TRUE(service_->IsVisible());
}

// ---- the launcher ----

class LauncherTest : public OverlayTest {
protected:
    // Corners of a 1000 x 500 screen with squares of 0.2: inside each, and the middle.
    static Vector2 At(ScreenCorner corner) {
        // Squares of 0.2 measure 200 by 100 on this screen, so a point 50 in from both edges lies
        // well inside. The y axis grows upwards: the top corners are at 450.
        switch (corner) {
            case ScreenCorner::TopLeft: return {50, 450};
            case ScreenCorner::TopRight: return {950, 450};
            case ScreenCorner::BottomRight: return {950, 50};
            case ScreenCorner::BottomLeft: return {50, 50};
            case ScreenCorner::None: break;
        }
        return {500, 250};
    }
    void Press(ScreenCorner corner) {
        ::Engine::Input::InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, true, At(corner));
        host_.Step(2);  // the press resets; held a frame, it counts where it is
    }
    void Drag(ScreenCorner corner) {
        ::Engine::Input::InputInjection::MouseMove(At(corner));
        host_.Step();
    }
    // Releases in the middle of the screen, so the release does not count as a visit to a corner.
    void Lift() {
        ::Engine::Input::InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, false,
                                                     At(ScreenCorner::None));
        host_.Step();
    }
    // Leaves the button held down, so a test calls Lift afterwards. The list must not be empty, as
    // its first corner is where the press lands.
    void Path(const std::vector<ScreenCorner>& corners) {
        Press(corners.front());
        for (std::size_t i = 1; i < corners.size(); ++i) Drag(corners[i]);
    }
    static constexpr ScreenCorner TL = ScreenCorner::TopLeft, TR = ScreenCorner::TopRight,
                                  BR = ScreenCorner::BottomRight, BL = ScreenCorner::BottomLeft,
                                  Mid = ScreenCorner::None;
};

TEST_F(LauncherTest, OneDragThroughTheFiveCornersOpensTheOverlayAndWrongTurnsRestart) {
    struct Case {
        const char* name;
        std::vector<std::vector<ScreenCorner>> drags;  // each a new press
        bool opens;
    };
    // The gesture expects TL, TR, BR, BL, TL within one press. Carrying on after a lift begins at
    // BR, which is no first corner. Entering TR a second time comes where BR is due, and so does
    // BR where TR is due; both restart the sequence, and the TL at the end is then just its first
    // step. The middle of the screen is neutral.
    const std::vector<Case> cases = {
        {"straight round", {{TL, TR, BR, BL, TL}}, true},
        {"through the middle", {{TL, Mid, TR, Mid, BR, Mid, BL, Mid, TL}}, true},
        {"lifted half-way, started again", {{TL, TR, BR}, {TL, TR, BR, BL, TL}}, true},
        {"lifted half-way, carried on", {{TL, TR}, {BR, BL, TL}}, false},
        {"back into the same corner", {{TL, TR, Mid, TR, BR, BL, TL}}, false},
        {"a wrong corner", {{TL, BR, BL, TL}}, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& drag : c.drags) {
            Path(drag);
            Lift();
        }
        // Gives the opening its extra frame before the check, also where none is expected.
        host_.Step();
        EXPECT_EQ(service_->IsVisible(), c.opens);
        // Closes the overlay so that the next case starts from the same state.
        service_->Hide();
    }
}

TEST_F(LauncherTest, ATouchCountsOnlyWhenItMovesAndTheSquaresFollowTheScreen) {
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Android);
    // With 0.5 the four squares cover half the width and half the height each and meet at 500,
    // 250.
    Start(R"({"useFirebaseRemoteConfig": false})", R"(, "launcherConfiguration": {"cornerSize": 0.5})");
    EXPECT_EQ(launcher_->CornerOf({499, 251}), ScreenCorner::TopLeft);
    // This point lies on the border of all four squares; the top left one wins.
    EXPECT_EQ(launcher_->CornerOf({500, 250}), ScreenCorner::TopLeft);  // the bounds belong to the corner
    EXPECT_EQ(launcher_->CornerOf({501, 249}), ScreenCorner::BottomRight);

    using ::Engine::Input::InputInjection;
    // Begins inside the top left square and then rests for three frames, which must not count.
    InputInjection::TouchDown(0, {100, 400});
    host_.Step(3);
    EXPECT_EQ(launcher_->CurrentSequenceIndex(), 0);
    InputInjection::TouchMove(0, {110, 410});
    host_.Step();
    // Ten pixels of movement are enough, though the finger stays in the same square.
    EXPECT_EQ(launcher_->CurrentSequenceIndex(), 1);
    InputInjection::TouchUp(0, {110, 410});
    host_.Step();

    ::Engine::Render::Screen::SetResolution(500, 1000);
    host_.Step();
    EXPECT_EQ(launcher_->CornerOf({400, 100}), ScreenCorner::BottomLeft);  // still the old squares
    host_.Step();
    // With 500 by 1000 the squares are 250 wide and 500 high, so x = 400 has moved to the right
    // half. The launcher takes up the new size one frame late.
    EXPECT_EQ(launcher_->CornerOf({400, 100}), ScreenCorner::BottomRight);
}

TEST_F(LauncherTest, ASequenceOfTwoCornersLeavesTheGestureOffWithALine) {
    // Replaces the default sequence of five corners with one that is too short to be accepted.
    Start(R"({"useFirebaseRemoteConfig": false})",
          R"(, "launcherConfiguration": {"sequence": ["TopLeft", "TopRight"]})");
    EXPECT_FALSE(launcher_->IsActive());
    EXPECT_TRUE(log_.Contains("[TesterGUILauncherService] Not starting, sequence too short"));
    // Runs through the configured pair twice, to show that nothing is listening.
    Path({TL, TR, TL, TR});
    Lift();
    host_.Step();
    EXPECT_FALSE(service_->IsVisible());
}

TEST_F(LauncherTest, TheRemoteSwitchDecidesOverTheLocalOne) {
    struct Case {
        const char* remote;
        bool locallyOff;
        bool active;
    };
    // In both cases the remote value contradicts the local one, so the outcome tells which of them
    // was followed.
    for (const Case& c : {Case{"false", false, false}, Case{"true", true, true}}) {
        SCOPED_TRACE(c.remote);
        auto remote = std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
        // The answer is there at once, so the frames in Start are enough and nothing has to be
        // waited for.
        remote->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(
            Firebase::RemoteConfigValues{{"testergui_enabled", c.remote}});
        // Leaves out useFirebaseRemoteConfig, which the other tests set to false to keep the
        // remote switch out of play.
        Start(c.locallyOff ? R"({"disableTesterGUI": true})" : "{}", "", remote);
        EXPECT_EQ(launcher_->IsActive(), c.active);
        // Shut down inside the loop, because the next Start replaces both pointers and the
        // fixture's destructor sees the last pair alone.
        launcher_->Deinitialize();
        service_->Deinitialize();
    }
}

TEST_F(LauncherTest, ASwitchedOffOverlayHasNoGesture) {
    Start(R"({"useFirebaseRemoteConfig": false, "disableTesterGUI": true})");
    EXPECT_FALSE(launcher_->IsActive());
    // The same path that opens the overlay when the gesture is on.
    Path({TL, TR, BR, BL, TL});
    Lift();
    host_.Step();
    EXPECT_FALSE(service_->IsVisible());
}

// ---- built-in panels ----

class BuiltInPanelTest : public OverlayTest {
protected:
    template <class Panel>
    UI::VisualElement& Fill(Panel& panel) {
        // Each fill gets a fresh section. The vector holds pointers, so growing it does not move
        // earlier sections and the references returned stay valid until the test ends.
        sections_.push_back(std::make_shared<FoldoutFactory>(panel));
        // Called directly and not through DocumentBinding, so an exception from the panel reaches
        // the test instead of becoming labels.
        panel.FillContent(*sections_.back());
        return *sections_.back()->Content();
    }
    std::vector<std::shared_ptr<FoldoutFactory>> sections_;
};

TEST_F(BuiltInPanelTest, AppInfoLeavesOutAnEmptyInstallerAndNamesAnUnknownMemorySize) {
    Foldouts::BasicAppInfoFoldout info;
    ::Engine::Application::SetInstallerName("");
    ::Engine::SystemInfo::SetGraphicsMemorySizeMB(0);
    auto& without = Fill(info);
    // Looks for the prefix alone, so a line with an empty value after it would fail as well.
    for (auto* label : without.FindAll<UI::Label>()) EXPECT_FALSE(label->text.starts_with("Installer: "));
    // A size of 0 means the device did not report one, and so does a negative number, as the last
    // check shows.
    EXPECT_NE(Find<UI::Label>(without, "Unknown"), nullptr);

    ::Engine::Application::SetInstallerName("com.android.vending");
    ::Engine::SystemInfo::SetGraphicsMemorySizeMB(2048);
    // A second fill of the same panel reads the values again and writes them to a new section; the
    // first one keeps its old labels.
    auto& with = Fill(info);
    EXPECT_NE(Find<UI::Label>(with, "Installer: com.android.vending"), nullptr);
    EXPECT_NE(Find<UI::Label>(with, "2048 MB"), nullptr);
    EXPECT_EQ(Foldouts::BasicAppInfoFoldout::GraphicsMemoryText(-1), "Unknown");
}

TEST_F(BuiltInPanelTest, TheTimeSlidersAndButtonsSetTheEngineAndOnlyTheSliderRewritesItsLabel) {
    // The overlay has to be open here because the last check reads its status line.
    Start();
    Open();
    Foldouts::TimeFoldout time;
    auto& content = Fill(time);
    auto* scale = Find<UI::SliderElement>(content, "Time Scale:");
    scale->SetValue(0.5f);
    EXPECT_EQ(::Engine::Time::timeScale(), 0.5f);
    EXPECT_NE(Find<UI::Label>(content, "Time scale: 0.5"), nullptr);
    Find<UI::ButtonElement>(content, "Time Scale=2")->clicked.Raise();
    // The button sets the engine and moves the slider along with it, but the label still says 0.5,
    // since the slider's own handler is what rewrites it.
    EXPECT_EQ(::Engine::Time::timeScale(), 2);
    EXPECT_EQ(scale->value(), 2);
    EXPECT_NE(Find<UI::Label>(content, "Time scale: 0.5"), nullptr);

    auto* rate = Find<UI::SliderElement>(content, "Target Frame Rate");
    EXPECT_EQ(rate->value(), 60);
    rate->SetValue(42.7f);
    // The fraction is cut off, not rounded: 42.7 gives 42, and the slider is set back to that
    // whole number.
    EXPECT_EQ(::Engine::Application::targetFrameRate(), 42);
    EXPECT_EQ(rate->value(), 42);
    EXPECT_NE(Find<UI::Label>(content, "Target Frame Rate =42"), nullptr);
    EXPECT_EQ(Status(), "Set target frame rate = 42 ");
}

// A scene component that is also a tunable parameter, so the panel can find it among the scene's
// objects.
class TunableNumber : public ::Engine::SceneBehaviour, public ICustomParameter {
public:
    // Starts above the upper end of its range of 0 to 10, so that the clamping can be seen.
    float value = 12;
    std::string ParameterName() const override { return "Speed"; }
    float Value() const override { return value; }
    void SetValue(float v) override { value = v; }
    Vector2 Range() const override { return {0, 10}; }
};

TEST_F(BuiltInPanelTest, CustomParametersClampAValueAboveTheRangeAndSayWhenThereAreNone) {
    Foldouts::CustomParameters parameters;
    auto& none = Fill(parameters);
    EXPECT_NE(Find<UI::Label>(none, "No custom parameter listeners found \n Add ParameterReceiver to the scene"),
              nullptr);
    EXPECT_FALSE(Find<UI::Label>(none, "No custom parameter listeners found \n Add ParameterReceiver to the scene")
                     ->isDisplayed());

    // Added after the first fill: the panel searches the scene again when it is filled anew.
    auto& tunable = host_.CreateObject("Van").AddComponent<TunableNumber>();
    auto& content = Fill(parameters);
    EXPECT_NE(Find<UI::Label>(content, "[Van] Speed"), nullptr);
    // Filling alone has brought the 12 down to 10, and on the object itself, not just on the
    // slider.
    EXPECT_EQ(tunable.value, 10);
    // The slider carries the bare name, while the label above also names the object.
    Find<UI::SliderElement>(content, "Speed")->SetValue(4);
    EXPECT_EQ(tunable.value, 4);
}

TEST_F(BuiltInPanelTest, CleanupReportsWhatReallyHappenedAndCrashesOnTheMainAndroidThread) {
    Prefs::SetInt("some key", 3);
    Foldouts::CleanupFoldout cleanup;
    auto& content = Fill(cleanup);
    // Each action has a section of its own with a button of the same caption, so the search starts
    // at the section. A failed ASSERT leaves this lambda alone, and the test goes on after it.
    const auto confirm = [&](const std::string& name) {
        auto* section = Find<UI::FoldoutElement>(content, name);
        ASSERT_NE(section, nullptr);
        Find<UI::ButtonElement>(*section, "Confirm")->clicked.Raise();
    };
    confirm("Clear Player Prefs");
    EXPECT_FALSE(Prefs::HasKey("some key"));

    // The hook collects the simulated crash, so the test can look at it.
    std::vector<::Engine::Android::UncaughtException> crashes;
    ::Engine::Android::SimulatedDevice::SetUncaughtExceptionHook([&](const auto& e) { crashes.push_back(e); });
    confirm("CrashTest");
    EXPECT_TRUE(log_.Contains("[Cleanup] Starting crash test (Android only)"));
    // Must hold before the first element is read below.
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0].threadName, "main");
    EXPECT_EQ(crashes[0].exceptionClass, "java.lang.Exception");
    EXPECT_EQ(crashes[0].message, "This is a test crash, ignore.");

    const auto folder = host_.dataPath() / "doomed";
    // A file in a nested folder makes sure that the deletion goes all the way down.
    std::filesystem::create_directories(folder / "inner");
    std::ofstream(folder / "inner" / "file.txt") << "x";
    EXPECT_EQ(Foldouts::CleanupFoldout::ClearFolder(folder.string()),
              "Deleted " + folder.string() + " and everything in it");
    EXPECT_FALSE(std::filesystem::exists(folder));
    // A folder inside a folder that may not be changed stays, and says so.
    std::filesystem::create_directories(folder / "inner");
    // On POSIX systems an entry can be removed when its parent folder is writable, so taking the
    // write permission from the outer folder protects the inner one.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string result = Foldouts::CleanupFoldout::ClearFolder((folder / "inner").string());
    // Given back before the checks, so the folder can be cleaned up whatever they find.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // A superuser is not bound by permissions: run that way, the folder is gone and there is no
    // failure message to check.
    if (std::filesystem::exists(folder / "inner")) {
        EXPECT_TRUE(result.starts_with("Could not delete ")) << result;
    }
}

TEST_F(BuiltInPanelTest, CoreReinitTakesTheSdkDownAndStartsItAgain) {
    Start();
    Foldouts::CleanupFoldout cleanup;
    auto& content = Fill(cleanup);
    int deinitialized = 0;
    // Added after Start, so the reset that Start performs is not counted.
    Core::Deinitialized().Add([&] { ++deinitialized; });
    // The section belongs to the test and not to the overlay, so it outlives the shutdown that
    // this click sets off.
    Find<UI::ButtonElement>(content, "Core Reinit")->clicked.Raise();
    // Gives the restart a few frames to run before the result is checked.
    host_.Step(3);
    EXPECT_TRUE(log_.Contains("Re-initializing Core"));
    // Exactly one shutdown: a restart that took the SDK down twice would fail here.
    EXPECT_EQ(deinitialized, 1);
}

}  // namespace
}  // namespace Vantorin::TesterGUI
