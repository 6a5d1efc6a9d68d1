// The embedded square video: the controller's squares, playback into a render target on the fake clock,
// the next creative at a clip's end or after a delay, impressions, taps, misuse, and the ready-made player
// component placed by scene data.
#include "platform/core/Application.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/input/InputInjection.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Screen.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "sdk/crosspromo/CrossPromoSceneTypes.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/CrossPromoWaterfallSource.h"
#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"
#include "sdk/crosspromo/HttpClient.h"
#include "sdk/crosspromo/IdleWaterfallSource.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/ScriptedAssetsService.h"
#include "sdk/crosspromo/TestCore.h"
#include "sdk/foundation/assets/AssetsService.h"
#include "sdk/foundation/core/EngineApplication.h"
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
#include <functional>
#include <iterator>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace EmbeddedSquareTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Render::RenderTarget;
using Engine::Render::RenderTargetDescription;
using Engine::Render::VideoClipPlayer;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::Testing::IdleWaterfallSource;
using Vantorin::CrossPromo::Testing::ScriptedAssetsService;
using Vantorin::CrossPromo::Testing::StartCore;
using Vantorin::CrossPromo::Testing::StopCore;
using Vantorin::CrossPromo::Testing::UseConfig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// ---- doubles ----

// Every click waits until the test finishes it.
class PendingClickTarget : public IClickTarget {
public:
    int Priority() const override { return 10; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> info) override {
        clicked.push_back(info ? info->PromotedAppId() : "-");
        // Each click gets a source of its own, which stays unfinished until FinishAll. A test can
        // so look at the square while a click is under way.
        pending.emplace_back();
        return pending.back().Task();
    }
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo>, std::string, std::vector<std::string>) override {
        // Answers at once and records nothing, so `clicked` holds just the clicks that came
        // through the overload above.
        return Engine::Tasks::FromResult(false);
    }
    void FinishAll(bool result) {
        // Gives the waiting clicks the same result and then forgets them. With none waiting it
        // does nothing, which lets the fixture's destructor call it without asking.
        for (auto& source : pending) source.TrySetResult(result);
        pending.clear();
    }

    std::vector<std::string> clicked;
    std::vector<Engine::TaskCompletionSource<bool>> pending;
};

// Records "<app> <placement> <first URL>" for each impression of a unit's ad.
class RecordingImpressionTarget : public IImpressionTarget {
public:
    int Priority() const override { return 10; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo> info) override {
        // Dereferenced without a check, so an impression must come with its description. The URLs
        // are read at this moment and therefore include tracking parameters added before the
        // impression was sent.
        const auto urls = info->Impressions();
        impressions.push_back(info->PromotedAppId() + " " + info->PlacementIdentifier() + " " +
                              (urls.empty() ? "-" : urls.front()));
        return Engine::Tasks::FromResult(true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string>) override {
        // The two overloads that take URLs succeed without a record, so the list's size is the
        // number of impressions sent for a unit's ad.
        return Engine::Tasks::FromResult(true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string>, bool) override {
        return Engine::Tasks::FromResult(true);
    }
    std::vector<std::string> impressions;
};

// Hands the service two doubles in place of its own targets. They are public and exist from
// construction, so a test can finish clicks and read impressions back through the service.
class SquareService : public CrossPromoService {
public:
    std::shared_ptr<PendingClickTarget> clickTarget = std::make_shared<PendingClickTarget>();
    std::shared_ptr<RecordingImpressionTarget> impressionTarget = std::make_shared<RecordingImpressionTarget>();

protected:
    std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets() override { return {clickTarget}; }
    std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets() override { return {impressionTarget}; }
};

// While `everythingInstalled` is set no game may be promoted: the queues have nothing to hand out.
class InstalledFilter : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    // Read at each query, so a test can flip the flag in the middle of a run and close or reopen
    // the queues without changing their data.
    bool CanShowAd(const IAdFilterArgs&) override { return !everythingInstalled; }
    std::string GetIosSchema(const IAdFilterArgs&) override { return {}; }
    bool IsTargetAppNotInstalled(const IAdFilterArgs&) override { return !everythingInstalled; }
    void AddToFilter(const IAdFilterArgs&) override {}
    bool everythingInstalled = false;
};

// ---- content ----

std::string VideoPath(const std::string& id) { return "/data/cp/" + id + ".mp4"; }

// A queued game whose square video is on the device.
WaterfallEntry Entry(const std::string& id, const std::string& placement = "default") {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.bundleId = id;
    entry.displayName = "Game " + id;
    entry.targetPlacement = placement;
    entry.impressionUrls = {"https://t.test/imp/" + id};
    entry.clickUrls = {"https://t.test/click/" + id};
    auto video = std::make_shared<Asset>();
    video->RemoteUri = "https://cdn.test/" + id + ".mp4";
    // A filled local path is what makes the entry ready to hand out; the controller's test clears
    // it to get an entry that is still waiting for its video.
    video->LocalUri = VideoPath(id);
    entry.contents.push_back(std::make_shared<Content>(nullptr, video));
    return entry;
}

// ---- set-up shared by the fixtures ----

std::filesystem::path TestDataFolder() {
    return std::filesystem::path(TOLLMERE_SOURCE_DIR) / "sdk/crosspromo/testdata";
}

// For the life of the scope: scene data can place the toolkit's and the SDK's components, the screen is
// 1280 x 720 and resources come from the test data.
class SceneDataScope {
public:
    // The resource root and the resolution are process-wide, which is why the destructor puts both
    // back for the tests that follow.
    SceneDataScope() {
        Engine::UI::RegisterSceneTypes();
        RegisterCrossPromoSceneTypes();
        Engine::Render::Screen::SetResolution(1280, 720);
        Engine::Storage::Resources::SetRoot(TestDataFolder());
    }
    ~SceneDataScope() {
        // Only the root and the screen are restored; the scene types registered by the constructor
        // stay registered.
        Engine::Storage::Resources::SetRoot(previousRoot_);
        Engine::Render::Screen::Reset();
    }
    SceneDataScope(const SceneDataScope&) = delete;
    SceneDataScope& operator=(const SceneDataScope&) = delete;

private:
    // This initializer runs before the constructor's body, so it saves the root that was set
    // before SetRoot replaces it.
    std::filesystem::path previousRoot_ = Engine::Storage::Resources::Root();
};

// ---- fixture ----

// The service with a pending click target, a recording impression target and an installed-app filter,
// configured with the embedded-square behaviour given to Configure (DoNothing at first); the exception
// routine throws.
class EmbeddedSquareRun : public ::testing::Test {
protected:
    EmbeddedSquareRun() {
        // The order matters: the types are registered before the configuration names one of them,
        // the core starts before its configuration is replaced, and the service is initialized
        // last because it works from that configuration.
        RegisterCrossPromoTypes();
        IdleWaterfallSource::RegisterType();
        StartCore(*hostService_, {hostService_, assets_, service_});
        Configure(EmbeddedSquareBehaviourOnClick::DoNothing, 0.0f);
        service_->Initialize();
        service_->AdFilter = filter_;
    }
    ~EmbeddedSquareRun() override {
        // Clicks that a test left open are ended first, since a click under way keeps its square
        // alive. The services then go down before the core that holds them. The clip lengths are
        // static and would otherwise carry over into the next test.
        service_->clickTarget->FinishAll(false);
        service_->Deinitialize();
        hostService_->Deinitialize();
        StopCore();
        VideoClipPlayer::ClearClipLengths();
    }

    void Configure(EmbeddedSquareBehaviourOnClick behaviourOnClick, float nextVideoDelay) {
        // The behaviour goes in as its number and the delay as a decimal, so 0.5 is written as
        // 0.500000. It can be called again later in a test, as the click behaviour cases do before
        // they take a new square.
        const std::string json =
            R"({"CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false,
            "embeddedSquareConfiguration": {"adsDownloadedInAdvance": 0, "defaultPlacementIdentifier": "default", "behaviourOnClick": )" +
            std::to_string(static_cast<int>(behaviourOnClick)) + R"(, "nextVideoDelay": )" +
            std::to_string(nextVideoDelay) + "}}}";
        UseConfig(json);
    }
    std::shared_ptr<EmbeddedSquareController> Controller() {
        return std::dynamic_pointer_cast<EmbeddedSquareController>(
            service_->GetAdUnitController(AdUnit::EmbeddedSquare));
    }
    void Fill(const std::vector<std::string>& ids) {
        std::vector<WaterfallEntry> entries;
        // The entries go into the default placement in the order of the ids, which is the order
        // the tests expect the creatives to play in.
        for (const auto& id : ids) entries.push_back(Entry(id));
        Controller()->SetWaterfallsData(entries);
    }
    // A square of the default placement, its events counted, started on `hostObject` (a new object when
    // none is given).
    std::shared_ptr<EmbeddedSquare> Started(Engine::SceneObject* hostObject = nullptr) {
        auto square = service_->GetAd<EmbeddedSquare>("default");
        if (!square) return nullptr;
        // Counted before Show, because on the main thread the shown event comes during that call.
        // The handler given to Show writes into the same list, so its place relative to the events
        // can be checked too.
        Count(*square);
        square->Show(target_, hostObject ? hostObject : &host_.CreateObject("Square"),
                     [this](EmbeddedSquare&) { events_.push_back("hide handler"); });
        return square;
    }
    void Count(IAd& ad) {
        // The handlers are not removed again; they write into this fixture, and the order of the
        // strings is the order in which the events were raised.
        ad.Shown.Add([this] { events_.push_back("shown"); });
        ad.ShowFailed.Add([this] { events_.push_back("show failed"); });
        ad.Hidden.Add([this] { events_.push_back("hidden"); });
        ad.Clicked.Add([this] { events_.push_back("clicked"); });
    }
    std::vector<std::string>& Impressions() { return service_->impressionTarget->impressions; }
    std::string Playing(const EmbeddedSquare& square) {
        const auto* player = square.VideoPlayer();
        // No player and a player that stands still both read as "(stopped)", so a comparison with
        // a path also proves that the clip is running.
        return player && player->isPlaying() ? player->url() : "(stopped)";
    }

    // Declared first and therefore destroyed last, after the services and the render target below
    // it.
    Engine::Testing::TestHost host_;
    std::vector<std::string> events_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<ScriptedAssetsService> assets_ = std::make_shared<ScriptedAssetsService>();
    std::shared_ptr<SquareService> service_ = std::make_shared<SquareService>();
    std::shared_ptr<InstalledFilter> filter_ = std::make_shared<InstalledFilter>();
    std::shared_ptr<RenderTarget> target_ = std::make_shared<RenderTarget>(RenderTargetDescription::Square(64));
};

// ---- the controller and a square's start ----

TEST_F(EmbeddedSquareRun, TheControllerWrapsTheNextReadyVideoOfThePlacementOrTheDefaultOne) {
    EXPECT_FALSE(service_->GetAd(AdUnit::EmbeddedSquare, "default")) << "no waterfall data yet";
    Fill({"com.vantorin.docks"});
    auto waiting = Entry("com.vantorin.later", "menu");
    waiting.contents[0]->VideoAsset()->LocalUri.clear();
    // Sets data for "menu" alone. The default queue filled before stays, which the request for
    // "level-end" below relies on.
    Controller()->SetWaterfallsData({waiting});
    EXPECT_FALSE(service_->GetAd(AdUnit::EmbeddedSquare, "menu")) << "its video is not on the device yet";

    LogCapture log;
    // No queue has this name, so the default queue serves the request while the description keeps
    // "level-end".
    const auto square = std::dynamic_pointer_cast<EmbeddedSquare>(service_->GetAd(AdUnit::EmbeddedSquare, "level-end"));
    ASSERT_TRUE(square);
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Created embedded square ad with content at index 1 out of 1."));
    EXPECT_EQ(square->AssetUrl(), VideoPath("com.vantorin.docks"));
    EXPECT_TRUE(square->IsVideo());
    EXPECT_EQ(square->DisplayedAdInfo()->PlacementIdentifier(), "level-end") << "the placement asked for";
    // Compares two shared pointers, so it holds only if both calls return the same object and not
    // two equal ones.
    EXPECT_EQ(square->DisplayedAdInfo(), square->DisplayedAdInfo()) << "the description itself, not a copy";
    EXPECT_TRUE(square->AutoExecuteImpression && square->AutoDisplayNextCreation && square->LoopCreationInManualMode);
}

TEST_F(EmbeddedSquareRun, AStartedSquarePlaysIntoTheTargetSilentlyAndEachAutomaticCreativeSendsOneImpression) {
    Fill({"com.vantorin.docks", "com.vantorin.quay"});
    // Gives the first clip an end on the fake clock. The steps of 0.9 and 0.2 seconds below stop
    // at 0.9, before that end, and at 1.1, after it.
    VideoClipPlayer::SetClipLength(VideoPath("com.vantorin.docks"), 1.0);
    auto& squareObject = host_.CreateObject("Square");
    LogCapture log;
    const auto square = Started(&squareObject);
    ASSERT_TRUE(square);
    auto* player = squareObject.GetComponent<VideoClipPlayer>();
    ASSERT_NE(player, nullptr) << "the player goes on the host";
    EXPECT_EQ(square->VideoPlayer(), player);
    EXPECT_EQ(player->url(), VideoPath("com.vantorin.docks")) << "setting the URL starts the clip";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->target(), target_);
    EXPECT_EQ(player->audioOutput, Engine::Render::VideoAudioOutput::None);
    EXPECT_EQ(player->output, Engine::Render::VideoOutput::RenderTarget);
    // Automatic next is on, so the clip must come to an end instead of starting over.
    EXPECT_FALSE(player->looping);
    EXPECT_NE(target_->GetPixel(0, 0), Engine::Color32(0, 0, 0, 0)) << "the clip's picture is in the target";
    EXPECT_THAT(events_, ElementsAre("shown"));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Show embedded square with promoted app id com.vantorin.docks."));
    EXPECT_THAT(Impressions(),
                ElementsAre(StartsWith("com.vantorin.docks default https://t.test/imp/com.vantorin.docks")));
    EXPECT_EQ(Controller()->Queues().at("default")->CurrentAdIndex(), 1) << "the impression moved the queue on";

    host_.StepSeconds(0.9f);
    EXPECT_EQ(Playing(*square), VideoPath("com.vantorin.docks"));
    host_.StepSeconds(0.2f);
    EXPECT_EQ(Playing(*square), VideoPath("com.vantorin.quay")) << "the next creative at the clip's end";
    // A creative change reuses the component; a second player on the host would draw into the same
    // target.
    EXPECT_EQ(squareObject.GetComponent<VideoClipPlayer>(), player) << "on the same player";
    EXPECT_EQ(square->DisplayedAdInfo()->PromotedAppId(), "com.vantorin.quay");
    EXPECT_THAT(events_, ElementsAre("shown", "shown"));
    EXPECT_EQ(Impressions().size(), 2u);
    // The index is not wrapped at the end of the list: it reads 2 after two impressions, though
    // the queue holds two entries.
    EXPECT_EQ(Controller()->Queues().at("default")->CurrentAdIndex(), 2) << "moved on again";
    EXPECT_EQ(log.Count("[CP] Attempt to create the next ad in Embedded square."), 1);
}

TEST_F(EmbeddedSquareRun, TrackingParametersReachTheDescriptionsImpressionUrls) {
    Fill({"com.vantorin.docks"});
    auto square = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(square);
    // Added before Show, since the impression with its URLs goes out during that call.
    square->AddTrackingParam("af_sub3", "pattern-fill");
    square->Show(target_, &host_.CreateObject("Square"), [](EmbeddedSquare&) {});
    ASSERT_EQ(Impressions().size(), 1u);
    EXPECT_THAT(Impressions()[0], HasSubstr("af_sub3=pattern-fill"));
}

// ---- the next creative ----

TEST_F(EmbeddedSquareRun, ADelayedNextStartsTheNextCreativeOnceAtOnceOrAfterItsWholeMilliseconds) {
    struct Case {
        float delay;
        bool atOnce;
        bool warns;
        float waitSeconds;
    };
    // Zero and negative delays start the next creative inside the call, and the negative one also
    // warns. Half a millisecond holds no whole millisecond, yet it still takes the waiting path
    // and starts on a later frame. 0.75 seconds becomes 750 milliseconds.
    const Case cases[] = {{0.0f, true, false, 0.0f},
                          {-1.0f, true, true, 0.0f},
                          {0.0005f, false, false, 0.0f},
                          {0.75f, false, false, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        Fill({"com.vantorin.docks", "com.vantorin.quay"});
        const auto square = Started();
        ASSERT_TRUE(square);
        const std::string first = square->AssetUrl();
        // Begins after the square has started, so the messages counted below come from the delayed
        // change alone.
        LogCapture log;
        square->DelayedNext(c.delay);
        EXPECT_EQ(log.Contains(LogType::Warning, "[CP] Delay has been set to be less than 0!"), c.warns);
        EXPECT_EQ(square->AssetUrl() != first, c.atOnce);
        if (c.waitSeconds > 0.0f) {
            // For the 0.75 second case this stops at 0.70, just short of the delay; the step after
            // it goes on to 1.50. The cases without a wait skip this part.
            host_.StepSeconds(c.waitSeconds - 0.05f);
            EXPECT_EQ(square->AssetUrl(), first) << "still waiting";
        }
        host_.StepSeconds(c.waitSeconds + 0.05f);
        EXPECT_NE(square->AssetUrl(), first);
        // Further frames would bring out a second start, if the wait were still running or had
        // been set up twice.
        host_.Step(5);
        EXPECT_EQ(log.Count("[CP] Attempt to create the next ad in Embedded square."), 1) << "exactly once";
        // Ends the case's square, so that it does not go on playing and taking creatives while the
        // next case runs.
        square->Hide();
    }
}

TEST_F(EmbeddedSquareRun, InManualModeTheClipLoopsOrTheSquareHidesAtItsEnd) {
    Fill({"com.vantorin.docks", "com.vantorin.quay"});
    VideoClipPlayer::SetClipLength(VideoPath("com.vantorin.docks"), 1.0);
    auto square = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(square);
    Count(*square);
    // Set before Show, because the player's looping flag is already checked right after the start.
    square->AutoDisplayNextCreation = false;
    LogCapture log;
    square->Show(target_, &host_.CreateObject("Looping"),
                 [this](EmbeddedSquare&) { events_.push_back("hide handler"); });
    EXPECT_TRUE(square->VideoPlayer()->looping);
    // Three and a half rounds of a one-second clip, so its end is passed three times without a new
    // creative, a hide or another shown event.
    host_.StepSeconds(3.5f);
    EXPECT_EQ(Playing(*square), VideoPath("com.vantorin.docks")) << "the same clip, round and round";
    EXPECT_EQ(log.Count("[CP] Attempt to create the next ad in Embedded square."), 0);
    EXPECT_THAT(events_, ElementsAre("shown"));

    auto& stopping = host_.CreateObject("Stopping");
    const auto once = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(once);
    // Set from the square's own path, so the test does not depend on which entry the queue hands
    // out second.
    VideoClipPlayer::SetClipLength(once->AssetUrl(), 1.0);
    once->AutoDisplayNextCreation = false;
    once->LoopCreationInManualMode = false;
    // The first square goes on looping and still writes into this list, but it raises nothing
    // more. What follows therefore belongs to the second square.
    events_.clear();
    Count(*once);
    once->Show(target_, &stopping, [this](EmbeddedSquare&) { events_.push_back("hide handler"); });
    EXPECT_FALSE(once->VideoPlayer()->looping);
    host_.StepSeconds(1.1f);
    EXPECT_TRUE(once->IsDestroyed());
    // The element showing the ad is told first and the listeners of Hidden after it.
    EXPECT_THAT(events_, ElementsAre("shown", "hide handler", "hidden"));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] No ad is available for embedded square."));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Hiding embedded square."));
    // The removal of the component shows only after a frame, although the square itself was
    // destroyed within the step before.
    host_.Step();
    EXPECT_EQ(stopping.GetComponent<VideoClipPlayer>(), nullptr) << "the player is removed from its host";
}

TEST_F(EmbeddedSquareRun, WithoutAutomaticImpressionsOnlyImpressSendsThemOneACall) {
    Fill({"com.vantorin.docks", "com.vantorin.quay"});
    auto square = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(square);
    square->AutoExecuteImpression = false;
    square->Show(target_, &host_.CreateObject("Square"), [](EmbeddedSquare&) {});
    // Starts a second creative, so the check below covers a change of creative as well as the
    // first start.
    square->Next();
    EXPECT_THAT(Impressions(), IsEmpty()) << "neither creative start sends one";
    // Two calls for the same creative give two impressions: a repeated call is neither merged nor
    // refused.
    square->Impress();
    square->Impress();
    EXPECT_EQ(Impressions().size(), 2u);

    // A square with the default settings sends one impression at its start, which brings the total
    // to three. The Impress after it must add nothing.
    const auto automatic = Started();
    ASSERT_TRUE(automatic);
    automatic->Impress();
    EXPECT_EQ(Impressions().size(), 3u) << "automatic mode: the start's impression only";
}

TEST_F(EmbeddedSquareRun, WhenTheQueueRunsOutTheNextCreativeHidesTheSquare) {
    Fill({"com.vantorin.docks"});
    const auto square = Started();
    ASSERT_TRUE(square);
    // Set after the start, so the running square is untouched and only the search for the next
    // creative comes up empty.
    filter_->everythingInstalled = true;
    LogCapture log;
    square->Next();
    EXPECT_TRUE(square->IsDestroyed());
    EXPECT_THAT(events_, ElementsAre("shown", "hide handler", "hidden"));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] No ad is available for embedded square."));
}

// ---- taps ----

TEST_F(EmbeddedSquareRun, ATapWhileAClickRunsIsIgnoredAndTheResultIsWrittenIntoTheDescription) {
    Fill({"com.vantorin.docks"});
    const auto square = Started();
    ASSERT_TRUE(square);
    square->Click();
    EXPECT_TRUE(square->IsClickInProgress());
    square->Click();
    EXPECT_THAT(service_->clickTarget->clicked, ElementsAre("com.vantorin.docks"))
        << "the second tap came while the first ran";
    // The clicked event does not wait for the result: it is already here while the task is open,
    // and the ignored tap raised none.
    EXPECT_THAT(events_, ElementsAre("shown", "clicked"));
    service_->clickTarget->FinishAll(true);
    // The click's result is picked up within this frame. Only then is the square free for the next
    // tap and the description marked as clicked.
    host_.Step();
    EXPECT_FALSE(square->IsClickInProgress());
    EXPECT_TRUE(square->DisplayedAdInfo()->AlreadyClicked());
    // The description is already marked as clicked, yet a new tap goes through: only a click still
    // under way blocks one. This one stays open until the fixture's destructor ends it.
    square->Click();
    EXPECT_EQ(service_->clickTarget->clicked.size(), 2u);
}

TEST_F(EmbeddedSquareRun, AClickThatCouldNotBeAwaitedLetsTheNextTapThrough) {
    Fill({"com.vantorin.docks"});
    const auto square = Started();
    ASSERT_TRUE(square);
    // Takes the cross-promotion service away from under a square that is still running, so its
    // click cannot be passed on and fails.
    Vantorin::Core::SetServices({hostService_, assets_});
    LogCapture log;
    square->Click();
    EXPECT_FALSE(square->IsClickInProgress());
    square->Click();
    // The error text ends in a full stop and the log line adds its own, hence the two. Two such
    // lines show that the failure of the first tap did not block the second.
    EXPECT_EQ(log.Count("[CP] Waiting for click task failed: Object reference not set to an instance of an object.."),
              2);
    EXPECT_THAT(events_, ElementsAre("shown", "clicked", "clicked")) << "both taps were handled";
}

TEST_F(EmbeddedSquareRun, TheConfiguredClickBehaviourActsRightAfterTheTap) {
    struct Case {
        EmbeddedSquareBehaviourOnClick behaviour;
        float delay;
        bool hidden;
        bool nextAfterDelay;
    };
    // The delay is the same in the three cases, which shows that only ShowNextVideo makes use of
    // it.
    const Case cases[] = {{EmbeddedSquareBehaviourOnClick::DoNothing, 0.5f, false, false},
                          {EmbeddedSquareBehaviourOnClick::Hide, 0.5f, true, false},
                          {EmbeddedSquareBehaviourOnClick::ShowNextVideo, 0.5f, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.behaviour));
        Configure(c.behaviour, c.delay);
        Fill({"com.vantorin.docks", "com.vantorin.quay"});
        events_.clear();
        const auto square = Started();
        ASSERT_TRUE(square);
        const std::string first = square->AssetUrl();
        // The click target keeps this click open, so what is checked next happens without waiting
        // for its result.
        square->Click();
        EXPECT_EQ(square->IsDestroyed(), c.hidden);
        // A hidden square would refuse the Hide at the end of the loop with an exception. Its open
        // click is finished together with that of the following case.
        if (c.hidden) continue;
        // Stops at 0.45 seconds, before the delay of 0.5, and the next step ends at 0.55, just
        // after it.
        host_.StepSeconds(c.delay - 0.05f);
        EXPECT_EQ(square->AssetUrl(), first);
        host_.StepSeconds(0.1f);
        EXPECT_EQ(square->AssetUrl() != first, c.nextAfterDelay) << "without waiting for another tap";
        service_->clickTarget->FinishAll(false);
        square->Hide();
    }
}

// ---- misuse ----

TEST_F(EmbeddedSquareRun, MissingArgumentsAndThePlainShowAreMisuseErrors) {
    Fill({"com.vantorin.docks"});
    const auto square = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(square);
    auto& hostObject = host_.CreateObject("Square");
    const EmbeddedSquare::HideElementHandler handler = [](EmbeddedSquare&) {};
    struct Case {
        std::shared_ptr<RenderTarget> target;
        Engine::SceneObject* host;
        EmbeddedSquare::HideElementHandler handler;
        const char* argument;
    };
    // The first three cases leave out one argument each. The last leaves out all three and expects
    // the handler's name, which fixes that the handler is checked before the other two.
    const Case cases[] = {{target_, &hostObject, nullptr, "hideElementDisplayingAdHandler"},
                          {target_, nullptr, handler, "host"},
                          {nullptr, &hostObject, handler, "targetTexture"},
                          {nullptr, nullptr, nullptr, "hideElementDisplayingAdHandler"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        try {
            square->Show(c.target, c.host, c.handler);
            ADD_FAILURE() << "no error";
        } catch (const Engine::ArgumentNullException& error) {
            EXPECT_EQ(error.ParamName(), c.argument);
        }
    }
    // The refused calls stopped before anything was built, so the host has no player.
    EXPECT_EQ(hostObject.GetComponent<VideoClipPlayer>(), nullptr);
    try {
        // Goes through the interface, as a caller would that knows only IAd and has no target or
        // host to give.
        static_cast<IAd&>(*square).Show();
        ADD_FAILURE() << "no error";
    } catch (const Engine::NotSupportedException& error) {
        EXPECT_THAT(error.what(), HasSubstr("cast the ad to EmbeddedSquare"));
        EXPECT_THAT(error.what(), HasSubstr("a render target and a host object"));
    }
}

TEST_F(EmbeddedSquareRun, AHiddenSquareRefusesEverythingThroughTheExceptionRoutine) {
    Fill({"com.vantorin.docks"});
    const auto square = Started();
    ASSERT_TRUE(square);
    square->Hide();
    EXPECT_THAT(events_, ElementsAre("shown", "hide handler", "hidden"));
    try {
        // The fixture's exception routine throws, so the second Hide comes back as an exception
        // with the disposed message.
        square->Hide();
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), EmbeddedSquare::DisposedMessage);
    }

    // From here on misuse is logged and reported through WouldThrow instead of being thrown, so
    // the four calls below return and their other effects can be checked.
    Vantorin::Exceptions::Deinitialize();
    std::vector<std::string> reported;
    const auto token =
        Vantorin::Exceptions::WouldThrow.Add([&](const std::exception& error) { reported.push_back(error.what()); });
    events_.clear();
    LogCapture log;
    square->Hide();
    square->Show(target_, &host_.CreateObject("Again"), [](EmbeddedSquare&) {});
    square->Next();
    square->Click();
    // The event is static and the handler writes into a local vector, so it must be gone before
    // this test returns.
    Vantorin::Exceptions::WouldThrow.Remove(token);
    EXPECT_EQ(reported.size(), 4u);
    for (const auto& text : reported) EXPECT_EQ(text, EmbeddedSquare::DisposedMessage);
    EXPECT_THAT(events_, ElementsAre("show failed", "show failed")) << "Show and Next fail, Hide and Click do nothing";
    EXPECT_THAT(service_->clickTarget->clicked, IsEmpty());
    EXPECT_TRUE(
        log.Contains(LogType::Error, std::string("Exception has not been thrown! ") + EmbeddedSquare::DisposedMessage));
}

TEST_F(EmbeddedSquareRun, AShowFromAWorkerThreadStartsTheSquareOnTheMainThread) {
    Fill({"com.vantorin.docks"});
    const auto square = service_->GetAd<EmbeddedSquare>("default");
    ASSERT_TRUE(square);
    std::vector<bool> shownOnMain;
    square->Shown.Add([&] { shownOnMain.push_back(Vantorin::Utility::ThreadUtility::IsMainThread()); });
    auto& hostObject = host_.CreateObject("Square");
    std::thread worker([&] { square->Show(target_, &hostObject, [](EmbeddedSquare&) {}); });
    // Joined before the checks, so the call has surely returned and what they see does not depend
    // on how the threads were scheduled.
    worker.join();
    EXPECT_THAT(shownOnMain, IsEmpty());
    EXPECT_EQ(hostObject.GetComponent<VideoClipPlayer>(), nullptr);
    // The start asked for by the worker is carried out within this frame on the main thread; until
    // then the host has no player.
    host_.Step();
    EXPECT_THAT(shownOnMain, ElementsAre(true));
    EXPECT_NE(hostObject.GetComponent<VideoClipPlayer>(), nullptr);

    // Refused there too: a hidden square fails its show on the main thread.
    square->Hide();
    // Misuse is reported instead of thrown from here on, so the refusal of the second Show can be
    // seen through ShowFailed.
    Vantorin::Exceptions::Deinitialize();
    std::vector<bool> failedOnMain;
    square->ShowFailed.Add([&] { failedOnMain.push_back(Vantorin::Utility::ThreadUtility::IsMainThread()); });
    std::thread again([&] { square->Show(target_, &hostObject, [](EmbeddedSquare&) {}); });
    again.join();
    EXPECT_THAT(failedOnMain, IsEmpty());
    host_.Step();
    EXPECT_THAT(failedOnMain, ElementsAre(true));
}

// ---- the player component ----

// The test scene: a canvas with the square's raw image and its player (512 pixels, placement "default")
// in the middle of a 1280 x 720 screen.
class EmbeddedSquarePlayerRun : public EmbeddedSquareRun {
protected:
    EmbeddedSquareAdPlayer* LoadPlayer() {
        // Collects what loading writes, so that the check on the error count can print the
        // reasons.
        LogCapture log;
        const auto result = Engine::SceneLoader::Load("scenes/EmbeddedSquarePlayer", host_.scene());
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.errors, 0) << log.Text();
        auto* square = Engine::SceneObject::Find("Canvas/Square");
        return square ? square->GetComponent<EmbeddedSquareAdPlayer>() : nullptr;
    }
    void TapTheMiddle() {
        // Press and release are both queued at the centre of the 1280 x 720 screen, where the
        // square lies, before the single frame that handles them as a tap.
        Engine::Input::InputInjection::MouseButton(Engine::Input::PointerButton::Primary, true, {640, 360});
        Engine::Input::InputInjection::MouseButton(Engine::Input::PointerButton::Primary, false, {640, 360});
        host_.Step();
    }

    // Built after the base fixture and destroyed before it, so the resource root and the screen
    // are back in place before the services go down.
    SceneDataScope sceneData_;
};

TEST_F(EmbeddedSquarePlayerRun, ThePlayerKeepsOneSquareOnScreenPassesTapsOnAndFetchesAgainAfterItHid) {
    // Later counts are compared with this one and not with zero, so targets that exist already do
    // no harm.
    const int targetsBefore = RenderTarget::LiveTemporaryCount();
    auto* player = LoadPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->renderTextureResolution, 512);
    EXPECT_EQ(player->placement, "default");
    ASSERT_TRUE(player->image);
    auto* image = player->image.get();
    // Kept beyond the player's own reference, so the test can still ask whether it was released,
    // and a new target cannot turn up at the same address.
    const auto renderTarget = player->RenderTarget();
    ASSERT_TRUE(renderTarget);
    EXPECT_EQ(renderTarget->width(), 512);
    EXPECT_EQ(renderTarget->height(), 512);
    const auto& description = renderTarget->description();
    EXPECT_EQ(description.colorFormat, Engine::Render::RenderTargetColorFormat::RGBA8);
    EXPECT_TRUE(description.linear);
    EXPECT_EQ(description.depthBits, 0);
    EXPECT_EQ(description.samples, 1);
    EXPECT_EQ(description.depthStorage, Engine::Render::RenderTargetStorage::Memoryless);
    EXPECT_EQ(image->texture, renderTarget);
    EXPECT_FALSE(image->enabled()) << "hidden until a square started";

    host_.Step(3);
    EXPECT_FALSE(player->IsShowingAd()) << "nothing to show yet";
    Fill({"com.vantorin.docks"});
    LogCapture log;
    // One frame is enough, because the player asks the service in each Update while it has no ad.
    host_.Step();
    ASSERT_TRUE(player->IsShowingAd());
    // Holds the square after the player has let go of it, so its destroyed state can be read
    // further down.
    const auto first = player->CurrentAd();
    ASSERT_TRUE(first);
    EXPECT_TRUE(log.Contains(LogType::Log, "Show Ad"));
    EXPECT_TRUE(image->enabled());
    auto* video = player->sceneObject().GetComponent<VideoClipPlayer>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->target(), renderTarget);

    TapTheMiddle();
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Clicked an ad"));
    EXPECT_THAT(service_->clickTarget->clicked, ElementsAre("com.vantorin.docks"))
        << "through the toolkit's event system";
    service_->clickTarget->FinishAll(true);

    // The queue runs out at the clip's end: the square hides; once a game may be shown again, the player
    // fetches a new square on the next frame.
    VideoClipPlayer::SetClipLength(VideoPath("com.vantorin.docks"), 1.0);
    // Closes the queue while the clip is running. At its end there is no next creative, so the
    // square hides and the player stays empty until the flag is cleared.
    filter_->everythingInstalled = true;
    host_.StepSeconds(1.1f);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(player->IsShowingAd());
    EXPECT_FALSE(player->CurrentAd());
    EXPECT_FALSE(image->enabled());
    // The player goes on asking in these frames and is turned down, which leaves it empty without
    // an error or a disabled component.
    host_.Step(3);
    EXPECT_FALSE(player->IsShowingAd());
    filter_->everythingInstalled = false;
    host_.Step();
    ASSERT_TRUE(player->IsShowingAd());
    const auto second = player->CurrentAd();
    // A hidden square cannot be started again, so the player must have fetched another one.
    EXPECT_NE(second, first);
    EXPECT_TRUE(image->enabled());

    // Disabled: the square hides and the target is released and taken off the image.
    player->SetEnabled(false);
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_TRUE(renderTarget->isReleased());
    EXPECT_EQ(RenderTarget::LiveTemporaryCount(), targetsBefore);
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(player->RenderTarget());
    // The video component leaves the object only with the next frame, unlike the target, which was
    // released during the disabling call.
    host_.Step();
    EXPECT_EQ(player->sceneObject().GetComponent<VideoClipPlayer>(), nullptr);

    player->SetEnabled(true);
    ASSERT_TRUE(player->RenderTarget());
    EXPECT_NE(player->RenderTarget(), renderTarget) << "a fresh target";
    host_.Step();
    EXPECT_TRUE(player->IsShowingAd());
    // Destroyed while enabled and showing an ad, so the target must be released without a separate
    // disable before it.
    Engine::Object::Destroy(player->sceneObject());
    host_.Step();
    EXPECT_EQ(RenderTarget::LiveTemporaryCount(), targetsBefore);
}

TEST_F(EmbeddedSquarePlayerRun, APlayerWithoutItsImageOrWithoutPixelsDisablesItselfAndNoServiceShowsNothing) {
    Fill({"com.vantorin.docks"});
    struct Case {
        std::string fields;
        std::string error;
    };
    // In the first two cases the image refers to the RawImage on the same object, so the check of
    // the resolution is reached. The third leaves the image out, which is found first, before the
    // valid resolution matters.
    const Case cases[] = {
        {R"("renderTextureResolution": 0, "image": "/Broken")",
         "[CP] EmbeddedSquareAdPlayer::OnEnable Render texture resolution must be positive. resolution=0"},
        {R"("renderTextureResolution": -3, "image": "/Broken")",
         "[CP] EmbeddedSquareAdPlayer::OnEnable Render texture resolution must be positive. resolution=-3"},
        {R"("renderTextureResolution": 512)",
         "[CP] EmbeddedSquareAdPlayer::OnEnable The image element is not assigned."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        // The player is enabled while the scene text loads, so its error falls into the capture
        // opened just before.
        Engine::SceneLoader::LoadText(
            R"({"objects": [{"name": "Broken", "transform": {"type": "RectTransform"}, "components": [
            {"type": "RawImage"}, {"type": "Vantorin.CrossPromo.EmbeddedSquareAdPlayer", "fields": {)" +
                c.fields + "}}]}]}",
            "broken.json", host_.scene());
        auto* broken = Engine::SceneObject::Find("Broken");
        ASSERT_NE(broken, nullptr);
        auto* player = broken->GetComponent<EmbeddedSquareAdPlayer>();
        EXPECT_TRUE(log.Contains(LogType::Error, c.error)) << log.Text();
        EXPECT_FALSE(player->enabled());
        EXPECT_FALSE(player->RenderTarget());
        // The queue has a game ready, so a player still running would take it within these frames.
        host_.Step(2);
        EXPECT_FALSE(player->IsShowingAd());
        // Removed before the next case, so that Find does not return the object of this one.
        Engine::Object::Destroy(*broken);
        host_.Step();
    }

    // The core keeps running without the cross-promotion service, so the player's lookup gives
    // none and Update returns early.
    Vantorin::Core::SetServices({hostService_, assets_});
    auto* player = LoadPlayer();
    ASSERT_NE(player, nullptr);
    LogCapture log;
    host_.Step(3);
    EXPECT_FALSE(player->IsShowingAd()) << "without the service nothing is asked for";
    // A tap without a current ad is logged and goes no further, which must not produce an error.
    TapTheMiddle();
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
}

// ---- against a local queue service ----

std::string ReadFile(const std::filesystem::path& path) {
    // Read as bytes, without any conversion of line ends. A path that cannot be opened gives an
    // empty string, which then fails the comparison in the test.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real service, queue source and assets service against a local server that answers every queue
// request with the embedded-square fixture, serves its short "video" files (never decoded) and counts
// impressions. The player of the test scene shows what arrives.
class EmbeddedSquareOnALocalServer : public ::testing::Test {
protected:
    EmbeddedSquareOnALocalServer() {
        server_.server().Post("/api/runtime/queue", [this](const httplib::Request&, httplib::Response& response) {
            // The handlers run on the server's threads while the test reads on its own, so the
            // answer and the hits share one mutex.
            std::lock_guard lock(hitsMutex_);
            response.set_content(queueAnswer_, "application/json");
        });
        server_.server().Get(R"(/videos/(\w+)\.mp4)", [](const httplib::Request& request, httplib::Response& response) {
            // The body names the requested file, so a test can tell from the downloaded bytes
            // which video it got.
            response.set_content("short video of " + request.matches[1].str(), "video/mp4");
        });
        server_.server().Get("/imp", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(hitsMutex_);
            hits_.push_back(request.get_param_value("game"));
            response.status = 200;
        });
        server_.Start();
        {
            // The fixture's addresses point at this server, known once it listens.
            std::lock_guard lock(hitsMutex_);
            queueAnswer_ = ReadFile(TestDataFolder() / "queue-embedded-square.json");
            const std::string marker = "{SERVER}/";
            // Each round replaces one marker and searches again from the start. It ends because
            // the server's address does not itself contain the marker.
            for (auto at = queueAnswer_.find(marker); at != std::string::npos; at = queueAnswer_.find(marker))
                queueAnswer_.replace(at, marker.size(), server_.Url("/"));
        }
        RegisterCrossPromoTypes();
        // The SDK's file paths follow this test's persistent folder.
        Vantorin::Engine::Application::CacheRuntimeValues();
        // Responses kept from an earlier test would stand in for this server's answer, so they are
        // dropped here and again in the destructor.
        WaterfallSource::CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
        StartCore(*hostService_, {hostService_, assets_, service_});
        // The queries for the other ad units are switched off, which leaves the embedded square as
        // the one this run is about. Two ads are to be downloaded in advance, enough for both
        // games played in the test.
        const std::string json =
            R"({"CoreAssets": {"timeout": 5000},
            "CrossPromo": {"embeddedSquareConfiguration": {"adsDownloadedInAdvance": 2, "defaultPlacementIdentifier": "default"}},
            "CrossPromoWaterfallSourceConfigNode": {"useProductionServer": false, "customServerUrl": ")" +
            server_.Url("/") +
            R"(", "queryForBanners": false, "queryForInterstitials": false, "queryForRewarded": false,
                "queryForInteractiveIcons": false, "queryForMoreGames": false}})";
        UseConfig(json);
        // The assets service comes up before the service that downloads its videos through it, and
        // goes down after it.
        assets_->Initialize();
        service_->Initialize();
        // No filter is set, so no game of the fixture can be held back as already installed.
        service_->AdFilter = nullptr;
    }
    ~EmbeddedSquareOnALocalServer() override {
        service_->Deinitialize();
        assets_->Deinitialize();
        hostService_->Deinitialize();
        // Stopped after the services that send requests and before the members go, since the
        // server's handlers use the mutex, the answer and the hits of this fixture.
        server_.Stop();
        StopCore();
        WaterfallSource::CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
        VideoClipPlayer::ClearClipLengths();
    }
    std::vector<std::string> Hits() {
        // The copy is made under the lock, so the caller can look at it while further requests
        // arrive.
        std::lock_guard lock(hitsMutex_);
        return hits_;
    }
    static int ImpressionsAnswered(const LogCapture& log) {
        // Counts finished impressions from the client's side. The server records a hit before its
        // answer has travelled back, so the hits alone would not show that a request is over.
        int answered = 0;
        for (const auto& message : log.messages())
            if (message.starts_with("[CP] Impression tracking link fired -> ")) ++answered;
        return answered;
    }
    // Requests run on the network's time: frames of a millisecond, with the real time they need between.
    bool WaitFor(const std::function<bool()>& done) {
        // Gives up after 20000 frames, which is 20 seconds on the fake clock and at least about as
        // long in real time. The condition is asked several times a round and once more at the
        // end, so it must have no side effects.
        for (int i = 0; i < 20000 && !done(); ++i) {
            host_.Step(1, 0.001f);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    Engine::Testing::LocalHttpServer server_;
    std::mutex hitsMutex_;
    std::string queueAnswer_;
    std::vector<std::string> hits_;
    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<Vantorin::Assets::AssetsService> assets_ = std::make_shared<Vantorin::Assets::AssetsService>();
    std::shared_ptr<CrossPromoService> service_ = std::make_shared<CrossPromoService>();
    SceneDataScope sceneData_;
};

TEST_F(EmbeddedSquareOnALocalServer, TheQueuedGamesVideosAreDownloadedPlayedOneAfterTheOtherAndTheirImpressionsSent) {
    LogCapture log;
    Engine::SceneLoader::Load("scenes/EmbeddedSquarePlayer", host_.scene());
    auto* player = Engine::SceneObject::Find("Canvas/Square")->GetComponent<EmbeddedSquareAdPlayer>();
    ASSERT_NE(player, nullptr);
    // Covers the whole way from the queue request through the download to the start, and prints
    // the log if it takes too long.
    ASSERT_TRUE(WaitFor([&] { return player->IsShowingAd(); })) << log.Text();
    const auto square = player->CurrentAd();
    const std::string first = square->AssetUrl();
    EXPECT_EQ(ReadFile(first), "short video of harbourrun") << "the downloaded file is played as it is";
    EXPECT_TRUE(player->image->enabled());

    // Set while the first clip is already playing, so its end comes after a quarter of a second on
    // the fake clock and the second game follows.
    VideoClipPlayer::SetClipLength(first, 0.25);
    // Until the second impression's answer is back too, so nothing it holds is still under way at the end.
    ASSERT_TRUE(WaitFor([&] { return square->AssetUrl() != first && ImpressionsAnswered(log) == 2; })) << log.Text();
    EXPECT_EQ(ReadFile(square->AssetUrl()), "short video of skyorchard");
    EXPECT_EQ(player->CurrentAd(), square) << "the same square goes on with the next game";
    // The order matters as well as the number: one impression for each game, in the order in which
    // they were played.
    EXPECT_THAT(Hits(), ElementsAre("harbourrun", "skyorchard"));
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    // Nothing left on the wire when the test ends.
    EXPECT_TRUE(WaitFor([&] {
        // Both counts must reach zero, since downloads and plain requests are tracked apart.
        return service_->AssetsDownloadManager()->ActiveDownloads() == 0 && HttpClient::ActiveRequests() == 0;
    }));
}

}  // namespace EmbeddedSquareTests
