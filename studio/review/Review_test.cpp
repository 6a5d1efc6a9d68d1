// The store review: its providers, the fetch and the launch.
#include "platform/services/InAppReview.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/ImmediateGui.h"
#include "studio/review/ReviewManager.h"
#include "studio/review/Tester.h"

#include <gtest/gtest.h>

using namespace VorlGames::VorlReview;
using Engine::Services::ReviewServiceSimulation;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;

namespace {

// The simulated service counts in static state, so it is reset on both sides of a test. The
// manager gets no provider set and finds the Android one on its own object at first use.
class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReviewServiceSimulation::Reset();
        auto& object = host_.CreateObject("Review");
        manager_ = &object.AddComponent<Runtime::ReviewManager>();
        object.AddComponent<Providers::AndroidReviewProvider>();
    }
    void TearDown() override { ReviewServiceSimulation::Reset(); }
    static const Engine::Services::ReviewServiceCounts& Counts() { return ReviewServiceSimulation::Counts(); }

    TestHost host_;
    Runtime::ReviewManager* manager_ = nullptr;
};

// A review without info makes its own fetch, and that fetch carries no callback, so the manager
// still counts as uninitialised afterwards.
TEST_F(ReviewTest, ShowReviewWithoutInitRequestsThenLaunchesOnce) {
    LogCapture log;
    manager_->ShowReview();
    host_.Step(3);
    EXPECT_TRUE(log.Contains("Try show review Android"));
    EXPECT_EQ(Counts().requests, 1);
    EXPECT_EQ(Counts().launches, 1);
    EXPECT_EQ(Counts().managersCreated, 1);
    EXPECT_FALSE(manager_->IsInitialized());
}

TEST_F(ReviewTest, InitCompletesOnceAndItsInfoServesTheNextReview) {
    LogCapture log;
    manager_->Init();
    EXPECT_TRUE(log.Contains("Start Android review provider initialize"));
    host_.Step(2);
    EXPECT_TRUE(manager_->IsInitialized());
    // init is true by now, so this call returns at once and the request count stays at 1.
    manager_->Init();
    host_.Step(2);
    EXPECT_EQ(Counts().requests, 1);
    manager_->ShowReview();
    host_.Step(2);
    EXPECT_EQ(Counts().requests, 1);
    // The launch used the info of the first request, so the review made no request of its own.
    EXPECT_EQ(Counts().lastLaunchedInfo, 1);
    // The info was used up: the next review fetches anew.
    manager_->ShowReview();
    host_.Step(3);
    EXPECT_EQ(Counts().requests, 2);
    EXPECT_EQ(Counts().launches, 2);
}

TEST_F(ReviewTest, ASecondReviewRestartsTheFetchAndEachLaunchTakesWhatIsThere) {
    // With completion held, the first fetch is still waiting when the second review comes and
    // stops it.
    ReviewServiceSimulation::HoldCompletion(true);
    LogCapture log;
    manager_->ShowReview();
    host_.Step();
    manager_->ShowReview();  // cuts the first fetch short
    host_.Step(2);
    // The first review's wait ended with no info: its launch fails inside the plugin and is logged.
    EXPECT_EQ(Counts().requests, 2);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 1);
    // Only the second fetch is left to receive info, so one launch follows, with the info of
    // request 2.
    ReviewServiceSimulation::CompletePending();
    host_.Step(4);
    EXPECT_EQ(Counts().launches, 1);
    EXPECT_EQ(Counts().lastLaunchedInfo, 2);
}

// The first pass fails the request, so the launch has no info to work with; the second lets the
// request through and makes the launch itself throw. Either way one exception is logged and no
// launch is counted.
TEST_F(ReviewTest, AThrowingLaunchOrAFailedRequestReachesTheExceptionOutput) {
    for (bool throwOnLaunch : {false, true}) {
        ReviewServiceSimulation::ThrowOnLaunch(throwOnLaunch);
        ReviewServiceSimulation::FailRequests(!throwOnLaunch);
        // Made anew in each pass, so the count of 1 belongs to that pass alone.
        LogCapture log;
        manager_->ShowReview();
        host_.Step(3);
        EXPECT_EQ(log.Count(Engine::LogType::Exception), 1);
    }
    EXPECT_EQ(Counts().launches, 0);
}

TEST(ReviewProviders, EditorAndIosWriteTheirLinesAndNeverCompleteInit) {
    struct Case {
        bool ios;
        const char* init;
        const char* review;
    };
    for (auto [ios, initLine, reviewLine] :
         {Case{false, "Editor review provider initialize, in editor this is ignored",
               "Try show review, what is ignored in editor"},
          Case{true, "Start IOS review provider initialize", "Try show review IOS"}}) {
        TestHost host;
        auto& object = host.CreateObject("Review");
        // The provider has to be set by hand below, because the manager's own lookup asks only for
        // the Android one.
        auto& manager = object.AddComponent<Runtime::ReviewManager>();
        if (ios)
            manager.reviewProvider = &object.AddComponent<Providers::IosReviewProvider>();
        else
            manager.reviewProvider = &object.AddComponent<Providers::EditorReviewProvider>();
        LogCapture log;
        manager.Init();
        manager.ShowReview();
        host.Step(3);
        EXPECT_TRUE(log.Contains(initLine));
        EXPECT_TRUE(log.Contains(reviewLine));
        // Both providers drop the callback that would set init, so no number of steps changes
        // this.
        EXPECT_FALSE(manager.IsInitialized());
    }
}

TEST_F(ReviewTest, TheSampleButtonsCallInitAndShowReview) {
    // Clears what earlier drawing left in the static record, so the two buttons found are the
    // sample's own.
    Engine::UI::ImmediateGui::ResetForTests();
    host_.CreateObject("Tester").AddComponent<Sample::Tester>();
    host_.Step();
    const auto buttons = Engine::UI::ImmediateGui::RecordOf(Engine::UI::GuiElementKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Init review");
    EXPECT_EQ(buttons[1].text, "Show review");
    EXPECT_EQ(buttons[1].rect.y, 300);
    EXPECT_EQ(buttons[1].rect.width, 300);
    EXPECT_EQ(buttons[1].rect.height, 75);

    // At the same height as the click that works below, but too far left, so this one shows that a
    // miss starts nothing.
    Engine::UI::ImmediateGui::QueueClick({100, 237});  // beside "Init review"
    host_.Step(3);
    EXPECT_EQ(Counts().requests, 0);
    Engine::UI::ImmediateGui::QueueClick({350, 237});
    host_.Step(3);
    EXPECT_TRUE(manager_->IsInitialized());
    // The second button spans y 300 to 375, so 337 is about its middle.
    Engine::UI::ImmediateGui::QueueClick({350, 337});
    host_.Step(3);
    // Still the one request made by the Init button: the review launched with that info.
    EXPECT_EQ(Counts().requests, 1);
    EXPECT_EQ(Counts().launches, 1);
}

}  // namespace
