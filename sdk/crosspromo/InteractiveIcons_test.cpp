// The interactive icons: the controller that makes them, the icon ad's show, click, impression and
// destruction, and the icon display's picture, GIF frames and animation on the fake clock.
#include "platform/core/Time.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/LogCapture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/IconContainer.h"
#include "sdk/crosspromo/IconDisplay.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/crosspromo/InteractiveIconsController.h"
#include "sdk/crosspromo/InteractiveIconsUiSingleDisplay.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/codecs/testing/GifFixtures.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/EngineBehaviourHostService.h"
#include "sdk/foundation/Exceptions.h"
#include "sdk/foundation/JsonParser.h"
#include "sdk/foundation/ThreadUtility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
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
    bool IsInitialized() const override { return false; }
    void Initialize(ControllerLookup) override {}
    void PrepareQueueByName(const std::string&, bool) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, AdUnit, std::uint16_t) override {
        return Engine::Tasks::FromResult(std::shared_ptr<IAdSignature>());
    }
    Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit, std::string, Engine::CancellationToken,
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

class IconsTestService : public CrossPromoService {
public:
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();

protected:
    std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets() override { return {target}; }
    std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets() override { return {target}; }
};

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
    InteractiveIconsRun() {
        RegisterTestTypes();
        Vantorin::Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService->Initialize();
        Vantorin::Core::SetServices({hostService, service});
        const std::string json =
            R"({"CrossPromo": {"waterfallsSource": "Tests.InteractiveIcons.IdleWaterfallSource", "prepareQueuesOnInit": false}})";
        Vantorin::Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        service->Initialize();
    }
    ~InteractiveIconsRun() override {
        service->Deinitialize();
        hostService->Deinitialize();
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        Engine::Time::SetTimeScale(1);
    }

    std::shared_ptr<InteractiveIconsController> Controller() {
        return std::dynamic_pointer_cast<InteractiveIconsController>(service->GetAdUnitController(AdUnit::InteractiveIcon));
    }
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string WritePng(const std::string& name) {
        Engine::Render::Texture2D picture(4, 4);
        return WriteFile(name, picture.EncodeToPNG());
    }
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
    std::shared_ptr<InteractiveIcons::InteractiveIcon> NextIcon() { return service->GetAd<InteractiveIcon>(); }

    // File reads and decoding run on other threads, so frames step until those handed their results
    // over; on a loaded machine that takes a while of real time, whatever the number of frames.
    bool StepUntil(const std::function<bool()>& condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < giveUp) {
            host.Step();
            if (!condition()) std::this_thread::yield();
        }
        return condition();
    }
    static int FrameShown(const IconDisplay& display) {
        for (std::size_t i = 0; i < display.frames().size(); ++i)
            if (display.frames()[i].texture == display.Tex()) return static_cast<int>(i);
        return -1;
    }

    Engine::Testing::TestHost host;
    Engine::Testing::TempFolder folder;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService = std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<IconsTestService> service = std::make_shared<IconsTestService>();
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
    EXPECT_EQ(first->Asset(), (folder / "a.png").string());
    EXPECT_TRUE(log.Contains("[CP] Add icon id to icons. Id: " + first->Id() + " Uri: " + first->Asset() + "."));
    EXPECT_TRUE(log.Contains("[CP] Created interactive icon ad with content at index 1 out of 1."));
    EXPECT_EQ(NextIcon(), nullptr) << "both games already have a live icon";

    first->Destroy();
    EXPECT_EQ(log.Count("[CP] Icon with id " + first->Id() + " has been unloaded."), 1);
    EXPECT_TRUE(first->IsUnloaded());
    EXPECT_EQ(Controller()->Icons().size(), 1u);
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
    EXPECT_THAT(service->target->clicks, ElementsAre("only"));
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
    icon->Hide();
    EXPECT_FALSE(icon->IsVisible());
    icon->Show();
    ASSERT_TRUE(StepUntil([&] { return shown == 2; }));
    icon->Impress();
    host.Step(3);
    EXPECT_THAT(service->target->impressions, ElementsAre("a"));
}

TEST_F(InteractiveIconsRun, AnIconFileThatIsNotAPictureFailsToShowAndStaysInvisible) {
    Controller()->SetWaterfallsData({Entry("junk", WriteFile("junk.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}))});
    const auto icon = NextIcon();
    int failed = 0;
    icon->ShowFailed.Add([&failed] { ++failed; });
    icon->Show();
    ASSERT_TRUE(StepUntil([&] { return failed == 1; }));
    EXPECT_FALSE(icon->IsVisible());
    EXPECT_FALSE(icon->IsReady());
    EXPECT_TRUE(service->target->impressions.empty());
}

// ---- frames ----

TEST_F(InteractiveIconsRun, EachGifFrameShowsForItsOwnDelayOnScaledTime) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    IconDisplay display(hostService, "gif", WriteFile("anim.gif", Fixtures::GifFixtureBytes("animation-100-500")), nullptr);
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2; }));
    EXPECT_EQ(display.frames()[0].delayInMilliseconds, 100);
    EXPECT_EQ(display.frames()[1].delayInMilliseconds, 500);
    // Half speed: 0.06 s steps of real time are 0.03 s of scaled time.
    Engine::Time::SetTimeScale(0.5f);
    auto stepsUntilFrame = [&](int frame) {
        int steps = 0;
        while (FrameShown(display) != frame && steps < 100) {
            host.Step(1, 0.06f);
            ++steps;
        }
        return steps;
    };
    stepsUntilFrame(1);
    EXPECT_EQ(stepsUntilFrame(0), 17) << "500 ms is passed after 17 steps of 30 ms";
    EXPECT_EQ(stepsUntilFrame(1), 4) << "100 ms is passed after 4 steps of 30 ms";
    EXPECT_EQ(stepsUntilFrame(0), 17);
}

TEST_F(InteractiveIconsRun, AFrameOfDelayZeroAdvancesAtEveryRenderedFrame) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    IconDisplay display(hostService, "gif", WriteFile("fast.gif", Fixtures::GifFixtureBytes("delay-0")), nullptr);
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2; }));
    host.Step();
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        host.Step();
        shown.push_back(FrameShown(display));
    }
    EXPECT_EQ(shown[0], 1 - shown[1]);
    EXPECT_EQ(shown[1], shown[3]);
    EXPECT_EQ(shown[0], shown[2]);
}

TEST_F(InteractiveIconsRun, AGifThatFailsMidwayAnimatesTheFramesDecodedBeforeTheError) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    LogCapture log;
    IconDisplay display(hostService, "gif", WriteFile("cut.gif", Fixtures::GifFixtureBytes("cut-before-trailer")), nullptr);
    ASSERT_TRUE(StepUntil([&] { return log.Contains(LogType::Warning, "decoded partly"); }));
    EXPECT_FALSE(display.frames().empty());
    EXPECT_TRUE(display.IsReady());
}

TEST_F(InteractiveIconsRun, DisposeDestroysEveryTextureAndStopsTheAnimation) {
    namespace Fixtures = Vantorin::CrossPromo::Codecs::Testing;
    bool shown = false;
    IconDisplay display(hostService, "gif", WriteFile("anim.gif", Fixtures::GifFixtureBytes("animation-100-500")),
                        [&shown](bool success) { shown = success; });
    ASSERT_TRUE(StepUntil([&] { return display.frames().size() == 2 && shown; }));
    std::vector<std::shared_ptr<Engine::Render::Texture2D>> textures{display.Tex()};
    for (const auto& frame : display.frames()) textures.push_back(frame.texture);
    display.Dispose();
    for (const auto& texture : textures) EXPECT_TRUE(texture->isDestroyed());
    EXPECT_TRUE(display.frames().empty());
    EXPECT_EQ(display.Tex(), nullptr);
    host.Step(40, 0.03f);
    EXPECT_EQ(display.Tex(), nullptr) << "the cycle no longer runs";
    display.Dispose();
}

// ---- single displays ----

using Vantorin::CrossPromo::InteractiveIconsUI::InteractiveIconsUiSingleDisplay;

class SingleDisplaysRun : public InteractiveIconsRun {
protected:
    InteractiveIconsUiSingleDisplay& Display(const std::string& name, int priority, Engine::SceneObject* parent = nullptr) {
        auto& object = parent ? Engine::SceneObject::Create(name, parent->transform()) : host.CreateObject(name);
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
    Controller()->SetWaterfallsData({Entry("a", WritePng("a.png")), Entry("b", WritePng("b.png")), Entry("c", WritePng("c.png"))});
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
    auto& group = host.CreateObject("container");
    auto& shown = Display("shown", 1, &group);
    auto& empty = Display("empty", 2, &group);
    auto& container = group.AddComponent<Vantorin::CrossPromo::InteractiveIconsUI::IconContainer>();
    container.canvasGroup = &group.AddComponent<Engine::UI::CanvasGroup>();
    ASSERT_EQ(container.Icons().size(), 2u);
    ASSERT_TRUE(StepUntil([&] { return shown.IsVisible(); }));
    EXPECT_EQ(container.canvasGroup->alpha(), 1.0f) << "one shown display shows the container";
    host.Step(5);
    EXPECT_FALSE(empty.IsVisible());
    EXPECT_EQ(empty.Ad(), nullptr);
    EXPECT_EQ(empty.canvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(empty.canvasGroup->interactable);

    LogCapture log;
    const std::string clickedId = shown.Ad()->Id();
    Engine::Input::PointerEventData click;
    shown.OnPointerClick(click);
    StepUntil([&] { return !service->target->clicks.empty(); });
    EXPECT_THAT(service->target->clicks, ElementsAre("only"));
    EXPECT_FALSE(shown.IsVisible()) << "the next icon would be the same game";
    EXPECT_EQ(shown.Ad(), nullptr);
    EXPECT_EQ(log.Count("[CP] Icon with id " + clickedId + " has been unloaded."), 1);
    EXPECT_EQ(container.canvasGroup->alpha(), 0.0f) << "no display shows an icon any more";
    EXPECT_FALSE(container.canvasGroup->interactable);
}

}  // namespace InteractiveIconsTests
