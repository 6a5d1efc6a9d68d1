// The mediation SDK stand-in: initialisation, loads and shows following its scripted backend, on later frames.
#include "platform/services/MaxSdk.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

namespace Engine::Services {
namespace {

using ::testing::ElementsAre;

// Logs selected ad events as short strings in seen_, so a test can check their order and content
// in one comparison. Each test starts from a reset service that is not yet initialised.
class MaxSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The SDK's state and events are static and shared by all tests, so leftovers are cleared
        // before handlers are added.
        MaxSdk::ResetForTests();
        MaxSdk::OnInterstitialLoadedEvent.Add(
            [this](const std::string& unit, const MaxAdInfo&) { seen_.push_back("loaded " + unit); });
        MaxSdk::OnInterstitialLoadFailedEvent.Add([this](const std::string& unit, const MaxErrorInfo& e) {
            seen_.push_back("failed " + unit + " " + std::to_string(e.Code));
        });
        MaxSdk::OnRewardedAdReceivedRewardEvent.Add(
            [this](const std::string& unit, const MaxReward&, const MaxAdInfo&) { seen_.push_back("reward " + unit); });
        MaxSdk::OnRewardedAdHiddenEvent.Add(
            [this](const std::string& unit, const MaxAdInfo&) { seen_.push_back("hidden " + unit); });
        MaxSdk::OnRewardedAdFailedToDisplayEvent.Add(
            [this](const std::string& unit, const MaxErrorInfo&, const MaxAdInfo&) {
                seen_.push_back("display failed " + unit);
            });
    }
    // The handlers capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { MaxSdk::ResetForTests(); }

    // One step is enough to deliver the initialisation answer. Handlers a test adds before calling
    // this stay in place.
    void Initialise() {
        MaxSdk::InitializeSdk();
        host_.Step();
        ASSERT_TRUE(MaxSdk::IsInitialized());
    }

    Testing::TestHost host_;
    std::vector<std::string> seen_;
};

TEST_F(MaxSdkTest, EventsArriveOnALaterFrameAndFollowTheScriptedBackend) {
    Initialise();
    MaxSdk::LoadInterstitial("i");
    EXPECT_TRUE(seen_.empty()) << "never inside the call";
    EXPECT_FALSE(MaxSdk::IsInterstitialReady("i"));
    host_.Step();
    EXPECT_TRUE(MaxSdk::IsInterstitialReady("i"));

    // The settings change between two loads that answer on the same frame. Each load keeps what
    // was set at its call: "j" finds no fill and gives 204, "k" fails and gives -1.
    MaxSdk::Simulation().fill = false;
    MaxSdk::LoadInterstitial("j");
    MaxSdk::Simulation().fill = true;
    MaxSdk::Simulation().failLoads = true;
    MaxSdk::LoadInterstitial("k");
    host_.Step();
    EXPECT_THAT(seen_, ElementsAre("loaded i", "failed j 204", "failed k -1"));
}

TEST_F(MaxSdkTest, ARewardedViewRewardsBeforeItClosesAndAShowWithoutAnAdFailsToDisplay) {
    Initialise();
    MaxSdk::LoadRewardedAd("r");
    host_.Step();
    MaxSdk::ShowRewardedAd("r");
    EXPECT_FALSE(MaxSdk::IsRewardedAdReady("r")) << "a shown ad is used up";
    // The first show took the only loaded ad, so this one fails although both are answered in the
    // same step.
    MaxSdk::ShowRewardedAd("r");
    host_.Step();
    EXPECT_THAT(seen_, ElementsAre("reward r", "hidden r", "display failed r"));
}

TEST_F(MaxSdkTest, NothingLoadsBeforeInitialisationAndAResetDropsWhatWasUnderway) {
    // This load is ignored for good, not postponed, which is why two steps bring no event.
    MaxSdk::LoadInterstitial("i");
    host_.Step(2);
    EXPECT_TRUE(seen_.empty());
    MaxSdk::InitializeSdk();
    // The reset falls between posting the initialisation answer and the step that would deliver
    // it, so the generations differ.
    MaxSdk::ResetForTests();
    host_.Step(2);
    EXPECT_FALSE(MaxSdk::IsInitialized()) << "an answer posted before the reset is dropped";
    EXPECT_TRUE(MaxSdk::Calls().empty());
}

TEST_F(MaxSdkTest, AShowReportsDisplayRevenueAndCloseOnOneFrameWithTheAdsRecord) {
    Initialise();
    std::vector<MaxAdInfo> infos;
    // All three events append to one list, so the list order is the order in which they were
    // raised.
    for (auto* event : {&MaxSdk::OnInterstitialDisplayedEvent, &MaxSdk::OnInterstitialRevenuePaidEvent,
                        &MaxSdk::OnInterstitialHiddenEvent})
        event->Add([&infos](const std::string&, const MaxAdInfo& info) { infos.push_back(info); });
    MaxSdk::LoadInterstitial("i");
    host_.Step();
    MaxSdk::ShowInterstitial("i", "level_end");
    host_.Step();
    ASSERT_EQ(infos.size(), 3u);
    // Index 1 is the revenue event, raised between displayed and hidden.
    EXPECT_EQ(infos[1].Placement, "level_end");
    EXPECT_EQ(infos[1].AdFormat, "INTER");
    EXPECT_EQ(infos[1].AdUnitIdentifier, "i");
    EXPECT_FALSE(infos[1].CreativeIdentifier.empty());
}

TEST_F(MaxSdkTest, ABannerAndAnAppOpenAdLoadOnceTheSdkRuns) {
    std::vector<std::string> banner;
    MaxSdk::OnBannerAdLoadedEvent.Add(
        [&banner](const std::string& unit, const MaxAdInfo&) { banner.push_back("loaded " + unit); });
    MaxSdk::OnBannerAdLoadFailedEvent.Add(
        [&banner](const std::string& unit, const MaxErrorInfo&) { banner.push_back("failed " + unit); });
    // Its unit must not turn up in the final list either, since initialising does not catch up on
    // earlier banners.
    MaxSdk::CreateBanner("early", MaxBannerPosition::BottomCenter);
    Initialise();
    EXPECT_TRUE(banner.empty()) << "a banner created before the start does not load";

    MaxSdk::CreateBanner("b", MaxBannerPosition::BottomCenter);
    MaxSdk::SetBannerCustomData("b", "data");
    // Set after "b" was created but before its answer; "b" still loads because its outcome was
    // fixed at creation.
    MaxSdk::Simulation().fill = false;
    MaxSdk::CreateBanner("c", MaxBannerPosition::BottomCenter);
    MaxSdk::CreateBanner("d", MaxBannerPosition::BottomCenter);
    // Destroyed before the step, so "d" reports neither a load nor a failure.
    MaxSdk::DestroyBanner("d");
    host_.Step();
    EXPECT_THAT(banner, ElementsAre("loaded b", "failed c"));
    EXPECT_EQ(MaxSdk::BannerOf("b").customData, "data");

    MaxSdk::Simulation().fill = true;
    MaxSdk::LoadAppOpenAd("o");
    host_.Step();
    EXPECT_TRUE(MaxSdk::IsAppOpenAdReady("o"));
}

TEST_F(MaxSdkTest, SettingsAreKeptAndTheKeyStaysOutOfTheRecord) {
    MaxSdk::SetSdkKey("secret-key");
    MaxSdk::SetExtraParameter("disable_all_logs", "true");
    MaxSdk::SetDoNotSell(true);
    MaxSdk::SetUserId("u");
    EXPECT_EQ(MaxSdk::SdkKey(), "secret-key");
    EXPECT_EQ(MaxSdk::ExtraParameter("disable_all_logs"), "true");
    EXPECT_EQ(MaxSdk::ExtraParameter("other"), "");
    EXPECT_TRUE(MaxSdk::IsDoNotSell());
    EXPECT_EQ(MaxSdk::UserId(), "u");
    // Checks every entry, so a recorded key would be noticed whichever call wrote it.
    for (const auto& call : MaxSdk::Calls()) EXPECT_EQ(call.find("secret"), std::string::npos) << call;

    bool raisedElsewhere = false;
    const auto mainThread = std::this_thread::get_id();
    // The call waits for its thread, so the flag can be read right afterwards without a lock.
    MaxSdk::RaiseFromAnotherThread([&] { raisedElsewhere = std::this_thread::get_id() != mainThread; });
    EXPECT_TRUE(raisedElsewhere);
    // The text form shows the name for 204 rather than the number, and leaves out the two
    // remaining fields.
    const MaxErrorInfo noFill{204, "No fill", "", ""};
    EXPECT_EQ(noFill.ToString(), "MaxError{code=NoFill, message=No fill}");
}

}  // namespace
}  // namespace Engine::Services
