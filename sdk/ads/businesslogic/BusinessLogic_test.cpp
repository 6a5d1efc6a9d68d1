// The ad-revenue business logic over the real Firebase, AppsFlyer, Facebook and TikTok services on their
// simulated platform classes: thresholds and lifetime revenue, impression and threshold events, source
// lists, dynamic revenue, clicks, conversion data, device classes, the service's wiring and the panel.

#include "platform/android/AndroidBridge.h"
#include "platform/android/BuiltInClasses.h"
#include "platform/android/DisplayClasses.h"
#include "platform/android/FirebaseClasses.h"
#include "platform/android/FirebaseRemoteConfigClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/TikTokClasses.h"
#include "platform/core/SystemInfo.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/services/AppsFlyer.h"
#include "platform/services/Facebook.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/ads/businesslogic/BusinessLogicAttributionAdditionalDataSource.h"
#include "sdk/ads/businesslogic/BusinessLogicFoldout.h"
#include "sdk/ads/businesslogic/BusinessLogicService.h"
#include "sdk/ads/businesslogic/BusinessLogicTypes.h"
#include "sdk/ads/businesslogic/CustomAdImpressionInfo.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidTikTokAppEventsService.h"
#include "sdk/privacy/AppsFlyerService.h"
#include "sdk/privacy/FacebookService.h"
#include "sdk/privacy/FirebaseRemoteConfigService.h"
#include "sdk/privacy/FirebaseService.h"
#include "sdk/privacy/RemoteConfigEngineBehaviourHostHandler.h"
#include "sdk/privacy/ScriptedAttributionService.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Vantorin::BusinessLogic {
namespace {

using ::Engine::Android::SimulatedBundle;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedDisplay;
using ::Engine::Android::SimulatedFirebaseAnalytics;
using ::Engine::Android::SimulatedTikTok;
using ::Engine::Services::AppsFlyerSimulation;
using ::Engine::Services::FacebookPlugin;
using ::Engine::Services::FacebookSimulation;
using ::Engine::Storage::Preferences;
using Advertisements::AdImpressionInfo;
using Attribution::AdRevenueMediation;
using Configuration::BusinessLogicConfigNode;
using Configuration::ThresholdCalculatorConfiguration;
using Utility::ThreadUtility;
using Strings = std::vector<std::string>;

// ---- fixture ----

// The SDK's core with the four real sinks over their simulated classes and a fresh preference store; the
// shipped configuration unless a test sets another.
class BusinessLogicTest : public ::testing::Test {
protected:
    // Runs before each test and clears the static state the simulations share, so no test sees
    // calls, preferences or services left by another. The order matters: types are registered
    // before Core is used, and services are made only after the simulated classes they talk to
    // have been reset.
    void SetUp() override {
        RegisterBusinessLogicTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        // Makes the test's own thread the main one, so trackers send at once here and queue when
        // called from another thread. The worker-thread test rests on that difference.
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        SimulatedTikTok::Reset();
        Firebase::FirebaseWrapper::ResetForTests();
        AppsFlyerSimulation::Reset();
        FacebookSimulation::Reset();
        FacebookPlugin::Record().Clear();
        ::Engine::SystemInfo::ResetForTests();
        Core::SetServices({});
        // An empty object names no businessLogic values, so defaults apply.
        // TheShippedNodeHoldsTheDefaults checks that the shipped file amounts to the same.
        Configure("{}");
        firebase_ = std::make_shared<Firebase::FirebaseService>();
        firebase_->Initialize();
        // Facebook's SDK up, so its events go out at once rather than queue.
        ::Engine::Services::FB::Init("app", "token", true, true, true, false, false, std::nullopt, "en_US", nullptr,
                                     nullptr);
        // Cleared a second time because starting Facebook's SDK is itself recorded, and tests
        // compare the full list of calls.
        FacebookPlugin::Record().Clear();
        attribution_ = std::make_shared<Attribution::AppsFlyer::AppsFlyerService>();
        facebook_ = std::make_shared<Facebook::FacebookService>();
        tikTok_ = std::make_shared<TikTokAppEvents::Android::AndroidTikTokAppEventsService>();
        UseSinks({firebase_, attribution_, facebook_, tikTok_});
    }
    void TearDown() override {
        // Stopped while Core and the sinks still exist, so its handlers come off live objects. A
        // test that has already stopped its service is skipped by the IsInitialized check.
        if (service_ && service_->IsInitialized()) service_->Deinitialize();
        service_.reset();
        if (firebase_->IsInitialized()) firebase_->Deinitialize();
        ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::InvariantCulture());
        SimulatedClasses::Reset();
        AppsFlyerSimulation::Reset();
        FacebookSimulation::Reset();
        Firebase::FirebaseWrapper::ResetForTests();
        ::Engine::SystemInfo::ResetForTests();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
    }

    // Replaces the whole configuration. A service reads its node once, in InitializeService, so
    // this has to be called before the service starts. The text must be valid JSON, as the parsed
    // tree is dereferenced unchecked.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*JsonParser::ParseJsonToPropertyTree(json)));
    }
    // Makes these the services that Core hands out, replacing the earlier set; the trackers'
    // events go to whichever sinks are listed here.
    static void UseSinks(std::vector<std::shared_ptr<ICoreService>> services) {
        Core::SetServices(std::move(services));
    }

    // A tracker on its own, without the service around it. It takes up the stored lifetime revenue
    // when made, so a test that wants a starting amount writes the preference first.
    static std::shared_ptr<AdImpressionTracking> Tracker(const BusinessLogicConfigNode& node) {
        return std::make_shared<AdImpressionTracking>(node);
    }
    // Sends one impression with everything fixed but revenue and mediation. "AlMAX" is the text
    // CustomAdImpressionInfo gives for AppLovinMax and brings a Firebase "ad_impression" with it;
    // tests that want threshold events alone on Firebase pass "AdMob".
    static void Impression(AdImpressionTracking& tracker, double revenue, const std::string& mediation = "AlMAX") {
        tracker.TrackAdImpression(AdImpressionInfo(mediation, "level_end", revenue, "AdColony", "INTER", "unit-1"));
    }
    // Firebase and TikTok calls are both recorded by the simulated classes, so one clear covers
    // the two. The scripted attribution service keeps its own list, which this does not touch.
    static void ClearRecords() {
        SimulatedClasses::ClearCalls();
        AppsFlyerSimulation::ClearCalls();
        FacebookPlugin::Record().Clear();
    }

    // What each sink was sent, by event name.
    static Strings FirebaseEvents() {
        // Argument 0 of logEvent is the event name; argument 1 is the bundle that BundleOf reads.
        Strings names;
        for (const auto& call : SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName, "logEvent"))
            names.push_back(call.args.at(0).AsString());
        return names;
    }
    static Strings MmpEvents() {
        Strings names;
        // The simulation records text such as "logEvent(ad_revenue_over_0_3, ...". The prefix has
        // 9 characters, so the name runs from there to the first comma.
        for (const auto& line : AppsFlyerSimulation::Calls())
            if (line.rfind("logEvent(", 0) == 0) names.push_back(line.substr(9, line.find(',') - 9));
        return names;
    }
    // Returns whole lines, not names, so a test can compare network, mediation, currency and
    // amount in one go.
    static Strings MmpRevenue() {
        Strings lines;
        for (const auto& line : AppsFlyerSimulation::Calls())
            if (line.rfind("logAdRevenue(", 0) == 0) lines.push_back(line);
        return lines;
    }
    static Strings FacebookEvents() {
        Strings names;
        // A record reads "LogAppEvent AdImpression value 0.125 {fb_currency=USD}". The name starts
        // after the 12 characters of the prefix and ends at the next space, here at position 24.
        for (const auto& line : FacebookPlugin::Record().Calls())
            if (line.rfind("LogAppEvent ", 0) == 0) names.push_back(line.substr(12, line.find(' ', 12) - 12));
        return names;
    }
    // The same records uncut, for tests that check the value and parameters too.
    static Strings FacebookCalls() {
        Strings lines;
        for (const auto& line : FacebookPlugin::Record().Calls())
            if (line.rfind("LogAppEvent ", 0) == 0) lines.push_back(line);
        return lines;
    }
    static Strings TikTokEvents() {
        Strings names;
        // TikTok events go through a static tracker class of the platform, so they are found under
        // its class name among the simulated calls.
        for (const auto& call : SimulatedClasses::CallsTo(SimulatedTikTok::EventTrackerClassName, "trackCustomEvent"))
            names.push_back(call.args.at(0).AsString());
        return names;
    }
    static Strings UserProperties() {
        Strings lines;
        // Joined as name=value, for example "ad_network=x", in the order the properties were set.
        for (const auto& call : SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName, "setUserProperty"))
            lines.push_back(call.args.at(0).AsString() + "=" + call.args.at(1).ToString());
        return lines;
    }
    // Lists an event's parameters in the order the bundle holds them. A call whose second argument
    // is no bundle gives an empty list; a call with fewer than two arguments throws from at().
    static Strings BundleOf(const ::Engine::Android::JavaCall& call) {
        Strings entries;
        const auto bundle = std::dynamic_pointer_cast<SimulatedBundle>(call.args.at(1).AsObject());
        if (!bundle) return entries;
        for (const auto& entry : bundle->Entries()) entries.push_back(entry.key + "=" + entry.value.ToString());
        return entries;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    // The one sink SetUp starts, and so the one TearDown stops.
    std::shared_ptr<Firebase::FirebaseService> firebase_;
    std::shared_ptr<Attribution::AppsFlyer::AppsFlyerService> attribution_;
    std::shared_ptr<Facebook::FacebookService> facebook_;
    std::shared_ptr<TikTokAppEvents::Android::AndroidTikTokAppEventsService> tikTok_;
    // Stays null in tests that work on a tracker alone; TearDown checks for that.
    std::shared_ptr<BusinessLogicService> service_;
};

// A node whose four lists are the same, every list's events on.
std::shared_ptr<BusinessLogicConfigNode> NodeWithLists(std::vector<float> thresholds) {
    auto node = std::make_shared<BusinessLogicConfigNode>();
    // The lists hold equal values but are separate objects, so switching one sink's events leaves
    // the others alone. Passing true also turns on the attribution list, which a default node
    // leaves off.
    for (auto* list : {&node->firebaseAdRevenueThresholds, &node->mmpAdRevenueThresholds,
                       &node->facebookAdRevenueThresholds, &node->tikTokAdRevenueThresholds})
        *list = std::make_shared<ThresholdCalculatorConfiguration>(thresholds, true);
    return node;
}

// ---- thresholds and lifetime revenue ----

TEST_F(BusinessLogicTest, TheCalculatorReportsEachThresholdOnceLowestFirstFromWhereTheStoredRevenueStands) {
    // One row is one run: the stored revenue the calculator starts from, the amount added, the
    // index it should start at, and the thresholds it should then report.
    struct Case {
        const char* name;
        std::vector<float> thresholds;
        bool eventsEnabled;
        const char* stored;  // null: nothing stored
        double increase;
        int startIndex;
        std::vector<float> reported;
    };
    // In the first row 0.15 has passed 0.1, so the start index is 1, and adding 0.1 gives 0.25,
    // which reaches 0.2. In the second, the float 0.1 widens to about 0.1000000015, so a stored
    // 0.1 lies just below it and a tiny increase crosses it. In the fourth, a revenue of 0 is
    // under the first threshold 0.05, hence the index -1.
    const Case cases[] = {
        {"stored 0.15 starts at 0.1", {0, 0.1f, 0.2f}, true, "0.15", 0.1, 1, {0.2f}},
        {"exactly 0.1 is below the float 0.1", {0, 0.1f}, true, "0.1", 0.000001, 0, {0.1f}},
        {"a jump reports every threshold", {0, 0.1f, 0.2f, 0.3f}, true, nullptr, 0.35, 0, {0.1f, 0.2f, 0.3f}},
        {"a first threshold above 0 still counts", {0.05f, 0.1f}, true, nullptr, 0.06, -1, {0.05f}},
        {"events off consume silently", {0, 0.1f}, false, nullptr, 0.2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one preference store, so what the previous row saved has to go first.
        Preferences::DeleteAll();
        if (c.stored) Preferences::SetString(LifetimeRevenue::DefaultPrefsKey, c.stored);
        // Made after the stored text is in place, since the calculator takes its starting index
        // from this object when it is constructed.
        auto revenue = std::make_shared<LifetimeRevenue>(LifetimeRevenue::DefaultPrefsKey);
        ThresholdCalculator calculator(
            revenue, std::make_shared<ThresholdCalculatorConfiguration>(c.thresholds, c.eventsEnabled));
        EXPECT_EQ(calculator.ActualThresholdIndex(), c.startIndex);
        revenue->Increase(c.increase);
        std::vector<float> reported;
        calculator.CalculateThreshold([&reported](float threshold) { reported.push_back(threshold); });
        EXPECT_EQ(reported, c.reported);
        // Revenue has not moved since the first call, so the second must add nothing: the
        // calculator's index already stands at the last threshold reached.
        calculator.CalculateThreshold([&reported](float threshold) { reported.push_back(threshold); });
        EXPECT_EQ(reported, c.reported) << "nothing is reported twice";
    }
}

TEST_F(BusinessLogicTest, ThresholdsPassedWhileEventsAreOffAreNeverReportedLater) {
    auto revenue = std::make_shared<LifetimeRevenue>(LifetimeRevenue::DefaultPrefsKey);
    auto list = std::make_shared<ThresholdCalculatorConfiguration>(std::vector<float>{0, 0.1f, 0.2f}, false);
    ThresholdCalculator calculator(revenue, list);
    // Nothing is stored, and a revenue of 0 already reaches the leading 0. That is why 0 itself is
    // not reported.
    EXPECT_EQ(calculator.ActualThreshold(), 0.0f);
    revenue->Increase(0.15);
    std::vector<float> reported;
    calculator.CalculateThreshold([&reported](float threshold) { reported.push_back(threshold); });
    calculator.SetEventsEnabled(true);
    EXPECT_TRUE(list->eventsEnabled) << "the switch is the shared list's";
    revenue->Increase(0.1);
    calculator.CalculateThreshold([&reported](float threshold) { reported.push_back(threshold); });
    EXPECT_EQ(reported, std::vector<float>{0.2f});
    EXPECT_EQ(calculator.ActualThreshold(), 0.2f);
}

// The calculator walks its list upwards, so order matters, and the leading 0 gives a fresh install
// a threshold it already stands on. The rows cover an unsorted list, one that has its 0, an empty
// one, and one whose 0 comes last: the zero is not doubled.
TEST_F(BusinessLogicTest, ValidationSortsTheListAndPutsAZeroInFront) {
    struct Case {
        std::vector<float> given, validated;
    };
    for (const Case& c : {Case{{0.5f, 0.1f, 0.3f}, {0, 0.1f, 0.3f, 0.5f}}, Case{{0, 0.2f, 0.1f}, {0, 0.1f, 0.2f}},
                          Case{{}, {0}}, Case{{0.3f, 0}, {0, 0.3f}}}) {
        ThresholdCalculatorConfiguration list(c.given);
        list.Validate();
        EXPECT_EQ(list.thresholds, c.validated);
    }
    BusinessLogicConfigNode node;
    node.mmpAdRevenueThresholds->thresholds = {2, 1};
    // The node's Validate mends its lists in place and returns false here even so; {2, 1} becomes
    // {0, 1, 2}.
    EXPECT_FALSE(node.Validate());
    EXPECT_EQ(node.mmpAdRevenueThresholds->thresholds, (std::vector<float>{0, 1, 2}));
}

// First 0.12 and 0.01 are added by one tracker, and a second one reads 0.13 back. After that,
// texts that give no usable number each start a tracker at zero.
TEST_F(BusinessLogicTest, TheLifetimeRevenueSurvivesARestartAndUnreadableStoredTextCountsAsZero) {
    {
        auto tracker = Tracker(BusinessLogicConfigNode());
        Impression(*tracker, 0.12);
        EXPECT_EQ(Preferences::GetString(LifetimeRevenue::DefaultPrefsKey), "0.12");
        Impression(*tracker, 0.01);
    }
    // Save and Reload make the next tracker read what was written out, not what is still held in
    // memory.
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_DOUBLE_EQ(Tracker(BusinessLogicConfigNode())->LifetimeRevenueValue(), 0.13);

    // "1e400" is a well-formed number but too large for a double, so it is treated like the
    // unreadable ones. The next impression then overwrites the bad text: 0 plus 0.05 is stored as
    // "0.05".
    for (const char* broken : {"abc", "", "NaN", "1e400"}) {
        SCOPED_TRACE(broken);
        Preferences::SetString(LifetimeRevenue::DefaultPrefsKey, broken);
        auto tracker = Tracker(BusinessLogicConfigNode());
        EXPECT_EQ(tracker->LifetimeRevenueValue(), 0);
        Impression(*tracker, 0.05);
        EXPECT_EQ(Preferences::GetString(LifetimeRevenue::DefaultPrefsKey), "0.05");
    }
}

// ---- impressions and threshold events ----

TEST_F(BusinessLogicTest, AFirstImpressionOfAFreshInstallReachesEachSinkAsItsListSays) {
    // One impression of 0.12 passes the 0.1 threshold. Firebase names it ad_revenue_over_0_1,
    // while Facebook and TikTok use two decimals, ad_revenue_0_10_usd. The threshold event goes
    // out before the impression event.
    auto tracker = Tracker(BusinessLogicConfigNode());
    Impression(*tracker, 0.12);
    EXPECT_EQ(FirebaseEvents(), (Strings{"ad_revenue_over_0_1", "ad_impression"}));
    EXPECT_EQ(MmpEvents(), Strings{}) << "the attribution list is off";
    EXPECT_EQ(MmpRevenue().size(), 1u);
    EXPECT_EQ(FacebookEvents(), (Strings{"ad_revenue_0_10_usd", "AdImpression"}));
    EXPECT_EQ(TikTokEvents(), Strings{"ad_revenue_0_10_usd"});

    // Switched on remotely in any letter case, the attribution list reports from where it stands.
    const Firebase::RemoteConfigValues remote{{"AF_TRACKING_IMPRESSION", "True"}};
    tracker->SetConfiguration(BusinessLogicConfigNode(), &remote);
    ClearRecords();
    Impression(*tracker, 0.2);
    EXPECT_EQ(MmpEvents(), Strings{"ad_revenue_over_0_3"});
    EXPECT_EQ(FirebaseEvents(), (Strings{"ad_revenue_over_0_2", "ad_revenue_over_0_3", "ad_impression"}));
}

// The dynamic threshold is 0.05 unless set remotely, so the first 0.12 reaches it. Its event
// follows the ordinary threshold events and precedes the impression event. TikTok's switch is
// "false" here and sends none.
TEST_F(BusinessLogicTest, TheDynamicEventGoesOutInTheStepThatReachesItsThresholdAndOnlyOnce) {
    auto tracker = Tracker(BusinessLogicConfigNode());
    const Firebase::RemoteConfigValues remote{{"AD_REVENUE_DYNAMIC_FB", "TRUE"},
                                              {"AD_REVENUE_DYNAMIC_TIKTOK", "false"}};
    tracker->SetConfiguration(BusinessLogicConfigNode(), &remote);
    Impression(*tracker, 0.12);
    EXPECT_EQ(FacebookEvents(), (Strings{"ad_revenue_0_10_usd", "ad_revenue_dynamic_fb", "AdImpression"}));
    EXPECT_EQ(TikTokEvents(), Strings{"ad_revenue_0_10_usd"});
    Impression(*tracker, 0.12);
    // The second impression brings the total to 0.24 and sends further events of its own, so the
    // dynamic event is counted among them instead of comparing the whole list.
    const auto sent = FacebookEvents();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ad_revenue_dynamic_fb"), 1);

    // A threshold that is no number, or parses as NaN, falls back to 0.05, so a bad remote value
    // cannot disable the comparison.
    for (const char* threshold : {"abc", "NaN"}) {
        SCOPED_TRACE(threshold);
        const Firebase::RemoteConfigValues unreadable{{"AD_REVENUE_DYNAMIC_MMP", "TRUE"},
                                                      {"AD_REVENUE_DYNAMIC_THRESHOLD", threshold}};
        tracker->SetConfiguration(BusinessLogicConfigNode(), &unreadable);
        EXPECT_EQ(tracker->DynamicAdRevenueThreshold(), 0.05);
    }
    // This map carries a threshold but no switch. The threshold is still taken, because the
    // switches turned on by earlier maps remain on.
    const Firebase::RemoteConfigValues higher{{"AD_REVENUE_DYNAMIC_THRESHOLD", "1.5"}};
    tracker->SetConfiguration(BusinessLogicConfigNode(), &higher);
    EXPECT_EQ(tracker->DynamicAdRevenueThreshold(), 1.5) << "the switches stay on, so the threshold is read";
}

// Event names are built from float thresholds, and de-DE writes a decimal comma. A name that
// followed the culture would split one event into several in the reports, so the same names are
// expected under both cultures.
TEST_F(BusinessLogicTest, ThresholdNamesReadTheSameUnderEveryCulture) {
    struct Case {
        float threshold;
        const char* over;
        const char* usd;
    };
    // 0.7 as a float is really about 0.69999999, so the row also checks that the name is rounded
    // to 0_7 or 0_70. Whole numbers lose their decimals in the one form and keep two in the other.
    const Case cases[] = {{1, "ad_revenue_over_1", "ad_revenue_1_00_usd"},
                          {0.7f, "ad_revenue_over_0_7", "ad_revenue_0_70_usd"},
                          {50, "ad_revenue_over_50", "ad_revenue_50_00_usd"},
                          {0.1f, "ad_revenue_over_0_1", "ad_revenue_0_10_usd"}};
    for (const char* culture : {"", "de-DE"}) {
        ::Engine::CultureInfo::SetCurrentCulture(*culture ? ::Engine::CultureInfo::GetCultureInfo(culture)
                                                          : ::Engine::CultureInfo::InvariantCulture());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(culture) + " " + c.over);
            Preferences::DeleteAll();
            ClearRecords();
            auto tracker = Tracker(*NodeWithLists({0, c.threshold}));
            // Adding 0.01 puts the revenue clearly over the threshold whatever the float rounding
            // does. "AdMob" leaves Firebase without an ad_impression, so the threshold event
            // stands alone.
            Impression(*tracker, c.threshold + 0.01, "AdMob");
            EXPECT_EQ(FirebaseEvents(), Strings{c.over});
            EXPECT_EQ(MmpEvents(), Strings{c.over});
            EXPECT_EQ(FacebookEvents(), (Strings{c.usd, "AdImpression"}));
            EXPECT_EQ(TikTokEvents(), Strings{c.usd});
        }
    }
}

// A revenue of 0.25 passes both thresholds at once. Each sink gets its thresholds lowest first,
// and the sinks follow in the order Firebase, attribution, Facebook, TikTok.
TEST_F(BusinessLogicTest, AJumpOverSeveralThresholdsReportsThemLowestFirstInTheSinkOrder) {
    auto tracker = Tracker(*NodeWithLists({0, 0.1f, 0.2f}));
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("de-DE"));
    Impression(*tracker, 0.25, "AdMob");
    // The log is text for people and follows the culture, hence "0,1" and "0,25", while the names
    // actually sent keep their underscores. The ad_revenue_0_10_usd pair appears twice, once for
    // Facebook and once for TikTok.
    EXPECT_EQ(tracker->History()->Entries(),
              (Strings{"firebase: ad_revenue_over_0,1", "firebase: ad_revenue_over_0,2", "ad_revenue_over_0,1",
                       "ad_revenue_over_0,2", "ad_revenue_0_10_usd", "ad_revenue_0_20_usd", "ad_revenue_0_10_usd",
                       "ad_revenue_0_20_usd", "ad impression :INTER revenue 0,25 (AdMob/AdColony) "}));
    EXPECT_EQ(FirebaseEvents(), (Strings{"ad_revenue_over_0_1", "ad_revenue_over_0_2"}));
    EXPECT_EQ(MmpEvents(), (Strings{"ad_revenue_over_0_1", "ad_revenue_over_0_2"}));
}

// One mediation text has to become two names, one for Firebase's ad_platform and one for the
// attribution provider. "Custom" is told to Firebase as appLovinMAX but to the provider as Custom,
// and "AdMob" sends no Firebase impression event at all, though its revenue still reaches the
// other sinks.
TEST_F(BusinessLogicTest, ImpressionEventsNameThePlatformAndTheMediationEachSinkKnows) {
    struct Case {
        const char* mediation;
        const char* platform;  // empty: no "ad_impression"
        const char* attributionMediation;
    };
    const Case cases[] = {{"AlMAX", "appLovinMAX", "ApplovinMax"},
                          {"LevelPlay", "ironSource", "IronSource"},
                          {"CloudX", "CloudX", "Custom"},
                          {"Custom", "appLovinMAX", "Custom"},
                          {"AdMob", "", "GoogleAdMob"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mediation);
        Preferences::DeleteAll();
        ClearRecords();
        // Empty threshold lists keep threshold events out, so the calls found belong to the
        // impression alone. The revenue of 0.125 is exact in binary and prints the same in every
        // sink.
        auto tracker = Tracker(*NodeWithLists({}));
        Impression(*tracker, 0.125, c.mediation);
        const auto calls = SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName, "logEvent");
        if (*c.platform) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args.at(0).AsString(), "ad_impression");
            // ad_unit_name carries the placement "level_end", not the ad unit id "unit-1".
            // Likewise ad_unit in the attribution call below carries the format, INTER.
            EXPECT_EQ(BundleOf(calls[0]),
                      (Strings{std::string("ad_platform=") + c.platform, "ad_source=AdColony", "ad_format=INTER",
                               "ad_unit_name=level_end", "currency=USD", "value=0.125"}));
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(MmpRevenue(), Strings{std::string("logAdRevenue(AdColony, ") + c.attributionMediation +
                                        ", USD, 0.125, {ad_unit=INTER})"});
        EXPECT_EQ(FacebookCalls(), Strings{"LogAppEvent AdImpression value 0.125 {fb_currency=USD}"});
        EXPECT_DOUBLE_EQ(tracker->LifetimeRevenueValue(), 0.125);
    }
}

TEST_F(BusinessLogicTest, CustomImpressionsNameTheirMediation) {
    struct Case {
        AdRevenueMediation mediation;
        const char* text;
    };
    // Mediations without a text of their own, such as Direct and Other, end as "Custom", and so
    // does the out-of-range value 9. The tracker picks the sinks' names from this text.
    for (const Case& c :
         {Case{AdRevenueMediation::LevelPlay, "LevelPlay"}, Case{AdRevenueMediation::AppLovinMax, "AlMAX"},
          Case{AdRevenueMediation::Custom, "Custom"}, Case{AdRevenueMediation::Direct, "Custom"},
          Case{AdRevenueMediation::Other, "Custom"}, Case{AdRevenueMediation::AdMob, "AdMob"},
          Case{AdRevenueMediation::CloudX, "CloudX"}, Case{static_cast<AdRevenueMediation>(9), "Custom"}}) {
        const CustomAdImpressionInfo info(c.mediation, "p", 0.5, "net", "fmt", "unit");
        EXPECT_EQ(info.Mediation(), c.text);
        EXPECT_EQ(info.Placement(), "p");
        EXPECT_EQ(info.AdNetwork(), "net");
        EXPECT_EQ(info.AdFormat(), "fmt");
        EXPECT_EQ(info.AdUnitId(), "unit");
        EXPECT_EQ(info.Revenue(), 0.5);
    }
}

// Called off the main thread, the tracker queues its sends instead of making them. Here the
// impression events come before the threshold events, the reverse of a call on the main thread, so
// nothing should rely on one order.
TEST_F(BusinessLogicTest, AnImpressionFromAWorkerThreadIsSentOnTheMainThreadImpressionEventsFirst) {
    auto tracker = Tracker(BusinessLogicConfigNode());
    std::thread worker([tracker] { Impression(*tracker, 0.12); });
    // Joined before anything is checked, so the queue is complete and the empty records show that
    // nothing was sent from the worker.
    worker.join();
    EXPECT_TRUE(FirebaseEvents().empty());
    EXPECT_TRUE(tracker->History()->Entries().empty());
    // Stands in for the frame in which the main thread runs what others have queued.
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(FirebaseEvents(), (Strings{"ad_impression", "ad_revenue_over_0_1"}));
    EXPECT_EQ(FacebookEvents(), (Strings{"AdImpression", "ad_revenue_0_10_usd"}));
    for (const auto& call : SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName))
        EXPECT_TRUE(call.onMainThread) << call.ToString();
    // The log writes AppLovinMax where the impression said "AlMAX": it shows the mediation's own
    // name, not the text it came in with.
    EXPECT_EQ(tracker->History()->Entries().front(), "ad impression :INTER revenue 0.12 (AppLovinMax/AdColony) ");

    // The history applies the same rule by itself: an append from another thread shows up after
    // the main thread has run its queue.
    std::thread late([tracker] { tracker->History()->AddToHistory("late"); });
    late.join();
    EXPECT_EQ(tracker->History()->Entries().back(), "ad_revenue_0_10_usd") << "appends wait for the main thread";
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(tracker->History()->Entries().back(), "late");
}

// ---- source lists ----

TEST_F(BusinessLogicTest, SourceListsDecideWhetherTheFacebookAndAttributionThresholdsGoOut) {
    // Each row gives the remote lists, the stored media source, and whether the Facebook and the
    // attribution thresholds should go out for it.
    struct Case {
        const char* name;
        Firebase::RemoteConfigValues remote;
        const char* source;  // null: none stored
        bool facebook, mmp;
    };
    // Entries are trimmed, so "a, src ,b" blocks "src". A white list that lacks the source blocks
    // it as well, as the attribution list "x" does in the third row. Without a stored source the
    // name "unknown" is looked up, and a source on both lists is blocked. Letter case counts:
    // "SRC" does not admit "src".
    const Case cases[] = {
        {"black-listed among others", {{"FB_REVENUE_BLACKLIST", "a, src ,b"}}, "src", false, true},
        {"no lists", {}, "src", true, true},
        {"white-listed", {{"FB_REVENUE_WHITELIST", "x,src"}, {"AF_REVENUE_WHITELIST", "x"}}, "src", true, false},
        {"unknown listed",
         {{"AF_REVENUE_WHITELIST", "unknown"}, {"FB_REVENUE_WHITELIST", "src"}},
         nullptr,
         false,
         true},
        {"black wins over white",
         {{"AF_REVENUE_WHITELIST", "src"}, {"AF_REVENUE_BLACKLIST", "src"}},
         "src",
         true,
         false},
        {"names match exactly", {{"FB_REVENUE_WHITELIST", "SRC"}}, "src", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::DeleteAll();
        if (c.source) Preferences::SetString(AdImpressionTracking::AdSourcePrefsKey, c.source);
        ClearRecords();
        log_.Clear();
        auto tracker = Tracker(*NodeWithLists({0, 0.1f}));
        // The node passed here has the attribution events off, yet the tracker still reports them:
        // a pass without the remote key AF_TRACKING_IMPRESSION leaves that switch as the tracker
        // was built.
        tracker->SetConfiguration(BusinessLogicConfigNode(), &c.remote);
        Impression(*tracker, 0.2, "AdMob");
        // The lists hold back threshold events alone; AdImpression reaches Facebook in either
        // case.
        EXPECT_EQ(FacebookEvents(),
                  c.facebook ? (Strings{"ad_revenue_0_10_usd", "AdImpression"}) : Strings{"AdImpression"});
        EXPECT_EQ(MmpEvents(), c.mmp ? Strings{"ad_revenue_over_0_1"} : Strings{});
        const std::string source = c.source ? c.source : "unknown";
        // A single log line is expected because the impression crosses one threshold, 0.1, and
        // both outcomes are logged, not just refusals.
        EXPECT_EQ(log_.Count("AdImpressionTracking :: IsFbWhitelisted :: source=>" + source + " :: isWhitelisted=>" +
                             (c.facebook ? "True" : "False")),
                  1);
    }

    // A pass without a map empties the lists.
    Preferences::DeleteAll();
    // The first pass blocks "src" and the second, with no map, lifts the block. A tracker
    // therefore keeps no source list from an earlier map.
    Preferences::SetString(AdImpressionTracking::AdSourcePrefsKey, "src");
    auto tracker = Tracker(*NodeWithLists({0, 0.1f}));
    const Firebase::RemoteConfigValues blocking{{"FB_REVENUE_BLACKLIST", "src"}};
    tracker->SetConfiguration(BusinessLogicConfigNode(), &blocking);
    tracker->SetConfiguration(BusinessLogicConfigNode(), nullptr);
    ClearRecords();
    Impression(*tracker, 0.2, "AdMob");
    EXPECT_EQ(FacebookEvents(), (Strings{"ad_revenue_0_10_usd", "AdImpression"}));
}

// ---- the analytics tracker ----

TEST_F(BusinessLogicTest, DevicesNamedInTheRemoteListSendTheirEventAtEveryPassAndFirebaseOnce) {
    ::Engine::SystemInfo::SetDeviceModel("Pixel 8");
    BasicAnalyticsTracking tracking{BusinessLogicConfigNode()};
    // Drops what the constructor already sent, so the counts below come from the configuration
    // passes.
    ClearRecords();
    // The model "Pixel 8" counts although the list says "Pixel 8 Pro": it is enough that the model
    // occurs in the list's text. Two passes then send Firebase one event but Facebook and TikTok
    // two each.
    const Firebase::RemoteConfigValues remote{{"HIGH_PERFORMANCE_DEVICES", "Galaxy S23, Pixel 8 Pro"}};
    tracking.SetConfiguration(BusinessLogicConfigNode(), &remote);
    tracking.SetConfiguration(BusinessLogicConfigNode(), &remote);
    EXPECT_TRUE(tracking.IsHighPerformanceDevice());
    EXPECT_EQ(FirebaseEvents(), Strings{"high_performance_device"});
    EXPECT_EQ(FacebookEvents(), (Strings{"high_performance_device", "high_performance_device"}));
    EXPECT_EQ(TikTokEvents(), (Strings{"high_performance_device", "high_performance_device"}));
    EXPECT_EQ(MmpEvents(), Strings{}) << "the attribution service only when asked";

    ClearRecords();
    // This map names no devices, so the earlier verdict stands. Facebook is switched off and the
    // attribution provider on; TikTok has no key here and goes on sending.
    const Firebase::RemoteConfigValues switched{{"HIGH_PERFORMANCE_FACEBOOK_TRACKING", "false"},
                                                {"HIGH_PERFORMANCE_APPSFLYER_TRACKING", "true"}};
    tracking.SetConfiguration(BusinessLogicConfigNode(), &switched);
    EXPECT_EQ(FacebookEvents(), Strings{}) << "the list may be absent once the device counted";
    EXPECT_EQ(TikTokEvents(), Strings{"high_performance_device"});
    EXPECT_EQ(MmpEvents(), Strings{"high_performance_device"});

    ClearRecords();
    // A list that is present but lacks the model does overturn the verdict, and the pass after it
    // sends nothing.
    const Firebase::RemoteConfigValues other{{"HIGH_PERFORMANCE_DEVICES", "Galaxy S23"}};
    tracking.SetConfiguration(BusinessLogicConfigNode(), &other);
    EXPECT_FALSE(tracking.IsHighPerformanceDevice());
    tracking.SetConfiguration(BusinessLogicConfigNode(), &switched);
    EXPECT_EQ(TikTokEvents(), Strings{});
}

// Size is the diagonal in inches, from pixels divided by density on each axis. A device under
// seven inches gets a no_tablet event from the tracker's constructor; a tablet gets none.
TEST_F(BusinessLogicTest, AScreenOfSevenInchesOrMoreIsATabletAndAFailingDisplayIsNot) {
    struct Case {
        const char* name;
        int width, height;
        float xdpi, ydpi;
        const char* failure;
        bool tablet;
    };
    // 800 by 600 at 100 per inch is 8 by 6 inches, a diagonal of 10. 1000 by 1000 at 200 is 5 by
    // 5, or 7.07, just over the limit, and 900 by 900 gives 6.36, just under. A density of 0 would
    // divide by zero and counts as no tablet.
    const Case cases[] = {
        {"phone", 1080, 2400, 420, 420, nullptr, false},
        {"10 inches", 800, 600, 100, 100, nullptr, true},
        {"7.07 inches", 1000, 1000, 200, 200, nullptr, true},
        {"6.36 inches", 900, 900, 200, 200, nullptr, false},
        {"no density", 800, 600, 0, 0, nullptr, false},
        {"failing metrics", 800, 600, 100, 100, "no display", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row so that the event of one device does not influence the next.
        Preferences::DeleteAll();
        ClearRecords();
        ::Engine::Render::Screen::SetResolution(c.width, c.height);
        SimulatedDisplay::SetDensity(c.xdpi, c.ydpi);
        SimulatedDisplay::SetMetricsFailure(c.failure ? std::optional<std::string>(c.failure) : std::nullopt);
        EXPECT_EQ(BasicAnalyticsTracking::IsTablet(), c.tablet);
        BasicAnalyticsTracking tracking{BusinessLogicConfigNode()};
        EXPECT_EQ(FirebaseEvents(), c.tablet ? Strings{} : Strings{"no_tablet"});
        EXPECT_EQ(tracking.History()->Entries(), c.tablet ? Strings{} : Strings{"firebase: no_tablet"});
    }
    // Confirms that the density came from the platform's DisplayMetrics object, created through
    // the bridge, and not from some other source.
    EXPECT_FALSE(SimulatedClasses::CallsTo("android.util.DisplayMetrics", "<init>").empty());
}

// Checks how the provider's keys become user properties: media_source as ad_network, campaign as
// campaign, af_ad as creative. The media source is also stored, and the impression tracker later
// looks it up in the source lists.
TEST_F(BusinessLogicTest, ConversionDataNamesTheAdNetworkAndStoresTheMediaSource) {
    struct Case {
        const char* name;
        Attribution::AttributionData data;
        Strings properties;
        const char* stored;  // null: nothing stored
    };
    // An Organic status overrides the given media source, and a Non-organic one with an empty
    // source also ends as "organic". With no status the campaign is still set, the number 7 as
    // text, but no network is named or stored. A status that is not text rejects the data whole,
    // campaign included.
    const Case cases[] = {
        {"non-organic",
         {{"af_status", std::string("Non-organic")},
          {"media_source", std::string("x")},
          {"campaign", std::string("c")},
          {"af_ad", std::string("cr")}},
         {"ad_network=x", "campaign=c", "creative=cr"},
         "x"},
        {"organic",
         {{"af_status", std::string("Organic")}, {"media_source", std::string("x")}},
         {"ad_network=organic"},
         "organic"},
        {"no media source",
         {{"af_status", std::string("Non-organic")}, {"media_source", std::any()}},
         {"ad_network=organic"},
         "organic"},
        {"no status", {{"campaign", std::int64_t{7}}}, {"campaign=7"}, nullptr},
        {"a status that is no text", {{"af_status", true}, {"campaign", std::string("c")}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::DeleteAll();
        ClearRecords();
        log_.Clear();
        BasicAnalyticsTracking tracking{BusinessLogicConfigNode()};
        tracking.ConversionDataReceived(c.data);
        EXPECT_EQ(UserProperties(), c.properties);
        // The key's presence is checked apart from its value, so a source stored as empty text
        // would not pass for none stored.
        EXPECT_EQ(Preferences::HasKey(AdImpressionTracking::AdSourcePrefsKey), c.stored != nullptr);
        EXPECT_EQ(Preferences::GetString(AdImpressionTracking::AdSourcePrefsKey), c.stored ? c.stored : "");
        // The warning is expected exactly where no property was set, which ties it to rejected
        // data.
        EXPECT_EQ(log_.Contains(::Engine::LogType::Warning, "AppsFlyerProvider :: onConversionDataSuccess :: "),
                  c.properties.empty());
    }
}

// ---- the service ----

// The service over a scripted ads service, remote config and (where a test needs its events) attribution.
class BusinessLogicServiceTest : public BusinessLogicTest {
protected:
    // By default a fetch succeeds at once with an empty map, so a started service has already been
    // through one configuration pass. The scripted attribution service takes the real one's place
    // among the sinks and records the events it is sent.
    void SetUp() override {
        BusinessLogicTest::SetUp();
        remoteConfig_->immediateAnswer =
            std::make_shared<const Firebase::RemoteConfigValues>(Firebase::RemoteConfigValues{});
        UseSinks({firebase_, facebook_, tikTok_, scriptedAttribution_, ads_, remoteConfig_});
    }
    // Builds a new service, makes it known to Core next to its sources, then starts it. The
    // sources must be listed before Initialize, which looks them up once. Records are cleared
    // unless a test wants to see what the start itself sent.
    void Start(bool clearRecords = true) {
        service_ = std::make_shared<BusinessLogicService>();
        auto services = std::vector<std::shared_ptr<ICoreService>>{
            firebase_, facebook_, tikTok_, scriptedAttribution_, ads_, remoteConfig_, service_};
        Core::SetServices(services);
        service_->Initialize();
        if (clearRecords) ClearRecords();
    }
    // Sets what the next fetch returns, so it has to be called before Start to reach the service's
    // first pass.
    void Answer(Firebase::RemoteConfigValues values) {
        remoteConfig_->immediateAnswer = std::make_shared<const Firebase::RemoteConfigValues>(std::move(values));
    }

    // The three scripted parts outlive a single service: a test may stop one and start another
    // over the same sources. Their events are raised by hand, and whether anyone is still
    // subscribed can be read from them.
    std::shared_ptr<Attribution::Testing::ScriptedAttributionService> scriptedAttribution_ =
        std::make_shared<Attribution::Testing::ScriptedAttributionService>();
    std::shared_ptr<Advertisements::Testing::ScriptedAdsService> ads_ =
        std::make_shared<Advertisements::Testing::ScriptedAdsService>();
    std::shared_ptr<Firebase::Testing::ScriptedRemoteConfigService> remoteConfig_ =
        std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
};

TEST_F(BusinessLogicServiceTest, AFullscreenShowCountsOneClickAndEveryBannerClickCounts) {
    // Facebook and attribution get mediation clicks, TikTok gets cross-promotion clicks. Values
    // are read in any letter case, as "true" and "TRUE" show.
    Answer({{"MEDIATION_CLICK_FB", "TRUE"}, {"MEDIATION_CLICK_MMP", "true"}, {"CP_CLICK_TIKTOK", "TRUE"}});
    Start();
    // WillShow arms the click handler, the first click counts and disarms it, and the second finds
    // nobody listening.
    ads_->rewarded->WillShow().Raise();
    ads_->rewarded->Clicked().Raise();
    ads_->rewarded->Clicked().Raise();
    EXPECT_EQ(FacebookEvents(), Strings{"mediation_click"});
    EXPECT_EQ(scriptedAttribution_->events, Strings{"mediation_click"});
    EXPECT_EQ(TikTokEvents(), Strings{}) << "TikTok's mediation switch is off";

    // Here Finished comes before the click, so it is Finished that disarms the handler.
    ads_->interstitial->WillShow().Raise();
    ads_->interstitial->Finished().Raise(Advertisements::InterstitialAdResult("menu"));
    ads_->interstitial->Clicked().Raise();
    EXPECT_EQ(FacebookEvents(), Strings{"mediation_click"}) << "a click after the show counts nothing";

    // A cross-promotion provider turns the banner's clicks into cp_click. Facebook's list does not
    // grow, since its cross-promotion switch was not set. Both clicks count because a banner has
    // no show to limit them.
    ads_->banner->currentProvider =
        std::make_shared<Advertisements::Testing::ScriptedCrossPromoProvider<Advertisements::IBannerAdResult,
                                                                             Advertisements::BannerAdResult>>();
    ads_->banner->Clicked().Raise();
    ads_->banner->Clicked().Raise();
    EXPECT_EQ(TikTokEvents(), (Strings{"cp_click", "cp_click"}));
    EXPECT_EQ(FacebookEvents(), Strings{"mediation_click"});
    EXPECT_TRUE(log_.Contains("BusinessLogicService :: BannerClicked :: Current Provider Type => "));
}

// A successful rewarded show sends two events, "ad" and "ad_video"; a failed interstitial sends
// one "ad_fail", and Ready sends one "ad_fill". That makes the four calls asserted below.
TEST_F(BusinessLogicServiceTest, FinishedShowsReportDisplaysOrFailuresAndTheRewardedUnitItsFills) {
    Start();
    Advertisements::RewardedAdResult shown("level_end");
    shown.SetWasSuccess(true);
    ads_->rewarded->Finished().Raise(shown);
    Advertisements::InterstitialAdResult failed("menu");
    failed.SetWasSuccess(false);
    ads_->interstitial->Finished().Raise(failed);
    ads_->rewarded->Ready().Raise();
    const auto calls = SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName, "logEvent");
    ASSERT_EQ(calls.size(), 4u);
    Strings events;
    // Flattens each call into the event name followed by its parameters, so one comparison covers
    // names, values and order.
    for (const auto& call : calls) {
        std::string text = call.args.at(0).AsString();
        for (const auto& entry : BundleOf(call)) text += " " + entry;
        events.push_back(text);
    }
    EXPECT_EQ(events, (Strings{"ad ad_type=rewarded ad_location=level_end", "ad_video ad_location=level_end",
                               "ad_fail ad_type=interstitial ad_location=menu", "ad_fill ad_type=rewarded"}));
    EXPECT_EQ(service_->AnalyticsTracking()->History()->Entries().back(), "ad_fill: rewarded");
}

TEST_F(BusinessLogicServiceTest, ConversionDataIsTakenAtStartAndWhenTheAttributionServiceReportsIt) {
    // Drops what SetUp recorded; Start(false) then keeps what the service's own start sends, which
    // is the subject here.
    ClearRecords();
    Start(false);
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning,
                              "BasicAnalyticsTracking :: ConversionDataFail :: Fail to received conversion data with "
                              "error => Unexpected conversion status encountered."));
    // At start the scripted status is neither received nor failed, which sets ad_network to
    // "unknown". Data that arrives later corrects it to "x", and a failure after that sets it
    // back.
    scriptedAttribution_->ReceiveConversionData(
        {{"af_status", std::string("Non-organic")}, {"media_source", std::string("x")}});
    scriptedAttribution_->FailConversionData("timeout");
    EXPECT_EQ(UserProperties(), (Strings{"ad_network=unknown", "ad_network=x", "ad_network=unknown"}));
    // A failure changes the user property but leaves the stored media source alone, so the source
    // lists still see "x".
    EXPECT_EQ(Preferences::GetString(AdImpressionTracking::AdSourcePrefsKey), "x");
}

// Both roads lead to one tracker and one running total: 0.12 from the ads service passes 0.1, then
// 0.2 from outside makes 0.32 and passes 0.2 and 0.3.
TEST_F(BusinessLogicServiceTest, ImpressionsFromTheAdsServiceAndFromOutsideReachTheTracker) {
    Start();
    ads_->impression.Raise(AdImpressionInfo("AlMAX", "p", 0.12, "net", "BANNER", "u"));
    // Looked up through Core by interface, the way code outside the service would reach it.
    const auto viaCore = Core::GetService<IBusinessLogicService>();
    ASSERT_TRUE(viaCore);
    viaCore->TrackCustomAdImpression(CustomAdImpressionInfo(AdRevenueMediation::Direct, "p", 0.2, "net", "INTER", "u"));
    EXPECT_EQ(FirebaseEvents(), (Strings{"ad_revenue_over_0_1", "ad_impression", "ad_revenue_over_0_2",
                                         "ad_revenue_over_0_3", "ad_impression"}));
    EXPECT_DOUBLE_EQ(service_->ImpressionTracking()->LifetimeRevenueValue(), 0.32);
}

TEST_F(BusinessLogicServiceTest, WithoutRemoteImportNothingIsFetchedOrSubscribed) {
    // 0.12 would pass the dynamic threshold of 0.05, so a missing dynamic event shows that the
    // switch was not applied. The node's switches take effect in a configuration pass, and with
    // the import off none runs.
    Configure(R"({"businessLogic": {"importFirebaseConfig": false, "useDynamicRevenueFb": true}})");
    Start();
    EXPECT_EQ(remoteConfig_->fetches, 0);
    EXPECT_TRUE(remoteConfig_->RemoteConfigUpdated().Empty());
    Impression(*service_->ImpressionTracking(), 0.12);
    EXPECT_EQ(FacebookEvents(), (Strings{"ad_revenue_0_10_usd", "AdImpression"}))
        << "no configuration pass applies the node's switch";
}

TEST_F(BusinessLogicServiceTest, AFailedFetchRunsAPassWithoutAMapAndUpdatesReadTheFetchedMapOnlyOnceOneSucceeded) {
    // A null map makes the fetch fail at once, unlike an empty map, which is a success with no
    // values.
    remoteConfig_->immediateAnswer = std::shared_ptr<const Firebase::RemoteConfigValues>();
    Start();
    EXPECT_EQ(remoteConfig_->fetches, 1);
    // The remote service now holds AF_TRACKING_IMPRESSION, but the update handler reads it only
    // when an earlier fetch left a map. None did, so the pass runs with no map and the attribution
    // events stay off.
    remoteConfig_->AnswerAll({{"AF_TRACKING_IMPRESSION", "TRUE"}});
    remoteConfig_->RemoteConfigUpdated().Raise(remoteConfig_->RemoteConfig(), Strings{"AF_TRACKING_IMPRESSION"});
    EXPECT_FALSE(service_->ImpressionTracking()->MmpThresholdCalculator().EventsEnabled())
        << "no fetch succeeded, so no map is kept";

    // The old service is stopped before Start replaces it, or its handlers would stay on the
    // shared scripted sources.
    service_->Deinitialize();
    // This time the fetch succeeds. The same update is then read from the remote service's current
    // values and switches the events on, although the fetched map did not have the key.
    Answer({{"CP_CLICK_FB", "TRUE"}});
    Start();
    remoteConfig_->AnswerAll({{"AF_TRACKING_IMPRESSION", "TRUE"}});
    remoteConfig_->RemoteConfigUpdated().Raise(remoteConfig_->RemoteConfig(), Strings{"AF_TRACKING_IMPRESSION"});
    EXPECT_TRUE(service_->ImpressionTracking()->MmpThresholdCalculator().EventsEnabled());
}

// Runs the service over the real remote configuration service and its simulated platform class, to
// show that fetched values, later additions and removals all arrive at the trackers.
TEST_F(BusinessLogicServiceTest, RemoteKeysComeFromTheFetchedRemoteConfigAndItsRealTimeUpdates) {
    using ::Engine::Android::PlatformThread;
    using ::Engine::Android::SimulatedFirebaseRemoteConfig;
    // SetUp does not reset these two, so the test clears their static state itself, here and again
    // at its end.
    Firebase::FirebaseRemoteConfigWrapper::ResetForTests();
    Firebase::RemoteConfigEngineBehaviourHostHandler::ResetForTests();
    auto hostService = std::make_shared<Engine::EngineBehaviourHostService>();
    auto remote = std::make_shared<Firebase::FirebaseRemoteConfigService>();
    SimulatedFirebaseRemoteConfig::SetValues({{"MEDIATION_CLICK_FB", "TRUE"}, {"FB_REVENUE_BLACKLIST", "src"}});
    // The remote service is started in a list without the business logic, which joins afterwards;
    // this matches the start order given at registration, sources before the service.
    Core::SetServices({firebase_, facebook_, tikTok_, scriptedAttribution_, ads_, hostService, remote});
    hostService->Initialize();
    remote->Initialize();
    service_ = std::make_shared<BusinessLogicService>();
    Core::SetServices({firebase_, facebook_, tikTok_, scriptedAttribution_, ads_, hostService, remote, service_});
    service_->Initialize();
    // A fetch crosses between the platform's thread and the main one, so frames and platform work
    // are run in turn. Ten rounds leave room for answers that trigger further calls.
    const auto settle = [this] {
        for (int frame = 0; frame < 10; ++frame) {
            host_.Step();
            PlatformThread::Flush();
        }
    };
    settle();
    ASSERT_TRUE(remote->IsRemoteConfigLoaded());
    ClearRecords();
    ads_->rewarded->WillShow().Raise();
    ads_->rewarded->Clicked().Raise();
    EXPECT_EQ(FacebookEvents(), Strings{"mediation_click"});

    // The first argument holds the values that change, the second the keys that disappear. A pass
    // therefore has to read the service's current values, because a changed value alone would not
    // show the removal.
    SimulatedFirebaseRemoteConfig::PushUpdate({{"AF_TRACKING_IMPRESSION", "TRUE"}}, {"FB_REVENUE_BLACKLIST"});
    settle();
    EXPECT_TRUE(service_->ImpressionTracking()->MmpThresholdCalculator().EventsEnabled());
    // Stored after the service has started, and still used: the source is looked up when an
    // impression is checked, not when the tracker is made.
    Preferences::SetString(AdImpressionTracking::AdSourcePrefsKey, "src");
    ClearRecords();
    scriptedAttribution_->events.clear();
    Impression(*service_->ImpressionTracking(), 0.35);
    // 0.35 from a fresh start passes 0.1, 0.2 and 0.3, as Facebook's events show. The default
    // attribution list has neither 0.1 nor 0.2, so 0.3 is reported alone.
    EXPECT_EQ(scriptedAttribution_->events, Strings{"ad_revenue_over_0_3"});
    EXPECT_EQ(FacebookEvents(),
              (Strings{"ad_revenue_0_10_usd", "ad_revenue_0_20_usd", "ad_revenue_0_30_usd", "AdImpression"}))
        << "the removed black list no longer holds the source back";

    // Stopped in reverse order of the start: the business logic has handlers on the remote
    // service, which in turn runs on the host service.
    service_->Deinitialize();
    remote->Deinitialize();
    hostService->Deinitialize();
    Firebase::FirebaseRemoteConfigWrapper::ResetForTests();
    Firebase::RemoteConfigEngineBehaviourHostHandler::ResetForTests();
}

TEST_F(BusinessLogicServiceTest, DeinitializeRemovesEverySubscriptionItMade) {
    Start();
    // The two shows are begun and not finished, so the click handlers are armed when the stop
    // comes. Without this the check on Clicked would pass even if UnbindAds forgot them.
    ads_->interstitial->WillShow().Raise();
    ads_->rewarded->WillShow().Raise();
    service_->Deinitialize();
    // These events take no arguments and so share one type that a loop can hold; the others carry
    // results or data and are checked one by one below.
    for (const auto* event :
         {&ads_->interstitial->WillShow(), &ads_->interstitial->Clicked(), &ads_->rewarded->WillShow(),
          &ads_->rewarded->Ready(), &ads_->rewarded->Clicked(), &ads_->banner->Clicked()})
        EXPECT_TRUE(event->Empty());
    EXPECT_TRUE(ads_->interstitial->Finished().Empty());
    EXPECT_TRUE(ads_->rewarded->Finished().Empty());
    EXPECT_TRUE(ads_->impression.Empty());
    EXPECT_TRUE(remoteConfig_->RemoteConfigUpdated().Empty());
    EXPECT_TRUE(scriptedAttribution_->ConversionDataReceived().Empty());
    EXPECT_TRUE(scriptedAttribution_->ConversionDataFailed().Empty());
}

// ---- additional data and the panel ----

TEST_F(BusinessLogicTest, WithNoneOfTheListedModulesTheAdditionalDataNamesOnlyTheDefaults) {
    // Used by itself, without the service. The task is already complete when returned, so the
    // result can be read without running a frame.
    BusinessLogicAttributionAdditionalDataSource source;
    EXPECT_TRUE(source.Enabled());
    source.Initialize();
    const auto task = source.GetAdditionalDataAsync();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), (Attribution::AdditionalData{{"ads", " AL"}, {"af", ""}, {"cp", "- -"}}));
    EXPECT_GE(log_.Count("BusinessLogicAttributionAdditionalDataSource :: GetAdditionalDataAsync :: cp :: - -"), 1);
}

// The log keeps 20 entries and drops the oldest. After 21 appends "event 1" is gone, the title
// still counts 21, and the panel shows one line about the removed entry plus the 20 that remain,
// again 21 lines.
TEST_F(BusinessLogicTest, TheHistoryKeepsTwentyEntriesAndItsPanelCountsWhatWasDropped) {
    EventHistory history("AdImpressionTracking");
    TesterGUI::RecordingElementFactory factory;
    // The element is made while the log is empty and then checked after the appends, so it has to
    // follow the log by itself. Its title is the class name split into words.
    const auto element = history.GetVisualElement(factory);
    auto* foldout = dynamic_cast<::Engine::UI::FoldoutElement*>(element.get());
    ASSERT_TRUE(foldout);
    EXPECT_EQ(foldout->text(), "Ad Impression Tracking Event Log");
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(foldout->contentContainer()),
              Strings{"Label: Nothing logged yet."});
    for (int i = 1; i <= 21; ++i) history.AddToHistory("event " + std::to_string(i));
    EXPECT_EQ(history.Entries().size(), 20u);
    EXPECT_EQ(history.Entries().front(), "event 2");
    EXPECT_EQ(foldout->text(), "Ad Impression Tracking Event Log (21)");
    const auto lines = TesterGUI::RecordingElementFactory::LinesOf(foldout->contentContainer());
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Label: (1 earlier entries removed)");
    EXPECT_NE(lines[1].find(" : "), std::string::npos);
    // A line holds the time, then the text. " = event 2" has 10 characters, so the end of the line
    // can be compared without knowing the time.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), " = event 2");
}

TEST_F(BusinessLogicServiceTest, ThePanelShowsBothHistoriesTheButtonsAndTheAdditionalData) {
    // The analytics log already has one entry in its title below, because the service's start
    // writes to it; the impression log is still empty and shows no count.
    Start();
    BusinessLogicFoldout panel;
    EXPECT_EQ(panel.Name(), "Business Logic");
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(factory.Lines(),
              (Strings{"Section: Ad Impression Tracking Event Log", "Section: Basic Analytics Tracking Event Log (1)",
                       "Button: Track Ad Impression", "Button: Track Dummy Ad Fill", "Button: Track Dummy Ad Display",
                       "Button: Track Dummy Ad Fail", "Section: Additional Data"}));

    // The button is found by its text and clicked as a tester would. The test impression goes
    // through the real tracker, so the stored revenue grows and the log's title moves to 4 by
    // itself.
    for (auto& element : factory.elements)
        if (auto* button = dynamic_cast<::Engine::UI::ButtonElement*>(element.get());
            button && button->text == "Track Ad Impression")
            button->OnClick();
    EXPECT_EQ(Preferences::GetString(LifetimeRevenue::DefaultPrefsKey), "0.100000001490116") << "the float 0.1 widened";
    EXPECT_EQ(factory.Lines().front(), "Section: Ad Impression Tracking Event Log (4)");

    // The additional data is the last element added. An empty value is shown as "no value", so
    // "af" does not look like a missing line.
    auto* data = dynamic_cast<::Engine::UI::FoldoutElement*>(factory.elements.back().get());
    ASSERT_TRUE(data);
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(data->contentContainer()),
              (Strings{"Value: ads =  AL", "Value: af = no value", "Value: cp = - -"}));

    // With no service in Core there are no trackers to show, and the panel adds nothing at all,
    // not even its headings.
    Core::SetServices({});
    TesterGUI::RecordingElementFactory empty;
    panel.FillContent(empty);
    EXPECT_TRUE(empty.Lines().empty());
}

// Keeps the shipped configuration file and the defaults in the code from drifting apart, since
// most tests here run on the defaults. If the file cannot be opened, the text is empty and the
// test cannot read its node.
TEST_F(BusinessLogicTest, TheShippedNodeHoldsTheDefaults) {
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Configure(text);
    const auto shipped =
        Core::Config()->GetDeserializedPropertyTree<BusinessLogicConfigNode>(BusinessLogicConfigNode::ConfigKey);
    const BusinessLogicConfigNode defaults;
    EXPECT_TRUE(shipped->importFirebaseConfig);
    // All nine switches ship off, so clicks and dynamic revenue events go out only where the
    // remote configuration turns them on.
    for (bool value :
         {shipped->facebookMediationClickedEvents, shipped->mmpMediationClickedEvents,
          shipped->tiktokMediationClickedEvents, shipped->useDynamicRevenueFb, shipped->useDynamicRevenueMmp,
          shipped->useDynamicRevenueTikTok, shipped->facebookCrossPromotionClickedEvents,
          shipped->mmpCrossPromotionClickedEvents, shipped->tikTokCrossPromotionClickedEvents})
        EXPECT_FALSE(value);
    const std::pair<const ThresholdCalculatorConfiguration*, const ThresholdCalculatorConfiguration*> lists[] = {
        {shipped->firebaseAdRevenueThresholds.get(), defaults.firebaseAdRevenueThresholds.get()},
        {shipped->mmpAdRevenueThresholds.get(), defaults.mmpAdRevenueThresholds.get()},
        {shipped->facebookAdRevenueThresholds.get(), defaults.facebookAdRevenueThresholds.get()},
        {shipped->tikTokAdRevenueThresholds.get(), defaults.tikTokAdRevenueThresholds.get()}};
    for (const auto& [read, expected] : lists) {
        // Checked before use, because a list set to null in the file would leave the pointer
        // empty.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->thresholds, expected->thresholds);
        EXPECT_EQ(read->eventsEnabled, expected->eventsEnabled);
    }
    // This is why the tests with a default node expect no threshold events at the attribution
    // provider until AF_TRACKING_IMPRESSION is set.
    EXPECT_FALSE(defaults.mmpAdRevenueThresholds->eventsEnabled);
    // Compares the pointers, not the contents. A list's switch lives in the list object, so two
    // sinks sharing one would be turned on and off together.
    EXPECT_NE(defaults.facebookAdRevenueThresholds, defaults.tikTokAdRevenueThresholds)
        << "each list is its own object";
}

}  // namespace
}  // namespace Vantorin::BusinessLogic
