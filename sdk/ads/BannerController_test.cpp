// The banner controller on the fake clock: the refresh loop and its ticks, the gate shared with
// prepares, hiding for fullscreen ads and focus loss, destroying, and the provider states it passes on.
#include "platform/core/Application.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/BannerController.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedSelector.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
using Ads::AdState;
using Ads::Banners::BannerController;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;
using Vantorin::Core;
using namespace Vantorin::Advertisements::Testing;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace BannerControllerTests {

using Banner = Ads::IBannerAdResult;
using Provider = std::shared_ptr<Ads::IAdUnitProvider<Banner>>;
using Selector = ScriptedSelector<Banner>;

// A banner source that loads at once, can be hidden and destroyed (which unloads it), and can be told to fail either.
class ScriptedBanner : public ScriptedAdProvider<Banner, Ads::BannerAdResult>,
                       public Ads::IHideableAdProvider,
                       public Ads::IDestroyableAdProvider {
public:
    ScriptedBanner() { onPrepare = PrepareAnswer::ReadyAtOnce; }
    int hides = 0, destroys = 0;
    bool hideThrows = false;
    void Hide() override {
        ++hides;
        if (hideThrows) throw std::runtime_error("hide broke");
    }
    void Destroy() override {
        ++destroys;
        SetState(AdState::Default);
    }
    void Report(AdState state) { SetState(state); }
};
class OtherBanner : public ScriptedBanner {};

constexpr const char* Tag = "[Advertisements:BannerController]";

std::string Config(bool destroyOnFocusLost) {
    return std::string(
               R"({"AdvertisementsConfigNode": {"bannerRefreshTimeMs": 1000, "timeoutPrepareAfterMs": 500, "destroyBannersOnFocusLost": )") +
           (destroyOnFocusLost ? "true" : "false") + "}}";
}

// A controller over two banner sources with a scripted selector, refreshing every second.
class BannerControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Make(false); }
    void TearDown() override {
        controller.reset();
        host.StepSeconds(1);
    }
    void Make(bool destroyOnFocusLost) {
        environment.UseConfiguration(Config(destroyOnFocusLost));
        hostService = std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
        hostService->Initialize();
        Core::SetServices({hostService});
        controller = std::make_shared<BannerController>();
        // Made during the SDK's start, it follows the host once the start succeeded.
        Core::InitializationSucceeded().Raise();
        controller->Initialize({first, second}, selector);
    }
    // Answers the newest selection with this provider; the tick goes on in the next frame.
    void Pick(const Provider& provider) {
        ASSERT_FALSE(selector->calls.empty());
        selector->calls.back().answer.SetResult(provider);
        host.Step(4);
    }
    // Shows and lets the first tick pick `provider`.
    void ShowWith(const Provider& provider) {
        controller->Show();
        Pick(provider);
    }

    TestHost host;
    AdsTestEnvironment environment;
    LogCapture log;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService;
    std::shared_ptr<ScriptedBanner> first = std::make_shared<ScriptedBanner>();
    std::shared_ptr<OtherBanner> second = std::make_shared<OtherBanner>();
    std::shared_ptr<Selector> selector = std::make_shared<Selector>();
    std::shared_ptr<BannerController> controller;
};

TEST_F(BannerControllerTest, TheConfigurationGivesTheRefreshTimeAndTheDefaultIsTwentyFiveSeconds) {
    EXPECT_EQ(controller->RefreshTimeMs(), 1000);
    environment.UseConfiguration("{}");
    EXPECT_EQ(std::make_shared<BannerController>()->RefreshTimeMs(), 25000);
}

TEST_F(BannerControllerTest, AShowRunsTheFirstTickAtOnceAndAShowWhileRunningIsIgnored) {
    controller->Show();
    ASSERT_EQ(selector->calls.size(), 1u) << "the first tick selects at once";
    EXPECT_FALSE(selector->calls[0].immediate);
    EXPECT_EQ(selector->calls[0].placement, "default");
    Pick(first);
    EXPECT_THAT(first->shows, ElementsAre("default"));
    EXPECT_EQ(second->hides, 1) << "the other banner is taken down";
    EXPECT_EQ(first->hides, 0);
    EXPECT_EQ(controller->CurrentProvider(), first);
    EXPECT_TRUE(controller->IsShowing());
    EXPECT_TRUE(log.Contains(
        "[Advertisements:ShowBannerAsync] Selector ScriptedSelector`1 returned ScriptedBanner, isReady = True"));
    EXPECT_TRUE(log.Contains("[Advertisements:ShowBannerAsync] Calling Show() using provider 'ScriptedBanner'."));

    controller->Show("other");
    EXPECT_TRUE(log.Contains(
        "[Advertisements:BannerController:ShowAsync] ShowAsync was called while showing or pending, ignoring."));
    host.Step(3);
    EXPECT_EQ(selector->calls.size(), 1u);
    EXPECT_EQ(first->shows.size(), 1u);
}

TEST_F(BannerControllerTest, TicksComeRefreshTimeApartAndEachShowsThePickedBannerAndHidesTheOther) {
    ShowWith(first);
    host.StepSeconds(0.9f);
    EXPECT_EQ(selector->calls.size(), 1u);
    EXPECT_TRUE(log.Contains(std::string(Tag) + " SwapTimer Starting delay of 1000 ms"));
    host.StepSeconds(0.2f);
    ASSERT_EQ(selector->calls.size(), 2u);
    Pick(second);
    EXPECT_EQ(second->shows.size(), 1u);
    EXPECT_EQ(first->hides, 1);
    EXPECT_EQ(controller->CurrentProvider(), second);

    host.StepSeconds(1.1f);
    ASSERT_EQ(selector->calls.size(), 3u);
    Pick(first);
    EXPECT_EQ(first->shows.size(), 2u);
    EXPECT_EQ(second->hides, 2);
}

TEST_F(BannerControllerTest, ATickThatShowsNothingIsFollowedByTheNextAfterTheDelay) {
    struct Case {
        const char* name;
        bool failLoad;
        const char* line;
    } cases[] = {
        {"the selector gives none", false,
         "[Advertisements:ShowBannerAsync] Current provider is null (returned from selector ScriptedSelector`1), "
         "cannot show."},
        {"the banner does not load", true, "Starting delay of 1000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        log.Clear();
        first = std::make_shared<ScriptedBanner>();
        selector = std::make_shared<Selector>();
        Make(false);
        first->onPrepare = c.failLoad ? PrepareAnswer::FailAtOnce : PrepareAnswer::ReadyAtOnce;
        controller->Show();
        Pick(c.failLoad ? Provider(first) : Provider());
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("Calling Show() using provider"));
        host.StepSeconds(1.2f);
        EXPECT_EQ(selector->calls.size(), 2u) << "the loop goes on";
        selector->calls.back().answer.SetResult(nullptr);
    }
}

TEST_F(BannerControllerTest, WithoutASelectorATickLogsAndTheLoopGoesOn) {
    controller->Initialize({first}, nullptr);
    controller->Show();
    EXPECT_TRUE(log.Contains("[Advertisements:ShowBannerAsync] Current selector is nul "));
    host.StepSeconds(1.1f);
    EXPECT_EQ(log.Count("[Advertisements:ShowBannerAsync] Current selector is nul "), 2);
}

TEST_F(BannerControllerTest, AfterHideTheBannerIsDownAndTheNextShowTicksAtOnce) {
    ShowWith(first);
    controller->Hide();
    EXPECT_EQ(first->hides, 1);
    EXPECT_EQ(second->hides, 2);
    EXPECT_FALSE(controller->IsShowing());
    EXPECT_FALSE(controller->IsShowRequested());
    host.StepSeconds(2);
    EXPECT_EQ(selector->calls.size(), 1u) << "the loop stopped";
    EXPECT_TRUE(log.Contains(std::string(Tag) + " SwapTimer Swap timer cancelled"));

    controller->Show("again", "level=3");
    ASSERT_EQ(selector->calls.size(), 2u);
    Pick(first);
    EXPECT_THAT(first->shows, ElementsAre("default", "again|level=3"))
        << "custom data reaches the banner; none goes as none";
}

TEST_F(BannerControllerTest, AHideThatThrowsIsLoggedAndTheOtherBannersAreStillHidden) {
    first->hideThrows = true;
    controller->Hide();
    EXPECT_EQ(first->hides, 1);
    EXPECT_EQ(second->hides, 1);
    EXPECT_TRUE(log.Contains(std::string("[") + Tag + "] Exception while hiding ScriptedBanner: hide broke"));
}

TEST_F(BannerControllerTest, AFullscreenAdDefersOrHidesTheBannerAndItComesBackUnlessHidden) {
    // A show during the fullscreen ad is kept for after it.
    controller->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    controller->Show();
    EXPECT_TRUE(
        log.Contains("[Advertisements:BannerController:ShowInternal] Deferring banner while a fullscreen ad is shown "
                     "or the application is unfocused"));
    EXPECT_TRUE(selector->calls.empty());
    EXPECT_TRUE(controller->IsShowRequested());
    controller->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    Pick(first);
    EXPECT_EQ(first->shows.size(), 1u);

    // The next fullscreen ad takes it down; it comes back after.
    const int hides = first->hides;
    controller->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    EXPECT_EQ(first->hides, hides + 1);
    EXPECT_FALSE(controller->IsRefreshing());
    controller->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    Pick(first);
    EXPECT_EQ(first->shows.size(), 2u);

    // Hidden by the game during the ad: it stays down.
    controller->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    controller->Hide();
    controller->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    host.StepSeconds(2);
    EXPECT_EQ(first->shows.size(), 2u);
    EXPECT_EQ(selector->calls.size(), 2u);
}

TEST_F(BannerControllerTest, ByDefaultAFocusLossLeavesTheBannerUp) {
    ShowWith(first);
    hostService->ApplicationFocus().Raise(false);
    EXPECT_EQ(first->hides, 0);
    EXPECT_TRUE(controller->IsRefreshing());
}

class BannerHiddenOnFocusLossTest : public BannerControllerTest {
protected:
    void SetUp() override { Make(true); }
};

TEST_F(BannerHiddenOnFocusLossTest, AFocusLossHidesTheBannerAndTheFocusBringsItBack) {
    ShowWith(first);
    hostService->ApplicationFocus().Raise(false);
    EXPECT_EQ(first->hides, 1);
    EXPECT_FALSE(controller->IsRefreshing());
    controller->Show();  // deferred while unfocused
    EXPECT_EQ(selector->calls.size(), 1u);
    hostService->ApplicationFocus().Raise(true);
    EXPECT_TRUE(log.Contains("[Advertisements:BannerController] Showing banner again"));
    ASSERT_EQ(selector->calls.size(), 2u);
    Pick(first);
    EXPECT_EQ(first->shows.size(), 2u);
}

TEST_F(BannerControllerTest, DestroyThenShowLoadsTheBannerAnew) {
    ShowWith(first);
    EXPECT_EQ(first->prepares, 1);
    controller->Destroy();
    EXPECT_EQ(first->destroys, 1);
    EXPECT_EQ(second->destroys, 1);
    EXPECT_FALSE(controller->IsShowing());
    EXPECT_FALSE(controller->IsRefreshing());
    EXPECT_FALSE(first->IsReady());

    controller->Show();
    Pick(first);
    EXPECT_EQ(first->prepares, 2);
    EXPECT_EQ(first->shows.size(), 2u);
}

TEST_F(BannerControllerTest, APrepareHoldingTheGateIsCancelledByAShowWhoseTickWaitsForIt) {
    first->onPrepare = PrepareAnswer::Later;
    selector->mode = Selector::Answer::FirstCandidate;
    controller->Prepare();
    host.Step();
    ASSERT_EQ(first->prepares, 1) << "the prepare holds the gate while the banner loads";
    controller->Show();
    EXPECT_TRUE(
        log.Contains("[Advertisements:BannerController:ShowAsync] Cancelling pending prepare before immediate show."));
    EXPECT_EQ(selector->calls.size(), 1u) << "the tick waits for the gate";
    host.Step(3);
    ASSERT_EQ(selector->calls.size(), 2u);
    EXPECT_TRUE(first->shows.empty());
    EXPECT_EQ(first->prepares, 1) << "a banner already loading is not asked again";
    first->Load();
    host.Step(2);
    EXPECT_EQ(first->shows.size(), 1u);
}

TEST_F(BannerControllerTest, APrepareAskedWhileATickHoldsTheGateWaitsForIt) {
    controller->Show();
    ASSERT_EQ(selector->calls.size(), 1u);
    // Hidden while the tick still waits for its selector: the guards are free, the gate is not.
    controller->Hide();
    controller->Prepare("later");
    host.Step(3);
    EXPECT_EQ(selector->calls.size(), 1u) << "the prepare waits for the tick";
    Pick(first);
    EXPECT_TRUE(first->shows.empty()) << "the cancelled tick shows nothing";
    ASSERT_EQ(selector->calls.size(), 2u);
    EXPECT_EQ(selector->calls[1].placement, "later");
    Pick(first);
    EXPECT_TRUE(controller->IsReady());
}

TEST_F(BannerControllerTest, OnlyShowStatesPassFromTheBannerOnScreenAndAFinishKeepsIt) {
    std::vector<std::string> events;
    controller->Clicked().Add([&events] { events.push_back("Clicked"); });
    controller->Ready().Add([&events] { events.push_back("Ready"); });
    controller->Finished().Add([&events](const Banner& result) { events.push_back("Finished " + result.Placement()); });
    ShowWith(first);
    first->Report(AdState::Ready);  // a refresh of the banner on screen
    first->Report(AdState::Hidden);
    first->Report(AdState::Clicked);
    first->Report(AdState::Finished);
    EXPECT_THAT(events, ElementsAre("Clicked", "Finished default"));
    EXPECT_EQ(selector->finished, 1);
    EXPECT_EQ(controller->CurrentProvider(), first) << "the banner keeps its provider";
    first->Report(AdState::Clicked);
    EXPECT_EQ(events.size(), 2u) << "a finished banner is no longer followed";
}

TEST_F(BannerControllerTest, AFailedShowClearsTheGuardsAndTheLoopGoesOn) {
    ShowWith(first);
    first->Report(AdState::ShowFailed);
    EXPECT_FALSE(controller->IsShowing());
    EXPECT_TRUE(controller->IsRefreshing());
    host.StepSeconds(1.1f);
    ASSERT_EQ(selector->calls.size(), 2u);
    Pick(first);
    EXPECT_EQ(first->shows.size(), 2u);
}

TEST_F(BannerControllerTest, CoreDeinitialisationAndTheControllersEndStopTheLoop) {
    ShowWith(first);
    Core::Deinitialized().Raise();
    EXPECT_FALSE(controller->IsRefreshing());
    EXPECT_FALSE(controller->IsShowRequested());
    EXPECT_FALSE(controller->IsShowing());
    EXPECT_EQ(first->hides, 0) << "clean-up hides nothing";

    // A loop in its delay and a tick waiting for its selector end with the controller.
    controller->Show();
    Pick(first);
    host.Step();
    controller.reset();
    host.StepSeconds(2);
    EXPECT_EQ(selector->calls.size(), 2u);
    hostService->ApplicationQuit().Raise();  // nothing left subscribed
}

}  // namespace BannerControllerTests
