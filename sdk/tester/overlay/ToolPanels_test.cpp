// The overlay's diagnostic tools: the FPS graph (history, painting, labels, service and panel), on the
// fake clock.
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImmediateGui.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/EngineBehaviourHostService.h"
#include "sdk/foundation/Json.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/FpsCounterFoldout.h"
#include "sdk/tester/overlay/FpsCounterService.h"
#include "sdk/tester/overlay/FpsGraphDisplayer.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUIService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

namespace UI = ::Engine::UI;
using ::Engine::Color;
using ::Engine::Color32;
using Prefs = ::Engine::Storage::Preferences;

void ExpectRect(const ::Engine::Rect& actual, const ::Engine::Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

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
        host.Step(1, 0.2f);
        graph->RedrawTexture();
    }
    // Rows from the bottom of column x painted in colour.
    int RowsOf(int x, const Color& color) const {
        int rows = 0;
        while (rows < graph->Texture().height() && graph->Texture().GetPixel(x, rows) == color) ++rows;
        return rows;
    }
    static Color Faded(Color32 c, float opacity = 0.6f) { return Color(Color32{c.r, c.g, c.b, static_cast<std::uint8_t>(opacity * c.a)}); }

    ::Engine::Testing::TestHost host;
    std::shared_ptr<FPSCounterSettings> settings = std::make_shared<FPSCounterSettings>();
    std::shared_ptr<FrameTimeBuffer> buffer = std::make_shared<FrameTimeBuffer>(240);
    std::shared_ptr<FpsGraphDisplayer> graph = std::make_shared<FpsGraphDisplayer>(settings, buffer);
    Color plot = Faded({0, 255, 0, 255});
    Color marker = Faded({229, 51, 51, 255});
};

TEST_F(FpsGraphTest, ABarGrowsFromThreeRowsAtNinetyFramesASecondAndFillsTheTextureJustPastATenth) {
    struct Case {
        float frameTime;
        int rows;
    };
    for (const Case c : {Case{1.0f / 90, 3}, Case{0.1f, 39}, Case{0.102f, 40}, Case{0.02f, 7}}) {
        SCOPED_TRACE(c.frameTime);
        buffer->Clear();
        buffer->Add(c.frameTime);
        Repaint();
        EXPECT_EQ(RowsOf(0, plot), c.rows);
    }
}

TEST_F(FpsGraphTest, AMarkerPaintsAllButTheTopRowAndIsNoSample) {
    buffer->Add(0.02f);
    buffer->Add(FpsGraphDisplayer::specialMarkerValue);
    buffer->Add(0.03f);
    Repaint();
    EXPECT_EQ(RowsOf(1, marker), 39);
    EXPECT_NE(graph->Texture().GetPixel(1, 39), marker);
    EXPECT_EQ(buffer->GetMinMaxFromRange(), std::make_pair(0.02f, 0.03f));
    EXPECT_FLOAT_EQ(buffer->GetAverageFrameTime(3), 0.05f / 3);
    EXPECT_FLOAT_EQ(buffer->GetAverageFrameTime(4), 0.05f / 4);  // older than the history counts as 0
    EXPECT_FLOAT_EQ(buffer->GetAverageFrameTime(0), 0.03f);      // at least one frame
}

TEST_F(FpsGraphTest, EmptyColumnsStayBackgroundUntilTheRingTurnsThenTheNewestIsRightmost) {
    for (int i = 0; i < 5; ++i) buffer->Add(0.05f);
    Repaint();
    EXPECT_GT(RowsOf(4, plot), 0);
    EXPECT_EQ(RowsOf(5, plot), 0);
    EXPECT_EQ(graph->Texture().GetPixel(5, 0), Faded({31, 102, 77, 153}));

    for (int i = 0; i < 240; ++i) buffer->Add(1.0f / 90);
    buffer->Add(0.1f);
    Repaint();
    EXPECT_EQ(RowsOf(239, plot), 39);
    EXPECT_EQ(RowsOf(238, plot), 3);
}

TEST_F(FpsGraphTest, TheBackgroundHasStripesEveryFifteenColumnsAGreyColumnAndTwoGuideRows) {
    Repaint();
    const Color background = Faded({31, 102, 77, 153}), stripe = Faded({102, 128, 128, 153}), guide = Faded({51, 178, 178, 128});
    const auto& texture = graph->Texture();
    for (int x = 0; x < 240; ++x) {
        SCOPED_TRACE(x);
        const Color expected = x == 238 ? Color(Color32{128, 128, 128, 128}) : x % 15 == 0 ? stripe : background;
        EXPECT_EQ(texture.GetPixel(x, 0), expected);
        EXPECT_EQ(texture.GetPixel(x, 12), guide);
        EXPECT_EQ(texture.GetPixel(x, 24), guide);
    }
    EXPECT_EQ(texture.filter, UI::PixelTexture::Filter::Point);
}

TEST_F(FpsGraphTest, LabelsNameTheLowAndHighRatesAndTheSmoothedCurrentOneAndBuildWithoutSamples) {
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("en-US"));
    for (int i = 0; i < 20; ++i) buffer->Add(0.0166f);
    Repaint();
    EXPECT_EQ(graph->LowHighText(), "Low: 17ms/60.2 FPS High: 17ms/60.2 FPS");
    EXPECT_EQ(graph->CurrentText(), "Current average  60.2 FPS last time 17ms ");

    buffer->Clear();
    EXPECT_EQ(buffer->GetMinMaxFromRange(), std::make_pair(2147483648.0f, -2147483648.0f));
    Repaint();
    EXPECT_TRUE(graph->LowHighText().starts_with("Low: ")) << graph->LowHighText();
    EXPECT_EQ(FpsGraphDisplayer::Milliseconds(0), "NaN");
    EXPECT_EQ(FpsGraphDisplayer::FramesPerSecond(0), "NaN");
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::InvariantCulture());
}

TEST_F(FpsGraphTest, RepaintsComeAtMostOncePerTenthOfAnUnscaledSecond) {
    ::Engine::Time::SetTimeScale(0);
    buffer->Add(0.05f);
    Repaint();
    const auto painted = graph->Texture().version();
    buffer->Add(0.05f);
    host.Step(1, 0.05f);
    graph->RedrawTexture();
    EXPECT_EQ(graph->Texture().version(), painted);
    host.Step(1, 0.06f);
    graph->RedrawTexture();
    EXPECT_NE(graph->Texture().version(), painted);
    ::Engine::Time::SetTimeScale(1);
}

// ---- the service and its panel in Core, with the overlay ----

class FpsServiceTest : public ::testing::Test {
protected:
    FpsServiceTest() { ::Engine::Render::Screen::SetResolution(1000, 500); }
    ~FpsServiceTest() override {
        fps->Deinitialize();
        overlay->Deinitialize();
        hostService->Deinitialize();
        Core::ResetForTests();
    }
    void Start(const std::string& fpsSettings = "{}") {
        Core::ResetForTests();
        const std::string node = R"({"TesterGUIConfigNode": {"generalConfiguration": {"useFirebaseRemoteConfig": false},
            "fpsCounterSettings": )" + fpsSettings + "}}";
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(node)));
        hostService->Initialize();
        Core::SetServices({hostService, overlay, fps});
        overlay->Initialize();
        fps->Initialize();
        Core::InitializationSucceeded().Raise();
        host.Step();
    }
    int GraphDrawsLastFrame() {
        host.Step();
        return static_cast<int>(UI::ImmediateGui::RecordOf(UI::GuiElementKind::Texture).size());
    }
    UI::VisualElement& FillPanel() {
        section = std::make_shared<FoldoutFactory>(panel);
        panel.FillContent(*section);
        return *section->Content();
    }

    ::Engine::Testing::TestHost host;
    ::Engine::Testing::LogCapture log;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<TesterGUIService> overlay = std::make_shared<TesterGUIService>();
    std::shared_ptr<FpsCounterService> fps = std::make_shared<FpsCounterService>();
    Foldouts::FpsCounterFoldout panel;
    std::shared_ptr<FoldoutFactory> section;
};

TEST_F(FpsServiceTest, ShowingTwiceDrawsOnceAtTheStoredOrBottomEdgesAndTheOverlayMovesTheGraph) {
    Start();
    fps->SetVisbile(true);
    fps->SetVisbile(true);
    EXPECT_EQ(GraphDrawsLastFrame(), 1);
    EXPECT_FLOAT_EQ(fps->displayer->XStart(), 0.02f);
    EXPECT_FLOAT_EQ(fps->displayer->XEnd(), 0.98f);
    EXPECT_FLOAT_EQ(fps->displayer->YStart(), 0.86f);
    EXPECT_FLOAT_EQ(fps->displayer->YEnd(), 0.95f);
    ExpectRect(fps->displayer->CurrentRect(), ::Engine::Rect(20, 430, 960, 45));

    overlay->SetFPSPosition(::Engine::Rect(0.1f, 0.2f, 0.5f, 0.1f));
    ExpectRect(fps->displayer->CurrentRect(), ::Engine::Rect(100, 100, 500, 50));
    overlay->HideFPSCounter();
    EXPECT_EQ(GraphDrawsLastFrame(), 0);

    FloatParam(FpsCounterService::YStartKey).SetValue(0.5f);
    overlay->ShowFPSCounter();
    EXPECT_FLOAT_EQ(fps->displayer->YStart(), 0.5f);
    overlay->PlaceFPSMarker("here");
    EXPECT_EQ(fps->samples->GetLastValue(), FpsGraphDisplayer::specialMarkerValue);
}

TEST_F(FpsServiceTest, WithoutBackgroundCaptureTheHistoryStartsAtTheFirstOpeningAndGoesOnAfterItHides) {
    Start(R"({"captureInTheBackground": false})");
    host.Step(5);
    EXPECT_EQ(fps->samples->Count(), 0);
    overlay->Show();
    host.Step(2);
    ASSERT_TRUE(overlay->IsVisible());
    overlay->Hide();
    const int counted = fps->samples->Count();
    EXPECT_GT(counted, 0);
    host.Step(3, 0.02f);
    EXPECT_EQ(fps->samples->Count(), counted + 3);
    EXPECT_FLOAT_EQ(fps->samples->GetLastValue(), 0.02f);
}

TEST_F(FpsServiceTest, ASmallOrZeroSizedHistoryStillPaints) {
    struct Case {
        const char* settings;
        int width, height;
        bool warned;
    };
    for (const Case c : {Case{R"({"sampleCount": 8})", 8, 40, false}, Case{R"({"sampleCount": 0, "textureHeight": -3})", 1, 1, true}}) {
        SCOPED_TRACE(c.settings);
        fps->Deinitialize();
        fps = std::make_shared<FpsCounterService>();
        log.Clear();
        Start(c.settings);
        fps->SetVisbile(true);
        host.StepSeconds(0.5f);
        ASSERT_NE(fps->texture(), nullptr);
        EXPECT_EQ(fps->texture()->width(), c.width);
        EXPECT_EQ(fps->texture()->height(), c.height);
        EXPECT_EQ(log.Contains("is below 1; using 1."), c.warned);
        EXPECT_GT(fps->samples->Count(), 0);
    }
}

TEST_F(FpsServiceTest, ThePanelSwitchesItsButtonsInTurnAndTruncatesTheTargetFrameRate) {
    Start();
    auto& content = FillPanel();
    // The position sliders start at the top rectangle and apply it at once.
    EXPECT_FLOAT_EQ(fps->displayer->YEnd(), 0.12f);
    auto* show = Find<UI::ButtonElement>(content, "Show Fps Counter");
    auto* hide = Find<UI::ButtonElement>(content, "Hide Fps Counter");
    ASSERT_TRUE(show && hide);
    EXPECT_TRUE(show->enabledSelf());
    EXPECT_FALSE(hide->enabledSelf());
    show->clicked.Raise();
    EXPECT_TRUE(fps->IsVisible());
    EXPECT_FALSE(show->enabledSelf());
    EXPECT_TRUE(hide->enabledSelf());
    hide->clicked.Raise();
    EXPECT_FALSE(fps->IsVisible());
    EXPECT_TRUE(show->enabledSelf());

    auto* rate = Find<UI::SliderElement>(content, "Target Frame Rate");
    rate->SetValue(37.6f);
    EXPECT_EQ(::Engine::Application::targetFrameRate(), 37);
    EXPECT_EQ(rate->value(), 37);

    Find<UI::ButtonElement>(content, "Position on Bottom")->clicked.Raise();
    EXPECT_FLOAT_EQ(fps->displayer->YStart(), 0.86f);
    EXPECT_FLOAT_EQ(FloatParam(FpsCounterService::YStartKey).Value(), 0.86f);
    auto* opacity = Find<UI::SliderElement>(content, "Opacity");
    EXPECT_EQ(opacity->lowValue(), 0.2f);
    opacity->SetValue(0.5f);
    EXPECT_FLOAT_EQ(fps->settings->opacity, 0.5f);
    Find<UI::ButtonElement>(content, "Place marker")->clicked.Raise();
    EXPECT_EQ(fps->samples->GetLastValue(), FpsGraphDisplayer::specialMarkerValue);
}

}  // namespace
}  // namespace Vantorin::TesterGUI
