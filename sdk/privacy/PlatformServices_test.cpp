// Push messaging, game services with their bridge and panel, the store review flow and runtime
// permissions, each over its simulated app class.

#include "platform/android/AppServiceClasses.h"
#include "platform/android/BuiltInClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/RuntimePermissions.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidFirebaseMessagingService.h"
#include "sdk/privacy/AndroidGameServicesService.h"
#include "sdk/privacy/AndroidNativePermissionsService.h"
#include "sdk/privacy/AndroidRateMeService.h"
#include "sdk/privacy/GameServicesFoldout.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin {
namespace {

using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;
using ::Engine::Android::PermissionAnswer;
using ::Engine::Android::PlatformThread;
using ::Engine::Android::RuntimePermissions;
using ::Engine::Android::SimulatedBundle;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedDevice;
using ::Engine::Android::SimulatedFirebaseMessaging;
using ::Engine::Android::SimulatedGameServices;
using ::Engine::Android::SimulatedPermissionRequester;
using ::Engine::Android::SimulatedRateMe;
using Utility::ThreadUtility;
using Data = std::map<std::string, std::string>;

// Services over the simulated classes, on a fake clock, with the configuration the test gives.
class PlatformServicesTest : public ::testing::Test {
protected:
    // The core, the thread helper and the simulated classes are process-wide, so state left by an
    // earlier test is dropped before this one begins. The thread running the test is declared the
    // main one after the reset, and the IsMainThread checks in the tests rest on that. Tests that
    // need settings replace the empty configuration later.
    void SetUp() override {
        Privacy::RegisterPrivacyTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        Core::SetServices({});  // no start of the SDK on first use
        Configure("{}");
    }
    // Resets the same shared state again so nothing leaks into tests of other fixtures. The host
    // and the log capture need no reset, because GoogleTest builds a new fixture object for each
    // test.
    void TearDown() override {
        SimulatedClasses::Reset();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
    }

    // Replaces the whole configuration and merges nothing. The parse result is dereferenced at
    // once, so json must be valid; call this before creating a service that reads its settings.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }
    // Frames in which the platform thread delivers what is due and the main-thread queue is drained.
    void Frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            host_.Step();
            PlatformThread::Flush();
            // The queue is drained after the flush, so an answer the platform thread posts in this
            // round reaches its subscriber in the same round. That is why a single Frames(1) is
            // enough after DeliverMessage.
            ThreadUtility::InvokeAwaitingCallbacks();
        }
    }
    // Builds launch extras in which each value is typed as a Java String. An empty list gives an
    // empty bundle, not a null one, and the tests treat those as separate cases.
    static std::shared_ptr<SimulatedBundle> Extras(const std::vector<std::pair<std::string, std::string>>& entries) {
        auto bundle = std::make_shared<SimulatedBundle>();
        for (const auto& [key, value] : entries) bundle->Put(key, JavaKind::String, JavaValue(value));
        return bundle;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
};

// ---- push messaging ----

using Firebase::MessageData;
using Firebase::Android::AndroidFirebaseMessagingService;

// Records what the messaging service delivers, including deliveries without data, and whether each
// one came on the main thread.
class PushMessagingTest : public PlatformServicesTest {
protected:
    std::shared_ptr<AndroidFirebaseMessagingService> Start() {
        auto service = std::make_shared<AndroidFirebaseMessagingService>();
        // Subscribed before Initialize, because a launch notification is delivered during the
        // start and a later subscriber would miss it. The lambda holds this, so the service must
        // not outlive the fixture; the tests keep it in a local variable.
        service->MessageReceived().Add([this](const MessageData& data) {
            received_.push_back(data);
            // The flag is sticky: one delivery off the main thread turns it false for the rest of
            // the test.
            allOnMainThread_ = allOnMainThread_ && ThreadUtility::IsMainThread();
        });
        service->Initialize();
        return service;
    }
    std::vector<MessageData> received_;
    bool allOnMainThread_ = true;
};

TEST_F(PushMessagingTest, ALaunchNotificationIsDeliveredOnceWithOnlyItsPrellixEntries) {
    // The extras must be in place before Start, since they are read while the service starts.
    SimulatedDevice::SetIntentExtras(Extras({{"google.message_id", "m1"}, {"prellix.offer", "x"}, {"campaign", "y"}}));
    // Taken before the service exists, so the later comparison counts the service's own handle
    // along with any left open by reading the extras.
    const int handles = ::Engine::Android::JavaObject::LiveHandles();
    const auto service = Start();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0], MessageData(Data{{"prellix.offer", "x"}}));
    EXPECT_EQ(service->LastMessageData(), MessageData(Data{{"prellix.offer", "x"}}));
    // A second fetch finds the same intent still in place, yet the count stays at one, so a launch
    // notification is not raised twice.
    service->FetchMessages();
    EXPECT_EQ(received_.size(), 1u);
    EXPECT_EQ(::Engine::Android::JavaObject::LiveHandles(), handles + 1)
        << "only the service's class handle stays open";
    service->Deinitialize();
}

// Three ways for a launch to carry no message: data without a message id, a bundle without
// entries, and no bundle at all. A new service is made for each case, so nothing seen in one
// affects the next.
TEST_F(PushMessagingTest, LaunchExtrasWithoutAMessageIdOrWithoutEntriesRaiseNothing) {
    struct Case {
        const char* name;
        std::shared_ptr<SimulatedBundle> extras;
    };
    for (const Case& c :
         {Case{"no message id", Extras({{"prellix.offer", "x"}})}, Case{"empty", Extras({})}, Case{"null", nullptr}}) {
        SCOPED_TRACE(c.name);
        received_.clear();
        SimulatedDevice::SetIntentExtras(c.extras);
        const auto service = Start();
        EXPECT_TRUE(received_.empty());
        service->Deinitialize();
    }
    // The log is not cleared inside the loop, so this counts over all three cases: the line about
    // null extras appears once and the other two cases add none.
    EXPECT_EQ(log_.Count("Intent extras null"), 1);
}

// Messages that arrive while the app runs come as JSON, and the entries under data whose key
// begins with "prellix." are kept as text. The number 1 becomes "1", and a nested object becomes
// its compact JSON. The prefix alone counts as a key, while "prellix" without the dot does not.
// One null value discards the whole message data, not just that entry.
TEST_F(PushMessagingTest, ARunningMessageDeliversItsPrellixDataAsTextAndAnUnreadableOneDeliversNone) {
    struct Case {
        const char* name;
        std::string json;
        MessageData expected;
    };
    const std::vector<Case> cases{
        {"number and other key", R"({"data":{"prellix.a":1,"b":2}})", Data{{"prellix.a", "1"}}},
        {"the bare prefix", R"({"data":{"prellix.":"k","prellix":"no"}})", Data{{"prellix.", "k"}}},
        {"nested object", R"({"data":{"prellix.o":{"v":true}}})", Data{{"prellix.o", R"({"v":true})"}}},
        {"no data", R"({"notification":{}})", std::nullopt},
        {"data not an object", R"({"data":"text"})", std::nullopt},
        {"a null value", R"({"data":{"prellix.a":null}})", std::nullopt},
        {"cut text", R"({"data":{"prellix.a":1)", std::nullopt},
    };
    const auto service = Start();
    // Lets the answers to the start itself, such as the push token, arrive before the loop begins
    // to judge deliveries and log lines.
    Frames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are cleared per case, because the checks below expect one delivery and tie
        // the error line to this message alone.
        received_.clear();
        log_.Clear();
        SimulatedFirebaseMessaging::DeliverMessage(c.json);
        Frames(1);
        // An unreadable message still raises the event once. Subscribers get an empty MessageData
        // and must be ready for it.
        ASSERT_EQ(received_.size(), 1u);
        EXPECT_EQ(received_[0], c.expected);
        // The last message is replaced even by an unreadable one. After the nested object case,
        // the case without data leaves it empty and does not keep the earlier value.
        EXPECT_EQ(service->LastMessageData(), c.expected);
        // Compares the presence of the error line with the absence of data, so it checks both
        // directions: an unreadable message must log the error and a readable one must not.
        EXPECT_EQ(
            log_.Contains(::Engine::LogType::Error, "AndroidFirebaseMessagingNativeProxy Error while loading json\n"),
            !c.expected);
    }
    EXPECT_TRUE(allOnMainThread_);
    service->Deinitialize();
}

// The handlers are added after Start and still hear the outcome, because the token request is
// answered through the platform thread and the main-thread queue, which do not run until Frames is
// called.
TEST_F(PushMessagingTest, TheTokenArrivesOnTheMainThreadAndAFailedRequestKeepsIt) {
    const auto service = Start();
    int succeeded = 0, failed = 0;
    std::vector<std::string> tokens;
    service->InitializationSucceeded().Add([&succeeded] { ++succeeded; });
    service->InitializationFailed().Add([&failed] { ++failed; });
    service->TokenReceived().Add([&tokens](const std::string& token) {
        EXPECT_TRUE(ThreadUtility::IsMainThread());
        tokens.push_back(token);
    });
    // Initialize has returned, but no frame has run, so there is no token yet. Callers have to
    // cope with an empty PushToken or wait for TokenReceived.
    EXPECT_FALSE(service->PushToken());
    Frames();
    EXPECT_EQ(tokens, std::vector<std::string>{SimulatedFirebaseMessaging::DesktopToken});
    EXPECT_EQ(service->PushToken().value_or(""), SimulatedFirebaseMessaging::DesktopToken);
    EXPECT_EQ(succeeded, 1);

    // A later failed request, as the platform would answer a refresh.
    const auto listener =
        SimulatedClasses::CallsTo(SimulatedFirebaseMessaging::ClassName, "setProxy").at(0).args.at(0).AsObject();
    // Calls the listener that the service handed to setProxy during its start, by method name, as
    // the Java side would. The answer still needs a frame to reach InitializationFailed.
    PlatformThread::CallListener(listener, "TokenFetchFailed", {JavaValue("SERVICE_NOT_AVAILABLE")});
    Frames(1);
    EXPECT_EQ(failed, 1);
    // The failure raises the event and logs the reason, but the token received earlier stays
    // available. A failure does not mean that PushToken is empty.
    EXPECT_EQ(service->PushToken().value_or(""), SimulatedFirebaseMessaging::DesktopToken);
    EXPECT_EQ(log_.Count("AndroidFirebaseMessagingNativeProxy TokenFetchFailed 'SERVICE_NOT_AVAILABLE'."), 1);

    // Both methods are plain pass-throughs: one call on the service gives one call on the Java
    // class, under the names checked below.
    service->ClearMessages();
    service->ManualRegisterNotification();
    EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedFirebaseMessaging::ClassName, "clearNotifications").size(), 1u);
    EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedFirebaseMessaging::ClassName, "manualRegisterNotification").size(),
              1u);
    service->Deinitialize();
}

// The counterpart to the test above: with no earlier token to fall back on, the failure leaves
// PushToken empty. The failure is scripted before Start because the request is made during the
// start.
TEST_F(PushMessagingTest, AFailedFirstTokenRequestLeavesNoToken) {
    SimulatedFirebaseMessaging::SetTokenFailure("no play services");
    const auto service = Start();
    int failed = 0;
    service->InitializationFailed().Add([&failed] { ++failed; });
    Frames();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(service->PushToken());
    service->Deinitialize();
}

// The class is looked up in the constructor, so the exception comes before Initialize could be
// called. Code that creates this service has to handle the failure at that point.
TEST_F(PushMessagingTest, AnAppWithoutTheClassFailsWhenTheServiceIsMade) {
    SimulatedClasses::SetAbsent(SimulatedFirebaseMessaging::ClassName);
    EXPECT_THROW(AndroidFirebaseMessagingService(), ::Engine::Android::ClassNotFoundException);
}

// ---- game services ----

using GameServices::Android::AndroidGameServicesService;

// A template, not valid JSON until Start replaces the unquoted %MANUAL% mark with true or false.
// The duplicates are deliberate: "A" has two ids, and the first "Empty" entry has no id while the
// second has one, which together show that the first entry decides.
constexpr const char* GameServicesConfig = R"({"GameServices":{
    "manualAuthentication": %MANUAL%,
    "webClientId": "web-client",
    "androidAchievements": [{"Name":"A","Id":"idA"},{"Name":"A","Id":"idA2"},{"Name":"Empty","Id":""},{"Name":"Empty","Id":"late"},
                            {"Name":"B","Id":"idB"}],
    "androidLeaderboards": [{"Name":"Board","Id":"lb1"},{"Name":"NoId","Id":""}]}})";

// Runs the game services over the configuration above and records sign-in and achievement events
// in the order they are raised. Calls made on the simulated Java class are read back as text.
class GameServicesTest : public PlatformServicesTest {
protected:
    std::shared_ptr<AndroidGameServicesService> Start(bool manual) {
        std::string json = GameServicesConfig;
        // 8 is the length of %MANUAL%, counting both percent signs. It has to change together with
        // the mark, or the JSON will be damaged.
        json.replace(json.find("%MANUAL%"), 8, manual ? "true" : "false");
        Configure(json);
        auto service = std::make_shared<AndroidGameServicesService>();
        // Subscribed before Initialize so that the sign-in started by an automatic start is
        // recorded as well.
        service->LogInSuccessful().Add([this] { events_.push_back("LogInSuccessful"); });
        service->LogInFailed().Add([this] { events_.push_back("LogInFailed"); });
        service->GetAchievementsSuccessful().Add([this] { events_.push_back("GetAchievementsSuccessful"); });
        service->GetAchievementsFailed().Add([this] { events_.push_back("GetAchievementsFailed"); });
        service->Initialize();
        return service;
    }
    // Returns the recorded calls of one method as text, arguments and Java types included, so an
    // expectation can compare a whole call at once. The class name is a parameter because the
    // service may run on the fallback class.
    static std::vector<std::string> Calls(const char* method,
                                          const char* className = SimulatedGameServices::DefaultClassName) {
        std::vector<std::string> texts;
        for (const auto& call : SimulatedClasses::CallsTo(className, method)) texts.push_back(call.ToString());
        return texts;
    }
    // Puts the default class name in front of an expected call. It does not fit calls made on the
    // fallback class.
    static std::string Call(const std::string& text) {
        return std::string(SimulatedGameServices::DefaultClassName) + "." + text;
    }

    // Keeps growing across services started in the same test, so loops clear it before each case.
    std::vector<std::string> events_;
};

// Game code uses configured names, and the service turns them into platform ids. A name that is
// unknown, or whose first entry has an empty id, makes no platform call and throws nothing.
TEST_F(GameServicesTest, NamesMapToTheFirstEntrysIdAndUnconfiguredOrEmptyIdsDoNothing) {
    const auto service = Start(true);
    // Drops the calls made during the start, so the checks below see just those caused by the
    // test.
    SimulatedClasses::ClearCalls();
    // "Missing" is not configured at all, "NoId" is a leaderboard with an empty id, and "Empty"
    // has a usable id in its second entry that is not reached. Each name goes through both the
    // achievement and the leaderboard methods.
    for (const char* name : {"Missing", "Empty", "NoId"}) {
        SCOPED_TRACE(name);
        service->ReportAchievement(name, 100.0f);
        service->ReportScore(5, name);
        service->ShowLeaderboard(name);
        service->GetWorldRank(name);
        EXPECT_FALSE(service->IsAchievementReached(name));
    }
    for (const char* method : {"ReportAchievement", "ReportScore", "ShowLeaderboard", "GetWorldRank"})
        EXPECT_TRUE(Calls(method).empty()) << method;

    // "A" is configured with idA and then idA2, and the recorded call shows idA. The progress of
    // 50 is passed on unchanged as a float.
    service->ReportAchievement("A", 50.0f);
    service->ReportScore(7, "Board");
    service->ShowLeaderboard("Board");
    service->GetWorldRank("Board");
    // The time scope does not appear in the Java call: ShowLeaderboards is recorded without
    // arguments.
    service->ShowLeaderboards(GameServices::TimeScope::Week);
    EXPECT_EQ(Calls("ReportAchievement"),
              std::vector<std::string>{Call("ReportAchievement(String \"idA\", float 50.0)")});
    EXPECT_EQ(Calls("ReportScore"), std::vector<std::string>{Call("ReportScore(int 7, String \"lb1\")")});
    EXPECT_EQ(Calls("ShowLeaderboard"), std::vector<std::string>{Call("ShowLeaderboard(String \"lb1\")")});
    EXPECT_EQ(Calls("GetWorldRank"), std::vector<std::string>{Call("GetWorldRank(String \"lb1\")")});
    EXPECT_EQ(Calls("ShowLeaderboards"), std::vector<std::string>{Call("ShowLeaderboards()")});
    // The log line carries the configured name Board and not the id lb1 that is sent to the
    // platform.
    EXPECT_EQ(log_.Count("AndroidGameServicesService GetWorldRank LeaderboardId: Board."), 1);
    service->Deinitialize();
}

// The service keeps its own set of unlocked achievements. A report changes it at once and a
// successful refresh replaces it, so IsAchievementReached answers from that set without asking the
// platform.
TEST_F(GameServicesTest, TheUnlockedSetFollowsTheLastReportAndTheLastSuccessfulRefresh) {
    const auto service = Start(false);
    Frames();
    service->ReportAchievement("A", 100.0f);
    EXPECT_TRUE(service->IsAchievementReached("A"));
    // The threshold is the full 100: 99.9 counts as not reached and also takes back the earlier
    // unlock, since the latest report decides.
    service->ReportAchievement("A", 99.9f);
    EXPECT_FALSE(service->IsAchievementReached("A")) << "whatever the platform keeps";

    struct Case {
        const char* name;
        bool success;
        std::optional<std::vector<std::string>> ids;
        bool reachedA, reachedB;
        const char* event;
    };
    // The cases build on one another. The first refresh leaves just idB, so A is false and B is
    // true. The failed one brings idA but changes nothing. The last succeeds without an array and
    // empties the set, so both are false. Reordering them changes the expected values.
    const std::vector<Case> cases{
        {"ids with an empty one", true, std::vector<std::string>{"", "idB"}, false, true, "GetAchievementsSuccessful"},
        {"a failure keeps the set", false, std::vector<std::string>{"idA"}, false, true, "GetAchievementsFailed"},
        {"a null array empties it", true, std::nullopt, false, false, "GetAchievementsSuccessful"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        // Scripted before the request, since the answer is produced while the frames below run.
        SimulatedGameServices::ScriptAchievementsAnswer(c.success, c.ids);
        service->GetAchievements();
        Frames();
        EXPECT_EQ(events_, std::vector<std::string>{c.event});
        EXPECT_EQ(service->IsAchievementReached("A"), c.reachedA);
        EXPECT_EQ(service->IsAchievementReached("B"), c.reachedB);
    }
    // B is set again first, so the reset has something to clear. The set is empty right after
    // ResetAchievements, with no frame needed.
    service->ReportAchievement("B", 100.0f);
    service->ResetAchievements();
    EXPECT_FALSE(service->IsAchievementReached("B"));
    service->Deinitialize();
}

// With manual authentication the start initializes the Java class but does not sign in, even after
// several frames. Calls that need a player then finish on the spot with a failure event, a default
// value or no effect, so callers are not left waiting.
TEST_F(GameServicesTest, SignedOutTheServiceAnswersAtOnceWithItsDefaultsAndStartsNoSignInByItself) {
    const auto service = Start(true);
    Frames();
    EXPECT_TRUE(Calls("Authenticate").empty());
    EXPECT_EQ(Calls("Initialize"), std::vector<std::string>{Call("Initialize(String \"web-client\")")});
    service->GetAchievements();
    // No frame has run since the request, so the failure was raised inside GetAchievements itself.
    // A caller has to subscribe before it asks.
    EXPECT_EQ(events_, std::vector<std::string>{"GetAchievementsFailed"});
    service->ShowAchievements();
    // Unlike GetAchievements, ShowAchievements raises no event when signed out, so the count stays
    // at one and the Java class is not called.
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_TRUE(Calls("ShowAchievements").empty());
    std::vector<std::string> codes;
    service->RequestServerSideAccess(false, [&codes](const std::string& code) { codes.push_back(code); });
    // The callback runs inside the call when nobody is signed in. Code that passes one must not
    // assume it runs later.
    EXPECT_EQ(codes, std::vector<std::string>{""});
    EXPECT_EQ(service->DisplayName(), "no_name");
    EXPECT_EQ(service->PlayerID(), "no_id");

    events_.clear();
    service->LogIn();
    Frames();
    EXPECT_EQ(events_, std::vector<std::string>{"LogInSuccessful"});
    // Compares the text just up to the first argument, which shows that LogIn passes true. The
    // remaining arguments are left unchecked.
    EXPECT_EQ(Calls("Authenticate").at(0).substr(0, Call("Authenticate(boolean true").size()),
              Call("Authenticate(boolean true"));
    EXPECT_EQ(service->DisplayName(), SimulatedGameServices::DesktopPlayerName);
    EXPECT_EQ(service->PlayerID(), SimulatedGameServices::DesktopPlayerId);
    EXPECT_EQ(
        log_.Count(std::string("AndroidGameServicesService OnGameServiceLogin success:True displayName:") +
                   SimulatedGameServices::DesktopPlayerName + " playerId:" + SimulatedGameServices::DesktopPlayerId),
        1);

    // Being signed in does not guarantee player data: once it is taken away, the getters return
    // the same defaults as before the sign-in. They read the current values and do not hold on to
    // those from the sign-in.
    SimulatedGameServices::SetPlayer(std::nullopt, "");
    EXPECT_EQ(service->DisplayName(), "no_name");
    EXPECT_EQ(service->PlayerID(), "no_id");
    service->Deinitialize();
}

// A refused sign-in and one that throws in Java both end in a single LogInFailed, and the
// exception does not reach the caller of LogIn. If the platform never answers, no event comes at
// all, so a screen should not wait for one without a way out.
TEST_F(GameServicesTest, SignInOutcomesRaiseTheirEventAndAThrowingInteractiveSignInIsReported) {
    struct Case {
        const char* name;
        SimulatedGameServices::SignIn outcome;
        std::vector<std::string> events;
    };
    using SignIn = SimulatedGameServices::SignIn;
    for (const Case& c : {Case{"fails", SignIn::Fail, {"LogInFailed"}}, Case{"throws", SignIn::Throw, {"LogInFailed"}},
                          Case{"never answers", SignIn::NoAnswer, {}}}) {
        SCOPED_TRACE(c.name);
        events_.clear();
        log_.Clear();
        const auto service = Start(true);
        // It can be scripted after Start because manual authentication makes no sign-in of its
        // own. With an automatic start the first attempt would already have been made.
        SimulatedGameServices::ScriptSignIn(true, c.outcome);
        service->LogIn();
        Frames();
        EXPECT_EQ(events_, c.events);
        // The warning with the Java exception is the one sign that tells a throw from an ordinary
        // refusal, so it must be present for Throw and absent for the other outcomes.
        EXPECT_EQ(
            log_.Contains(
                ::Engine::LogType::Warning,
                "AndroidGameServicesService Login Error: java.lang.IllegalStateException: sign-in is not available"),
            c.outcome == SignIn::Throw);
        service->Deinitialize();
    }
}

// The service holds one pending callback for server-side access. The second request, made before
// any frame runs, takes the place of the first, whose callback is dropped without notice. Callers
// that need both answers must wait for one before asking again.
TEST_F(GameServicesTest, OnlyTheLastServerSideRequestBeforeTheAnswerIsCalledBackOnce) {
    const auto service = Start(false);
    Frames();
    std::vector<std::string> calls;
    service->RequestServerSideAccess(false, [&calls](const std::string& code) { calls.push_back("first " + code); });
    service->RequestServerSideAccess(true, [&calls](const std::string& code) { calls.push_back("second " + code); });
    Frames();
    EXPECT_EQ(calls, std::vector<std::string>{std::string("second ") + SimulatedGameServices::DesktopAuthCode});
    service->Deinitialize();
}

// The bridge depends on a Java class that is looked up under two names and on a listener
// interface. Each block takes away a different piece and checks that the service keeps working as
// far as it can and reports the gap a single time, however many calls run into it.
TEST_F(GameServicesTest, TheBridgeFindsTheFallbackClassAndReportsEachMissingPieceOnce) {
    using Presence = SimulatedGameServices::ClassPresence;
    {
        SCOPED_TRACE("neither class");
        SimulatedGameServices::SetClassPresence(Presence::Absent);
        const auto service = Start(false);
        service->LogIn();
        service->ReportAchievement("A", 100.0f);
        EXPECT_FALSE(service->IsLoggedIn());
        Frames();
        EXPECT_TRUE(events_.empty());
        // Start, LogIn, ReportAchievement and IsLoggedIn all ran without the class, yet one error
        // is expected. The text lists both names in the order tried, and the exception is the one
        // for the second name.
        const auto lines = log_.messages(::Engine::LogType::Error);
        const std::string missing =
            "GS bridge native class missing from APK/AAB. Tried: com.vantorin.gameServices.ZqmGameServices, "
            "com.vantorin.gameservices.ZqmGameServices\njava.lang.ClassNotFoundException: "
            "com.vantorin.gameservices.ZqmGameServices";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), missing), 1);
        service->Deinitialize();
    }
    {
        SCOPED_TRACE("only the fallback");
        SimulatedClasses::ClearCalls();
        SimulatedGameServices::SetClassPresence(Presence::Fallback);
        events_.clear();
        const auto service = Start(false);
        Frames();
        // An automatic start signs in by itself, this time through the fallback class, which is
        // why the calls are read with that class name below.
        EXPECT_EQ(events_, std::vector<std::string>{"LogInSuccessful"});
        EXPECT_EQ(Calls("Authenticate", SimulatedGameServices::FallbackClassName).size(), 1u);
        service->Deinitialize();
    }
    {
        SCOPED_TRACE("no listener interface");
        SimulatedClasses::ClearCalls();
        SimulatedGameServices::SetClassPresence(Presence::Default);
        SimulatedGameServices::SetListenerInterfacePresent(false);
        // Marks the player as signed in, so the missing GetAchievements call below cannot be
        // explained by the early exit for signed-out players.
        SimulatedGameServices::SetSignedIn(true);
        log_.Clear();
        events_.clear();
        const auto service = Start(false);
        service->LogIn();
        service->GetAchievements();
        service->ReportAchievement("A", 100.0f);
        Frames();
        EXPECT_TRUE(Calls("Authenticate").empty());
        EXPECT_TRUE(Calls("GetAchievements").empty());
        // Reporting needs no answer and so no listener, and it still reaches the Java class.
        // Authenticate and GetAchievements pass a listener and are skipped without it.
        EXPECT_EQ(Calls("ReportAchievement").size(), 1u);
        const auto lines = log_.messages(::Engine::LogType::Error);
        // Matches the start of the line and not the whole of it, because text from the exception
        // follows the line break. rfind with position 0 can match just at the beginning.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.rfind(
                                               "GS bridge proxy class missing from APK/AAB: "
                                               "com.vantorin.gameServices.ZqmGameServicesProxy\n",
                                               0) == 0;
                                }),
                  1);
        service->Deinitialize();
    }
}

// Covers the tester panel from signed out to signed in. It finds the service through Core, so the
// service has to be set there before the panel is filled.
TEST_F(GameServicesTest, ThePanelFollowsSignInAndSetsAchievements) {
    const auto service = Start(true);
    Core::SetServices({service});
    GameServices::GameServicesFoldout panel;
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    // Filled a second time on purpose: the panel must not subscribe to the service again, or each
    // sign-in would rebuild the section twice.
    panel.FillContent(factory);
    EXPECT_EQ(service->LogInSuccessful().Count(), 2u) << "the test's handler and the panel's, once";

    const auto foldouts = factory.Content()->FindAll<::Engine::UI::FoldoutElement>();
    auto section = [&foldouts](const std::string& title) -> ::Engine::UI::VisualElement& {
        ::Engine::UI::FoldoutElement* last = nullptr;
        // There is no early exit, so the last foldout with the title wins. After two fills that is
        // the one from the second fill. The title must exist, since the result is dereferenced
        // without a check.
        for (auto* foldout : foldouts)
            if (foldout->text() == title) last = foldout;
        return *last;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(section("Login")),
              (Lines{"Button: Login", "Label: Logged out"}));
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(section("Achievements")), (Lines{"Button: Achievements"}));
    // Leaderboards are listed by configured name whether or not they have an id, so NoId gets a
    // button too, although opening it makes no platform call.
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(section("Rankings")),
              (Lines{"Button: Open Board", "Button: Open NoId"}));

    // The Login section is rebuilt in place when the sign-in succeeds. The same foldout then shows
    // the player's name and id, with no new fill.
    section("Login").FindFirst<::Engine::UI::ButtonElement>()->clicked.Raise();
    Frames();
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(section("Login")),
              (Lines{"Label: Logged in", std::string("Label: Name: ") + SimulatedGameServices::DesktopPlayerName,
                     std::string("Label: PlayerID: ") + SimulatedGameServices::DesktopPlayerId}));

    // The achievements section is rebuilt on fill, not on sign-in.
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(section("Achievements")), (Lines{"Button: Achievements"}));
    // A separate factory keeps this fill apart from the first two, so a search by title cannot hit
    // their sections.
    TesterGUI::RecordingElementFactory signedIn;
    panel.FillContent(signedIn);
    auto& achievements = *[&signedIn] {
        ::Engine::UI::FoldoutElement* found = nullptr;
        for (auto* foldout : signedIn.Content()->FindAll<::Engine::UI::FoldoutElement>())
            if (foldout->text() == "Achievements") found = foldout;
        return found;
    }();
    // One row appears per configured entry, duplicates included, so A and Empty are each listed
    // twice. The list holds the labels and the two closing buttons, while the buttons inside the
    // rows are not part of it.
    const Lines labelsBefore{"Label: A Reached: False",
                             "Label: A Reached: False",
                             "Label: Empty Reached: False",
                             "Label: Empty Reached: False",
                             "Label: B Reached: False",
                             "Button: ShowAchievements",
                             "Button: Reset"};
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(achievements), labelsBefore);
    auto buttons = achievements.FindAll<::Engine::UI::ButtonElement>();
    // Five rows with two buttons each make 10, and ShowAchievements and Reset bring the total to
    // 12. The rows use indices 0 to 9 in order, so B, the fifth, has 8 and 9, and index 9 is its
    // second button. Changing the configured achievements shifts these numbers.
    ASSERT_EQ(buttons.size(), 12u);
    EXPECT_EQ(buttons[9]->text, "Set 100");
    const auto held = buttons[9]->SharedFromThis();  // the rebuild takes the button out of the section
    buttons[9]->clicked.Raise();                     // B's "Set 100"
    EXPECT_TRUE(service->IsAchievementReached("B"));
    // Read from the section again and not from the old button list, since the click has rebuilt
    // the rows. Index 4 is the label of the fifth row, B.
    EXPECT_EQ(TesterGUI::RecordingElementFactory::LinesOf(achievements).at(4), "Label: B Reached: True");
    service->Deinitialize();
}

// ---- review flow ----

using RateMe::Android::AndroidRateMeService;

// Each launch may bring a callback, which is added as a one-shot handler on ReviewFlowFinished.
// The service works here without Initialize having been called.
TEST_F(PlatformServicesTest, ReviewCallbacksRunOnceAtTheNextEndAfterEarlierSubscribers) {
    AndroidRateMeService service;
    std::vector<std::string> order;
    service.ReviewFlowFinished().Add([&order] { order.push_back("subscriber"); });
    service.LaunchReviewFlow([&order] { order.push_back("first"); });
    service.LaunchReviewFlow([&order] { order.push_back("second"); });
    service.LaunchReviewFlow(nullptr);
    service.LaunchReviewFlow();
    // Both callbacks are waiting when the first flow ends, so they run together after the lasting
    // subscriber. The other three ends reach the subscriber alone, which gives four subscriber
    // entries and six in total. An end is thus not matched to the launch that caused it, and
    // launches without a callback add no handler.
    Frames(2);  // four ends, one per launch
    EXPECT_EQ(order,
              (std::vector<std::string>{"subscriber", "first", "second", "subscriber", "subscriber", "subscriber"}));
    EXPECT_EQ(service.ReviewFlowFinished().Count(), 1u) << "no one-shot handler is left behind";

    order.clear();
    SimulatedRateMe::ReportFlowFinished();
    Frames(1);
    EXPECT_EQ(order, std::vector<std::string>{"subscriber"}) << "an end with no launch still raises the event";
    // One line for each of the four launches. The end reported directly by the simulation adds
    // none.
    EXPECT_EQ(log_.Count("AndroidRateMeService: Launching review flow."), 4);
}

// A launch that throws must take its one-shot handler back before the error leaves the call.
// Otherwise the handler would run at the end of some later, unrelated flow.
TEST_F(PlatformServicesTest, AThrowingReviewLaunchLeavesNoHandlerAndTheErrorReachesTheCaller) {
    AndroidRateMeService service;
    int called = 0;
    SimulatedRateMe::SetLaunchFailure("Play Store missing");
    EXPECT_THROW(service.LaunchReviewFlow([&called] { ++called; }), ::Engine::Android::JavaException);
    EXPECT_EQ(service.ReviewFlowFinished().Count(), 0u);
    SimulatedRateMe::SetLaunchFailure("");
    service.LaunchReviewFlow();
    Frames();
    EXPECT_EQ(called, 0) << "the failed launch's callback does not answer a later flow";

    // The panel has no reference to the service above and takes its own from Core, so a second
    // instance is set there before the panel is filled.
    Core::SetServices({std::make_shared<AndroidRateMeService>()});
    RateMe::Android::RateMeFoldout panel;
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(factory.Lines(), std::vector<std::string>{"Button: Launch Review Flow"});
    // Drops the launches made earlier in this test, so the single call counted below comes from
    // the button.
    SimulatedClasses::ClearCalls();
    factory.Content()->FindFirst<::Engine::UI::ButtonElement>()->clicked.Raise();
    EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedRateMe::ClassName, "requestAndLaunchReviewFlow").size(), 1u);
}

// ---- runtime permissions ----

using NativePermissions::NativePermission;
using NativePermissions::PermissionStatus;
using NativePermissions::Android::AndroidNativePermissionsService;

// Initialize hands the package name to the Java requester, which supplies the permissions to ask
// for. Requests go out in the listed order and answers come back in the platform's own order, so
// subscribers have to go by the name in each answer.
TEST_F(PlatformServicesTest, TheRequesterGetsThePackageNameAndEachRequestIsAnsweredByNameInThePlatformsOrder) {
    SimulatedDevice::SetPackageName("com.example.parcels");
    SimulatedPermissionRequester::SetPermissions({"p.Granted", "p.Dismissed", "p.Forever", "p.Denied"});
    // The last argument decides when an answer comes: Dismissed has 1, Forever 2, Denied 3 and
    // Granted 4, which is the order expected below. It differs from the request order on purpose.
    RuntimePermissions::ScriptAnswer("p.Granted", PermissionAnswer::Granted, 4);
    RuntimePermissions::ScriptAnswer("p.Dismissed", PermissionAnswer::Dismissed, 1);
    RuntimePermissions::ScriptAnswer("p.Forever", PermissionAnswer::DeniedPermanently, 2);
    RuntimePermissions::ScriptAnswer("p.Denied", PermissionAnswer::Denied, 3);
    AndroidNativePermissionsService service;
    std::vector<std::string> answers;
    service.PermissionRequestCompleted().Add([&answers](const NativePermission& permission) {
        EXPECT_TRUE(ThreadUtility::IsMainThread());
        // Everything that is not Granted is written as denied, so the dismissed dialog and the
        // permanent refusal look the same to a subscriber.
        answers.push_back(permission.Name + (permission.Status == PermissionStatus::Granted ? " granted" : " denied"));
    });
    const int handles = ::Engine::Android::JavaObject::LiveHandles();
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    // The count was taken after construction, so Initialize must close whatever Java objects it
    // opens.
    EXPECT_EQ(::Engine::Android::JavaObject::LiveHandles(), handles);
    EXPECT_EQ(SimulatedPermissionRequester::LastPackageName().value_or(""), "com.example.parcels");
    // Eight rounds leave room for the slowest answer, which is scripted with 4.
    Frames(8);
    EXPECT_EQ(RuntimePermissions::Requests(),
              (std::vector<std::string>{"p.Granted", "p.Dismissed", "p.Forever", "p.Denied"}));
    EXPECT_EQ(answers, (std::vector<std::string>{"p.Dismissed denied", "p.Forever denied", "p.Denied denied",
                                                 "p.Granted granted"}));
    EXPECT_TRUE(service.IsPermissionGranted("p.Granted"));
}

// Checking a permission works before Initialize, but requesting one does not. Subscribing early is
// fine, and the subscription carries over to answers that come after Initialize.
TEST_F(PlatformServicesTest, BeforeInitializeARequestOnlyWarnsAndAnEarlierSubscriberHearsTheLaterAnswers) {
    // With an empty list Initialize asks for nothing by itself, so p.Late is the one answer the
    // subscriber can hear.
    SimulatedPermissionRequester::SetPermissions({});
    RuntimePermissions::SetGranted("p.Camera", true);
    AndroidNativePermissionsService service;
    EXPECT_TRUE(service.IsPermissionGranted("p.Camera"));
    EXPECT_FALSE(service.IsPermissionGranted("p.Other"));
    std::vector<std::string> answers;
    service.PermissionRequestCompleted().Add(
        [&answers](const NativePermission& permission) { answers.push_back(permission.Name); });
    service.RequestRuntimePermission("p.Early");
    Frames();
    // The early request is not queued: it is dropped with a warning that names the permission, and
    // Initialize does not pick it up later. The caller has to ask again.
    EXPECT_TRUE(RuntimePermissions::Requests().empty());
    EXPECT_EQ(
        log_.Count("AndroidNativePermissionsService :: RequestRuntimePermission :: not initialized, 'p.Early' was "
                   "not requested."),
        1);

    service.Initialize();
    service.RequestRuntimePermission("p.Late");
    Frames();
    EXPECT_EQ(answers, std::vector<std::string>{"p.Late"});
}

// Answers are not stored. The first frames deliver the answer to p.Once while nobody listens, and
// a subscriber added afterwards hears nothing, even after more frames. Subscribe before Initialize
// to get the answers to the permissions requested there.
TEST_F(PlatformServicesTest, APermissionAnswerWithNoSubscriberIsDropped) {
    SimulatedPermissionRequester::SetPermissions({"p.Once"});
    AndroidNativePermissionsService service;
    service.Initialize();
    Frames(4);
    std::vector<std::string> answers;
    service.PermissionRequestCompleted().Add(
        [&answers](const NativePermission& permission) { answers.push_back(permission.Name); });
    Frames(4);
    EXPECT_EQ(RuntimePermissions::Requests(), std::vector<std::string>{"p.Once"});
    EXPECT_TRUE(answers.empty());
}

// Here the missing class shows up in Initialize and not in the constructor, as it does for push
// messaging. The exception reaches the caller, the service stays uninitialized, and a later
// request has no effect and does not throw.
TEST_F(PlatformServicesTest, AMissingRequesterFailsInitializeAndLeavesTheServiceUninitialized) {
    SimulatedClasses::SetAbsent(SimulatedPermissionRequester::ClassName);
    AndroidNativePermissionsService service;
    EXPECT_THROW(service.Initialize(), ::Engine::Android::ClassNotFoundException);
    EXPECT_FALSE(service.IsInitialized());
    service.RequestRuntimePermission("p.Any");
    EXPECT_TRUE(RuntimePermissions::Requests().empty());
}

}  // namespace
}  // namespace Vantorin
