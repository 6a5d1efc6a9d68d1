#include "platform/services/MaxSdk.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace Engine::Services {
namespace {

using ::testing::ElementsAre;

class MaxSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        MaxSdk::ResetForTests();
        MaxSdk::OnInterstitialLoadedEvent.Add([this](const std::string& unit, const MaxAdInfo&) { seen.push_back("loaded " + unit); });
        MaxSdk::OnInterstitialLoadFailedEvent.Add(
            [this](const std::string& unit, const MaxErrorInfo& e) { seen.push_back("failed " + unit + " " + std::to_string(e.Code)); });
        MaxSdk::OnRewardedAdReceivedRewardEvent.Add(
            [this](const std::string& unit, const MaxReward&, const MaxAdInfo&) { seen.push_back("reward " + unit); });
        MaxSdk::OnRewardedAdHiddenEvent.Add([this](const std::string& unit, const MaxAdInfo&) { seen.push_back("hidden " + unit); });
        MaxSdk::OnRewardedAdFailedToDisplayEvent.Add(
            [this](const std::string& unit, const MaxErrorInfo&, const MaxAdInfo&) { seen.push_back("display failed " + unit); });
    }
    void TearDown() override { MaxSdk::ResetForTests(); }

    void Initialise() {
        MaxSdk::InitializeSdk();
        host.Step();
        ASSERT_TRUE(MaxSdk::IsInitialized());
    }

    Testing::TestHost host;
    std::vector<std::string> seen;
};

TEST_F(MaxSdkTest, EventsArriveOnALaterFrameAndFollowTheScriptedBackend) {
    Initialise();
    MaxSdk::LoadInterstitial("i");
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    EXPECT_FALSE(MaxSdk::IsInterstitialReady("i"));
    host.Step();
    EXPECT_TRUE(MaxSdk::IsInterstitialReady("i"));

    MaxSdk::Simulation().fill = false;
    MaxSdk::LoadInterstitial("j");
    MaxSdk::Simulation().fill = true;
    MaxSdk::Simulation().failLoads = true;
    MaxSdk::LoadInterstitial("k");
    host.Step();
    EXPECT_THAT(seen, ElementsAre("loaded i", "failed j 204", "failed k -1"));
}

TEST_F(MaxSdkTest, ARewardedViewRewardsBeforeItClosesAndAShowWithoutAnAdFailsToDisplay) {
    Initialise();
    MaxSdk::LoadRewardedAd("r");
    host.Step();
    MaxSdk::ShowRewardedAd("r");
    EXPECT_FALSE(MaxSdk::IsRewardedAdReady("r")) << "a shown ad is used up";
    MaxSdk::ShowRewardedAd("r");
    host.Step();
    EXPECT_THAT(seen, ElementsAre("reward r", "hidden r", "display failed r"));
}

TEST_F(MaxSdkTest, NothingLoadsBeforeInitialisationAndAResetDropsWhatWasUnderway) {
    MaxSdk::LoadInterstitial("i");
    host.Step(2);
    EXPECT_TRUE(seen.empty());
    MaxSdk::InitializeSdk();
    MaxSdk::ResetForTests();
    host.Step(2);
    EXPECT_FALSE(MaxSdk::IsInitialized()) << "an answer posted before the reset is dropped";
    EXPECT_TRUE(MaxSdk::Calls().empty());
}

}  // namespace
}  // namespace Engine::Services
