// The sample scene of the embedded square on the real Core and cross-promotion service, driven through
// the immediate-mode GUI pass's injected clicks on the fake clock: the test screen's queues, status,
// controls and bad input, the sample player, and the more-games mock.
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/SceneTypes.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Screen.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Templates.h"
#include "platform/storage/FileSystem.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/PanelInput.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "sdk/crosspromo/Content.h"
#include "sdk/crosspromo/CrossPromoSceneTypes.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/EmbeddedSquare.h"
#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"
#include "sdk/crosspromo/EmbeddedSquareController.h"
#include "sdk/crosspromo/EmbeddedSquareTestScene.h"
#include "sdk/crosspromo/EngineNativeAdVideoPlayer.h"
#include "sdk/crosspromo/FullScreenHideMoreGamesMock.h"
#include "sdk/crosspromo/TestCore.h"
#include "sdk/crosspromo/ScriptedAdFilter.h"
#include "sdk/crosspromo/WaterfallEntry.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/ServiceAttributes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace SampleScenesTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Engine::UI::GuiElement;
using Engine::UI::GuiElementKind;
using Engine::UI::ImmediateGui;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Registered before every test but discovered only where a test passes this name to DiscoverOnly,
// so the other tests start without the failing service.
constexpr const char* FailingAssembly = "Tests.SampleScenes.Failing";
// The same relative path names the file in the source tree's data folder and its copy in the
// test's resources. The scene loader is given it without the ".json".
constexpr const char* SceneFile = "scenes/EmbeddedSquareTest.json";

// A service whose start always fails, so the SDK's start does.
class FailingService : public Vantorin::CoreService {
protected:
    void InitializeService() override { throw std::runtime_error("start refused"); }
    void DeinitializeService() override {}
};

// Makes the class known to the registry under its own assembly. That alone starts nothing: the
// assembly also has to be named in DiscoverOnly before the SDK starts.
void RegisterFailingService() {
    Engine::TypeRegistry::Instance().RegisterAssembly(FailingAssembly, [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<FailingService>("Tests.SampleScenes.FailingService")
            .Base<Vantorin::CoreService>()
            .With(Vantorin::RequiredServicesAttribute());
    });
}

// The path is relative to the source tree's "data" folder, so the tests run on the sample content
// as it is checked in, not on a copy made for them.
std::string ReadSource(const std::string& relative) {
    return Engine::Storage::FileSystem::ReadText(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data" / relative)
        .Value();
}

// An entry for one placement with one creative, a page and its video. The id serves as bundle id
// too, which is what lets a test's filter call the game installed by naming it. Nothing is written
// at the local paths given here.
WaterfallEntry Entry(const std::string& id, const std::string& placement) {
    auto video = std::make_shared<Asset>();
    video->RemoteUri = "https://cdn.test/" + id + ".mp4";
    video->LocalUri = "/data/cp/" + id + ".mp4";
    auto page = std::make_shared<Asset>();
    page->RemoteUri = "https://cdn.test/" + id + ".html";
    page->LocalUri = "/data/cp/" + id + ".html";
    WaterfallEntry entry;
    entry.internalId = entry.bundleId = id;
    entry.targetPlacement = placement;
    entry.contents.push_back(std::make_shared<Content>(page, video));
    return entry;
}

// The real Core with the foundation's services and, unless left out, cross-promotion with a queue source
// that fetches nothing (tests hand the controller its entries); the sample's content is copied into the
// test's resources. The window's default size.
class SampleScenesRun : public ::testing::Test {
protected:
    // Leaves everything ready but the SDK not started, since the test screen asks for the start
    // once it runs. A test can therefore still replace the discovery and the configuration set at
    // the end here, as long as it does so before it loads a scene and steps.
    SampleScenesRun() {
        Testing::ResetSdkForRealCore(resources_.path());
        RegisterFailingService();
        RegisterCrossPromoSceneTypes();
        Engine::UI::RegisterSceneTypes();
        Engine::Input::RegisterSceneTypes();
        ImmediateGui::ResetForTests();
        Engine::UI::PanelInput::ResetForTests();
        // Button positions and the mock's press point depend on the window size, so it is fixed
        // before anything is laid out.
        Engine::Render::Screen::SetResolution(1280, 720);
        for (const char* file : {SceneFile, "CrossPromo/Samples/FullScreenHideMoreGamesMock_Document.json",
                                 "CrossPromo/Samples/FullScreenHideMoreGamesMock_PanelSettings.json"})
            resources_.Write(file, ReadSource(file));
        Testing::DiscoverOnly({});
        Configure(Testing::IdleCrossPromoSection);
    }
    ~SampleScenesRun() override {
        // The SDK stops first, while the host and the resource folder still exist: members are
        // destroyed after this body. The resets that follow clear state shared by the whole
        // process, which would otherwise reach the next test.
        Testing::StopRealCore(host_);
        ImmediateGui::ResetForTests();
        Engine::UI::PanelInput::ResetForTests();
        Engine::Render::Screen::Reset();
        Engine::Templates::ClearCache();
    }

    // The configuration's sections besides the SDK's own start switch.
    void Configure(const std::string& sections) { Testing::WriteCoreConfig(resources_, sections); }

    // Runs no frame, so a caller can still look at the scene or change it before its components
    // get their first step.
    EmbeddedSquareTestScene& LoadSampleScene() {
        const auto result = Engine::SceneLoader::Load("scenes/EmbeddedSquareTest", host_.scene());
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.errors, 0);
        auto* object = Engine::SceneObject::Find("Embedded Square Test");
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<EmbeddedSquareTestScene>();
    }
    // Loaded, then run until the SDK started and the first status with the service was written.
    EmbeddedSquareTestScene& StartSampleScene() {
        auto& scene = LoadSampleScene();
        // The player alone is not enough to wait for: the status is rewritten at intervals and may
        // still describe the time before it. "Object active" stands in the player's part of the
        // text, so finding it shows that the status has caught up.
        EXPECT_TRUE(host_.StepUntil([&scene] {
            return scene.Player() != nullptr && scene.Status().starts_with("Core: ready") &&
                   scene.Status().find("Object active") != std::string::npos;
        }));
        return scene;
    }
    std::shared_ptr<CrossPromoService> Service() { return Vantorin::Core::GetService<CrossPromoService>(); }
    // Needs a started SDK, as the controller comes from the running service. The assertion leaves
    // this helper only; the calling test goes on with a failure recorded.
    void GiveSquares(std::vector<WaterfallEntry> entries) {
        auto controller =
            std::dynamic_pointer_cast<EmbeddedSquareController>(Service()->GetAdUnitController(AdUnit::EmbeddedSquare));
        ASSERT_NE(controller, nullptr);
        controller->SetWaterfallsData(std::move(entries));
    }

    // The element of the last GUI pass with this kind and text.
    static const GuiElement* Find(GuiElementKind kind, const std::string& text) {
        for (const GuiElement& e : ImmediateGui::Record())
            if (e.kind == kind && e.text == text) return &e;
        return nullptr;
    }
    // A click on the button drawn last with this text, taken in the next frame.
    void Press(const std::string& text) {
        const GuiElement* button = Find(GuiElementKind::Button, text);
        ASSERT_NE(button, nullptr) << text;
        ImmediateGui::QueueClick(button->rect.center());
        host_.Step();
    }
    // A button that was not drawn at all reads as disabled too, so a false result does not show
    // that the button is on the screen.
    static bool Enabled(const std::string& text) {
        const GuiElement* button = Find(GuiElementKind::Button, text);
        return button && button->enabled;
    }
    // A status written after everything so far.
    void RefreshedStatus() { host_.StepSeconds(0.3f); }

    // Declared before the host and so destroyed after it: the folder outlasts whatever the host
    // still holds from it.
    Engine::Testing::TempFolder resources_{"sdk-crosspromo-samples"};
    Engine::Testing::TestHost host_;
};

// ---- the test screen ----

TEST_F(SampleScenesRun, WithoutCrossPromoDataOrServiceTheQueuesAreDefaultAndOfflineAndThePlayerIsMadeForDefault) {
    // The second argument leaves cross-promotion out of discovery, and the empty sections replace
    // the ones the fixture wrote. Both must come before the first step, in which the scene
    // requests the start.
    Testing::DiscoverOnly({}, false);
    Configure("");
    auto& scene = LoadSampleScene();
    host_.Step();
    EXPECT_EQ(scene.LastAction(), "Core initialization requested. Check the Console if it does not finish.");
    ASSERT_TRUE(host_.StepUntil([&scene] { return scene.Player() != nullptr; }));
    EXPECT_THAT(scene.QueueNames(), ElementsAre("default", "offline"));
    EXPECT_EQ(scene.SelectedQueue(), "default");
    EXPECT_EQ(scene.Player()->placement, "default");
    EXPECT_EQ(scene.Player()->sceneObject().name(), "Embedded Square Player");
    EXPECT_TRUE(scene.Player()->sceneObject().activeSelf());
    EXPECT_EQ(scene.LastAction(), "Player created for queue 'default'. The preview stays hidden until an ad is shown.");
    // The 0.3 seconds stepped here outlast the quarter second between two refreshes, so the text
    // read next was written after the player was made.
    RefreshedStatus();
    EXPECT_EQ(scene.Status(), "Core: ready | Cross-Promotion: unavailable. Check its configuration and Console.");
    // The template stays as it was, inactive, beside the copy, under a canvas drawn over all others.
    auto* original = scene.playerTemplate.get();
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(original->sceneObject().activeSelf());
    EXPECT_EQ(scene.Player()->transform().parent(), original->transform().parent());
    EXPECT_EQ(Engine::UI::Canvas::Of(original->transform())->sortingOrder, 32767);
    // No player action changes the unavailable status.
    Press("Disable Component");
    RefreshedStatus();
    EXPECT_EQ(scene.Status(), "Core: ready | Cross-Promotion: unavailable. Check its configuration and Console.");
}

TEST_F(SampleScenesRun, TheQueueListSkipsBlankAndRepeatedNamesAndTheArrowsWrapAndRecreateThePlayer) {
    Configure(
        R"("CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false,
                 "waterfallsRefreshDelayHours": 0, "embeddedSquareConfiguration": {"defaultPlacementIdentifier": "menu"},
                 "additionalQueues": ["level", " ", "menu", "offline", "", "shop"]})");
    auto& scene = StartSampleScene();
    // Traced through the list: the default "menu" and the built-in "offline" come first; "level"
    // is added, the blank is skipped, "menu" and "offline" are repeats, the empty name is skipped,
    // and "shop" is added. Four names remain, at indices 0 to 3.
    EXPECT_THAT(scene.QueueNames(), ElementsAre("menu", "offline", "level", "shop"));
    EXPECT_EQ(scene.Player()->placement, "menu");
    // Draws a pass with the chosen queue, which the label and arrow lookups below read.
    host_.Step();
    ASSERT_NE(Find(GuiElementKind::Label, "Queue: menu"), nullptr);
    EXPECT_TRUE(Enabled("<") && Enabled(">"));

    struct Step {
        const char* arrow;
        const char* queue;
    };
    // Starts at index 0. The left arrow wraps to 3, the right arrow wraps back to 0, then walks 1,
    // 2, 3 and wraps to 0 again. The round has to end on "menu", because the checks after the loop
    // start from there.
    for (const Step& step : {Step{"<", "shop"}, Step{">", "menu"}, Step{">", "offline"}, Step{">", "level"},
                             Step{">", "shop"}, Step{">", "menu"}}) {
        SCOPED_TRACE(std::string(step.arrow) + " to " + step.queue);
        const auto* before = scene.Player();
        Press(step.arrow);
        ASSERT_NE(scene.Player(), nullptr);
        EXPECT_NE(scene.Player(), before) << "a new copy for the queue";
        EXPECT_EQ(scene.SelectedQueue(), step.queue);
        EXPECT_EQ(scene.Player()->placement, step.queue);
        EXPECT_EQ(scene.LastAction(), std::string("Player created for queue '") + step.queue +
                                          "'. The preview stays hidden until an ad is shown.");
        host_.Step();  // the old copy is gone at the end of the frame
        EXPECT_NE(Find(GuiElementKind::Label, std::string("Queue: ") + step.queue), nullptr);
        // The inactive template is a player as well but is not counted by this search, so one
        // means the new copy alone.
        EXPECT_EQ(Engine::Object::FindAllComponents<EmbeddedSquareAdPlayer>().size(), 1u);
    }
    // Selecting the queue already chosen, or one outside the list, changes nothing.
    const auto* kept = scene.Player();
    LogCapture log;
    // The three cases are the current index, one below the range and one just past its end, with
    // four queues at 0 to 3. The address of the player shows that none of them made a new copy.
    for (int index : {scene.SelectedQueueIndex(), -1, 4}) scene.SelectQueue(index);
    EXPECT_EQ(scene.Player(), kept);
    EXPECT_EQ(scene.SelectedQueue(), "menu");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[CP] EmbeddedSquareTestScene: there is no queue at index 4."));
}

TEST_F(SampleScenesRun, TheStatusFollowsTheServiceEveryQuarterSecondOfUnscaledTime) {
    auto& scene = StartSampleScene();
    EXPECT_THAT(scene.Status(), StartsWith("Core: ready | Cross-Promotion: ready | Ad available: False\nObject active: "
                                           "True | Component enabled: True\n"));
    EXPECT_THAT(scene.Status(), HasSubstr("\nVideo player attached: False | Playing: False"));

    // Time scaled down to nothing: the refresh still comes, on the unscaled clock, and not before.
    Engine::Time::SetTimeScale(0.0f);
    // "offline" has a queue of its own, of a game that is installed already.
    auto installed = std::make_shared<Testing::ScriptedAdFilter>();
    installed->installed = {"com.vantorin.quay"};
    // Set before the entries are handed over, so that the installed game is already known when
    // availability is worked out.
    Service()->AdFilter = installed;
    GiveSquares({Entry("com.vantorin.docks", "default"), Entry("com.vantorin.quay", "offline")});
    const double given = Engine::Time::unscaledTime();
    ASSERT_TRUE(
        host_.StepUntil([&scene] { return scene.Status().find("Ad available: True") != std::string::npos; }, 60));
    // Measured on the unscaled clock, since scaled time stands still here and would give 0.
    const double waited = Engine::Time::unscaledTime() - given;
    EXPECT_GT(waited, 0.0);
    // A refresh can only fall on a frame, so it may come up to one frame after the quarter second
    // is over: 0.25 + 0.0167, about 0.267 seconds at 60 frames a second.
    EXPECT_LE(waited, 0.25 + 1.0 / 60);
    Engine::Time::SetTimeScale(1.0f);
    // The player took the square: its lines say so.
    RefreshedStatus();
    EXPECT_THAT(
        scene.Status(),
        HasSubstr("\nImage visible: True | Texture assigned: True\nVideo player attached: True | Playing: True"));

    // Just refreshed; choosing a queue refreshes again at once, not a quarter second later.
    Press(">");
    EXPECT_EQ(scene.SelectedQueue(), "offline");
    // A frame or two is far less than the refresh interval, so "False" can appear here only if the
    // choice of queue itself brought the refresh on. The queue does have an entry; its game being
    // installed is what makes it unavailable.
    host_.Step();
    EXPECT_THAT(scene.Status(), HasSubstr("Ad available: False"));
}

TEST_F(SampleScenesRun, TheControlsActOnThePlayerAndRemovingTheImageThenDestroyingThePlayerRaisesNoError) {
    auto& scene = StartSampleScene();
    // The buttons' enabled state is read from the last pass, so one must be drawn with the player
    // in place.
    host_.Step();
    for (const char* control : {"Enable Component", "Disable Component", "Activate Object", "Deactivate Object",
                                "Remove Image", "Destroy Player", "Recreate Player"})
        EXPECT_TRUE(Enabled(control)) << control;
    // Retrying is offered after a failed start, and this one succeeded.
    EXPECT_FALSE(Enabled("Retry Initialization"));

    struct Case {
        const char* control;
        const char* lastAction;
        const char* statusLine;
    };
    LogCapture log;
    // The order matters, as each step starts from what the one before left. The component is
    // enabled again before the object is deactivated, the object is active again before the image
    // goes, and the player is destroyed last, without its image.
    for (const Case& c : {
             Case{"Disable Component", "Component disabled. Image, video and texture should be released.",
                  "Component enabled: False"},
             Case{"Enable Component",
                  "Component enabled. With an active object, a fresh texture and ad can be acquired.",
                  "Object active: True | Component enabled: True"},
             Case{"Deactivate Object", "Object deactivated. Resources should be released.", "Object active: False"},
             Case{"Activate Object", "Object activated. Its component must also be enabled to show ads.",
                  "Object active: True"},
             Case{"Remove Image", "Image removed. Destroy the player next; cleanup should produce no exception.",
                  "Image visible: False | Texture assigned: False"},
             Case{"Destroy Player", "Player destroyed. Its video and render texture should be released.",
                  "\nPlayer: destroyed. Use Recreate Player to start again."},
         }) {
        SCOPED_TRACE(c.control);
        Press(c.control);
        EXPECT_EQ(scene.LastAction(), c.lastAction);
        // The last action is set by the click itself and could be checked at once; the status
        // needs its next refresh first.
        RefreshedStatus();
        EXPECT_THAT(scene.Status(), HasSubstr(c.statusLine));
    }
    EXPECT_EQ(scene.Player(), nullptr);
    // Covers the whole sequence, including the destruction of a player whose image was already
    // gone. The captured text is printed if the count is not zero.
    EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Exception), 0) << log.Text();
    EXPECT_TRUE(Engine::Object::FindAllComponents<EmbeddedSquareAdPlayer>().empty());

    // Without a player its controls are off and deaf; Recreate makes a fresh one.
    for (const char* control : {"Enable Component", "Disable Component", "Activate Object", "Deactivate Object",
                                "Remove Image", "Destroy Player"})
        EXPECT_FALSE(Enabled(control)) << control;
    // The disabled button is still drawn, so Press finds it and the click lands on it. The last
    // action must keep the text of the destruction.
    Press("Enable Component");
    EXPECT_EQ(scene.LastAction(), "Player destroyed. Its video and render texture should be released.");
    Press("Recreate Player");
    ASSERT_NE(scene.Player(), nullptr);
    // Remove Image took the image of the earlier copy, not of the template, so a new copy comes
    // complete.
    EXPECT_NE(scene.Player()->image.get(), nullptr) << "the copy has an image of its own again";
    EXPECT_EQ(scene.LastAction(), "Player created for queue 'default'. The preview stays hidden until an ad is shown.");
}

TEST_F(SampleScenesRun, TheLayoutIsDrawnInTheReferenceSpaceScaledToFitAndCentred) {
    auto& scene = StartSampleScene();
    (void)scene;
    struct Size {
        int width, height;
        float scale, left, top;
    };
    // The expected values follow from a space of 900 by 1200 units. At 1280x720 the height limits:
    // 720 / 1200 = 0.6, the width used is 540, and (1280 - 540) / 2 = 370 is left on each side. At
    // 1080x2400 the width limits: 1080 / 900 = 1.2, the height used is 1440, and (2400 - 1440) / 2
    // = 480 is left above.
    for (const Size& size : {Size{1280, 720, 0.6f, 370, 0}, Size{1080, 2400, 1.2f, 0, 480}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Engine::Render::Screen::SetResolution(size.width, size.height);
        host_.Step();
        // Maps reference units to screen pixels. The box at (30, 20), 840 by 470, lands at scale
        // 0.6 on x = 370 + 18 = 388, y = 12, and is 504 by 282.
        auto at = [&](float x, float y, float w, float h) {
            return Engine::Rect(size.left + x * size.scale, size.top + y * size.scale, w * size.scale, h * size.scale);
        };
        // Scaling in floats does not give exact results, so rectangles are compared with a
        // tolerance of a hundredth of a pixel.
        auto near = [](const Engine::Rect& a, const Engine::Rect& b) {
            return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.width - b.width) < 0.01f &&
                   std::abs(a.height - b.height) < 0.01f;
        };
        const auto boxes = ImmediateGui::RecordOf(GuiElementKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(near(boxes[0].rect, at(30, 20, 840, 470)));
        const GuiElement* preview = Find(GuiElementKind::Label, "AD PREVIEW \u2014 click the video to test its link");
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(near(preview->rect, at(210, 500, 480, 35)));
        EXPECT_FLOAT_EQ(preview->scale, size.scale);
        const auto frame = ImmediateGui::RecordOf(GuiElementKind::Texture);
        // The frame is four thin strips around the preview. The first is the top edge, 2 units
        // high; the last is the right edge, at x = 208 + 484 = 692.
        ASSERT_EQ(frame.size(), 4u);
        EXPECT_TRUE(near(frame[0].rect, at(206, 536, 488, 2)));
        EXPECT_TRUE(near(frame[3].rect, at(692, 538, 2, 484)));
        // The preview square the frame encloses is where the player's image is drawn.
        const Engine::Rect image = static_cast<Engine::UI::RectTransform&>(scene.Player()->transform()).screenRect();
        const Engine::Rect inside = at(208, 538, 484, 484);
        EXPECT_NEAR(image.x, inside.x, 0.05f);
        EXPECT_NEAR(image.width, inside.width, 0.05f);
        // The GUI counts y from the top and the canvas from the bottom, so the image's upper edge
        // is compared with the mirrored value. At 1280x720 that is 720 - 538 * 0.6 = 397.2.
        EXPECT_NEAR(image.yMax(), size.height - inside.y, 0.05f) << "the canvas counts up from the bottom";
    }
    const GuiElement* heading = Find(GuiElementKind::Label, "Embedded Square Test");
    ASSERT_NE(heading, nullptr);
    // The last pass was drawn at scale 1.2, yet the style still says 30: sizes are kept in
    // reference units, and the scale is recorded apart from them.
    EXPECT_EQ(heading->style.fontSize, 30);
    EXPECT_TRUE(heading->style.bold);
    const GuiElement* recreate = Find(GuiElementKind::Button, "Recreate Player");
    ASSERT_NE(recreate, nullptr);
    EXPECT_EQ(recreate->style.fontSize, 19);
    const GuiElement* status = Find(GuiElementKind::Label, scene.Status());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->style.fontSize, 20);
    EXPECT_TRUE(status->style.wordWrap);
}

TEST_F(SampleScenesRun, AFailedStartIsShownWithRetryAndARetryThatSucceedsCarriesOn) {
    // Replaces the empty discovery of the fixture, so the start requested by the scene meets the
    // service that throws.
    Testing::DiscoverOnly({FailingAssembly});
    auto& scene = LoadSampleScene();
    ASSERT_TRUE(host_.StepUntil([&scene] { return scene.Status() == "Core: initialization failed"; }));
    EXPECT_EQ(scene.LastAction(), "Core initialization failed. Check the Console, then retry.");
    EXPECT_EQ(scene.Player(), nullptr);
    EXPECT_TRUE(scene.QueueNames().empty());
    // Draws a pass in the failed state; the buttons and the label below are read from it.
    host_.Step();
    EXPECT_TRUE(Enabled("Retry Initialization"));
    EXPECT_FALSE(Enabled("Recreate Player"));
    EXPECT_FALSE(Enabled("<"));
    EXPECT_NE(Find(GuiElementKind::Label, "Waiting for Core..."), nullptr);

    // Takes the throwing service out again. Without this the retry would run into the same
    // failure.
    Testing::DiscoverOnly({});
    Press("Retry Initialization");
    EXPECT_EQ(scene.LastAction(), "Core initialization requested. Check the Console if it does not finish.");
    ASSERT_TRUE(host_.StepUntil([&scene] { return scene.Player() != nullptr; }));
    RefreshedStatus();
    EXPECT_THAT(scene.Status(), StartsWith("Core: ready | Cross-Promotion: ready | Ad available: False"));
    EXPECT_EQ(scene.SelectedQueue(), "default");

    // Stopped, the SDK reads as starting again; nothing of the scene goes.
    Vantorin::Core::Deinitialize();
    host_.Step(2);
    EXPECT_EQ(scene.Status(), "Core: initializing...");
    // The scene is not tied to the SDK's life: stopping it changes the status text but leaves the
    // player in place.
    EXPECT_NE(scene.Player(), nullptr);
}

TEST_F(SampleScenesRun, WithoutAnEventSystemTheScreenMakesOneAndWithoutATemplateItSaysSo) {
    // With "createEventSystem" off, the SDK does not supply an event system, which leaves it to
    // the screen. The cross-promotion section is written out again because this call replaces the
    // whole configuration.
    Configure(
        R"("inputConfig": {"createEventSystem": false}, "CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource",
                 "prepareQueuesOnInit": false, "waterfallsRefreshDelayHours": 0})");
    // A scene of the test screen alone, with neither event system nor player template, to reach
    // both fallbacks at once.
    const auto loaded = Engine::SceneLoader::LoadText(
        R"({"objects": [{"name": "Screen", "components": [{"type": "Vantorin.CrossPromo.EmbeddedSquareTestScene"}]}]})",
        "bare.json", host_.scene());
    ASSERT_TRUE(loaded.loaded);
    auto& scene = *Engine::SceneObject::Find("Screen")->GetComponent<EmbeddedSquareTestScene>();
    ASSERT_TRUE(
        host_.StepUntil([&scene] { return scene.Status().starts_with("Core: ready | Cross-Promotion: ready"); }));
    host_.Step();
    EXPECT_EQ(scene.LastAction(), "The test scene is missing its inactive player template.");
    EXPECT_EQ(scene.Player(), nullptr);
    EXPECT_THAT(scene.Status(), HasSubstr("\nPlayer: destroyed. Use Recreate Player to start again."));
    auto* events = Engine::Input::EventSystem::current();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->sceneObject().name(), "Embedded Square Test EventSystem");
    EXPECT_NE(events->inputModule(), nullptr);
    host_.Step();
    // Asking again runs into the same missing template, so the message stays and still no player
    // is made.
    Press("Recreate Player");
    EXPECT_EQ(scene.LastAction(), "The test scene is missing its inactive player template.");
    // Made once per start only, and not while another is current.
    RefreshedStatus();
    EXPECT_EQ(Engine::Object::FindAllComponents<Engine::Input::EventSystem>().size(), 1u);
}

// ---- the sample player ----

TEST_F(SampleScenesRun, TheSamplePlayerWithAnEmptyPlacementShowsASquareOfDefaultAndGoesIdleWhenItFails) {
    auto& scene = StartSampleScene();
    auto* object = Engine::SceneObject::Find("Sample Canvas/Native Ad Video Player");
    ASSERT_NE(object, nullptr);
    auto& sample = *object->GetComponent<EngineNativeAdVideoPlayer>();
    // The scene leaves the field empty, and the component reads that as the default queue.
    EXPECT_EQ(sample.Placement(), "default");
    ASSERT_NE(sample.RenderTexture(), nullptr);
    EXPECT_EQ(sample.RenderTexture()->width(), 256);
    EXPECT_EQ(sample.rawImage->texture, sample.RenderTexture());
    EXPECT_FALSE(sample.IsShowingAd()) << "nothing to show yet";

    // Only "default" has squares; the test screen's player asks for another queue.
    Press(">");
    // Starts after the queue change, so the single "[CP] Show Ad" counted below belongs to the
    // sample player's square.
    LogCapture log;
    GiveSquares({Entry("com.vantorin.docks", "default")});
    host_.Step();
    ASSERT_TRUE(sample.IsShowingAd());
    ASSERT_NE(sample.CurrentAd(), nullptr);
    EXPECT_EQ(sample.CurrentAd()->DisplayedAdInfo()->PlacementIdentifier(), "default");
    EXPECT_EQ(log.Count("[CP] Show Ad"), 1);

    // Started: the image shows the square's video.
    EXPECT_TRUE(sample.rawImage->enabled());
    auto* video = object->GetComponent<Engine::Render::VideoClipPlayer>();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isPlaying());
    // The video draws into the same texture the raw image shows; that link is what makes it
    // visible.
    EXPECT_EQ(video->target(), sample.RenderTexture());

    // A square that fails its show leaves the player idle; it takes the next one.
    const auto first = sample.CurrentAd();
    // Raised by hand to stand for a failed show. No frame is stepped before the checks, so the
    // player has to react within the event itself.
    first->ShowFailed.Raise();
    EXPECT_FALSE(sample.IsShowingAd());
    EXPECT_EQ(sample.CurrentAd(), nullptr);
    EXPECT_FALSE(sample.rawImage->enabled());
    host_.Step();
    ASSERT_TRUE(sample.IsShowingAd());
    // Only one entry was given, yet it serves again: the idle player asks on its next frame and
    // gets a new ad object.
    EXPECT_NE(sample.CurrentAd(), first);
    // Hidden by its owner, the square hides the image and the player is idle again.
    const auto second = sample.CurrentAd();
    second->Hide();
    EXPECT_FALSE(sample.IsShowingAd());
    EXPECT_FALSE(sample.rawImage->enabled());
    host_.Step();
    EXPECT_TRUE(sample.IsShowingAd());
    EXPECT_NE(sample.CurrentAd(), second);
    (void)scene;
}

TEST_F(SampleScenesRun, TheSamplePlayerWithoutServiceOrImageStaysIdleAndReleasesItsTextureWhenDestroyed) {
    LogCapture log;
    // Taken before the scene loads, so the later checks measure this player's texture alone,
    // whatever else is alive.
    const int before = Engine::Render::RenderTarget::LiveTemporaryCount();
    const auto loaded = Engine::SceneLoader::LoadText(
        R"({"objects": [{"name": "Bare", "components": [{"type": "Vantorin.CrossPromo.EngineNativeAdVideoPlayer", "fields": {"placement": "menu"}}]}]})",
        "bare.json", host_.scene());
    ASSERT_TRUE(loaded.loaded);
    auto& sample = *Engine::SceneObject::Find("Bare")->GetComponent<EngineNativeAdVideoPlayer>();
    EXPECT_TRUE(log.Contains(
        LogType::Error, "[CP] EngineNativeAdVideoPlayer on \"Bare\" has no raw image: the video will not be seen."));
    ASSERT_NE(sample.RenderTexture(), nullptr);
    // This scene sets nothing but the placement, so 512 is the size the component takes by itself;
    // the one in the sample scene has 256.
    EXPECT_EQ(sample.RenderTexture()->width(), 512);
    EXPECT_EQ(Engine::Render::RenderTarget::LiveTemporaryCount(), before + 1);
    host_.Step(3);
    EXPECT_FALSE(sample.IsShowingAd()) << "no SDK, no service";

    // Started by hand, because this scene has no test screen to request it.
    Vantorin::Core::Initialize();
    ASSERT_TRUE(host_.StepUntil([] { return Vantorin::Core::IsInitialized(); }));
    host_.Step();
    EXPECT_FALSE(sample.IsShowingAd()) << "no square of \"menu\"";
    GiveSquares({Entry("com.vantorin.docks", "menu")});
    host_.Step();
    ASSERT_TRUE(sample.IsShowingAd());
    EXPECT_EQ(sample.CurrentAd()->DisplayedAdInfo()->PlacementIdentifier(), "menu");
    // Fetched before the player goes, since the ad is still asked about afterwards and `sample`
    // must not be used once its object is destroyed.
    const auto ad = sample.CurrentAd();
    Engine::Object::Destroy(sample.sceneObject());
    host_.Step();
    EXPECT_TRUE(ad->IsDestroyed()) << "hidden with the player";
    EXPECT_EQ(Engine::Render::RenderTarget::LiveTemporaryCount(), before);
    EXPECT_EQ(log.Count(LogType::Exception), 0) << log.Text();
}

// ---- the more-games mock ----

TEST_F(SampleScenesRun, TheMockSurvivesASceneLoadAndItsButtonRaisesClickedThenDestroysIt) {
    LoadSampleScene();
    // The argument includes inactive objects; the mock is saved inactive and would not be found
    // otherwise.
    auto* inactive = Engine::Object::FindFirstComponent<FullScreenHideMoreGamesMock>(true);
    ASSERT_NE(inactive, nullptr);
    auto* object = &inactive->sceneObject();
    EXPECT_FALSE(object->activeSelf()) << "it would cover the test screen";
    object->SetActive(true);
    host_.Step();
    auto* mock = object->GetComponent<FullScreenHideMoreGamesMock>();
    ASSERT_NE(mock, nullptr);
    // Reads as false once the component is destroyed, which a plain pointer could not tell. The
    // checks after the scene load and after the click depend on that.
    const Engine::Ref<FullScreenHideMoreGamesMock> kept(*mock);
    int clicked = 0;
    bool aliveWhenClicked = false;
    mock->Clicked.Add([&] {
        ++clicked;
        // Recorded inside the handler, because after the click there is no telling whether the
        // event came before the destruction or after it.
        aliveWhenClicked = static_cast<bool>(kept);
    });

    // An empty scene takes the place of the sample, so whatever was not marked to survive a load
    // goes with the old one.
    host_.LoadScene("Elsewhere", [](Engine::Scene&) {});
    host_.Step(2);
    ASSERT_TRUE(kept) << "kept across the load";
    auto* document = kept->sceneObject().GetComponent<Engine::UI::DocumentComponent>();
    ASSERT_NE(document->rootVisualElement(), nullptr);
    auto* button = document->rootVisualElement()->FindFirst<Engine::UI::ButtonElement>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text, "Close More Games");
    // Pressed anywhere on the screen: the button covers it all.
    Engine::UI::DocumentComponent::LayoutShownPanels();
    // The point lies near a corner of the 1280x720 window, 80 and 70 pixels from its edges, where
    // a button of ordinary size in the middle would not reach. It needs the layout done just
    // before.
    EXPECT_TRUE(Engine::UI::PanelInput::TakesPress({1200, 650}));
    Engine::UI::PanelInput::PointerDown({1200, 650});
    Engine::UI::PanelInput::PointerUp({1200, 650});
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(aliveWhenClicked);
    host_.Step();
    EXPECT_FALSE(kept) << "destroyed after the click";
}

TEST_F(SampleScenesRun, AMockWithoutAButtonSaysSoAndDoesNothing) {
    LogCapture log;
    // The object has no UI document at all, so the search for a button comes up empty.
    auto& object = host_.CreateObject("Mock");
    object.AddComponent<FullScreenHideMoreGamesMock>();
    host_.Step();
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[FullScreenHideMoreGamesMock] No button in the object's UI document; nothing will close the page."));
    host_.Step();
    // After a further frame the object is still there: without a button the mock neither closes
    // nor destroys itself.
    EXPECT_NE(Engine::SceneObject::Find("Mock"), nullptr);
}

}  // namespace SampleScenesTests
