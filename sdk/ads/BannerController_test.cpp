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
    // Ready at once lets a tick get from the selector's answer to the show without a call to Load;
    // tests about slow or failing loads replace onPrepare.
    ScriptedBanner() { onPrepare = PrepareAnswer::ReadyAtOnce; }
    int hides = 0, destroys = 0;
    bool hideThrows = false;
    void Hide() override {
        // Counted before the throw, so a test can see that a failing hide was tried.
        ++hides;
        if (hideThrows) throw std::runtime_error("hide broke");
    }
    void Destroy() override {
        ++destroys;
        // Back in Default the source is no longer ready, so the next show has to prepare it again.
        SetState(AdState::Default);
    }
    // Lets a test play a state change that comes from the banner itself rather than from a call of
    // the controller.
    void Report(AdState state) { SetState(state); }
};
// A type of its own, so class names taken from the object tell the two sources apart.
class OtherBanner : public ScriptedBanner {};

constexpr const char* Tag = "[Advertisements:BannerController]";

// With a refresh time of 1000 ms, a step of 1.1 s on the fake clock crosses one delay and starts
// one more tick.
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
        // The controller goes first and the clock moves afterwards, so coroutines that held it
        // weakly can run to their end while the host is still there.
        controller_.reset();
        host_.StepSeconds(1);
    }
    // The order matters: the controller's constructor reads the configuration, and its
    // subscription looks the host service up in Core, so both are in place before it is made.
    void Make(bool destroyOnFocusLost) {
        environment_.UseConfiguration(Config(destroyOnFocusLost));
        hostService_ = std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
        hostService_->Initialize();
        Core::SetServices({hostService_});
        controller_ = std::make_shared<BannerController>();
        // Made during the SDK's start, it follows the host once the start succeeded.
        Core::InitializationSucceeded().Raise();
        // first_ leads the list, so it is the one a selector set to FirstCandidate picks.
        controller_->Initialize({first_, second_}, selector_);
    }
    // Answers the newest selection with this provider; the tick goes on in the next frame.
    void Pick(const Provider& provider) {
        // A failed ASSERT leaves only this helper, not the test that called it. It guards the call
        // to back() on an empty list.
        ASSERT_FALSE(selector_->calls.empty());
        selector_->calls.back().answer.SetResult(provider);
        host_.Step(4);
    }
    // Shows and lets the first tick pick `provider`.
    void ShowWith(const Provider& provider) {
        controller_->Show();
        Pick(provider);
    }

    // Members are destroyed in reverse order, so the host, declared first, outlives the
    // controller, the sources and the environment.
    TestHost host_;
    AdsTestEnvironment environment_;
    LogCapture log_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_;
    std::shared_ptr<ScriptedBanner> first_ = std::make_shared<ScriptedBanner>();
    std::shared_ptr<OtherBanner> second_ = std::make_shared<OtherBanner>();
    std::shared_ptr<Selector> selector_ = std::make_shared<Selector>();
    std::shared_ptr<BannerController> controller_;
};

TEST_F(BannerControllerTest, TheConfigurationGivesTheRefreshTimeAndTheDefaultIsTwentyFiveSeconds) {
    EXPECT_EQ(controller_->RefreshTimeMs(), 1000);
    // The refresh time is read in the constructor alone, so it takes a second controller to see
    // the changed configuration.
    environment_.UseConfiguration("{}");
    EXPECT_EQ(std::make_shared<BannerController>()->RefreshTimeMs(), 25000);
}

TEST_F(BannerControllerTest, AShowRunsTheFirstTickAtOnceAndAShowWhileRunningIsIgnored) {
    controller_->Show();
    // No frame has been stepped yet: with the gate free, the loop runs up to the selector inside
    // Show itself.
    ASSERT_EQ(selector_->calls.size(), 1u) << "the first tick selects at once";
    EXPECT_FALSE(selector_->calls[0].immediate);
    EXPECT_EQ(selector_->calls[0].placement, "default");
    Pick(first_);
    EXPECT_THAT(first_->shows, ElementsAre("default"));
    EXPECT_EQ(second_->hides, 1) << "the other banner is taken down";
    EXPECT_EQ(first_->hides, 0);
    EXPECT_EQ(controller_->CurrentProvider(), first_);
    EXPECT_TRUE(controller_->IsShowing());
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:ShowBannerAsync] Selector ScriptedSelector`1 returned ScriptedBanner, isReady = True"));
    EXPECT_TRUE(log_.Contains("[Advertisements:ShowBannerAsync] Calling Show() using provider 'ScriptedBanner'."));

    // The new placement is dropped along with the call; the running loop goes on with "default".
    controller_->Show("other");
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:BannerController:ShowAsync] ShowAsync was called while showing or pending, ignoring."));
    host_.Step(3);
    EXPECT_EQ(selector_->calls.size(), 1u);
    EXPECT_EQ(first_->shows.size(), 1u);
}

TEST_F(BannerControllerTest, TicksComeRefreshTimeApartAndEachShowsThePickedBannerAndHidesTheOther) {
    ShowWith(first_);
    // 0.9 s is short of the 1000 ms delay; the further 0.2 s below bring it to 1.1 s and past it.
    host_.StepSeconds(0.9f);
    EXPECT_EQ(selector_->calls.size(), 1u);
    EXPECT_TRUE(log_.Contains(std::string(Tag) + " SwapTimer Starting delay of 1000 ms"));
    host_.StepSeconds(0.2f);
    ASSERT_EQ(selector_->calls.size(), 2u);
    Pick(second_);
    EXPECT_EQ(second_->shows.size(), 1u);
    EXPECT_EQ(first_->hides, 1);
    EXPECT_EQ(controller_->CurrentProvider(), second_);

    host_.StepSeconds(1.1f);
    ASSERT_EQ(selector_->calls.size(), 3u);
    Pick(first_);
    EXPECT_EQ(first_->shows.size(), 2u);
    // One hide from the first tick and one from the third. The second tick showed this banner and
    // so left it out of the hiding.
    EXPECT_EQ(second_->hides, 2);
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
        // The old controller goes before its sources are replaced. The log is cleared because the
        // first case also writes the delay line that the second one looks for.
        controller_.reset();
        log_.Clear();
        first_ = std::make_shared<ScriptedBanner>();
        selector_ = std::make_shared<Selector>();
        Make(false);
        first_->onPrepare = c.failLoad ? PrepareAnswer::FailAtOnce : PrepareAnswer::ReadyAtOnce;
        controller_->Show();
        // The first case answers with a null provider, the second with one whose load fails; both
        // ticks end before the show.
        Pick(c.failLoad ? Provider(first_) : Provider());
        EXPECT_TRUE(log_.Contains(c.line));
        EXPECT_FALSE(log_.Contains("Calling Show() using provider"));
        host_.StepSeconds(1.2f);
        EXPECT_EQ(selector_->calls.size(), 2u) << "the loop goes on";
        // Answers the second tick's open selection, so the case does not end with a tick still
        // waiting.
        selector_->calls.back().answer.SetResult(nullptr);
    }
}

TEST_F(BannerControllerTest, WithoutASelectorATickLogsAndTheLoopGoesOn) {
    // Initialises the controller a second time, now with a null selector and a single source.
    controller_->Initialize({first_}, nullptr);
    controller_->Show();
    EXPECT_TRUE(log_.Contains("[Advertisements:ShowBannerAsync] Current selector is nul "));
    host_.StepSeconds(1.1f);
    // One line from the tick inside Show and one from the tick after the delay.
    EXPECT_EQ(log_.Count("[Advertisements:ShowBannerAsync] Current selector is nul "), 2);
}

TEST_F(BannerControllerTest, AfterHideTheBannerIsDownAndTheNextShowTicksAtOnce) {
    ShowWith(first_);
    controller_->Hide();
    EXPECT_EQ(first_->hides, 1);
    // The first hide came when first_ was shown, the second from Hide, which goes through all
    // sources, on screen or not.
    EXPECT_EQ(second_->hides, 2);
    EXPECT_FALSE(controller_->IsShowing());
    EXPECT_FALSE(controller_->IsShowRequested());
    host_.StepSeconds(2);
    EXPECT_EQ(selector_->calls.size(), 1u) << "the loop stopped";
    // The loop was in its delay; the cancel ends the wait and the loop leaves through its closing
    // log line.
    EXPECT_TRUE(log_.Contains(std::string(Tag) + " SwapTimer Swap timer cancelled"));

    // Hide cleared the guards, so this show is not taken for a repeated one. The custom data is
    // not empty and goes to the provider along with the placement.
    controller_->Show("again", "level=3");
    ASSERT_EQ(selector_->calls.size(), 2u);
    Pick(first_);
    EXPECT_THAT(first_->shows, ElementsAre("default", "again|level=3"))
        << "custom data reaches the banner; none goes as none";
}

TEST_F(BannerControllerTest, AHideThatThrowsIsLoggedAndTheOtherBannersAreStillHidden) {
    first_->hideThrows = true;
    // No show came before: hiding goes through the sources without asking whether a banner is up.
    controller_->Hide();
    EXPECT_EQ(first_->hides, 1);
    EXPECT_EQ(second_->hides, 1);
    EXPECT_TRUE(log_.Contains(std::string("[") + Tag + "] Exception while hiding ScriptedBanner: hide broke"));
}

TEST_F(BannerControllerTest, AFullscreenAdDefersOrHidesTheBannerAndItComesBackUnlessHidden) {
    // A show during the fullscreen ad is kept for after it.
    controller_->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    controller_->Show();
    EXPECT_TRUE(
        log_.Contains("[Advertisements:BannerController:ShowInternal] Deferring banner while a fullscreen ad is shown "
                      "or the application is unfocused"));
    // The deferral comes before the loop starts, so the selector has not been asked.
    EXPECT_TRUE(selector_->calls.empty());
    EXPECT_TRUE(controller_->IsShowRequested());
    controller_->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    // The end of the ad has itself started a loop with the remembered placement, so a selection is
    // open to be answered.
    Pick(first_);
    EXPECT_EQ(first_->shows.size(), 1u);

    // The next fullscreen ad takes it down; it comes back after.
    const int hides = first_->hides;
    controller_->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    // Compared with a count taken just before, since the first ad event had already hidden this
    // source once with no banner up.
    EXPECT_EQ(first_->hides, hides + 1);
    EXPECT_FALSE(controller_->IsRefreshing());
    controller_->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    Pick(first_);
    EXPECT_EQ(first_->shows.size(), 2u);

    // Hidden by the game during the ad: it stays down.
    controller_->OnAdEvent(Ads::Events::FullscreenAdShownEvent{});
    // Hide clears the request, so the end of the ad below finds nothing to bring back.
    controller_->Hide();
    controller_->OnAdEvent(Ads::Events::FullscreenAdHiddenEvent{});
    host_.StepSeconds(2);
    EXPECT_EQ(first_->shows.size(), 2u);
    // One selection after each of the first two ads and none after the third.
    EXPECT_EQ(selector_->calls.size(), 2u);
}

TEST_F(BannerControllerTest, ByDefaultAFocusLossLeavesTheBannerUp) {
    ShowWith(first_);
    // With the setting off the controller has not subscribed to focus changes, so the event does
    // not reach it.
    hostService_->ApplicationFocus().Raise(false);
    EXPECT_EQ(first_->hides, 0);
    EXPECT_TRUE(controller_->IsRefreshing());
}

class BannerHiddenOnFocusLossTest : public BannerControllerTest {
protected:
    // The setting has to be in the configuration before the controller is made, as the focus
    // handler is added only if it is already true.
    void SetUp() override { Make(true); }
};

TEST_F(BannerHiddenOnFocusLossTest, AFocusLossHidesTheBannerAndTheFocusBringsItBack) {
    ShowWith(first_);
    hostService_->ApplicationFocus().Raise(false);
    EXPECT_EQ(first_->hides, 1);
    EXPECT_FALSE(controller_->IsRefreshing());
    controller_->Show();  // deferred while unfocused
    // The count is still that of the first show: the deferred one started no loop.
    EXPECT_EQ(selector_->calls.size(), 1u);
    hostService_->ApplicationFocus().Raise(true);
    EXPECT_TRUE(log_.Contains("[Advertisements:BannerController] Showing banner again"));
    // The focus handler calls ShowInternal, whose first tick selects within the event.
    ASSERT_EQ(selector_->calls.size(), 2u);
    Pick(first_);
    EXPECT_EQ(first_->shows.size(), 2u);
}

TEST_F(BannerControllerTest, DestroyThenShowLoadsTheBannerAnew) {
    ShowWith(first_);
    EXPECT_EQ(first_->prepares, 1);
    controller_->Destroy();
    EXPECT_EQ(first_->destroys, 1);
    EXPECT_EQ(second_->destroys, 1);
    EXPECT_FALSE(controller_->IsShowing());
    EXPECT_FALSE(controller_->IsRefreshing());
    // Destroying put the source back to Default; this is what makes the show below prepare it a
    // second time.
    EXPECT_FALSE(first_->IsReady());

    controller_->Show();
    Pick(first_);
    EXPECT_EQ(first_->prepares, 2);
    EXPECT_EQ(first_->shows.size(), 2u);
}

TEST_F(BannerControllerTest, APrepareHoldingTheGateIsCancelledByAShowWhoseTickWaitsForIt) {
    // The load stays open until the test calls Load, which keeps the prepare in the gate.
    first_->onPrepare = PrepareAnswer::Later;
    // The selector answers by itself here, so the test needs no Pick.
    selector_->mode = Selector::Answer::FirstCandidate;
    controller_->Prepare();
    host_.Step();
    ASSERT_EQ(first_->prepares, 1) << "the prepare holds the gate while the banner loads";
    controller_->Show();
    EXPECT_TRUE(
        log_.Contains("[Advertisements:BannerController:ShowAsync] Cancelling pending prepare before immediate show."));
    // The one call is the prepare's own; the tick has not got as far as the selector.
    EXPECT_EQ(selector_->calls.size(), 1u) << "the tick waits for the gate";
    host_.Step(3);
    // In these frames the cancelled prepare ends and frees the gate, and the tick is let in and
    // makes the second selection.
    ASSERT_EQ(selector_->calls.size(), 2u);
    EXPECT_TRUE(first_->shows.empty());
    EXPECT_EQ(first_->prepares, 1) << "a banner already loading is not asked again";
    // Finishes the load the prepare had begun; the tick was waiting for that same load and can now
    // show.
    first_->Load();
    host_.Step(2);
    EXPECT_EQ(first_->shows.size(), 1u);
}

TEST_F(BannerControllerTest, APrepareAskedWhileATickHoldsTheGateWaitsForIt) {
    controller_->Show();
    ASSERT_EQ(selector_->calls.size(), 1u);
    // Hidden while the tick still waits for its selector: the guards are free, the gate is not.
    controller_->Hide();
    controller_->Prepare("later");
    host_.Step(3);
    // The one call is the tick's. Its token is cancelled, but it keeps the gate until its selector
    // answers.
    EXPECT_EQ(selector_->calls.size(), 1u) << "the prepare waits for the tick";
    // The answer wakes the cancelled tick, which sees its token and leaves. That frees the gate,
    // and the prepare makes its own selection within the same frames.
    Pick(first_);
    EXPECT_TRUE(first_->shows.empty()) << "the cancelled tick shows nothing";
    ASSERT_EQ(selector_->calls.size(), 2u);
    EXPECT_EQ(selector_->calls[1].placement, "later");
    Pick(first_);
    EXPECT_TRUE(controller_->IsReady());
}

TEST_F(BannerControllerTest, OnlyShowStatesPassFromTheBannerOnScreenAndAFinishKeepsIt) {
    std::vector<std::string> events;
    controller_->Clicked().Add([&events] { events.push_back("Clicked"); });
    controller_->Ready().Add([&events] { events.push_back("Ready"); });
    controller_->Finished().Add(
        [&events](const Banner& result) { events.push_back("Finished " + result.Placement()); });
    ShowWith(first_);
    // Ready and Hidden are not among the states passed on from a shown provider, so neither shows
    // up in the list of events.
    first_->Report(AdState::Ready);  // a refresh of the banner on screen
    first_->Report(AdState::Hidden);
    first_->Report(AdState::Clicked);
    first_->Report(AdState::Finished);
    EXPECT_THAT(events, ElementsAre("Clicked", "Finished default"));
    EXPECT_EQ(selector_->finished, 1);
    EXPECT_EQ(controller_->CurrentProvider(), first_) << "the banner keeps its provider";
    // The finish took the handler off, and no later tick has put it back yet.
    first_->Report(AdState::Clicked);
    EXPECT_EQ(events.size(), 2u) << "a finished banner is no longer followed";
}

TEST_F(BannerControllerTest, AFailedShowClearsTheGuardsAndTheLoopGoesOn) {
    ShowWith(first_);
    // A failed show frees the guards but does not touch the loop's token source, so the next tick
    // comes after the usual delay and tries again.
    first_->Report(AdState::ShowFailed);
    EXPECT_FALSE(controller_->IsShowing());
    EXPECT_TRUE(controller_->IsRefreshing());
    host_.StepSeconds(1.1f);
    ASSERT_EQ(selector_->calls.size(), 2u);
    Pick(first_);
    EXPECT_EQ(first_->shows.size(), 2u);
}

TEST_F(BannerControllerTest, CoreDeinitialisationAndTheControllersEndStopTheLoop) {
    ShowWith(first_);
    // Stands for the SDK shutting down; the controller itself lives on and can be shown again
    // below.
    Core::Deinitialized().Raise();
    EXPECT_FALSE(controller_->IsRefreshing());
    EXPECT_FALSE(controller_->IsShowRequested());
    EXPECT_FALSE(controller_->IsShowing());
    EXPECT_EQ(first_->hides, 0) << "clean-up hides nothing";

    // A loop in its delay and a tick waiting for its selector end with the controller.
    controller_->Show();
    Pick(first_);
    host_.Step();
    // The loop is in its delay here. The destructor cancels it, so the two seconds that follow
    // bring no further selection.
    controller_.reset();
    host_.StepSeconds(2);
    // One selection for each of the two shows.
    EXPECT_EQ(selector_->calls.size(), 2u);
    hostService_->ApplicationQuit().Raise();  // nothing left subscribed
}

}  // namespace BannerControllerTests
