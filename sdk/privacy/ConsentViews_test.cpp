// The three consent views and the advertising identifier service over the simulated bridge classes:
// the legal view and its rule sets, the platform's location, the age check and its analytics, the
// advertising identifier's cache, and the hand-over of every answer from the platform thread.
#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/PrivacyClasses.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AdvertisingIdentifierConsentView.h"
#include "sdk/privacy/AndroidAdvertisingIdService.h"
#include "sdk/privacy/AndroidUserAgeRangeNativeProxy.h"
#include "sdk/privacy/ConsentConfigNode.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/UserAgeRangeConfigNode.h"
#include "sdk/privacy/UserAgeRangeConsentView.h"
#include "sdk/privacy/UsercentricsConfigNode.h"
#include "sdk/privacy/UsercentricsConsentView.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Privacy {
namespace {

using ::Engine::Android::JavaCallKind;
using ::Engine::Android::JavaValue;
using ::Engine::Android::PlatformThread;
using ::Engine::Android::SimulatedAdvertisingId;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedUsercentrics;
using ::Engine::Android::SimulatedUserAgeRange;
using ::testing::ElementsAre;
using Utility::ThreadUtility;
using Usercentrics::UsercentricsConsentView;
using Usercentrics::UsercentricsLocalization;
using UserAgeRange::UserAgeRangeConsentView;

// Firebase analytics as the age view reports to it; each event with the thread it came on.
class RecordingFirebase : public Firebase::IFirebaseService {
public:
    // One text per event: the name, then " key=value" for each parameter, such as
    // "age_compliance_granted reason=checked".
    std::vector<std::string> events;
    // Sticky: a single event off the main thread turns it false for good, so one check after many
    // events covers them all.
    bool allOnMainThread = true;
    // Borrowed from the test that sets it, which can put its own entries in between and so see
    // their order relative to the events. Null leaves the events in the list above only.
    std::vector<std::string>* journal = nullptr;

    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    void SetUserPropertyString(const std::string&, const std::optional<std::string>&) override {}
    // The overloads without parameters go through the full one, so every event is recorded in the
    // same way.
    void LogEvent(const std::string& eventName) override { LogEvent(eventName, {}); }
    // Nothing is filtered here: a name logged twice this way is recorded twice, so a repeat shows
    // up in a test's expectations.
    void LogEventOnce(const std::string& eventName) override { LogEvent(eventName, {}); }
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    std::optional<std::string> AppInstanceId() const override { return std::nullopt; }
    void SetAppInstanceId(std::optional<std::string>) override {}
    // Parameters have to hold a std::string. For any other type std::any_cast throws, so a change
    // of parameter type cannot go unnoticed.
    void LogEvent(const std::string& eventName, const Firebase::EventParameters& parameters) override {
        allOnMainThread = allOnMainThread && ThreadUtility::IsMainThread();
        std::string text = eventName;
        for (const auto& [key, value] : parameters) text += " " + key + "=" + std::any_cast<std::string>(value);
        events.push_back(text);
        // The journal gets the name without parameters, because it is there to compare order, not
        // content.
        if (journal) journal->push_back("event " + eventName);
    }
};

// The views with the SDK's configuration in memory and the services they reach through Core: the
// advertising identifier service over its simulated class and a recording Firebase.
class ConsentViewsTest : public ::testing::Test {
protected:
    // Puts the process-wide state back to a known start before the services are created, then
    // hands those services to Core, where the views find them.
    void SetUp() override {
        RegisterPrivacyTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        // The thread running the test counts as the main thread from here on; the checks on where
        // events and status changes arrive compare against it.
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        // An empty configuration leaves each node at its defaults. Tests that need other values
        // call Configure again.
        Configure("{}");
        advertisingId_ = std::make_shared<AdvertisingId::Android::AndroidAdvertisingIdService>();
        firebase_ = std::make_shared<RecordingFirebase>();
        // The fixture keeps its own pointers to the instances given to Core, so a test can inspect
        // the very objects the views use.
        Core::SetServices({advertisingId_, firebase_});
    }
    void TearDown() override {
        // Answers the platform still owes are dropped before the test's frames go.
        SimulatedClasses::Reset();
        // The location, the running age check and its proxy keep static state. Without these
        // resets the first test's country would decide the regulation in the next one.
        UsercentricsLocalization::ResetForTests();
        UserAgeRangeConsentView::ResetForTests();
        UserAgeRange::Android::AndroidUserAgeRangeNativeProxy::ResetForTests();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
    }

    // Builds a new Config from the text instead of merging into the current one, so keys given by
    // an earlier call do not carry over. The text has to be valid JSON.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }
    // Frames until the task ends, the platform thread delivering what is due after each.
    template <class T>
    T Await(::Engine::Task<T> task) {
        // A wait that runs out is recorded as a failure but does not end the test, so GetResult is
        // still called afterwards.
        EXPECT_TRUE(host_.StepUntil(
            [&task] {
                // Flushing inside the condition means that the task is looked at only after due
                // platform work has been delivered. A test that waits without Await has to flush
                // for itself.
                PlatformThread::Flush();
                return task.IsCompleted();
            },
            30));
        return task.GetResult();
    }
    static std::vector<::Engine::Android::JavaCall> PlatformCalls(const std::string& method) {
        return SimulatedClasses::CallsTo(SimulatedUsercentrics::ClassName, method);
    }
    // Writes each consent as type, service identifier, status and flags. An empty identifier
    // leaves two spaces in a row, as in "AgeCompliance  Granted None". A result without consents
    // and one with an empty list both give an empty vector, so a test that cares about the
    // difference has to look at Consents() itself.
    static std::vector<std::string> Texts(const ConsentViewResult& result) {
        std::vector<std::string> texts;
        if (result.Consents())
            for (const auto& c : *result.Consents())
                texts.push_back(ToString(c.Type()) + " " + c.ServiceIdentifier() + " " + ToString(c.Status()) + " " +
                                ToString(c.ContextFlags()));
        return texts;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<AdvertisingId::Android::AndroidAdvertisingIdService> advertisingId_;
    std::shared_ptr<RecordingFirebase> firebase_;
};

// ---- legal view ----

TEST_F(ConsentViewsTest, ThePlatformsConsentAnswerBecomesOneLegalConsentPerTemplate) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // none: the platform reports a failure
        std::string failure;
        std::vector<std::string> consents;
        std::string error;  // "*": the reader's own text
    };
    // A template without a status counts as denied. An empty list is still a successful answer,
    // while unreadable text and a reported failure both end in an error. A failure with an empty
    // message gets a fixed text, so the error is not empty and the result cannot pass for a
    // success.
    for (
        const Case& c : {
            Case{
                "two templates",
                R"({"consents":[{"templateId":"A","status":true},{"templateId":"B","status":false}],"shouldCollectConsent":false})",
                "",
                {"Legal A Granted None", "Legal B Denied None"},
                ""},
            Case{"no status",
                 R"({"consents":[{"templateId":"A"}],"shouldCollectConsent":false})",
                 "",
                 {"Legal A Denied None"},
                 ""},
            Case{"nothing decided", R"({"consents":[],"shouldCollectConsent":true})", "", {}, ""},
            Case{"unreadable", "Service Unavailable", "", {}, "*"},
            Case{"failed", std::nullopt, "no network", {}, "no network"},
            Case{"failed without a message",
                 std::nullopt,
                 "",
                 {},
                 "Usercentrics reported a failure of the consent view without a message."},
        }) {
        SCOPED_TRACE(c.name);
        // The simulated answer has to be in place before Show is called, as the request made there
        // is what it answers.
        if (c.answer)
            SimulatedUsercentrics::SetConsentAnswer(*c.answer);
        else
            SimulatedUsercentrics::SetConsentFailure(c.failure);
        const auto view = std::make_shared<UsercentricsConsentView>();
        const auto result = Await(view->Show());
        if (c.error == "*")
            EXPECT_FALSE(result.Error().empty());
        else
            EXPECT_EQ(result.Error(), c.error);
        EXPECT_EQ(Texts(result), c.consents);
        // Separates "nothing decided" from the failures: both have no texts, but only the former
        // has a consent list, an empty one.
        EXPECT_EQ(result.Consents().has_value(), c.error.empty());
    }
}

TEST_F(ConsentViewsTest, TheFirstLayerGetsTheConfiguredLayoutAndAViewShowsOneLayerAtATime) {
    Configure(R"({"usercentrics":{"shouldPauseEngine":false,"popupLayout":"CenterPopup","forcePopupDisplay":true}})");
    const auto view = std::make_shared<UsercentricsConsentView>();
    // Deliberately not awaited, so that the view is still showing when the next requests come in.
    auto first = view->Show();
    // The argument is evaluated before Await steps a frame, so this Show is made while the first
    // is still open.
    const auto busy = Await(view->Show());
    EXPECT_EQ(busy.Error(), "Unable to show Usercentrics consent view: another view is already showing.");
    // The management request treats a busy view differently from Show: it succeeds without
    // consents instead of returning an error.
    const auto busyManagement = Await(view->ShowLegalConsentManagement());
    EXPECT_TRUE(busyManagement.IsSuccessful());
    EXPECT_FALSE(busyManagement.Consents());
    EXPECT_TRUE(Await(first).IsSuccessful());

    // Three requests were made but only the first may reach the platform; the refused ones end
    // inside the view.
    const auto calls = PlatformCalls("showFirstLayerIfNeeded");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 4u);
    // Positions 1 to 3 carry the pause setting, the layout and the forced display. The configured
    // name "CenterPopup" crosses the bridge as the number 3, so a renumbered layout would show up
    // here.
    EXPECT_EQ(calls[0].args[1], JavaValue(false));
    EXPECT_EQ(calls[0].args[2], JavaValue(std::int32_t{3}));
    EXPECT_EQ(calls[0].args[3], JavaValue(true));
    // The second layer answers through the same listener kind.
    EXPECT_TRUE(Await(view->ShowLegalConsentManagement()).IsSuccessful());
    ASSERT_EQ(PlatformCalls("showSecondLayer").size(), 1u);
    EXPECT_EQ(PlatformCalls("showSecondLayer")[0].args[1], JavaValue(false));
}

TEST_F(ConsentViewsTest, ChildProtectionSwitchesThePlatformsRuleSet) {
    struct Case {
        const char* name;
        bool underChildProtection;
        // Has the same effect as child protection in this table: the platform is asked whether an
        // alternative rule set is active, and no reinitialize is made.
        bool generalRegardlessOfAge;
        // What the simulated platform reports when asked. Only true leads to resetRuleSet; with
        // false the question is the only call.
        bool alternativeActive;
        std::vector<std::string> calls;
    };
    for (const Case& c : {
             Case{"general audience", false, false, false, {"reinitialize"}},
             Case{"protected, default rules", true, false, false, {"usingAlternativeRuleSet"}},
             Case{"protected, other rules", true, false, true, {"usingAlternativeRuleSet", "resetRuleSet"}},
             Case{"general regardless of age", false, true, true, {"usingAlternativeRuleSet", "resetRuleSet"}},
         }) {
        SCOPED_TRACE(c.name);
        Configure(std::string(R"({"usercentrics":{"useGeneralRuleSetRegardlessOfAge":)") +
                  (c.generalRegardlessOfAge ? "true" : "false") + "}}");
        SimulatedUsercentrics::SetUsingAlternativeRuleSet(c.alternativeActive);
        // Each case compares the full list of calls, so those of the case before have to go first.
        SimulatedClasses::ClearCalls();
        std::make_shared<UsercentricsConsentView>()->SetUserUnderChildProtection(c.underChildProtection);
        std::vector<std::string> made;
        // Only instance calls enter the comparison; calls of other kinds to the class are passed
        // over. The order counts too: the question has to come before the reset.
        for (const auto& call : SimulatedClasses::CallsTo(SimulatedUsercentrics::ClassName))
            if (call.kind == JavaCallKind::Instance) made.push_back(call.member);
        EXPECT_EQ(made, c.calls);
    }
    // The general rule set is asked for even when it has no id.
    EXPECT_EQ(PlatformCalls("reinitialize").size(), 0u);
    Configure("{}");
    std::make_shared<UsercentricsConsentView>()->SetUserUnderChildProtection(false);
    ASSERT_EQ(PlatformCalls("reinitialize").size(), 1u);
    EXPECT_EQ(PlatformCalls("reinitialize")[0].args, std::vector<JavaValue>{JavaValue("")});
}

// ---- location ----

TEST_F(ConsentViewsTest, TheLocationIsAskedOnceAndKeptForTheProcessAFailureToo) {
    SimulatedUsercentrics::SetLocation("DE", "DEBY");
    auto first = UsercentricsLocalization::GetCountryAndRegion();
    const auto second = UsercentricsLocalization::GetCountryAndRegion();
    // No frame has been stepped yet, so the refusal has to be there when the call returns. A
    // second request does not join the first, unlike one for the advertising identifier.
    ASSERT_TRUE(second.IsCompleted()) << "the second request fails at once";
    EXPECT_EQ(second.Result().error, "Unable to get Usercentrics status: another method is already obtaining status.");
    const auto answer = Await(first);
    EXPECT_EQ(answer.countryCode, "DE");
    EXPECT_EQ(answer.regionCode, "DEBY");
    // The platform would now say FR. Getting DE again shows that the answer came from the kept
    // value, and the call count of one confirms it.
    SimulatedUsercentrics::SetLocation("FR", "");
    const auto again = UsercentricsLocalization::GetCountryAndRegion();
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_EQ(again.Result().countryCode, "DE");
    EXPECT_EQ(PlatformCalls("checkCountryAndRegion").size(), 1u);

    // Forgets the kept answer, so the next request goes to the platform again.
    UsercentricsLocalization::ResetForTests();
    SimulatedUsercentrics::SetLocationFailure("offline");
    EXPECT_EQ(Await(UsercentricsLocalization::GetCountryAndRegion()).error, "offline");
    // The platform could answer now, but the kept failure is returned: there is no second try
    // within the process. Hence two calls in total, one for DE and one for "offline".
    SimulatedUsercentrics::SetLocation("FR", "");
    EXPECT_EQ(Await(UsercentricsLocalization::GetCountryAndRegion()).error, "offline");
    EXPECT_EQ(PlatformCalls("checkCountryAndRegion").size(), 2u);
}

// ---- age compliance ----

TEST_F(ConsentViewsTest, TheAgeCheckAppliesTheRegulationOfTheUsersPlace) {
    struct Case {
        const char* name;
        std::string country, region;
        // The platform's answer as text, matched with its case: "Granted" is known, "granted" is
        // not.
        std::string answer;
        std::string consent;
        std::optional<std::int32_t> askedAge;  // none: the platform is not asked
        // An unrecognised answer gives the same consent as "Unknown" but logs no event, so only
        // this list tells the two apart.
        std::vector<std::string> events;
    };
    // The regulations are the node's defaults, as the configuration is empty: BR asks for 18 and
    // US/USTX for 13. USCA and an empty country match no rule, so consent is granted without
    // asking, although the answer set up is "Denied". "Declined" depends on the rule: at 13 it is
    // granted, at 18 denied with NoStrictAgeSignal. A plain "Denied" carries no flag.
    for (const Case& c : {
             Case{"lower-case country",
                  "br",
                  "",
                  "Granted",
                  "AgeCompliance  Granted None",
                  18,
                  {"age_compliance_granted reason=checked"}},
             Case{"unregulated region", "US", "USCA", "Denied", "AgeCompliance  Granted None", std::nullopt, {}},
             Case{"declined, general audience",
                  "US",
                  "USTX",
                  "Declined",
                  "AgeCompliance  Granted None",
                  13,
                  {"age_compliance_declined reason=checked"}},
             Case{"declined, under age",
                  "BR",
                  "",
                  "Declined",
                  "AgeCompliance  Denied NoStrictAgeSignal",
                  18,
                  {"age_compliance_declined reason=checked"}},
             Case{"denied",
                  "BR",
                  "",
                  "Denied",
                  "AgeCompliance  Denied None",
                  18,
                  {"age_compliance_denied reason=checked"}},
             Case{"unknown",
                  "BR",
                  "",
                  "Unknown",
                  "AgeCompliance  Denied NoStrictAgeSignal",
                  18,
                  {"age_compliance_unknown reason=checked"}},
             Case{"wrong case", "BR", "", "granted", "AgeCompliance  Denied NoStrictAgeSignal", 18, {}},
             Case{"no country", "", "", "Denied", "AgeCompliance  Granted None", std::nullopt, {}},
         }) {
        SCOPED_TRACE(c.name);
        // The location is kept for the process, so without this every case would run with the
        // first one's country.
        UsercentricsLocalization::ResetForTests();
        SimulatedUsercentrics::SetLocation(c.country, c.region);
        // The second argument is the reason, which comes back as reason=checked in the event.
        SimulatedUserAgeRange::SetAnswer(c.answer, "checked");
        SimulatedClasses::ClearCalls();
        firebase_->events.clear();
        const auto result = Await(std::make_shared<UserAgeRangeConsentView>()->Show());
        EXPECT_EQ(Texts(result), std::vector<std::string>{c.consent});
        const auto asked = SimulatedClasses::CallsTo(SimulatedUserAgeRange::ClassName, "getAgeSignal");
        // An assertion that ends the test on a mismatch, because the first element is read right
        // below.
        ASSERT_EQ(asked.size(), c.askedAge ? 1u : 0u);
        if (c.askedAge) {
            EXPECT_EQ(asked[0].args[0], JavaValue(*c.askedAge));
        }
        EXPECT_EQ(firebase_->events, c.events);
    }
    // Checked once after the loop: the flag remembers a wrong thread from any of the cases.
    EXPECT_TRUE(firebase_->allOnMainThread);
}

TEST_F(ConsentViewsTest, OneAgeCheckRunsAtATimeAndALocationFailureIsTheViewsError) {
    SimulatedUsercentrics::SetLocation("BR", "");
    // Keeps the age answer back for a while, so that there is a time in which a second check can
    // collide with the first.
    SimulatedUserAgeRange::SetAnswerDelay(3);
    auto first = std::make_shared<UserAgeRangeConsentView>()->Show();
    // The regulation depends on the location, so that is obtained first. Waiting for IsChecking
    // gets past this stage, and the second Show then meets the rule for age checks, not the one
    // for location requests.
    EXPECT_TRUE(host_.StepUntil(
        [] {
            PlatformThread::Flush();
            return UserAgeRangeConsentView::IsChecking();
        },
        10));
    const auto second = Await(std::make_shared<UserAgeRangeConsentView>()->Show());
    EXPECT_EQ(second.Error(), "Unable to check user age: another method is already checking it.");
    EXPECT_TRUE(Await(first).IsSuccessful());
    // The mark has to be cleared when the check ends, or every later view would be refused.
    EXPECT_FALSE(UserAgeRangeConsentView::IsChecking());

    // Needed because BR is still kept from the first half and the failure would never be asked
    // for.
    UsercentricsLocalization::ResetForTests();
    SimulatedUsercentrics::SetLocationFailure("offline");
    EXPECT_EQ(Await(std::make_shared<UserAgeRangeConsentView>()->Show()).Error(), "offline");
}

TEST_F(ConsentViewsTest, AnAgeAnswerIsReportedBeforeTheCheckLearnsItAndAlsoWhenNoCheckWaits) {
    std::vector<std::string> journal;
    // The event and the callback write into the same list, which makes their order visible.
    firebase_->journal = &journal;
    UserAgeRange::Android::AndroidUserAgeRangeNativeProxy proxy;
    proxy.CheckAgeRange(18, [&journal](UserAgeRange::UserAgeRangeResult) { journal.push_back("check learns"); });
    // The wait ends as soon as the journal has an entry, and the expectation wants both. The
    // callback therefore has to follow the event without another frame in between.
    host_.StepUntil([&journal] {
        PlatformThread::Flush();
        return !journal.empty();
    });
    EXPECT_THAT(journal, ElementsAre("event age_compliance_granted", "check learns"));

    UserAgeRange::Android::AndroidUserAgeRangeNativeProxy::ResetForTests();
    journal.clear();
    // Calls the static entry point directly with no check registered. The event is still logged,
    // and the exact match below shows that the earlier callback is not run again.
    UserAgeRange::Android::AndroidUserAgeRangeNativeProxy::OnUserAgeRangeCallback("Denied", "");
    EXPECT_THAT(journal, ElementsAre("event age_compliance_denied"));
}

TEST(UserAgeRangeConfigNodeValidation, DropsRulesWithoutCountryNormalisesCodesAndSortsOnlyWithoutThePredefinedSetUp) {
    using namespace UserAgeRange::Configuration;
    UserAgeRangeConfigNode node;
    // Two arguments make a rule for a whole country, three add a region.
    node.regulations = {UserAgeRangeRegulation(" us ", 13), UserAgeRangeRegulation("  ", 16),
                        UserAgeRangeRegulation("br", " sp ", 18), UserAgeRangeRegulation("US", "ustx", 13)};
    // False goes with input that had to be repaired. The node is changed in place: the rule with
    // the blank country is gone, the other codes are trimmed and in upper case.
    EXPECT_FALSE(node.Validate());
    std::vector<std::string> codes;
    for (const auto& rule : node.regulations) codes.push_back(rule.countryCode + "/" + rule.regionCode);
    // The predefined set-up is still on, so the rules keep the order in which they were given.
    EXPECT_THAT(codes, ElementsAre("US/", "BR/SP", "US/USTX"));
    node.usePredefinedSetup = false;
    // Called for its sorting; the result is not looked at. Countries are in order, and within one
    // country a rule with a region comes before the one without: US/USTX before US/, the reverse
    // of a plain text sort.
    node.Validate();
    codes.clear();
    for (const auto& rule : node.regulations) codes.push_back(rule.countryCode + "/" + rule.regionCode);
    EXPECT_THAT(codes, ElementsAre("BR/SP", "US/USTX", "US/"));
}

// ---- advertising identifier ----

TEST_F(ConsentViewsTest, TheAdvertisingIdentifierIsFetchedOncePerRequestAndCachedUntilItsStatusChanges) {
    std::vector<ConsentStatus> changes;
    bool changesOnMainThread = true;
    advertisingId_->ConsentStatusChanged().Add([&](ConsentStatus status) {
        changes.push_back(status);
        changesOnMainThread = changesOnMainThread && ThreadUtility::IsMainThread();
    });
    SimulatedAdvertisingId::SetAnswer(false, "first-id");
    auto one = advertisingId_->GetAdvertisingIdInfoAsync();
    // Made while the first request is open, so it joins that fetch: one platform call answers
    // both, and this task is complete once the first one is.
    auto two = advertisingId_->GetAdvertisingIdInfoAsync();
    const auto answer = Await(one);
    ASSERT_TRUE(two.IsCompleted());
    EXPECT_EQ(two.Result().Id, "first-id");
    EXPECT_TRUE(answer.IsSupported);
    EXPECT_EQ(answer.ConsentStatus, ConsentStatus::Granted);
    EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedAdvertisingId::ClassName, "fetchAdvertisingIdInfo").size(), 1u);
    // The first answer counts as a change too, since there was no status before it.
    EXPECT_THAT(changes, ElementsAre(ConsentStatus::Granted));

    // A new identifier with the same status goes to the caller only. Listeners are not told, and
    // the cache keeps "first-id". The error message travels along with a usable identifier.
    SimulatedAdvertisingId::SetAnswer(false, "second-id", "slow service");
    const auto same = Await(advertisingId_->GetAdvertisingIdInfoAsync());
    EXPECT_EQ(same.Id, "second-id");
    EXPECT_EQ(same.ErrorMessage, "slow service");
    EXPECT_THAT(changes, ElementsAre(ConsentStatus::Granted));
    EXPECT_EQ(advertisingId_->CachedAdvertisingIdInfo()->Id, "first-id");

    // True as the first argument yields Denied. The status differs from the cached one, so this
    // time the cache is updated and the listeners are told.
    SimulatedAdvertisingId::SetAnswer(true, "");
    EXPECT_EQ(Await(advertisingId_->GetAdvertisingIdInfoAsync()).ConsentStatus, ConsentStatus::Denied);
    EXPECT_THAT(changes, ElementsAre(ConsentStatus::Granted, ConsentStatus::Denied));
    EXPECT_EQ(advertisingId_->GetCachedConsentStatus(), ConsentStatus::Denied);
    EXPECT_TRUE(changesOnMainThread);

    // Listener calls came from the platform thread.
    const auto answers =
        SimulatedClasses::CallsTo(AdvertisingId::Android::AndroidAdvertisingIdNativeProxy::ListenerInterface);
    // Four requests but three answers, as the first two shared a fetch.
    ASSERT_EQ(answers.size(), 3u);
    // The answers arrive off the main thread while the change handler saw only the main thread, so
    // the service has to hand them over in between.
    for (const auto& call : answers) EXPECT_FALSE(call.onMainThread);
}

TEST_F(ConsentViewsTest, TheAdvertisingIdentifierViewDeniesAProtectedUserWithoutAsking) {
    AdvertisingIdentifierConsentView view;
    SimulatedAdvertisingId::SetAnswer(true, "");
    EXPECT_THAT(Texts(Await(view.Show())), ElementsAre("AdvertisingIdentifier  Denied None"));
    // The platform would now grant, so a denial after this can only come from the child protection
    // set on the view.
    SimulatedAdvertisingId::SetAnswer(false, "id");
    view.SetUserUnderChildProtection(true);
    // Removes the fetch made by the first Show; the check for no calls is about the second one
    // alone.
    SimulatedClasses::ClearCalls();
    EXPECT_THAT(Texts(Await(view.Show())), ElementsAre("AdvertisingIdentifier  Denied None"));
    EXPECT_TRUE(SimulatedClasses::CallsTo(SimulatedAdvertisingId::ClassName).empty());
    // Still the status from the first Show, as the protected one fetched nothing that could
    // replace it.
    EXPECT_EQ(advertisingId_->GetCachedConsentStatus(), ConsentStatus::Denied);
    // The request is refused through the returned task, already failed without a frame, and not by
    // throwing from the call.
    EXPECT_NE(view.ShowLegalConsentManagement().Exception(), nullptr);
}

TEST_F(ConsentViewsTest, AFetchThePlatformCannotTakeFailsItsCallersAndTheNextOneAsksAgain) {
    SimulatedClasses::SetAbsent(SimulatedAdvertisingId::ClassName);
    auto failed = advertisingId_->GetAdvertisingIdInfoAsync();
    // Two frames are enough for the failure to reach the task. Await is not used because it would
    // go on to GetResult, while the test looks at the stored exception.
    host_.Step(2);
    EXPECT_NE(failed.Exception(), nullptr);
    SimulatedClasses::SetAbsent(SimulatedAdvertisingId::ClassName, false);
    // A failed fetch must not stay registered as the open one, or this request would join it and
    // never reach the platform.
    EXPECT_EQ(Await(advertisingId_->GetAdvertisingIdInfoAsync()).ConsentStatus, ConsentStatus::Granted);
}

// ---- shipped configuration ----

TEST(ShippedConsentConfiguration, AsksTheThreeTypesAutomaticallyAndItsRuleSetsPassTheBuildChecks) {
    // There is no fixture here, so the types have to be registered before the configuration is
    // turned into nodes.
    RegisterPrivacyTypes();
    // Reads the configuration from the source tree; the build has to define TOLLMERE_SOURCE_DIR.
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json");
    // The parentheses around the first iterator are required: without them C++ would read the line
    // as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto config = std::make_shared<Config>(*Json::GetPropertyTreeFromJson(text));
    const auto consent = config->GetDeserializedPropertyTree<ConsentConfigNode>("consent");
    std::vector<std::string> entries;
    for (const auto& entry : consent->consentTypeViewConfigurations)
        entries.push_back(ToString(entry.consentType) + " " + entry.consentViewTypeName +
                          (entry.askForConsentAutomatically ? " auto" : ""));
    // The order of the entries is checked as well. The views are named by text, so renaming or
    // moving a view class means changing the configuration along with this list.
    EXPECT_THAT(entries, ElementsAre("AgeCompliance Vantorin.Privacy.UserAgeRange.UserAgeRangeConsentView auto",
                                     "Legal Vantorin.Privacy.Usercentrics.UsercentricsConsentView auto",
                                     "AdvertisingIdentifier Vantorin.Privacy.AdvertisingIdentifierConsentView auto"));
    const auto usercentrics =
        config->GetDeserializedPropertyTree<Usercentrics::Configuration::UsercentricsConfigNode>("usercentrics");
    EXPECT_TRUE(usercentrics->IsValid());
    EXPECT_TRUE(usercentrics->ValidatePrebuild().empty());
    // This section's key is the name of the node class, unlike the short keys of the other two.
    const auto age = config->GetDeserializedPropertyTree<UserAgeRange::Configuration::UserAgeRangeConfigNode>(
        "UserAgeRangeConfigNode");
    // An exact count: adding or removing a regulation in the configuration has to be matched here.
    EXPECT_EQ(age->regulations.size(), 2u);
}

}  // namespace
}  // namespace Vantorin::Privacy
