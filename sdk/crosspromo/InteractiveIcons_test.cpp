// The interactive icons: the controller that makes them, the icon ad's show, click, impression and
// destruction, the icon display's picture, GIF frames and animation on the fake clock, the single
// displays and the overlay of icon slots with its safe area.
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelInput.h"
#include "platform/ui/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/CrossPromoSceneTypes.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/IconContainer.h"
#include "sdk/crosspromo/IconDisplay.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/crosspromo/InteractiveIconsController.h"
#include "sdk/crosspromo/InteractiveIconsUiOverlay.h"
#include "sdk/crosspromo/InteractiveIconsUiSingleDisplay.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/SafeArea.h"
#include "sdk/crosspromo/codecs/testing/GifFixtures.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace InteractiveIconsTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::InteractiveIcons::IconDisplay;
using ::testing::ElementsAre;

// ---- doubles ----

class IdleWaterfallSource : public IWaterfallsSource {
public:
    // Stays uninitialized and answers both asynchronous requests with a finished task holding
    // null, so the service can start with a source that never delivers a queue.
    bool IsInitialized() const override { return false; }
    void Initialize(ControllerLookup) override {}
    void PrepareQueueByName(const std::string&, bool) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, AdUnit,
                                                                             std::uint16_t) override {
        return Engine::Tasks::FromResult(std::shared_ptr<IAdSignature>());
    }
    Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit, std::string,
                                                                            Engine::CancellationToken,
                                                                            std::optional<double>) override {
        return Engine::Tasks::FromResult(std::shared_ptr<SelectorData>());
    }
};

// Records the promoted game of every click and impression and reports success.
class RecordingTarget : public IClickTarget, public IImpressionTarget {
public:
    int Priority() const override { return 1; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> info) override {
        clicks.push_back(info->PromotedAppId());
        return Engine::Tasks::FromResult(true);
    }
    // The overloads that also take lists of strings record nothing and return false. An entry in
    // clicks or impressions therefore comes from the two-argument overloads alone.
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo>, std::string, std::vector<std::string>) override {
        return Engine::Tasks::FromResult(false);
    }
    Engine::Task<bool> ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo> info) override {
        impressions.push_back(info->PromotedAppId());
        return Engine::Tasks::FromResult(true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string>) override {
        return Engine::Tasks::FromResult(false);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string>, bool) override {
        return Engine::Tasks::FromResult(false);
    }
    std::vector<std::string> clicks;
    std::vector<std::string> impressions;
};

// The real service with its targets replaced: one recorder is returned for clicks and for
// impressions, and tests read that same object through the public pointer.
class IconsTestService : public CrossPromoService {
public:
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();

protected:
    std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets() override { return {target}; }
    std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets() override { return {target}; }
};

// The configuration names its waterfall source by a string, so the double has to be registered
// under exactly the name that the fixture's JSON uses, and before the service is initialized.
void RegisterTestTypes() {
    RegisterCrossPromoTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("Tests.InteractiveIcons", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<IdleWaterfallSource>("Tests.InteractiveIcons.IdleWaterfallSource").Implements<IWaterfallsSource>();
    });
}

// ---- fixture ----

// The service started without queues, its icon controller fed with games whose icon files lie in a
// temporary folder.
class InteractiveIconsRun : public ::testing::Test {
protected:
    // Much of what is set here is process-wide, so it is put into a known state before anything
    // uses it. The service is initialized last, when Core already has the services and the
    // configuration that selects the idle source.
    InteractiveIconsRun() {
        RegisterTestTypes();
        Vantorin::Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_, service_});
        const std::string json =
            R"({"CrossPromo": {"waterfallsSource": "Tests.InteractiveIcons.IdleWaterfallSource", "prepareQueuesOnInit": false}})";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        service_->Initialize();
    }
    // Takes down in reverse order: the service before the host service, and Core after both. The
    // time scale is restored here, so that a failed assertion leaving a test early cannot slow the
    // clock of the next one.
    ~InteractiveIconsRun() override {
        service_->Deinitialize();
        hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        Engine::Time::SetTimeScale(1);
    }

    std::shared_ptr<InteractiveIconsController> Controller() {
        return std::dynamic_pointer_cast<InteractiveIconsController>(
            service_->GetAdUnitController(AdUnit::InteractiveIcon));
    }
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = (folder_ / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before any other thread is asked to read it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string WritePng(const std::string& name) {
        Engine::Render::Texture2D picture(4, 4);
        return WriteFile(name, picture.EncodeToPNG());
    }
    // The id doubles as internal id and bundle id, so tests can recognize a game by its
    // promotedAppId. The icon file goes in as the content's second asset, and its LocalUri is the
    // path that the icon's Asset() later returns.
    static WaterfallEntry Entry(const std::string& id, const std::string& iconPath) {
        WaterfallEntry entry;
        entry.internalId = id;
        entry.bundleId = id;
        entry.displayName = "Game " + id;
        entry.targetPlacement = "default";
        auto video = std::make_shared<Asset>();
        video->RemoteUri = "https://cdn.test/" + id;
        video->LocalUri = iconPath;
        entry.contents.push_back(std::make_shared<Content>(nullptr, video));
        return entry;
    }
    // Null means that no game is free: none delivered, or each one already promoted by a live
    // icon.
    std::shared_ptr<InteractiveIcons::InteractiveIcon> NextIcon() { return service_->GetAd<InteractiveIcon>(); }

    // File reads and decoding run on other threads, so frames step until those handed their results
    // over; on a loaded machine that takes a while of real time, whatever the number of frames.
    bool StepUntil(const std::function<bool()>& condition) {
        // The limit is real time on a monotonic clock, so a condition that never comes true gives
        // up after 20 seconds. The condition is evaluated up to twice per round and once more at
        // the end, so it must have no side effects.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < giveUp) {
            host_.Step();
            if (!condition()) std::this_thread::yield();
        }
        return condition();
    }
    // Index of the frame whose texture the display currently returns, found by comparing texture
    // pointers and not pixels. It gives -1 when no frame matches, as with an empty frame list.
    static int FrameShown(const IconDisplay& display) {
        for (std::size_t i = 0; i < display.frames().size(); ++i)
            if (display.frames()[i].texture == display.Tex()) return static_cast<int>(i);
        return -1;
    }

    Engine::Testing::TestHost host_;
    Engine::Testing::TempFolder folder_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<IconsTestService> service_ = std::make_shared<IconsTestService>();
};

// ---- controller ----

TEST_F(InteractiveIconsRun, NoTwoLiveIconsPromoteOneGameAndAnUnloadedIconFreesItsGame) {
    EXPECT_EQ(NextIcon(), nullptr) << "nothing delivered yet";
    Controller()->SetWaterfallsData({Entry("a", WritePng("a.png")), Entry("b", WritePng("b.png"))});
    LogCapture log;
    const auto first = NextIcon();
    const auto second = NextIcon();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->AdInfo().promotedAppId, "a");
    EXPECT_EQ(second->AdInfo().promotedAppId, "b");
    EXPECT_NE(first->Id(), second->Id());
    EXPECT_EQ(first->Asset(), (folder_ / "a.png").string());
    EXPECT_TRUE(log.Contains("[CP] Add icon id to icons. Id: " + first->Id() + " Uri: " + first->Asset() + "."));
    EXPECT_TRUE(log.Contains("[CP] Created interactive icon ad with content at index 1 out of 1."));
    EXPECT_EQ(NextIcon(), nullptr) << "both games already have a live icon";

    // Destroying the icon, not dropping the pointer, is what releases the game: the test still
    // holds the first icon while its game becomes available.
    first->Destroy();
    EXPECT_EQ(log.Count("[CP] Icon with id " + first->Id() + " has been unloaded."), 1);
    EXPECT_TRUE(first->IsUnloaded());
    EXPECT_EQ(Controller()->Icons().size(), 1u);
    // The other game still has its live icon, so the freed one is the only candidate.
    const auto again = NextIcon();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->AdInfo().promotedAppId, "a");
}

TEST_F(InteractiveIconsRun, AClickIsLoggedOpensTheGameThroughTheClickTargetsAndMarksTheIconClicked) {
    Controller()->SetWaterfallsData({Entry("only", WritePng("only.png"))});
    const auto icon = NextIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(NextIcon(), nullptr) << "with one game ready a second display gets none";
    int clicked = 0;
    icon->Clicked.Add([&clicked] { ++clicked; });
    LogCapture log;
    icon->Click();
    StepUntil([&] { return clicked > 0; });
    EXPECT_EQ(log.Count("CP Interactive icon " + icon->Id() + " has been clicked."), 1);
    EXPECT_THAT(service_->target->clicks, ElementsAre("only"));
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(icon->DisplayedAdInfo()->AlreadyClicked());
}

TEST_F(InteractiveIconsRun, TheImpressionIsReportedOnceHoweverOftenTheIconIsShown) {
    Controller()->SetWaterfallsData({Entry("a", WritePng("a.png"))});
    const auto icon = NextIcon();
    int shown = 0;
    icon->Shown.Add([&shown] { ++shown; });
    icon->Show();
    ASSERT_TRUE(StepUntil([&] { return shown == 1; }));
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_TRUE(icon->IsReady());
    // Hiding and showing raises Shown a second time, and the explicit Impress adds a further
    // trigger; the three frames after it give a late report time to arrive. ElementsAre then
    // demands a single entry.
    icon->Hide();
    EXPECT_FALSE(icon->IsVisible());
    icon->Show();
    ASSERT_TRUE(StepUntil([&] { return shown == 2; }));
    icon->Impress();
    host_.Step(3);
    EXPECT_THAT(service_->target->impressions, ElementsAre("a"));
}

// The file exists and can be read, so the failure comes from decoding and not from a missing path.
// It must raise ShowFailed, leave the icon neither visible nor ready, and report no impression.
TEST_F(InteractiveIconsRun, AnIconFileThatIsNotAPictureFailsToShowAndStaysInvisible) {
    Controller()->SetWaterfallsData(
        {Entry("junk", WriteFile("junk.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}))});
    const auto icon = NextIcon();
    int failed = 0;
    icon->ShowFailed.Add([&failed] { ++failed; });
    icon->Show();
    ASSERT_TRUE(StepUntil([&] { return failed == 1; }));
    EXPECT_FALSE(icon->IsVisible());
    EXPECT_FALSE(icon->IsReady());
    EXPECT_TRUE(service_->target->impressions.empty());
}

// ---- frames ----

TEST_F(InteractiveIconsRun, EachGifFrameShowsForItsOwnDelayOnScaledTime) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    IconDisplay display(hostService_, "gif", WriteFile("anim.gif", Fixtures::GifFixtureBytes("animation-100-500")),
                        nullptr);
    // Both frames must be decoded before time is measured, since decoding takes an unknown number
    // of steps.
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2; }));
    EXPECT_EQ(display.frames()[0].delayInMilliseconds, 100);
    EXPECT_EQ(display.frames()[1].delayInMilliseconds, 500);
    // Half speed: 0.06 s steps of real time are 0.03 s of scaled time.
    Engine::Time::SetTimeScale(0.5f);
    // Steps until the wanted frame is shown and returns how many steps that took: 0 if it is shown
    // already, and 100 at most, so a stalled animation fails the check and does not loop forever.
    auto stepsUntilFrame = [&](int frame) {
        int steps = 0;
        while (FrameShown(display) != frame && steps < 100) {
            host_.Step(1, 0.06f);
            ++steps;
        }
        return steps;
    };
    // Brings the display to the start of frame 1. The count is thrown away, because part of a
    // delay may have passed while the frames were being loaded.
    stepsUntilFrame(1);
    // Sixteen steps make 480 ms, short of 500, and the seventeenth makes 510. For the other frame
    // three steps make 90 ms and the fourth 120.
    EXPECT_EQ(stepsUntilFrame(0), 17) << "500 ms is passed after 17 steps of 30 ms";
    EXPECT_EQ(stepsUntilFrame(1), 4) << "100 ms is passed after 4 steps of 30 ms";
    // Each delay starts afresh: if the 20 ms overshoot of the 120 ms were carried over, 480 ms
    // would remain and 16 steps would do.
    EXPECT_EQ(stepsUntilFrame(0), 17);
}

TEST_F(InteractiveIconsRun, AFrameOfDelayZeroAdvancesAtEveryRenderedFrame) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    IconDisplay display(hostService_, "gif", WriteFile("fast.gif", Fixtures::GifFixtureBytes("delay-0")), nullptr);
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2; }));
    host_.Step();
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        host_.Step();
        shown.push_back(FrameShown(display));
    }
    // Which frame comes first is left open: 0, 1, 0, 1 and 1, 0, 1, 0 both pass. A sample of -1
    // fails, because its neighbour would have to be 2.
    EXPECT_EQ(shown[0], 1 - shown[1]);
    EXPECT_EQ(shown[1], shown[3]);
    EXPECT_EQ(shown[0], shown[2]);
}

TEST_F(InteractiveIconsRun, AGifThatFailsMidwayAnimatesTheFramesDecodedBeforeTheError) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    LogCapture log;
    IconDisplay display(hostService_, "gif", WriteFile("cut.gif", Fixtures::GifFixtureBytes("cut-before-trailer")),
                        nullptr);
    // The warning is the signal that decoding has ended, so the frames are examined after it. What
    // was decoded before the error stays, and the display counts as ready.
    ASSERT_TRUE(StepUntil([&] { return log.Contains(LogType::Warning, "decoded partly"); }));
    EXPECT_FALSE(display.frames().empty());
    EXPECT_TRUE(display.IsReady());
}

TEST_F(InteractiveIconsRun, DisposeDestroysEveryTextureAndStopsTheAnimation) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    bool shown = false;
    IconDisplay display(hostService_, "gif", WriteFile("anim.gif", Fixtures::GifFixtureBytes("animation-100-500")),
                        [&shown](bool success) { shown = success; });
    // Waits for the frames and for the callback's success, so that Dispose meets a display that
    // has finished loading.
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2 && shown; }));
    // These copies keep the texture objects reachable after Dispose has emptied the display, so
    // that isDestroyed can still be asked. The current texture may also be one of the frames;
    // checking it twice does no harm.
    std::vector<std::shared_ptr<Engine::Render::Texture2D>> textures{display.Tex()};
    for (const auto& frame : display.frames()) textures.push_back(frame.texture);
    display.Dispose();
    for (const auto& texture : textures) EXPECT_TRUE(texture->isDestroyed());
    EXPECT_TRUE(display.frames().empty());
    EXPECT_EQ(display.Tex(), nullptr);
    // Forty steps of 0.03 s are 1.2 s, twice the 600 ms cycle, so a routine still running would
    // have put a texture back.
    host_.Step(40, 0.03f);
    EXPECT_EQ(display.Tex(), nullptr) << "the cycle no longer runs";
    display.Dispose();
}

// ---- single displays ----

using Vantorin::CrossPromo::InteractiveIconsUI::InteractiveIconsUiSingleDisplay;

class SingleDisplaysRun : public InteractiveIconsRun {
protected:
    // Builds a display with its own image and canvas group, at the top of the scene or under a
    // parent. The fields are filled in after AddComponent, which relies on Start, the reader of
    // priority, not having run yet.
    InteractiveIconsUiSingleDisplay& Display(const std::string& name, int priority,
                                             Engine::SceneObject* parent = nullptr) {
        auto& object = parent ? Engine::SceneObject::Create(name, parent->transform()) : host_.CreateObject(name);
        auto& display = object.AddComponent<InteractiveIconsUiSingleDisplay>();
        display.priority = priority;
        display.image = &object.AddComponent<Engine::UI::Image>();
        display.canvasGroup = &object.AddComponent<Engine::UI::CanvasGroup>();
        return display;
    }
    static std::string GameOf(const InteractiveIconsUiSingleDisplay& display) {
        return display.Ad() ? display.Ad()->AdInfo().promotedAppId : "(none)";
    }
};

TEST_F(SingleDisplaysRun, DisplaysCreatedTogetherGetTheirIconsByPriorityThenInTheOrderTheyStarted) {
    Controller()->SetWaterfallsData(
        {Entry("a", WritePng("a.png")), Entry("b", WritePng("b.png")), Entry("c", WritePng("c.png"))});
    // Created against their priority: by creation order alone this display would get "a", but with
    // priority 2 it is served last. The two of priority 1 keep their own order.
    auto& second = Display("second", 2);
    auto& firstOfOne = Display("first of 1", 1);
    auto& laterOfOne = Display("later of 1", 1);
    ASSERT_TRUE(StepUntil([&] { return second.IsVisible() && firstOfOne.IsVisible() && laterOfOne.IsVisible(); }));
    EXPECT_EQ(GameOf(firstOfOne), "a");
    EXPECT_EQ(GameOf(laterOfOne), "b");
    EXPECT_EQ(GameOf(second), "c");
    EXPECT_EQ(firstOfOne.image->texture, firstOfOne.Ad()->Tex());
    EXPECT_EQ(firstOfOne.canvasGroup->alpha(), 1.0f);
    EXPECT_TRUE(firstOfOne.canvasGroup->interactable);
}

TEST_F(SingleDisplaysRun, WithOneGameTheSecondDisplayStaysHiddenAndAClickedDisplayHidesForTheSameGame) {
    Controller()->SetWaterfallsData({Entry("only", WritePng("only.png"))});
    auto& group = host_.CreateObject("container");
    auto& shown = Display("shown", 1, &group);
    auto& empty = Display("empty", 2, &group);
    auto& container = group.AddComponent<Vantorin::CrossPromo::InteractiveIconsUI::IconContainer>();
    container.canvasGroup = &group.AddComponent<Engine::UI::CanvasGroup>();
    ASSERT_EQ(container.Icons().size(), 2u);
    ASSERT_TRUE(StepUntil([&] { return shown.IsVisible(); }));
    EXPECT_EQ(container.canvasGroup->alpha(), 1.0f) << "one shown display shows the container";
    // The second display found no free game when it was served; the extra frames show that it does
    // not get one later either.
    host_.Step(5);
    EXPECT_FALSE(empty.IsVisible());
    EXPECT_EQ(empty.Ad(), nullptr);
    EXPECT_EQ(empty.canvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(empty.canvasGroup->interactable);

    LogCapture log;
    // Copied before the click, because the click destroys the icon and leaves Ad() null.
    const std::string clickedId = shown.Ad()->Id();
    Engine::Input::PointerEventData click;
    // The display asks for its next icon while the clicked one is still live, and with a single
    // game that yields null. So it destroys the old icon, hides and stays empty, and the
    // container, left without a shown display, hides too.
    shown.OnPointerClick(click);
    StepUntil([&] { return !service_->target->clicks.empty(); });
    EXPECT_THAT(service_->target->clicks, ElementsAre("only"));
    EXPECT_FALSE(shown.IsVisible()) << "the next icon would be the same game";
    EXPECT_EQ(shown.Ad(), nullptr);
    EXPECT_EQ(log.Count("[CP] Icon with id " + clickedId + " has been unloaded."), 1);
    EXPECT_EQ(container.canvasGroup->alpha(), 0.0f) << "no display shows an icon any more";
    EXPECT_FALSE(container.canvasGroup->interactable);
}

// ---- overlay ----

using Vantorin::CrossPromo::InteractiveIconsUI::InteractiveIconsUiOverlay;
using Vantorin::CrossPromo::InteractiveIconsUI::SafeArea;
namespace UI = Engine::UI;

// The overlay's layout: six "icon" slots in two rows inside a safe area, panels meant for 160 dpi on a
// 1920 x 1080 screen at 160 dpi (one panel pixel per screen pixel).
class OverlayRun : public InteractiveIconsRun {
protected:
    // Resources are looked up in the test data folder from here on. The listener captures this
    // fixture while Init() is a static event that outlives it, which is why the token is kept and
    // removed in the destructor.
    OverlayRun() {
        UI::PanelInput::ResetForTests();
        Engine::Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "sdk/crosspromo/testdata");
        RegisterCrossPromoSceneTypes();
        initToken_ = InteractiveIconsUiOverlay::Init().Add([this] { ++inits_; });
    }
    ~OverlayRun() override {
        InteractiveIconsUiOverlay::Init().Remove(initToken_);
        Engine::Storage::Resources::SetRoot(previousRoot_);
        Engine::Render::Screen::Reset();
        UI::PanelInput::ResetForTests();
    }

    // The document component is switched off while its layout and panel settings are assigned, so
    // that it is enabled with both in place. The overlay is added last, when the slots it looks
    // for already exist.
    InteractiveIconsUiOverlay& Overlay() {
        auto& object = host_.CreateObject("Icons");
        document_ = &object.AddComponent<UI::DocumentComponent>();
        document_->SetEnabled(false);
        document_->document = UI::LayoutDocument::Load("IconsOverlay_Document");
        document_->panelSettings = UI::PanelSettings::Load("IconsOverlay_PanelSettings");
        document_->SetEnabled(true);
        return object.AddComponent<InteractiveIconsUiOverlay>();
    }
    void Games(int count) {
        std::vector<WaterfallEntry> entries;
        for (int i = 1; i <= count; ++i)
            entries.push_back(Entry("g" + std::to_string(i), WritePng("g" + std::to_string(i) + ".png")));
        Controller()->SetWaterfallsData(entries);
    }
    static bool Shown(const UI::VisualElement& element) {
        return element.resolvedStyle().display == UI::DisplayStyle::Flex;
    }
    bool OverlayShown() const { return Shown(*document_->rootVisualElement()); }
    // Filled with as many games as there are slots, shown and laid out.
    void ShowFilled(InteractiveIconsUiOverlay& overlay) {
        // The assertion ends just this helper on failure, not the calling test. The layout pass
        // comes after the overlay is shown and before callers read layout() of a slot.
        Games(6);
        overlay.ShowAll();
        ASSERT_TRUE(StepUntil([&] { return OverlayShown(); }));
        UI::DocumentComponent::LayoutShownPanels();
    }
    int ShownSlots(const InteractiveIconsUiOverlay& overlay) const {
        int shown = 0;
        for (const auto& icon : overlay.Icons())
            shown += Shown(*icon) && icon->style.backgroundImage.has_value() && *icon->style.backgroundImage;
        return shown;
    }

    // Initialized before the constructor body runs, so it holds the root from before the body
    // replaces it.
    std::filesystem::path previousRoot_ = Engine::Storage::Resources::Root();
    UI::DocumentComponent* document_ = nullptr;
    Engine::EventToken initToken_ = 0;
    int inits_ = 0;
};

TEST_F(OverlayRun, SixIconSlotsAreFilledWholeWhateverTheIconCountAndShowTheIconsPictures) {
    // One game more than there are slots, so that an overfill would show up: the checks below ask
    // for exactly six ads and six impressions, with g7 left out.
    Games(7);
    auto& overlay = Overlay();
    EXPECT_EQ(overlay.iconCount, 6) << "the slots found replace the setting of 4";
    EXPECT_EQ(overlay.Displays().size(), 6u);
    EXPECT_EQ(inits_, 1);
    EXPECT_FALSE(OverlayShown()) << "hidden until its icons are ready";
    EXPECT_EQ(InteractiveIconsUiOverlay::Instance().get(), &overlay);

    overlay.ShowAll();
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); }));
    ASSERT_EQ(overlay.Ads().size(), 6u);
    EXPECT_EQ(ShownSlots(overlay), 6);
    std::vector<std::string> games;
    for (std::size_t slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(overlay.Ads()[slot]);
        // Slots are filled in delivery order, and slot, display and ad at one index belong
        // together: the slot's picture is the texture of the display that the ad returns.
        games.push_back(overlay.Ads()[slot]->AdInfo().promotedAppId);
        EXPECT_EQ(*overlay.Icons()[slot]->style.backgroundImage, overlay.Displays()[slot]->Tex());
        EXPECT_EQ(overlay.Displays()[slot], overlay.Ads()[slot]->Display());
    }
    EXPECT_THAT(games, ElementsAre("g1", "g2", "g3", "g4", "g5", "g6"));
    host_.Step(3);
    EXPECT_EQ(service_->target->impressions.size(), 6u);

    // Clicking a slot opens its game; hiding and showing again keeps the same icons.
    UI::DocumentComponent::LayoutShownPanels();
    // The press goes through the panel's input and needs real geometry, hence the layout pass
    // before it. Slot 2, counted from zero, is the third and holds g3.
    UI::PanelInput::PointerDown(overlay.Icons()[2]->layout().center());
    UI::PanelInput::PointerUp(overlay.Icons()[2]->layout().center());
    StepUntil([&] { return !service_->target->clicks.empty(); });
    EXPECT_THAT(service_->target->clicks, ElementsAre("g3"));
    // A copy of the pointers, so the later comparison proves identity: the same icon objects in
    // the same slots, not new icons for the same games.
    const auto placed = overlay.Ads();
    overlay.HideAll();
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(ShownSlots(overlay), 0);
    overlay.ShowAll();
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); }));
    EXPECT_EQ(overlay.Ads(), placed);
    EXPECT_EQ(ShownSlots(overlay), 6);
}

TEST_F(OverlayRun, FewerIconsThanSlotsLeaveTheRestHiddenAndAFillIsAskedOnceHoweverOftenShowAllIsCalled) {
    auto& overlay = Overlay();
    // Both calls come before any game is delivered, so the first fill is still pending when the
    // second call arrives.
    overlay.ShowAll();
    overlay.ShowAll();
    host_.Step(5);
    EXPECT_FALSE(OverlayShown()) << "no icon yet: the fill waits";
    Games(2);
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); }));
    EXPECT_EQ(ShownSlots(overlay), 2);
    for (std::size_t slot = 2; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(Shown(*overlay.Icons()[slot]));
        EXPECT_EQ(overlay.Displays()[slot], nullptr);
    }
    EXPECT_EQ(Controller()->Icons().size(), 2u) << "the second ShowAll took no icons of its own";
}

TEST_F(OverlayRun, WithTheSizeOverriddenFifteenMillimetresAt160DpiMakeIconsOfAbout94Point5Pixels) {
    auto& overlay = Overlay();
    // The size setting is applied when the overlay is enabled, so it is changed while disabled;
    // creation and this second enabling account for the two Init events.
    overlay.SetEnabled(false);
    overlay.overrideIconSizeInLayout = true;
    overlay.SetEnabled(true);
    EXPECT_EQ(inits_, 2) << "raised at each enable";
    ShowFilled(overlay);
    for (const auto& icon : overlay.Icons()) {
        // 15 mm / 25.4 mm per inch * 160 dpi = 94.488. The style holds that value almost exactly,
        // while the laid-out box is compared with 94.5 and a wider tolerance.
        EXPECT_NEAR(icon->style.width->value, 94.488f, 0.001f);
        EXPECT_NEAR(icon->layout().width, 94.5f, 0.05f);
        EXPECT_NEAR(icon->layout().height, 94.5f, 0.05f);
    }
}

TEST_F(OverlayRun, DestroyingAnOverlayDestroysItsIconsAndOneThatNeverPlacedAnyDoesNothing) {
    {
        auto& overlay = Overlay();
        LogCapture log;
        Engine::Object::Destroy(&overlay.sceneObject());
        host_.Step();
        EXPECT_FALSE(log.Contains("has been unloaded")) << "nothing was placed";
        EXPECT_FALSE(InteractiveIconsUiOverlay::Instance());
    }
    Games(3);
    auto& overlay = Overlay();
    overlay.ShowAll();
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); }));
    // Unlike HideAll, which keeps the icons for the next ShowAll, this destroys them and frees
    // their games. That is why the three games can be placed again below.
    overlay.UnloadAll();
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(Controller()->Icons().empty());
    EXPECT_TRUE(overlay.Ads().empty());
    overlay.ShowAll();
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); })) << "unloaded, it fills again";
    EXPECT_EQ(ShownSlots(overlay), 3);
    // Ids are collected before the overlay goes. Slots without an icon are null and skipped, so
    // three games give three ids.
    std::vector<std::string> ids;
    for (const auto& ad : overlay.Ads())
        if (ad) ids.push_back(ad->Id());
    ASSERT_EQ(ids.size(), 3u);
    LogCapture log;
    Engine::Object::Destroy(&overlay.sceneObject());
    host_.Step();
    for (const auto& id : ids) EXPECT_EQ(log.Count("[CP] Icon with id " + id + " has been unloaded."), 1);
    EXPECT_TRUE(Controller()->Icons().empty());
}

TEST_F(OverlayRun, TheSafeAreaKeepsTheSlotsInsideTheScreensSafeAreaAndLetsPressesThrough) {
    auto& overlay = Overlay();
    ShowFilled(overlay);
    auto* area = document_->rootVisualElement()->FindFirst<SafeArea>();
    ASSERT_NE(area, nullptr);
    // The margins follow the element's geometry, as a rotation or a new screen size changes it.
    struct Case {
        const char* what;
        int width;
        float dpi;
        std::optional<Engine::Rect> safe;  // y from the bottom
        Engine::Rect box;                  // the safe area element's, in panel pixels from the top left
    };
    // The safe area starts 80 from the left and 40 from the bottom; counted from the top that is
    // 1080 - 40 - 1010 = 30. At 320 dpi one panel pixel covers two screen pixels, so 80, 30, 2260,
    // 1010 become 40, 15, 1130, 505.
    const Engine::Rect notched(80, 40, 2260, 1010);
    for (const Case c : {Case{"the whole screen", 1920, 160, std::nullopt, {0, 0, 1920, 1080}},
                         Case{"a notch on the left, a bar at the bottom", 2400, 160, notched, {80, 30, 2260, 1010}},
                         Case{"twice the density: half the panel pixels", 2400, 320, notched, {40, 15, 1130, 505}}}) {
        SCOPED_TRACE(c.what);
        Engine::Render::Screen::SetResolution(c.width, 1080);
        Engine::Render::Screen::SetDpi(c.dpi);
        Engine::Render::Screen::SetSafeArea(c.safe);
        UI::DocumentComponent::LayoutShownPanels();
        EXPECT_EQ(area->layout(), c.box);
    }
    // The last case is still in force, so the first slot lies 8 panel pixels inside the corner at
    // 40, 15.
    const auto first = overlay.Icons()[0]->layout();
    EXPECT_EQ(first.x, 40 + 8);
    EXPECT_EQ(first.y, 15 + 8);
    // The safe area fills the screen but takes no presses.
    EXPECT_FALSE(UI::PanelInput::TakesPress({960, 540}));
}

TEST_F(OverlayRun, SceneDataPlacesTheOverlayOnItsDocumentAndSingleDisplaysInAContainer) {
    // The overlay types are registered by the fixture; the loader also needs the general ones,
    // such as Image and CanvasGroup, which this data names.
    Engine::UI::RegisterSceneTypes();
    Games(2);
    LogCapture log;
    // In this data "#slots" points to the component with that id and "/Strip/One" to an object by
    // its path, so the checks below also prove that such references are resolved.
    const auto result = Engine::SceneLoader::LoadText(R"({"objects": [
        {"name": "Overlay", "components": [
            {"type": "DocumentComponent", "id": "slots",
             "fields": {"document": "IconsOverlay_Document", "panelSettings": "IconsOverlay_PanelSettings"}},
            {"type": "Vantorin.CrossPromo.InteractiveIconsUI.InteractiveIconsUiOverlay",
             "fields": {"iconLayoutDocument": "#slots", "showIconsOnStart": true, "overrideIconSizeInLayout": true,
                        "iconSizeInMm": 10}}]},
        {"name": "Strip", "components": [{"type": "CanvasGroup", "fields": {"alpha": 0}},
                                         {"type": "Vantorin.CrossPromo.InteractiveIconsUI.IconContainer", "fields": {"canvasGroup": "/Strip"}}],
         "children": [{"name": "One", "components": [{"type": "Image"}, {"type": "CanvasGroup"},
             {"type": "Vantorin.CrossPromo.InteractiveIconsUI.InteractiveIconsUiSingleDisplay",
              "fields": {"priority": 3, "loadAdAtStart": false, "image": "/Strip/One", "canvasGroup": "/Strip/One"}}]}]}]})",
                                                      "icons.json", host_.scene());
    EXPECT_EQ(result.errors, 0) << log.Text();
    auto* overlay = Engine::SceneObject::Find("Overlay")->GetComponent<InteractiveIconsUiOverlay>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->iconLayoutDocument);
    document_ = overlay->iconLayoutDocument.get();
    EXPECT_EQ(overlay->iconCount, 6);
    EXPECT_NEAR(overlay->Icons()[0]->style.width->value, 160 * 10 / 25.4f, 0.001f);
    ASSERT_TRUE(StepUntil([&] { return OverlayShown(); })) << "filled at start";
    // Both games go to the overlay, as the single display has loadAdAtStart off and never queues.
    EXPECT_EQ(ShownSlots(*overlay), 2);

    auto* one = Engine::SceneObject::Find("Strip/One")->GetComponent<InteractiveIconsUiSingleDisplay>();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->priority, 3);
    EXPECT_FALSE(one->loadAdAtStart);
    EXPECT_TRUE(one->image && one->canvasGroup);
    auto* strip =
        Engine::SceneObject::Find("Strip")->GetComponent<Vantorin::CrossPromo::InteractiveIconsUI::IconContainer>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Icons().size(), 1u);
}

// Stands without the fixture, so it resets the screen itself at the end. The safe area would ask
// for margins of 100 on all four sides of a 1920 x 1080 screen; on a panel with isRuntime false
// the element must ignore it.
TEST(SafeAreaElement, OnAPanelThatIsNotOnTheGameScreenItKeepsItsMargins) {
    Engine::Render::Screen::SetSafeArea(Engine::Rect(100, 100, 1720, 880));
    UI::Panel tool;
    tool.isRuntime = false;
    auto root = std::make_shared<UI::VisualElement>();
    auto area = std::make_shared<SafeArea>();
    // A margin set by hand must survive, and one never set must stay unset. With 5 on the left
    // alone, the box starts at 5 and is 1920 - 5 = 1915 wide.
    area->style.margin[UI::StyleRecord::Left] = 5;
    root->Add(area);
    root->AttachPanel(&tool);
    UI::ElementLayout::Run(*root, {0, 0, 1920, 1080});
    EXPECT_EQ(area->style.margin[UI::StyleRecord::Left], 5.0f);
    EXPECT_FALSE(area->style.margin[UI::StyleRecord::Top].has_value());
    EXPECT_EQ(area->layout(), Engine::Rect(5, 0, 1915, 1080));
    EXPECT_EQ(area->pickingMode, UI::PickingMode::Ignore);
    // The panel is a local object, so the tree is detached while the panel still exists.
    root->AttachPanel(nullptr);
    Engine::Render::Screen::Reset();
}

}  // namespace InteractiveIconsTests
