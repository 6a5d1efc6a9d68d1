// The overlay's diagnostic tools: the FPS graph (history, painting, labels, service and panel), the
// scene inspectors and the module versions panel with its report, on the fake clock and a local server.
#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/MissingComponent.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/storage/Preferences.h"
#include "platform/core/Clipboard.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImmediateGui.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/ComponentFoldouts.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/tester/overlay/FpsCounterFoldout.h"
#include "sdk/tester/overlay/InspectorFoldout.h"
#include "sdk/tester/overlay/ModuleInfoFoldout.h"
#include "sdk/tester/overlay/VersionChecker.h"
#include "sdk/tester/overlay/FpsCounterService.h"
#include "sdk/tester/overlay/FpsGraphDisplayer.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUIService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

namespace UI = ::Engine::UI;
using ::Engine::Color;
using ::Engine::Color32;
using Prefs = ::Engine::Storage::Preferences;

// Compares each edge with a small tolerance, because the rectangles come from multiplying
// fractions by the screen size in floating point.
void ExpectRect(const ::Engine::Rect& actual, const ::Engine::Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

// Returns the first exact match or null. Buttons, labels and foldouts are matched on their text,
// other controls on their label. Nothing is trimmed, so a title such as "Depot " needs its
// trailing space.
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

// ---- the graph on its own: default settings, a 240-slot history ----

class FpsGraphTest : public ::testing::Test {
protected:
    FpsGraphTest() { ::Engine::Render::Screen::SetResolution(1000, 500); }
    // A repaint is due once a tenth of a second has passed since the last.
    void Repaint() {
        host_.Step(1, 0.2f);
        graph_->RedrawTexture();
    }
    // Rows from the bottom of column x painted in colour.
    int RowsOf(int x, const Color& color) const {
        // Counts upward from row 0 and stops at the first pixel of another colour, so a bar with a
        // gap is counted only up to the gap. The height is tested first to keep GetPixel inside
        // the texture.
        int rows = 0;
        while (rows < graph_->Texture().height() && graph_->Texture().GetPixel(x, rows) == color) ++rows;
        return rows;
    }
    // Scales the alpha by the opacity and drops the fraction: 255 becomes 153, and 153 becomes 91.
    // Expected colours must be cut the same way, because the tests compare them exactly.
    static Color Faded(Color32 c, float opacity = 0.6f) {
        return Color(Color32{c.r, c.g, c.b, static_cast<std::uint8_t>(opacity * c.a)});
    }

    ::Engine::Testing::TestHost host_;
    // The graph shares these settings and this history with the fixture, so a test feeds samples
    // through buffer_ and then looks at the texture.
    std::shared_ptr<FPSCounterSettings> settings_ = std::make_shared<FPSCounterSettings>();
    std::shared_ptr<FrameTimeBuffer> buffer_ = std::make_shared<FrameTimeBuffer>(240);
    std::shared_ptr<FpsGraphDisplayer> graph_ = std::make_shared<FpsGraphDisplayer>(settings_, buffer_);
    Color plot_ = Faded({0, 255, 0, 255});
    Color marker_ = Faded({229, 51, 51, 255});
};

TEST_F(FpsGraphTest, ABarGrowsFromThreeRowsAtNinetyFramesASecondAndFillsTheTextureJustPastATenth) {
    struct Case {
        float frameTime;
        int rows;
    };
    for (const Case c : {Case{1.0f / 90, 3}, Case{0.1f, 39}, Case{0.102f, 40}, Case{0.02f, 7}}) {
        SCOPED_TRACE(c.frameTime);
        // Emptying the history sends each sample to column 0, where the rows are counted. Without
        // it the second case would land in column 1.
        buffer_->Clear();
        buffer_->Add(c.frameTime);
        Repaint();
        // A frame of 1/90 s gives 3 rows, 0.1 s gives 39, and 0.102 s reaches all 40 rows of the
        // texture.
        EXPECT_EQ(RowsOf(0, plot_), c.rows);
    }
}

TEST_F(FpsGraphTest, AMarkerPaintsAllButTheTopRowAndIsNoSample) {
    buffer_->Add(0.02f);
    // The marker takes a slot in the history like a frame does, so it is painted in column 1,
    // between the two samples.
    buffer_->Add(FpsGraphDisplayer::specialMarkerValue);
    buffer_->Add(0.03f);
    Repaint();
    EXPECT_EQ(RowsOf(1, marker_), 39);
    EXPECT_NE(graph_->Texture().GetPixel(1, 39), marker_);
    // The marker does not count towards the lowest and highest frame time.
    EXPECT_EQ(buffer_->GetMinMaxFromRange(), std::make_pair(0.02f, 0.03f));
    // In the average the marker adds nothing but still takes a place: 0.02 + 0 + 0.03, divided by
    // 3.
    EXPECT_FLOAT_EQ(buffer_->GetAverageFrameTime(3), 0.05f / 3);
    EXPECT_FLOAT_EQ(buffer_->GetAverageFrameTime(4), 0.05f / 4);  // older than the history counts as 0
    EXPECT_FLOAT_EQ(buffer_->GetAverageFrameTime(0), 0.03f);      // at least one frame
}

TEST_F(FpsGraphTest, EmptyColumnsStayBackgroundUntilTheRingTurnsThenTheNewestIsRightmost) {
    // Five samples fill columns 0 to 4, so column 5 is the first that must still show plain
    // background.
    for (int i = 0; i < 5; ++i) buffer_->Add(0.05f);
    Repaint();
    EXPECT_GT(RowsOf(4, plot_), 0);
    EXPECT_EQ(RowsOf(5, plot_), 0);
    EXPECT_EQ(graph_->Texture().GetPixel(5, 0), Faded({31, 102, 77, 153}));

    // With these 241 samples the history has received 246 for 240 slots, so it has wrapped. The
    // newest, 0.1 s, belongs in the last column with 39 rows, and its neighbour at 1/90 s has 3.
    for (int i = 0; i < 240; ++i) buffer_->Add(1.0f / 90);
    buffer_->Add(0.1f);
    Repaint();
    EXPECT_EQ(RowsOf(239, plot_), 39);
    EXPECT_EQ(RowsOf(238, plot_), 3);
}

// The history is empty, so no bar hides the pattern. Row 0 shows the column colours, while rows 12
// and 24 must be guide colour in every column, the grey one included.
TEST_F(FpsGraphTest, TheBackgroundHasStripesEveryFifteenColumnsAGreyColumnAndTwoGuideRows) {
    Repaint();
    const Color background = Faded({31, 102, 77, 153}), stripe = Faded({102, 128, 128, 153}),
                guide = Faded({51, 178, 178, 128});
    const auto& texture = graph_->Texture();
    for (int x = 0; x < 240; ++x) {
        SCOPED_TRACE(x);
        // Stripes fall on columns 0, 15, 30 and so on up to 225. Column 238 is no multiple of 15
        // and is grey, with a colour the opacity does not fade.
        const Color expected = x == 238 ? Color(Color32{128, 128, 128, 128}) : x % 15 == 0 ? stripe : background;
        EXPECT_EQ(texture.GetPixel(x, 0), expected);
        EXPECT_EQ(texture.GetPixel(x, 12), guide);
        EXPECT_EQ(texture.GetPixel(x, 24), guide);
    }
    // Point filtering keeps the painted pixels sharp when the small texture is stretched over the
    // screen.
    EXPECT_EQ(texture.filter, UI::PixelTexture::Filter::Point);
}

TEST_F(FpsGraphTest, LabelsNameTheLowAndHighRatesAndTheSmoothedCurrentOneAndBuildWithoutSamples) {
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("en-US"));
    // The labels follow the current culture, so it is fixed for this test and put back at the end.
    // A frame of 16.6 ms rounds to 17 ms, and 1 / 0.0166 gives 60.2 frames a second.
    for (int i = 0; i < 20; ++i) buffer_->Add(0.0166f);
    Repaint();
    EXPECT_EQ(graph_->LowHighText(), "Low: 17ms/60.2 FPS High: 17ms/60.2 FPS");
    EXPECT_EQ(graph_->CurrentText(), "Current average  60.2 FPS last time 17ms ");

    buffer_->Clear();
    // Without samples the range comes back inverted, its low end above its high end. The labels
    // must cope with that and still be built.
    EXPECT_EQ(buffer_->GetMinMaxFromRange(), std::make_pair(2147483648.0f, -2147483648.0f));
    Repaint();
    EXPECT_TRUE(graph_->LowHighText().starts_with("Low: ")) << graph_->LowHighText();
    // A frame time of zero has no rate, so both helpers return "NaN" as text.
    EXPECT_EQ(FpsGraphDisplayer::Milliseconds(0), "NaN");
    EXPECT_EQ(FpsGraphDisplayer::FramesPerSecond(0), "NaN");
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::InvariantCulture());
}

TEST_F(FpsGraphTest, RepaintsComeAtMostOncePerTenthOfAnUnscaledSecond) {
    ::Engine::Time::SetTimeScale(0);
    // Time is frozen at this point. The graph must go on repainting, which it can do only by
    // measuring unscaled time.
    buffer_->Add(0.05f);
    Repaint();
    // The texture's version tells whether a repaint took place, without comparing pixels.
    const auto painted = graph_->Texture().version();
    buffer_->Add(0.05f);
    // Only 0.05 s have passed since the last paint, so this redraw must be skipped. The next step
    // brings the total to 0.11 s, past the tenth, and the texture changes.
    host_.Step(1, 0.05f);
    graph_->RedrawTexture();
    EXPECT_EQ(graph_->Texture().version(), painted);
    host_.Step(1, 0.06f);
    graph_->RedrawTexture();
    EXPECT_NE(graph_->Texture().version(), painted);
    ::Engine::Time::SetTimeScale(1);
}

// ---- the service and its panel in Core, with the overlay ----

class FpsServiceTest : public ::testing::Test {
protected:
    // The types are registered before any service starts, because the overlay looks its panels up
    // in the registry. The round screen size turns fractions into whole pixels.
    FpsServiceTest() {
        RegisterTesterGuiTypes();
        ::Engine::Render::Screen::SetResolution(1000, 500);
    }
    // Takes the services down in the reverse of the order Start brings them up, and clears Core
    // last, so none of them outlives its place in Core's state into the next test.
    ~FpsServiceTest() override {
        fps_->Deinitialize();
        overlay_->Deinitialize();
        hostService_->Deinitialize();
        Core::ResetForTests();
    }
    // The argument is pasted into the configuration as it stands, so it must be a complete JSON
    // object. Remote configuration is switched off there, which keeps the start-up from depending
    // on a remote answer.
    void Start(const std::string& fpsSettings = "{}") {
        Core::ResetForTests();
        const std::string node = R"({"TesterGUIConfigNode": {"generalConfiguration": {"useFirebaseRemoteConfig": false},
            "fpsCounterSettings": )" +
                                 fpsSettings + "}}";
        // The configuration has to be in place before the services start: the overlay keeps the
        // first node it gets, even a default one.
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(node)));
        hostService_->Initialize();
        Core::SetServices({hostService_, overlay_, fps_});
        overlay_->Initialize();
        fps_->Initialize();
        // The services are initialised by hand here, so the event that the overlay waits for has
        // to be raised by hand too. The frame after it lets work started by the event go on.
        Core::InitializationSucceeded().Raise();
        host_.Step();
    }
    // Runs one frame and counts the textures drawn through the immediate GUI in it. A graph hooked
    // up twice would give 2.
    int GraphDrawsLastFrame() {
        host_.Step();
        return static_cast<int>(UI::ImmediateGui::RecordOf(UI::GuiElementKind::Texture).size());
    }
    // The section owns the elements, so it is kept in the fixture; the returned reference is good
    // until the next fill.
    UI::VisualElement& FillPanel() {
        section_ = std::make_shared<FoldoutFactory>(panel_);
        panel_.FillContent(*section_);
        return *section_->Content();
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<TesterGUIService> overlay_ = std::make_shared<TesterGUIService>();
    std::shared_ptr<FpsCounterService> fps_ = std::make_shared<FpsCounterService>();
    Foldouts::FpsCounterFoldout panel_;
    std::shared_ptr<FoldoutFactory> section_;
};

TEST_F(FpsServiceTest, ShowingTwiceDrawsOnceAtTheStoredOrBottomEdgesAndTheOverlayMovesTheGraph) {
    Start();
    // The second call finds the graph already shown and must not add a second drawing.
    fps_->SetVisbile(true);
    fps_->SetVisbile(true);
    EXPECT_EQ(GraphDrawsLastFrame(), 1);
    EXPECT_FLOAT_EQ(fps_->displayer->XStart(), 0.02f);
    EXPECT_FLOAT_EQ(fps_->displayer->XEnd(), 0.98f);
    EXPECT_FLOAT_EQ(fps_->displayer->YStart(), 0.86f);
    EXPECT_FLOAT_EQ(fps_->displayer->YEnd(), 0.95f);
    // On 1000 by 500 pixels the edges give x 0.02 * 1000 = 20, y 0.86 * 500 = 430, width 0.96 *
    // 1000 = 960 and height 0.09 * 500 = 45.
    ExpectRect(fps_->displayer->CurrentRect(), ::Engine::Rect(20, 430, 960, 45));

    overlay_->SetFPSPosition(::Engine::Rect(0.1f, 0.2f, 0.5f, 0.1f));
    ExpectRect(fps_->displayer->CurrentRect(), ::Engine::Rect(100, 100, 500, 50));
    overlay_->HideFPSCounter();
    EXPECT_EQ(GraphDrawsLastFrame(), 0);

    // Written to the preferences while the graph is hidden. Showing it again must read the stored
    // edges instead of keeping the rectangle set through the overlay.
    FloatParam(FpsCounterService::YStartKey).SetValue(0.5f);
    overlay_->ShowFPSCounter();
    EXPECT_FLOAT_EQ(fps_->displayer->YStart(), 0.5f);
    overlay_->PlaceFPSMarker("here");
    EXPECT_EQ(fps_->samples->GetLastValue(), FpsGraphDisplayer::specialMarkerValue);
}

TEST_F(FpsServiceTest, WithoutBackgroundCaptureTheHistoryStartsAtTheFirstOpeningAndGoesOnAfterItHides) {
    Start(R"({"captureInTheBackground": false})");
    // Five frames pass without an opening and leave no sample, so the next count can come only
    // from the overlay having been shown.
    host_.Step(5);
    EXPECT_EQ(fps_->samples->Count(), 0);
    // Show does not take effect at once, because the overlay opens a frame after its document is
    // attached. Hence the steps and the check before Hide.
    overlay_->Show();
    host_.Step(2);
    ASSERT_TRUE(overlay_->IsVisible());
    overlay_->Hide();
    const int counted = fps_->samples->Count();
    EXPECT_GT(counted, 0);
    // Three more frames must add exactly three samples, which shows that capture goes on although
    // the overlay is hidden again.
    host_.Step(3, 0.02f);
    EXPECT_EQ(fps_->samples->Count(), counted + 3);
    EXPECT_FLOAT_EQ(fps_->samples->GetLastValue(), 0.02f);
}

TEST_F(FpsServiceTest, ASmallOrZeroSizedHistoryStillPaints) {
    struct Case {
        const char* settings;
        int width, height;
        bool warned;
    };
    // The sample count becomes the texture's width, so 8 samples give 8 columns and the height
    // stays at 40. A count of 0 and a height of -3 are both raised to 1, with a warning.
    for (const Case c : {Case{R"({"sampleCount": 8})", 8, 40, false},
                         Case{R"({"sampleCount": 0, "textureHeight": -3})", 1, 1, true}}) {
        SCOPED_TRACE(c.settings);
        // Each case needs a new service because the settings are applied at its start. On the
        // first pass this one has never been initialised, so Deinitialize has to put up with that.
        fps_->Deinitialize();
        fps_ = std::make_shared<FpsCounterService>();
        // Cleared so that a warning from an earlier case is not taken for one of this case; the
        // comparison below also checks that the small history gives none.
        log_.Clear();
        Start(c.settings);
        fps_->SetVisbile(true);
        host_.StepSeconds(0.5f);
        ASSERT_NE(fps_->texture(), nullptr);
        EXPECT_EQ(fps_->texture()->width(), c.width);
        EXPECT_EQ(fps_->texture()->height(), c.height);
        EXPECT_EQ(log_.Contains("is below 1; using 1."), c.warned);
        EXPECT_GT(fps_->samples->Count(), 0);
    }
}

TEST_F(FpsServiceTest, ThePanelSwitchesItsButtonsInTurnAndTruncatesTheTargetFrameRate) {
    Start();
    auto& content = FillPanel();
    // The position sliders start at the top rectangle and apply it at once.
    EXPECT_FLOAT_EQ(fps_->displayer->YEnd(), 0.12f);
    auto* show = Find<UI::ButtonElement>(content, "Show Fps Counter");
    auto* hide = Find<UI::ButtonElement>(content, "Hide Fps Counter");
    ASSERT_TRUE(show && hide);
    // Just one of the two buttons can be pressed at a time, depending on whether the graph is
    // showing.
    EXPECT_TRUE(show->enabledSelf());
    EXPECT_FALSE(hide->enabledSelf());
    show->clicked.Raise();
    EXPECT_TRUE(fps_->IsVisible());
    EXPECT_FALSE(show->enabledSelf());
    EXPECT_TRUE(hide->enabledSelf());
    hide->clicked.Raise();
    EXPECT_FALSE(fps_->IsVisible());
    EXPECT_TRUE(show->enabledSelf());

    auto* rate = Find<UI::SliderElement>(content, "Target Frame Rate");
    // 37.6 is cut to 37, not rounded to 38, and the slider itself moves to the value the engine
    // took.
    rate->SetValue(37.6f);
    EXPECT_EQ(::Engine::Application::targetFrameRate(), 37);
    EXPECT_EQ(rate->value(), 37);

    Find<UI::ButtonElement>(content, "Position on Bottom")->clicked.Raise();
    EXPECT_FLOAT_EQ(fps_->displayer->YStart(), 0.86f);
    // Read by a new holder, so this sees what the button stored and not only what the displayer
    // was told.
    EXPECT_FLOAT_EQ(FloatParam(FpsCounterService::YStartKey).Value(), 0.86f);
    auto* opacity = Find<UI::SliderElement>(content, "Opacity");
    EXPECT_EQ(opacity->lowValue(), 0.2f);
    opacity->SetValue(0.5f);
    // The slider writes straight into the service's settings object.
    EXPECT_FLOAT_EQ(fps_->settings->opacity, 0.5f);
    Find<UI::ButtonElement>(content, "Place marker")->clicked.Raise();
    EXPECT_EQ(fps_->samples->GetLastValue(), FpsGraphDisplayer::specialMarkerValue);
}

// ---- the inspectors ----

class Gauge : public ::Engine::SceneBehaviour {
public:
    // One field for each kind of control the generic view builds: numbers for sliders, a bool for
    // a toggle and a string for a label. The counter shows that a method button really called its
    // method.
    float level = 7;
    std::int32_t count = 0;
    bool lit = false;
    std::string label = "hello";
    int refills = 0;
    void Refill() { ++refills; }
    void Break() { throw std::runtime_error("broken"); }
};
// WideCamera and Axle derive from types that have a registered panel, which lets the tests show
// that a panel of the base type is not used for them. Dial and Lamp are plain carriers for test
// panels.
class Dial : public ::Engine::SceneBehaviour {};
class WideCamera : public ::Engine::Render::Camera {};
class Axle : public ::Engine::Transform {};

struct PanelJournal {
    static inline std::vector<std::string> filled;
};
// The number makes each instance a class of its own for the registry, and the label tells a test
// which of them was chosen.
template <int N>
class GaugePanel : public IComponentFoldout {
public:
    void FillComponent(IElementFactory& factory, ::Engine::Component&) override {
        PanelJournal::filled.push_back("panel " + std::to_string(N));
        ElementFactoryExtensions::AddLabel(factory, "panel " + std::to_string(N));
    }
};
// Stands for a panel that fails while drawing, so a test can check that its neighbours are still
// built.
class ThrowingPanel : public IComponentFoldout {
public:
    void FillComponent(IElementFactory&, ::Engine::Component&) override { throw std::runtime_error("cannot draw"); }
};
struct Lamp : ::Engine::SceneBehaviour {};

void RegisterInspectedTypes() {
    ::Engine::ComponentRegistry::Register<Gauge>("Gauge", [](auto& f) {
        // level gets a range and count gets none, so that both ways of choosing a slider's ends
        // are covered. StopAllRoutines, which Gauge only inherits, is registered to show that the
        // view leaves it out.
        f.Field("level", &Gauge::level, ::Engine::SceneFields::FieldRange{5, 10})
            .Field("count", &Gauge::count)
            .Field("lit", &Gauge::lit)
            .Field("label", &Gauge::label)
            .Method("Refill", &Gauge::Refill)
            .Method("Break", &Gauge::Break)
            .Method("StopAllRoutines", &Gauge::StopAllRoutines);
    });
    ::Engine::TypeRegistry::Instance().RegisterAssembly("Tests.Inspector", [](::Engine::TypeRegistry::Unit& unit) {
        // Two overridable panels for one type keep the first; a non-overridable second one replaces it.
        unit.Class<GaugePanel<1>>("Tests.Inspector.GaugePanel1")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(Gauge), "Gauge", true));
        unit.Class<GaugePanel<2>>("Tests.Inspector.GaugePanel2")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(Gauge), "Gauge", true));
        unit.Class<GaugePanel<3>>("Tests.Inspector.GaugePanel3")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(Dial), "Dial", true));
        // The false makes this panel non-overridable, so it takes the place of GaugePanel3 for
        // Dial. The two panels for Gauge are both overridable, and there the first one stays.
        unit.Class<GaugePanel<4>>("Tests.Inspector.GaugePanel4")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(Dial), "Dial", false));
        unit.Class<ThrowingPanel>("Tests.Inspector.ThrowingPanel")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(Lamp), "Lamp", true));
    });
}

// A yard with a gauge, a missing script and two children (one of them a camera), and an empty depot.
class InspectorTest : public ::testing::Test {
protected:
    // With its transform the yard has three components and the eye four, which are the counts in
    // the section titles. The eye's scale has a positive, a zero and a negative axis, one for each
    // way a slider range can turn out.
    InspectorTest() {
        RegisterTesterGuiTypes();
        RegisterInspectedTypes();
        PanelJournal::filled.clear();
        auto& yard = host_.CreateObject("Yard");
        gauge_ = &yard.AddComponent<Gauge>();
        yard.AddComponent<::Engine::MissingComponent>("LostScript");
        auto& eye = ::Engine::SceneObject::Create("Eye", yard.transform());
        eye.AddComponent<::Engine::Render::Camera>().fieldOfView = 50;
        eye.AddComponent<WideCamera>();
        eye.AddComponent<Lamp>();
        eye.transform().SetLocalScale({2, 0, -1});
        eye.transform().SetLocalPosition({1, 2, 3});
        ::Engine::SceneObject::CreateWithTransform<Axle>("Axle", &yard.transform()).AddComponent<Dial>();
        host_.CreateObject("Depot");
    }
    // The overlay keeps its panels; so does the test, or the sub-panels, holding it weakly, do nothing.
    UI::VisualElement& Fill(const std::shared_ptr<Foldouts::BasicInspectorFoldout>& panel) {
        panels_.push_back(panel);
        sections_.push_back(std::make_shared<FoldoutFactory>(*panel));
        panel->FillContent(*sections_.back());
        return *sections_.back()->Content();
    }
    // Expanding a sub-panel is what fills it, so the caller can search inside straight away. A
    // missing title throws with its name, which tells more than a null pointer would.
    static UI::FoldoutElement& Open(UI::VisualElement& in, const std::string& title) {
        auto* foldout = Find<UI::FoldoutElement>(in, title);
        if (!foldout) throw std::runtime_error("no sub-panel " + title);
        foldout->SetValue(true);
        return *foldout;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    Gauge* gauge_ = nullptr;
    std::vector<std::shared_ptr<FoldoutFactory>> sections_;
    std::vector<std::shared_ptr<Foldouts::BasicInspectorFoldout>> panels_;
};

TEST_F(InspectorTest, RootsAreListedByNameAndChildCountAndAnObjectFillsOnceOnItsFirstExpansion) {
    auto& content = Fill(std::make_shared<Foldouts::BasicInspectorFoldout>());
    EXPECT_NE(
        Find<UI::Label>(content,
                        "This foldout allows you to enable/disable game objects, but can be extended for other uses"),
        nullptr);
    EXPECT_NE(Find<UI::FoldoutElement>(content, "Depot "), nullptr);
    auto& yard = Open(content, "Yard (2)");
    // Counts the toggles instead of finding one, because a second fill would add a second toggle
    // with the same label.
    const auto activeToggles = [&] {
        const auto toggles = yard.FindAll<UI::ToggleElement>();
        return std::count_if(toggles.begin(), toggles.end(), [](auto* t) { return t->label == "SceneObject Active:"; });
    };
    EXPECT_EQ(activeToggles(), 1);
    EXPECT_NE(Find<UI::FoldoutElement>(yard, "[Components (3)]"), nullptr);
    EXPECT_NE(Find<UI::FoldoutElement>(yard, "[Children (2)]"), nullptr);
    EXPECT_NE(Find<UI::Label>(yard, "[Script missing]"), nullptr);
    // The number of elements must not change when the object is closed and opened again: the
    // content is built once and then kept.
    const auto built = yard.FindAll<UI::VisualElement>().size();
    yard.SetValue(false);
    yard.SetValue(true);
    EXPECT_EQ(yard.FindAll<UI::VisualElement>().size(), built);
    EXPECT_EQ(activeToggles(), 1);

    Find<UI::ToggleElement>(yard, "SceneObject Active:")->SetValue(false);
    EXPECT_FALSE(gauge_->sceneObject().activeSelf());
    // Children are built one level at a time.
    auto& eye = Open(yard, "Eye ");
    EXPECT_NE(Find<UI::FoldoutElement>(eye, "[Components (4)]"), nullptr);
    // An object without children gets no children section at all, not one that says 0.
    EXPECT_EQ(Find<UI::FoldoutElement>(eye, "[Children (0)]"), nullptr);
}

TEST_F(InspectorTest, TheGenericViewOffersRangedSlidersTogglesValuesAndMethodButtons) {
    auto& content = Fill(std::make_shared<Foldouts::BasicInspectorFoldout>());
    auto& yard = Open(content, "Yard (2)");
    // Needs no separate opening: the component sub-panels are filled together with their object.
    auto& view = *Find<UI::FoldoutElement>(yard, "[Gauge]");
    auto* level = Find<UI::SliderElement>(view, "level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->lowValue(), 5);
    EXPECT_EQ(level->highValue(), 10);
    level->SetValue(9.5f);
    EXPECT_EQ(gauge_->level, 9.5f);
    auto* count = Find<UI::SliderElement>(view, "count");
    // count was registered without a range and its slider ends at 1, so the test widens it before
    // trying 3.7. The integer field keeps the whole part, 3.
    EXPECT_EQ(count->highValue(), 1);
    count->SetRange(0, 10);
    count->SetValue(3.7f);
    EXPECT_EQ(gauge_->count, 3);
    Find<UI::ToggleElement>(view, "lit")->SetValue(true);
    EXPECT_TRUE(gauge_->lit);
    EXPECT_NE(Find<UI::Label>(view, "label: hello"), nullptr);
    EXPECT_NE(Find<UI::Label>(view, "Public methods:"), nullptr);
    Find<UI::ButtonElement>(view, "Refill")->clicked.Raise();
    EXPECT_EQ(gauge_->refills, 1);
    // The exception must end in the log and not escape from the button's handler.
    Find<UI::ButtonElement>(view, "Break")->clicked.Raise();
    EXPECT_TRUE(log_.Contains("[BasicInspectorFoldout] exception when invoking method from button : broken"));
    EXPECT_EQ(Find<UI::ButtonElement>(view, "StopAllRoutines"), nullptr);
    // A component with no registration still gets its sub-panel.
    EXPECT_NE(Find<UI::FoldoutElement>(yard, "[Transform]"), nullptr);
}

TEST_F(InspectorTest, TheInspectorShowsOnlyDeclaredPanelsForTheExactTypeAndKeepsTheFirstOfTwoOverridableOnes) {
    auto panel = std::make_shared<Foldouts::InspectorFoldout>();
    auto& content = Fill(panel);
    EXPECT_EQ(
        Find<UI::Label>(content,
                        "This foldout allows you to enable/disable game objects, but can be extended for other uses"),
        nullptr);
    auto& yard = Open(content, "Yard (2)");
    // Both Gauge panels are overridable, so the one registered first is shown.
    EXPECT_NE(Find<UI::Label>(yard, "panel 1"), nullptr);
    // The message names the second class and appears once, not again for each object that is
    // opened.
    EXPECT_EQ(log_.Count("InspectorFoldout duplicate foldout for component Gauge (defined in GaugePanel2)"), 1);
    // A replacement is logged as a duplicate too, although here the later panel wins.
    EXPECT_TRUE(log_.Contains("InspectorFoldout duplicate foldout for component Dial (defined in GaugePanel4)"));
    EXPECT_NE(Find<UI::Label>(yard, "[Script missing]"), nullptr);

    auto& axle = Open(yard, "Axle ");
    // Axle derives from Transform, which has a panel of its own, but only the exact type counts.
    // WideCamera below is the same case with Camera.
    EXPECT_NE(Find<UI::Label>(axle, "[Axle] Component foldout not declared"), nullptr);
    EXPECT_NE(Find<UI::Label>(axle, "panel 4"), nullptr);

    auto& eye = Open(yard, "Eye ");
    EXPECT_NE(Find<UI::Label>(eye, "[WideCamera] Component foldout not declared"), nullptr);
    // Lamp's panel throws. The failure is logged, and the camera's slider found below shows that
    // the rest of the object was still built.
    EXPECT_TRUE(log_.Contains("[InspectorFoldout] Exception trying to draw a component foldout for type "));
    EXPECT_TRUE(log_.Contains("Lamp: cannot draw "));
    auto* fov = Find<UI::SliderElement>(eye, "Fov");
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->lowValue(), 0);
    EXPECT_EQ(fov->highValue(), 360);
    EXPECT_EQ(fov->value(), 50);
    fov->SetValue(70);
    // The eye holds two cameras. The plain one was added first, and it is the one the slider must
    // have changed.
    auto& eyeObject = *::Engine::Object::FindFirstComponent<::Engine::Render::Camera>(true);
    EXPECT_EQ(eyeObject.fieldOfView, 70);
}

TEST_F(InspectorTest, TransformSlidersSpanAroundTheValueAndWriteOnlyTheirAxis) {
    auto& content = Fill(std::make_shared<Foldouts::InspectorFoldout>());
    auto& eye = Open(Open(content, "Yard (2)"), "Eye ");
    auto& transform = *Find<UI::FoldoutElement>(eye, "[Transform]");
    struct Case {
        const char* slider;
        float low, high;
    };
    // A scale slider runs from half the value to double: 2 gives 1 to 4, 0 gives an empty range,
    // and -1 gives -0.5 and -2, in reversed order. A position slider reaches 2 to either side, so
    // 1 gives -1 to 3.
    for (const Case c : {Case{"Scale X", 1, 4}, Case{"Scale Y", 0, 0},
                         Case{"Scale Z", -2, -0.5f} /* the toolkit orders a reversed range */, Case{"Pos X", -1, 3},
                         Case{"Pos Y", 0, 4}, Case{"Pos Z", 1, 5}}) {
        SCOPED_TRACE(c.slider);
        auto* slider = Find<UI::SliderElement>(transform, c.slider);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->lowValue(), c.low);
        EXPECT_EQ(slider->highValue(), c.high);
    }
    auto* eyeCamera = ::Engine::Object::FindFirstComponent<::Engine::Render::Camera>(true);
    auto& eyeTransform = eyeCamera->sceneObject().transform();
    Find<UI::SliderElement>(transform, "Pos Y")->SetValue(3.5f);
    // The other two axes keep their values, so the slider changes its own axis only.
    EXPECT_EQ(eyeTransform.localPosition(), ::Engine::Vector3(1, 3.5f, 3));
    Find<UI::SliderElement>(transform, "Scale X")->SetValue(3);
    EXPECT_EQ(eyeTransform.localScale(), ::Engine::Vector3(3, 0, -1));
}

// ---- module versions ----

TEST(VersionReportTest, TheBodyIsLaidOutLineByLineAndEscapesWhatJsonMust) {
    const auto module = [](std::string id, std::string version, std::string stream) {
        CoreModuleData m;
        m.id = std::move(id);
        m.version = std::move(version);
        m.subscriptionStream = std::move(stream);
        return m;
    };
    // The whole text is compared, tabs and line breaks included. The slash in "2.0/x" is sent as
    // it is, without an escape.
    EXPECT_EQ(VersionChecker::RequestBody({module("a", "1.0", "public"), module("b", "2.0/x", "beta")}),
              "{\"entries\": [\n{\n\t\"moduleId\": \"a\",\n\t\"version\": \"1.0\",\n\t\"stream\": \"public\"\n},\n"
              "{\n\t\"moduleId\": \"b\",\n\t\"version\": \"2.0/x\",\n\t\"stream\": \"beta\"\n}\n]}");
    // With no modules the body is still a complete JSON object with an empty list.
    EXPECT_EQ(VersionChecker::RequestBody({}), "{\"entries\": [\n]}");
    // A quote, a backslash and a tab, one in each field; the last check parses the body again to
    // prove the escapes make valid JSON.
    const std::string odd = VersionChecker::RequestBody({module("q\"uote", "back\\slash", "tab\there")});
    EXPECT_NE(odd.find("\"moduleId\": \"q\\\"uote\""), std::string::npos) << odd;
    EXPECT_NE(odd.find("\"version\": \"back\\\\slash\""), std::string::npos) << odd;
    EXPECT_NE(odd.find("\"stream\": \"tab\\there\""), std::string::npos) << odd;
    EXPECT_NE(Json::GetPropertyTreeFromJson(odd), nullptr);
}

// Three built-in modules, a report server on 127.0.0.1 and the overlay pointing at it.
class ModuleVersionsTest : public ::testing::Test {
protected:
    ModuleVersionsTest() {
        RegisterTesterGuiTypes();
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        resources_.Write("Core/CoreModuleVersions.json", R"([
            {"id": "a", "version": "1.2.0", "displayName": "Alpha", "subscriptionStream": "public"},
            {"id": "b", "version": "2.0.1.7.9/abc", "displayName": "Beta", "subscriptionStream": "beta"},
            {"id": "c", "version": "3.0", "displayName": "Gamma", "subscriptionStream": "public"}])");
        // Drops any module list read earlier, so that the next lookup reads the file just written.
        CoreModuleInfo::ResetForTests();
        server_.server().Post(VersionChecker::APIRoute,
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  // The server answers on a thread of its own, so the recorded
                                  // request is guarded by a lock, which the test takes as well
                                  // when it reads it.
                                  std::lock_guard lock(mutex_);
                                  received_ = request.body;
                                  contentType_ = request.get_header_value("Content-Type");
                                  response.status = status_;
                                  response.set_content(answer_, "application/json");
                              });
        // Started before the configuration is written, since the configuration carries the
        // server's address.
        server_.Start();
        Core::ResetForTests();
        const std::string node = R"({"TesterGUIConfigNode": {"generalConfiguration": {"useFirebaseRemoteConfig": false,
            "moduleVersionReportAddress": ")" +
                                 server_.Url("") + R"("}}})";
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(node)));
        Core::SetServices({overlay_});
    }
    // The module list is shared between tests, so it is reset here as well and the three made-up
    // modules do not leak into the next one.
    ~ModuleVersionsTest() override {
        Core::ResetForTests();
        CoreModuleInfo::ResetForTests();
    }
    UI::VisualElement& Fill() {
        section_ = std::make_shared<FoldoutFactory>(panel_);
        panel_.FillContent(*section_);
        return *section_->Content();
    }
    // Found by its first text, which the check then changes.
    UI::ButtonElement& CheckButton(UI::VisualElement& content) {
        if (!checkButton_) checkButton_ = Find<UI::ButtonElement>(content, "Check online for updates");
        return *checkButton_;
    }
    // While the exchange is on the wire the fake clock creeps (a millisecond a frame), so the marks,
    // a few milliseconds apart, follow soon after the answer.
    void Check(UI::VisualElement& content) {
        using namespace std::chrono_literals;
        auto& button = CheckButton(content);
        button.clicked.Raise();
        EXPECT_EQ(button.text, "Awaiting response....");
        // Ends when the button's text changes or, after a report, when the button hides. The limit
        // keeps a lost answer from hanging the test: 100,000 rounds of 200 microseconds are about
        // 20 seconds. The sleep gives the network threads real time, which the fake clock does
        // not.
        for (int guard = 0; guard < 100'000 && button.text == "Awaiting response...." && !Hidden(button); ++guard) {
            host_.Step(1, 0.001f);
            std::this_thread::sleep_for(200us);
        }
        // Moves the fake clock far enough for the marks of all the modules to appear before the
        // test looks at them.
        host_.StepSeconds(0.2f);
    }
    UI::VisualElement& Box(const std::string& id) { return *panel_.LastFill()->moduleElementDict.at(id).lock(); }
    // Hidden by itself (the panel's own section is collapsed in these tests).
    static bool Hidden(const UI::VisualElement& element) { return element.style.display == UI::DisplayStyle::None; }
    // Skips hidden labels but keeps empty ones, so the expected lists contain an empty text where
    // a visible label has nothing to say.
    static std::vector<std::string> Texts(UI::VisualElement& box) {
        std::vector<std::string> texts;
        for (auto* label : box.FindAll<UI::Label>())
            if (!Hidden(*label)) texts.push_back(label->text);
        return texts;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    ::Engine::Testing::TempFolder resources_{"module-versions"};
    ::Engine::Testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::string received_, contentType_;
    int status_ = 200;
    std::string answer_ = "{}";
    std::shared_ptr<TesterGUIService> overlay_ = std::make_shared<TesterGUIService>();
    Foldouts::ModuleInfoFoldout panel_;
    std::shared_ptr<FoldoutFactory> section_;
    UI::ButtonElement* checkButton_ = nullptr;
};

TEST_F(ModuleVersionsTest, BoxesAndClipboardNameIdVersionAndAnyStreamButPublic) {
    auto& content = Fill();
    EXPECT_EQ(Texts(Box("a")), (std::vector<std::string>{"Alpha", "a 1.2.0"}));
    EXPECT_EQ(Texts(Box("b")), (std::vector<std::string>{"Beta", "b 2.0.1.7 / beta"}));
    Find<UI::ButtonElement>(content, "Copy versions to clipboard")->clicked.Raise();
    // The clipboard lists display names, while the boxes add the module's id to the version.
    EXPECT_EQ(::Engine::Clipboard::GetText(),
              "Core Module Versions:\nAlpha : 1.2.0\nBeta : 2.0.1.7 / beta\nGamma : 3.0\n");
    EXPECT_TRUE(log_.Contains("Module versions Copied to clipboard:"));
}

TEST_F(ModuleVersionsTest, AReportMarksEachListedModuleAndHidesTheButton) {
    // The entry for "zz" matches no local module and must be passed over. The releases of "b" lie
    // 35 days apart and those of "c" 34, to test when the age is mentioned.
    answer_ = R"({"entries": [
        {"moduleId": "a", "currentVersion": "1.2.0", "status": 0},
        {"moduleId": "zz", "status": 3, "statusDetails": "not ours"},
        {"moduleId": "b", "status": 2, "newerPublicVersionsCount": 3,
         "currentVersionReleaseDate": "2026-01-01T00:00:00", "latestNewerPublicVersionReleaseDate": "2026-02-05T00:00:00"},
        {"moduleId": "c", "status": 3, "statusDetails": "broken", "newerPublicVersionsCount": 3,
         "currentVersionReleaseDate": "2026-01-01T00:00:00", "latestNewerPublicVersionReleaseDate": "2026-02-04T00:00:00"}]})";
    auto& content = Fill();
    Check(content);
    {
        std::lock_guard lock(mutex_);
        // The request must list the local modules in the sorted order that CoreModuleInfo gives.
        EXPECT_EQ(received_, VersionChecker::RequestBody(CoreModuleInfo::ModulesSorted()));
        EXPECT_TRUE(contentType_.starts_with("application/json")) << contentType_;
    }
    EXPECT_TRUE(Hidden(CheckButton(content)));

    auto& a = Box("a");
    // Status 0 shrinks the box to one line, fades it and hides its button, so the modules that
    // need attention stand out.
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"Alpha [1.2.0] (No known major issues)"}));
    EXPECT_EQ(a.style.opacity, 0.4f);
    EXPECT_TRUE(Hidden(*a.FindAll<UI::ButtonElement>().front()));

    // The entry had no details, so the middle label stays empty. 35 days are 5 full weeks and
    // appear in the text; the 34 days of "c" are left out.
    EXPECT_EQ(Texts(Box("b")),
              (std::vector<std::string>{"Beta", "", "Module is 3 versions behind (5 weeks older than newest) "}));
    EXPECT_EQ(Box("b").FindAll<UI::Label>()[2]->style.color,
              std::optional<::Engine::Color>(::Engine::Color(1, 1, 0, 1)));
    EXPECT_EQ(Texts(Box("c")), (std::vector<std::string>{"Gamma", "broken", "Module is 3 versions behind"}));
    EXPECT_EQ(Box("c").style.opacity, 1.0f);
    // Searches every box, since the foreign entry could have been written into any of them.
    for (const auto& box : panel_.LastFill()->moduleElementDict)
        for (auto* label : box.second.lock()->FindAll<UI::Label>()) EXPECT_NE(label->text, "not ours");
}

TEST_F(ModuleVersionsTest, AnErrorStatusOrARefusedConnectionLeavesTheButtonToTryAgain) {
    status_ = 404;
    answer_ = "no such route";
    auto& content = Fill();
    Check(content);
    // An error status counts as no response, although the server did answer; the status and the
    // body go to the log.
    EXPECT_EQ(CheckButton(content).text, "No response");
    EXPECT_TRUE(log_.Contains("Installer api returned a response with status : NotFound"));
    EXPECT_TRUE(log_.Contains("no such route"));
    EXPECT_TRUE(log_.Contains("No response from installer backend."));

    // This time the status is fine but the JSON breaks off, so the failure comes from parsing the
    // answer. The button shows the same text as before.
    status_ = 200;
    answer_ = "{\"entries\": [";
    // The button no longer has its first text, so this second check works only because CheckButton
    // kept the pointer.
    Check(content);
    EXPECT_EQ(CheckButton(content).text, "No response");
    EXPECT_TRUE(log_.Contains("[ModuleVersionChecker] Exception while deserializing response :"));

    // With the server stopped the request itself fails, and the button names an exception instead
    // of a missing response. It stays visible in this case too, so the tester can press it again.
    server_.Stop();
    Check(content);
    EXPECT_EQ(CheckButton(content).text, "Exception while getting response.");
    EXPECT_FALSE(Hidden(CheckButton(content)));
}

}  // namespace
}  // namespace Vantorin::TesterGUI
