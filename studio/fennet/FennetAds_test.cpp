// The Fennet SDK's ads: the MAX adapter with its callbacks, ad groups and the show policies.
#include "platform/core/Time.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/services/MaxSdk.h"
#include "studio/fennet/AdsManager.h"
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"
#include "studio/fennet/FennetAdsManager.h"
#include "studio/fennet/FennetSettings.h"
#include "studio/fennet/FennetTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace Fennet {
namespace {

using Engine::LogType;
using Testing::FennetTest;
using Testing::Line;
using ::testing::ElementsAre;

// Networks the tests script: whether an ad is ready, and a record of what was asked.
struct NetworkScript {
    bool interstitialReady = true;
    bool rewardedReady = true;
    int interstitials = 0;
    int rewarded = 0;
    int initialized = 0;
    int bannersShown = 0;
    int bannersHidden = 0;
};

template <int N>
class TestNetwork : public Ads::IAdsNetwork,
                    public Ads::IHasInterstitial,
                    public Ads::IHasRewardedVideo,
                    public Ads::IHasBanner {
public:
    // Static because the ads manager creates the networks itself and the tests hold no instance.
    // Each N is a type of its own, so the two networks have separate scripts.
    static NetworkScript script;

    void Initialize() override { ++script.initialized; }
    bool ShowInterstitial(Ads::AdCallback onCompleted, Ads::AdCallback) override {
        // A refusal returns false and leaves onFailed alone, as the show loops expect, which call
        // it themselves once at the end.
        if (!script.interstitialReady) return false;
        ++script.interstitials;
        // Completes inside the call, so tests can check completed_ straight after a show without
        // stepping frames.
        if (onCompleted) onCompleted();
        return true;
    }
    void PreloadInterstitial() override {}
    bool HasInterstitial() override { return script.interstitialReady; }
    bool ShowRewardedVideo(Ads::AdCallback onComplete, Ads::AdCallback) override {
        if (!script.rewardedReady) return false;
        ++script.rewarded;
        if (onComplete) onComplete();
        return true;
    }
    void PreloadRewardedVideos() override {}
    bool HasRewardedVideo() override { return script.rewardedReady; }
    void ShowBanner() override { ++script.bannersShown; }
    void HideBanner() override { ++script.bannersHidden; }
};
template <int N>
NetworkScript TestNetwork<N>::script;

using FirstNetwork = TestNetwork<1>;
using SecondNetwork = TestNetwork<2>;
constexpr const char* FirstName = "Fennet.Tests.FirstNetwork";
constexpr const char* SecondName = "Fennet.Tests.SecondNetwork";

void RegisterTestNetworks() {
    // The static makes the registration run once per process, although each test's SetUp calls
    // this function; the type registry outlives the tests.
    static const bool registered = [] {
        Ads::RegisterAdsNetworkTypes();
        Engine::TypeRegistry::Instance().RegisterAssembly("Fennet.Tests", [](Engine::TypeRegistry::Unit& unit) {
            unit.Class<FirstNetwork>(FirstName)
                .Implements<Ads::IAdsNetwork, Ads::IHasInterstitial, Ads::IHasRewardedVideo, Ads::IHasBanner>();
            unit.Class<SecondNetwork>(SecondName)
                .Implements<Ads::IAdsNetwork, Ads::IHasInterstitial, Ads::IHasRewardedVideo, Ads::IHasBanner>();
        });
        return true;
    }();
    (void)registered;
}

// Ids and weights are written as JSON strings, not numbers. The arguments are inserted without
// escaping, so they must not contain quotes or backslashes.
std::string Network(int id, int typeId, std::string_view name, std::string_view type, std::string_view weight) {
    return "{\"network_id\": \"" + std::to_string(id) + "\", \"type_id\": \"" + std::to_string(typeId) +
           "\", \"network_iid\": \"" + std::string(name) + "\", \"type_iid\": \"" + std::string(type) +
           "\", \"weight\": \"" + std::string(weight) + "\"}";
}

std::string Meta(std::string_view key, std::string_view value) {
    return "{\"key\": \"" + std::string(key) + "\", \"value\": \"" + std::string(value) + "\"}";
}

std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const auto& item : items) joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

// Both lists are written even when empty, so a configuration made here has a metadata list to
// which keys can be added.
std::string Config(const std::vector<std::string>& networks, const std::vector<std::string>& meta = {}) {
    return R"({"app_id": "ads", "config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1", "networks": [)" +
           Join(networks) + "], \"meta\": [" + Join(meta) + "]}";
}

class FennetAdsTest : public FennetTest {
protected:
    void SetUp() override {
        FennetTest::SetUp();
        RegisterTestNetworks();
        // The scripts are static and outlive the fixture, so counts and flags set by one test
        // would otherwise reach the next.
        FirstNetwork::script = {};
        SecondNetwork::script = {};
    }

    // Where the second test network stands among every network the app has (the built-in ones too);
    // each capability list keeps that order.
    static int SecondNetworkIndex() {
        // Call it after Ads::AdsManager has been initialized, since the list is dereferenced. The
        // position is searched for, not fixed, because built-in networks are registered too.
        const auto& networks = *Ads::AdsManager::GetCachedComponentsBundle().AdsNetworks;
        for (std::size_t i = 0; i < networks.size(); ++i)
            if (dynamic_cast<SecondNetwork*>(networks[i].get())) return static_cast<int>(i);
        ADD_FAILURE() << "the second test network is not created";
        return 0;
    }

    std::vector<std::string> Picks(int count, std::string_view type = "interstitial") {
        std::vector<std::string> names;
        // Each pick moves the policy on, so two calls of Picks continue one sequence and do not
        // repeat it.
        for (int i = 0; i < count; ++i) names.push_back(NextAdNetworkForType(std::string(type)).NetworkName);
        return names;
    }

    // Callbacks that count.
    int completed_ = 0;
    int failed_ = 0;
    Ads::AdCallback onCompleted_ = [this] { ++completed_; };
    Ads::AdCallback onFailed_ = [this] { ++failed_; };
};

// --- Networks system ----------------------------------------------------------------------------

TEST_F(FennetAdsTest, GroupsFollowTypeIdsAndTakeTheFirstNetworksTypeName) {
    // Five entries with the type ids 10, 20 and 30 give three groups. Group 10 is called
    // "interstitial" after its first entry, so the name "interstitial2" of its second entry leads
    // nowhere.
    ASSERT_TRUE(StartWith(Config({Network(1, 10, "a", "interstitial", "1"), Network(2, 10, "b", "interstitial2", "1"),
                                  Network(3, 20, "c", "video", "1"), Network(4, 30, "d", "video", "1"),
                                  Network(1, 30, "a", "video", "1")})));
    ASSERT_EQ(SupportedAdsTypes().size(), 3u);
    EXPECT_EQ(SupportedAdsTypes()[0].TypeName, "interstitial");
    EXPECT_EQ(SupportedAdsTypes()[2].TypeId, 30);

    logs_.Clear();
    EXPECT_TRUE(GetSupportedAdsNetworksForType("interstitial2").empty());
    EXPECT_EQ(NextAdNetworkForType("interstitial2"), (Ads::SupportedAdsNetwork{-1, ""}));
    // Two messages, one from each lookup above: the list and the pick both log an unknown name.
    EXPECT_EQ(logs_.Count(Line("couldn't find ad type by name: interstitial2")), 2);

    // Two type ids of one name: the name always reaches the first group.
    EXPECT_THAT(GetSupportedAdsNetworksForType("video"), ElementsAre(Ads::SupportedAdsNetwork{3, "c"}));
    EXPECT_THAT(Picks(3, "video"), ElementsAre("c", "c", "c"));
    // Group 30 holds "d" and "a" with weight 1 each. A draw of 0.5 falls in the first unit and
    // gives "d"; 1.5 falls in the second and gives "a".
    random_->PushFloat(0.5f).PushFloat(1.5f);
    EXPECT_EQ(NextAdNetworkForType(30).NetworkName, "d") << "the second group is reached by its id";
    EXPECT_EQ(NextAdNetworkForType(30), (Ads::SupportedAdsNetwork{1, "a"}));

    // One network id under two types is in both groups and listed once.
    EXPECT_THAT(SupportedAdsNetworks(),
                ElementsAre(Ads::SupportedAdsNetwork{1, "a"}, Ads::SupportedAdsNetwork{2, "b"},
                            Ads::SupportedAdsNetwork{3, "c"}, Ads::SupportedAdsNetwork{4, "d"}));
    EXPECT_TRUE(IsAdNetworkSupported("d"));
    // Type names are compared exactly, so a capital letter is enough to miss.
    EXPECT_FALSE(IsAdTypeSupported("Video"));
}

// Four ways to name no policy: a number too high, a negative one, a text that is not a number, and
// no key at all. Each has to draw at random, where 0.5 lies below the first weight of 1 and gives
// "light".
TEST_F(FennetAdsTest, UnknownOrUnreadableShowTypesGiveTheRandomPolicy) {
    // Random takes the first network for a draw below its weight; the weight policies start elsewhere.
    for (const char* showType : std::vector<const char*>{"7", "-1", "soon", nullptr}) {
        // One test starts the SDK four times, so each round goes back to the state before
        // Initialize; otherwise handlers and managers of the last round would still be there.
        Fennet::ResetForTests();
        std::vector<std::string> meta;
        if (showType) meta.push_back(Meta("show_type", showType));
        ASSERT_TRUE(StartWith(Config(
            {Network(1, 10, "light", "interstitial", "1"), Network(2, 10, "heavy", "interstitial", "3")}, meta)));
        random_->PushFloat(0.5f);
        EXPECT_EQ(NextAdNetworkForType("interstitial").NetworkName, "light") << (showType ? showType : "no key");
    }
}

// The weights 1 and 3 make a range of 4: draws from 0 up to but not including 1 give "one", those
// from 1 up to but not including 4 give "three". The draws 0.99 and 1.0 stand on both sides of the
// border.
TEST_F(FennetAdsTest, RandomPolicyWalksTheWeightsInFileOrder) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "one", "interstitial", "1"), Network(2, 10, "three", "interstitial", "3")},
                         {Meta("show_type", "0")})));
    random_->PushFloat(0.0f).PushFloat(0.99f).PushFloat(1.0f).PushFloat(3.9f);
    EXPECT_THAT(Picks(4), ElementsAre("one", "one", "three", "three"));

    logs_.Clear();
    random_->PushFloat(4.0f);  // a draw of exactly the total picks nothing
    EXPECT_EQ(NextAdNetworkForType("interstitial"), (Ads::SupportedAdsNetwork{-1, ""}));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("couldn't find ad type by id.")));
}

// The order is by falling weight, and the two networks of weight 10 stay as listed: "ten-a",
// "ten-b", "five". The fourth pick wraps round to "ten-a", so the next one is "ten-b", which the
// failure reported for it does not change.
TEST_F(FennetAdsTest, InTurnPolicyCyclesFromTheHeaviestKeepingFileOrderForEqualWeights) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "five", "interstitial", "5"), Network(2, 10, "ten-a", "interstitial", "10"),
                          Network(3, 10, "ten-b", "interstitial", "10")},
                         {Meta("show_type", "1")})));
    EXPECT_THAT(Picks(4), ElementsAre("ten-a", "ten-b", "five", "ten-a"));
    ReportAdNetworkFail("interstitial", "ten-b");
    EXPECT_THAT(Picks(1), ElementsAre("ten-b")) << "reports are ignored";
}

// The metadata key is the network's own name: "five" gets 2 turns in a row, while "ten" has no key
// and gets 1. The lightest network starts, which gives the cycle five, five, ten.
TEST_F(FennetAdsTest, ConfiguredCountsHandOutTheLightestItsCountThenMoveOn) {
    const std::string config =
        Config({Network(1, 10, "ten", "interstitial", "10"), Network(2, 10, "five", "interstitial", "5")},
               {Meta("show_type", "2"), Meta("five", "2")});
    ASSERT_TRUE(StartWith(config));
    EXPECT_THAT(Picks(6), ElementsAre("five", "five", "ten", "five", "five", "ten"));

    Fennet::ResetForTests();
    ASSERT_TRUE(StartWith(config));
    EXPECT_THAT(Picks(1), ElementsAre("five"));
    // The failure arrives after the first of two turns. The remaining turn is dropped, so "ten"
    // follows at once, and the new cycle starts with "five".
    ReportAdNetworkFail("interstitial", "five");
    EXPECT_THAT(Picks(2), ElementsAre("ten", "five"));
}

// Counts of 0 and -3 leave no network with a turn. The pick must then end with the empty network
// and an error rather than search forever.
TEST_F(FennetAdsTest, ConfiguredCountsAllBelowOneEndWithTheEmptyPick) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "ten", "interstitial", "10"), Network(2, 10, "five", "interstitial", "5")},
                         {Meta("show_type", "2"), Meta("five", "0"), Meta("ten", "-3")})));
    logs_.Clear();
    EXPECT_EQ(NextAdNetworkForType("interstitial"), (Ads::SupportedAdsNetwork{-1, ""}));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("couldn't find ad type by id.")));
}

// The lightest network is on top and stays there however often it is picked; just a failure of
// that network removes it. Once both have failed, the full stack comes back with "five" on top.
TEST_F(FennetAdsTest, SameNetworkPolicyKeepsTheLightestUntilItFails) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "ten", "interstitial", "10"), Network(2, 10, "five", "interstitial", "5")},
                         {Meta("show_type", "3")})));
    EXPECT_THAT(Picks(3), ElementsAre("five", "five", "five"));
    ReportAdNetworkFail("interstitial", "elsewhere");  // not in the group: nothing changes
    ReportAdNetworkFail("video", "five");              // no such type: nothing changes
    EXPECT_THAT(Picks(1), ElementsAre("five"));
    ReportAdNetworkFail("interstitial", "five");
    EXPECT_THAT(Picks(2), ElementsAre("ten", "ten"));
    ReportAdNetworkFail("interstitial", "ten");
    EXPECT_THAT(Picks(1), ElementsAre("five")) << "the stack is refilled";
    // This failure leaves "ten" on top. The success reported next is for "ten" itself, yet the
    // following pick is "five", so a success restores the whole order and does not hold on to the
    // network that worked.
    ReportAdNetworkFail("interstitial", "five");
    ReportAdNetworkSuccess("interstitial", "ten");
    EXPECT_THAT(Picks(1), ElementsAre("five")) << "a success puts the lightest back on top";
}

// --- Ads manager: pacing --------------------------------------------------------------------------

TEST_F(FennetAdsTest, TheFirstBootHoldsEveryLocationUntilItsTimeAfterStart) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, FirstName, "interstitial", "1")}, {Meta("interstitial_first_boot", "120")})));
    // The refused call at time 0 stores 120 as the due time of "menu", so the log shows 120s left.
    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_EQ(failed_, 1);
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Interstitial menu is not ready! 120s to display ad")));
    // "shop" is first asked about after 100 s and still has 20 s left, because the first boot
    // counts from the start of the app. The tolerance of 0.3 covers one step of 0.25 s.
    host_.StepSeconds(100, 0.25f);
    EXPECT_FALSE(FennetAdsManager::HasInterstitial("shop"));
    EXPECT_NEAR(FennetAdsManager::GetInterstitialTimeLeftToShow("shop"), 20.0f, 0.3f);
    // Now 120.5 s have passed, beyond the 120 of both locations. "menu" shows at its first due
    // moment, so the earlier refusal did not push its time back.
    host_.StepSeconds(20.5f, 0.25f);
    EXPECT_TRUE(FennetAdsManager::HasInterstitial("shop"));
    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(FirstNetwork::script.interstitials, 1);
}

TEST_F(FennetAdsTest, EachLocationKeepsItsOwnDelayAndTimer) {
    // Three kinds of delay in one configuration: -1 switches "off" off, 10 belongs to "fast", and
    // 30 holds for any location without a key of its own. A first boot of 0 makes the other
    // locations due at once.
    ASSERT_TRUE(StartWith(Config({Network(1, 10, FirstName, "interstitial", "1")},
                                 {Meta("interstitial_first_boot", "0"), Meta("interstitial_off_delay", "-1"),
                                  Meta("interstitial_fast_delay", "10"), Meta("interstitial_delay", "30")})));
    host_.Step();
    EXPECT_EQ(FennetAdsManager::GetInterstitialTimeLeftToShow("off"), -1.0f) << "never asked about";
    // The query stores -1 for "off", so the time left changes from -1, not asked yet, to 0, the
    // lower limit for a known location, although no ad may be shown there.
    EXPECT_FALSE(FennetAdsManager::CanShowInterstitial("off"));
    EXPECT_EQ(FennetAdsManager::GetInterstitialTimeLeftToShow("off"), 0.0f);
    EXPECT_EQ(FennetAdsManager::GetInterstitialDelay("fast"), 10);
    EXPECT_EQ(FennetAdsManager::GetInterstitialDelay("other"), 30);

    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "other"));
    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "fast"))
        << "another location keeps its own timer";
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "other"));
    // After 10.5 s "fast" has passed its 10 s and "other" still waits for its 30. Another 20 s
    // make 30.5, and "other" may show again.
    host_.StepSeconds(10.5f, 0.25f);
    EXPECT_TRUE(FennetAdsManager::CanShowInterstitial("fast"));
    EXPECT_FALSE(FennetAdsManager::CanShowInterstitial("other"));
    host_.StepSeconds(20, 0.25f);
    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "other"));
    // However much time passes, a switched-off location stays closed. The three interstitials
    // counted below are two for "other" and one for "fast"; the later query for "fast" showed
    // nothing.
    host_.StepSeconds(100, 1.0f / 4);
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "off"));
    EXPECT_EQ(FirstNetwork::script.interstitials, 3);

    // Without any delay setting a location waits 60 s.
    Fennet::ResetForTests();
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, FirstName, "interstitial", "1")}, {Meta("interstitial_first_boot", "0")})));
    EXPECT_EQ(FennetAdsManager::GetInterstitialDelay("menu"), 60);
}

TEST_F(FennetAdsTest, NotInitializedEveryLocationIsPacedAsGameover) {
    // No configuration has been loaded, so this call starts Ads::AdsManager and leaves
    // FennetAdsManager uninitialized, which sends the shows below down the fallback path.
    FennetAdsManager::Initialize();
    EXPECT_FALSE(FennetAdsManager::Initialized());
    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_EQ(logs_.messages(LogType::Log)[0], Line("FennetAdsManager is not initialized!"));
    EXPECT_EQ(failed_, 1);
    // The location passed in is replaced by "gameover" before the pacing, so "menu" gets no entry
    // in the map.
    EXPECT_EQ(FennetAdsManager::NextInterstitialsTimesMap().count("menu"), 0u);
    EXPECT_EQ(FennetAdsManager::NextInterstitialsTimesMap().count("gameover"), 1u);

    // Without metadata the first boot is 60 s, which 60.5 has passed. The scripted index makes the
    // manager's random draw land on the second test network.
    host_.StepSeconds(60.5f, 0.25f);
    random_->PushInt(SecondNetworkIndex());
    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "shop"));
    EXPECT_EQ(SecondNetwork::script.interstitials, 1) << "the configuration-free path draws a network";
    // The show for "shop" moved the shared timer on by the default 60 s, so a call for "menu" is
    // refused too.
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu")) << "gameover now waits its delay";
    EXPECT_EQ(FirstNetwork::script.initialized, 1);
}

// --- Ads manager: attempts ------------------------------------------------------------------------

TEST_F(FennetAdsTest, WithoutTheAdTypeNothingIsShown) {
    // The network is listed as a "banner", so there is no group for interstitials or rewarded
    // videos. A first boot of 0 rules out pacing as the reason for the refusals.
    ASSERT_TRUE(StartWith(Config({Network(1, 10, FirstName, "banner", "1")}, {Meta("interstitial_first_boot", "0")})));
    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("interstitial is not enabled for this application!")));
    EXPECT_EQ(failed_, 1);
    EXPECT_FALSE(FennetAdsManager::HasInterstitial("menu"));

    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("video is not enabled for this application!")));
    // Still 1 from the interstitial: a missing ad type calls onFailed for an interstitial but not
    // for a rewarded video.
    EXPECT_EQ(failed_, 1) << "no callback for a rewarded video";
    EXPECT_EQ(completed_, 0);
    EXPECT_FALSE(FennetAdsManager::HasRewardedVideo());
}

// Each group has one network, so each attempt picks "nobody" again. Ten failures are logged, but
// onFailed is called once per show, which makes 1 and then 2.
TEST_F(FennetAdsTest, ANameThatMatchesNoNetworkFailsTenAttempts) {
    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "nobody", "interstitial", "1"), Network(1, 20, "nobody", "video", "1")},
                         {Meta("interstitial_first_boot", "0")})));
    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_EQ(logs_.Count(Line("Cant show nobody")), 10);
    EXPECT_EQ(failed_, 1);
    EXPECT_FALSE(FennetAdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_EQ(logs_.Count(Line("Cant show nobody, implementation found: False")), 10);
    EXPECT_EQ(failed_, 2);

    // A network that is found but has no ad counts as a failed attempt too.
    Fennet::ResetForTests();
    ASSERT_TRUE(StartWith(Config({Network(1, 20, FirstName, "video", "1")})));
    // Set after the start and read at the moment of the show. The log now says "True", which
    // separates a network without an ad from a name that matches nothing.
    FirstNetwork::script.rewardedReady = false;
    logs_.Clear();
    EXPECT_FALSE(FennetAdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_EQ(logs_.Count(Line(std::string("Cant show ") + FirstName + ", implementation found: True")), 10);
}

TEST_F(FennetAdsTest, AliasesFindTheirExactTypeAndOtherNamesMatchFullTypeNames) {
    const auto* second = Engine::TypeRegistry::Instance().FindByFullName(SecondName);
    ASSERT_NE(second, nullptr);
    // Set before the SDK starts: FennetAdsManager::Initialize keeps the aliases made earlier.
    FennetAdsManager::SetIdForAd("alias", second);
    logs_.Clear();
    FennetAdsManager::SetIdForAd("alias", Engine::TypeRegistry::Instance().FindByFullName(FirstName));
    // The second registration is refused with an error, and the alias still leads to the second
    // network.
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("alias is already set!")));
    EXPECT_EQ(FennetAdsManager::IdMap().at("alias"), second);

    ASSERT_TRUE(
        StartWith(Config({Network(1, 10, "alias", "interstitial", "1"), Network(2, 20, FirstName, "video", "1")},
                         {Meta("interstitial_first_boot", "0")})));
    // The configured name "alias" must reach the second network, and the first must stay
    // untouched. The rewarded video below uses a full type name instead, so both kinds of name are
    // covered.
    EXPECT_TRUE(FennetAdsManager::ShowInterstitial(onCompleted_, onFailed_, "menu"));
    EXPECT_EQ(SecondNetwork::script.interstitials, 1);
    EXPECT_EQ(FirstNetwork::script.interstitials, 0);
    EXPECT_TRUE(FennetAdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_EQ(FirstNetwork::script.rewarded, 1);
    EXPECT_EQ(completed_, 2);
    EXPECT_TRUE(FennetAdsManager::HasRewardedVideo());
    // A full type name and an alias for the same type give the same shared object. The beginning
    // of a type name alone finds nothing.
    EXPECT_EQ(FennetAdsManager::GetInterstitialNetworkByName(SecondName),
              FennetAdsManager::GetInterstitialNetworkByName("alias"));
    EXPECT_EQ(FennetAdsManager::GetInterstitialNetworkByName("Fennet.Tests"), nullptr);
}

// Before Initialize both shows return false and log an error without calling either callback,
// hence the sum of 0. The two messages differ: the one for the interstitial comes without the
// SDK's prefix.
TEST_F(FennetAdsTest, TheConfigurationFreeManagerRefusesUntilInitializedThenTriesEveryNetwork) {
    logs_.Clear();
    EXPECT_FALSE(Ads::AdsManager::ShowInterstitial(onCompleted_, onFailed_));
    EXPECT_FALSE(Ads::AdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_THAT(logs_.messages(LogType::Error),
                ElementsAre("Ads Manager is not initialized!", Line("Ads Manager is not initialized!")));
    EXPECT_EQ(failed_ + completed_, 0);
    EXPECT_FALSE(Ads::AdsManager::HasInterstitial());

    Ads::AdsManager::Initialize();
    Ads::AdsManager::Initialize();
    EXPECT_EQ(FirstNetwork::script.initialized, 1) << "effective once";
    EXPECT_GE(Ads::AdsManager::GetCachedComponentsBundle().AdsNetworks->size(), 2u);

    // The random draw does not show, so the networks are tried in turn, the drawn one again included.
    FirstNetwork::script.rewardedReady = false;
    // Index 0 is not the second test network as long as another one stands before it; if the drawn
    // network has no video, the manager goes through the list until one shows.
    random_->PushInt(0);
    EXPECT_TRUE(Ads::AdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_EQ(SecondNetwork::script.rewarded, 1);

    // With both test networks empty, no network can show, and onFailed is called once for the
    // whole search.
    SecondNetwork::script.rewardedReady = false;
    EXPECT_FALSE(Ads::AdsManager::ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_EQ(failed_, 1);
    EXPECT_FALSE(Ads::AdsManager::HasRewardedVideo());

    // A banner is shown by one drawn network, but hiding reaches both test networks, so the first
    // counts a hide without ever having shown a banner.
    random_->PushInt(SecondNetworkIndex());
    EXPECT_TRUE(FennetAdsManager::ShowBanner());
    FennetAdsManager::HideBanner();
    EXPECT_EQ(SecondNetwork::script.bannersShown, 1);
    EXPECT_EQ(FirstNetwork::script.bannersHidden, 1);
    EXPECT_EQ(SecondNetwork::script.bannersHidden, 1);
}

// --- AppLovin MAX adapter ---------------------------------------------------------------------------

using Ads::AdsNetworkApplovinMaxSdk;
using Ads::AdsUnits;
using Engine::Services::MaxSdk;

class MaxAdapterTest : public FennetTest {
protected:
    // An adapter whose service has reported ready and has one ad of each kind loaded.
    void StartAdapter() {
        AdsNetworkApplovinMaxSdk::OnFinishedSdkInitialization = [this] { ++finishedInitialization_; };
        max_.Initialize();
        EXPECT_FALSE(MaxSdk::IsInitialized()) << "the service answers on a later frame";
        // The service's answer and the loads it sets off each need frames to arrive; three are
        // enough for both.
        host_.Step(3);
        // A failed ASSERT leaves just this helper, not the test that called it, so the test's own
        // checks would still run and fail as well.
        ASSERT_TRUE(MaxSdk::IsInitialized());
        ASSERT_TRUE(max_.HasInterstitial());
        ASSERT_TRUE(max_.HasRewardedVideo());
    }

    AdsNetworkApplovinMaxSdk max_;
    int finishedInitialization_ = 0;
    int completed_ = 0;
    int failed_ = 0;
    Ads::AdCallback onCompleted_ = [this] { ++completed_; };
    Ads::AdCallback onFailed_ = [this] { ++failed_; };
};

TEST_F(MaxAdapterTest, TheInitialisedServiceLoadsOneAdOfEachKindAndSubscribesTheNineHandlers) {
    StartAdapter();
    EXPECT_EQ(finishedInitialization_, 1);
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    EXPECT_EQ(MaxSdk::CountCalls("LoadInterstitial(_interstitial_unit_)"), 1);
    EXPECT_EQ(MaxSdk::CountCalls("LoadRewardedAd(_rewarded_unit_)"), 1);
    // The handlers are attached when the service reports ready. A count of 1 each shows that none
    // is missing and none is attached twice, which would double the callbacks.
    for (std::size_t count :
         {MaxSdk::OnInterstitialLoadedEvent.Count(), MaxSdk::OnInterstitialLoadFailedEvent.Count(),
          MaxSdk::OnInterstitialAdFailedToDisplayEvent.Count(), MaxSdk::OnInterstitialHiddenEvent.Count(),
          MaxSdk::OnRewardedAdLoadedEvent.Count(), MaxSdk::OnRewardedAdLoadFailedEvent.Count(),
          MaxSdk::OnRewardedAdFailedToDisplayEvent.Count(), MaxSdk::OnRewardedAdHiddenEvent.Count(),
          MaxSdk::OnRewardedAdReceivedRewardEvent.Count()})
        EXPECT_EQ(count, 1u);
    // The order matters: both loads are asked for first, and the two answers follow. Later lines
    // may come after these five.
    const auto lines = logs_.messages(LogType::Log);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 5),
                ElementsAre("MaxSDK initialized, preloading ads",
                            "MaxSdk preloading interstitial, ad unit: _interstitial_unit_",
                            "MaxSdk preloading rewarded video, ad unit: _rewarded_unit_",
                            "[AppLovin] Interstitial ad loaded.", "[AppLovin] Rewarded ad loaded."))
        << "straight to the engine console, without the SDK's prefix";
}

// Three endings of a rewarded ad: a reward and then the close gives onCompleted, a close without a
// reward gives onFailed, and a display failure gives onFailed.
TEST_F(MaxAdapterTest, ARewardedAdEndsInExactlyOneCallback) {
    StartAdapter();
    logs_.Clear();
    EXPECT_TRUE(max_.ShowRewardedVideo(onCompleted_, onFailed_));
    host_.Step(2);
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(failed_, 0) << "the reward came before the close";
    EXPECT_TRUE(logs_.Contains(LogType::Log, "[AppLovin] Rewarded ad receive success."));
    EXPECT_TRUE(logs_.Contains(LogType::Log, "[AppLovin] Rewarded ad hidden."));
    EXPECT_EQ(MaxSdk::CountCalls("LoadRewardedAd(_rewarded_unit_)"), 2) << "a new ad after the close";

    // The frames between two shows let the reloaded ad arrive; without a loaded ad the next show
    // would be refused and return false.
    host_.Step(2);
    MaxSdk::Simulation().grantRewards = false;
    EXPECT_TRUE(max_.ShowRewardedVideo(onCompleted_, onFailed_));
    host_.Step(2);
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(failed_, 1) << "closed without a reward";

    host_.Step(2);
    // The show still returns true, since an ad was ready. The display failure arrives on the next
    // frame, through the callback.
    MaxSdk::Simulation().failDisplays = true;
    logs_.Clear();
    EXPECT_TRUE(max_.ShowRewardedVideo(onCompleted_, onFailed_));
    host_.Step();
    EXPECT_EQ(failed_, 2);
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(logs_.Contains(LogType::Error,
                               "[AppLovin] Couldn't display a rewarded ad. Error Code: Simulated display failure"));
    // Counted over the whole test: one load at the start, one after each of the two closes and one
    // after the display failure.
    EXPECT_EQ(MaxSdk::CountCalls("LoadRewardedAd(_rewarded_unit_)"), 4) << "reloaded after the display failure";
}

// An interstitial has no reward, so the close alone counts as completed. A display failure calls
// onFailed and must not complete as well.
TEST_F(MaxAdapterTest, AnInterstitialCompletesWhenClosedAndFailsWhenItCannotBeDisplayed) {
    StartAdapter();
    EXPECT_TRUE(max_.ShowInterstitial(onCompleted_, onFailed_));
    host_.Step();
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(logs_.Contains(LogType::Log, "[AppLovin] Interstitial ad hidden."));

    host_.Step(2);
    MaxSdk::Simulation().failDisplays = true;
    EXPECT_TRUE(max_.ShowInterstitial(onCompleted_, onFailed_));
    host_.Step();
    EXPECT_EQ(failed_, 1);
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(MaxSdk::CountCalls("LoadInterstitial(_interstitial_unit_)"), 3)
        << "loaded at start, after the close and the failure";
    EXPECT_EQ(logs_.Count(LogType::Error), 1);
}

// Each refused show makes two calls in a fixed order, the readiness question and then a load, so a
// later show can find an ad. Returning false without a callback lets the caller try another
// network.
TEST_F(MaxAdapterTest, NothingReadyRefusesWithoutCallbacksAndAsksForALoad) {
    max_.Initialize();  // the service has not answered yet
    // Clears what Initialize recorded, so the exact list below holds the calls of the two shows
    // alone.
    MaxSdk::ClearCalls();
    EXPECT_FALSE(max_.ShowInterstitial(onCompleted_, onFailed_));
    EXPECT_FALSE(max_.ShowRewardedVideo(onCompleted_, onFailed_));
    EXPECT_THAT(MaxSdk::Calls(),
                ElementsAre("IsInterstitialReady(_interstitial_unit_)", "LoadInterstitial(_interstitial_unit_)",
                            "IsRewardedAdReady(_rewarded_unit_)", "LoadRewardedAd(_rewarded_unit_)"));
    EXPECT_TRUE(logs_.Contains(LogType::Log, "MaxSdk Interstitial is not ready"));
    EXPECT_TRUE(logs_.Contains(LogType::Log, "MaxSDK Rewarded Video is not ready"));
    EXPECT_EQ(completed_ + failed_, 0);
}

// The flag has to be set before the adapter's Initialize, which reads it. The adapter has
// subscribed to the service's ready event, but since InitializeSdk is not called, the event does
// not come and the ad handlers are not attached.
TEST_F(MaxAdapterTest, AnAgeRestrictedUserNeverInitialisesTheService) {
    SetIsAgeRestrictedUser(true);
    max_.Initialize();
    host_.Step(3);
    EXPECT_TRUE(logs_.Contains(LogType::Log, "MaxSdk Is Age Restricted User so ignore initialize"));
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    EXPECT_EQ(MaxSdk::OnSdkInitializedEvent.Count(), 1u);
    EXPECT_EQ(MaxSdk::OnInterstitialHiddenEvent.Count(), 0u);
    EXPECT_FALSE(max_.ShowInterstitial(onCompleted_, onFailed_));
    EXPECT_FALSE(max_.ShowRewardedVideo(onCompleted_, onFailed_));
    // The single load of each kind comes from the refused shows above, not from a start-up of the
    // service.
    EXPECT_EQ(MaxSdk::CountCalls("LoadInterstitial(_interstitial_unit_)"), 1);
    EXPECT_EQ(MaxSdk::CountCalls("LoadRewardedAd(_rewarded_unit_)"), 1);
}

TEST_F(MaxAdapterTest, ALoadFailureAsksForANewLoadAtOnceWithoutRecursing) {
    MaxSdk::Simulation().failLoads = true;
    max_.Initialize();
    host_.Step(2);  // initialised, first loads asked
    // The count is taken after the first load has been asked for, so the next frame's difference
    // is exactly one reload per failure.
    const int interstitialLoads = MaxSdk::CountCalls("LoadInterstitial(_interstitial_unit_)");
    host_.Step();
    EXPECT_EQ(MaxSdk::CountCalls("LoadInterstitial(_interstitial_unit_)"), interstitialLoads + 1)
        << "one reload per failure and frame";
    EXPECT_TRUE(
        logs_.Contains(LogType::Error, "[AppLovin] Couldn't load rewarded ad. Error Code: Simulated load failure"));
    EXPECT_TRUE(
        logs_.Contains(LogType::Error, "[AppLovin] Couldn't load interstitial ad. Error Code: Simulated load failure"));

    // Once loads succeed again, the reload already under way brings both ads without any further
    // call from the test.
    MaxSdk::Simulation().failLoads = false;
    host_.Step(2);
    EXPECT_TRUE(max_.HasInterstitial());
    EXPECT_TRUE(max_.HasRewardedVideo());
}

TEST_F(MaxAdapterTest, UnitIdsOnlyChangeForTheThreeUnits) {
    // The values 3 and -1 lie just outside the three units and have to be ignored, leaving each id
    // as it was.
    AdsNetworkApplovinMaxSdk::SetIdForAdUnit(static_cast<AdsUnits>(3), "other");
    AdsNetworkApplovinMaxSdk::SetIdForAdUnit(static_cast<AdsUnits>(-1), "other");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Interstitial), "_interstitial_unit_");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Rewarded), "_rewarded_unit_");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Banner), "_banner_unit_");
    // A banner needs no initialized service in this adapter: Initialize has not been called in
    // this test.
    max_.ShowBanner();
    EXPECT_TRUE(MaxSdk::BannerOf("_banner_unit_").visible);

    AdsNetworkApplovinMaxSdk::SetIdForAdUnit(AdsUnits::Rewarded, "rewarded-id");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Rewarded), "rewarded-id");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Interstitial), "_interstitial_unit_");

    const std::string& key = AdsNetworkApplovinMaxSdk::SdkKey();
    EXPECT_EQ(key.size(), 86u);
    // The cast is required because isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    AdsNetworkApplovinMaxSdk::OverrideSdkKey("other-key");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::SdkKey(), "other-key");
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0) << "no key goes to the service";
}

// Hiding removes the banner completely, so the next show has to create it and set its background
// again. The count of 2 and the list of calls show that nothing of the first banner is reused.
TEST_F(MaxAdapterTest, HidingDestroysTheBannerAndTheNextShowCreatesItAgainAtTheBottomOnBlack) {
    max_.ShowBanner();
    max_.HideBanner();
    auto banner = MaxSdk::BannerOf("_banner_unit_");
    EXPECT_FALSE(banner.exists);
    EXPECT_FALSE(banner.visible);
    max_.ShowBanner();
    banner = MaxSdk::BannerOf("_banner_unit_");
    EXPECT_EQ(banner.created, 2);
    EXPECT_TRUE(banner.visible);
    EXPECT_EQ(banner.position, Engine::Services::MaxBannerPosition::BottomCenter);
    EXPECT_EQ(banner.background, Engine::Color(0, 0, 0, 1));
    // The colour is set between creating and showing, both times, so the banner does not appear
    // with another background first.
    EXPECT_THAT(MaxSdk::Calls(), ElementsAre("CreateBanner(_banner_unit_)", "SetBannerBackgroundColor(_banner_unit_)",
                                             "ShowBanner(_banner_unit_)", "HideBanner(_banner_unit_)",
                                             "DestroyBanner(_banner_unit_)", "CreateBanner(_banner_unit_)",
                                             "SetBannerBackgroundColor(_banner_unit_)", "ShowBanner(_banner_unit_)"));
}

}  // namespace
}  // namespace Fennet
