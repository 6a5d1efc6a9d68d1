// The AppsFlyer and Facebook plugin stand-ins: scripted operations, their records, the JSON the
// plugins hand out and the callbacks that reach the game on the main thread.
#include "platform/android/AndroidBridge.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/runtime/Exceptions.h"
#include "platform/services/AppsFlyer.h"
#include "platform/services/Facebook.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace Engine::Services {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- AppsFlyer ----

class Listener : public Component, public IAppsFlyerConversionData {
public:
    // Each entry starts with the callback it came through, so the one vector shows both the order
    // and the kind of what arrived.
    void onConversionDataSuccess(const std::string& data) override { heard.push_back("conversion " + data); }
    void onConversionDataFail(const std::string& error) override { heard.push_back("conversion failed " + error); }
    void onAppOpenAttribution(const std::string& data) override { heard.push_back("app open " + data); }
    void onAppOpenAttributionFailure(const std::string& error) override { heard.push_back("app open failed " + error); }
    std::vector<std::string> heard;
};

// The simulation is reached through static calls, so its scripts and records would pass from one
// test to the next. Resetting on both sides keeps each test independent of what ran before it.
class AppsFlyerTest : public ::testing::Test {
protected:
    void SetUp() override { AppsFlyerSimulation::Reset(); }
    void TearDown() override { AppsFlyerSimulation::Reset(); }

    // The listener and the plugin component sit on the same object. Passing false leaves the
    // component out, which is how the last AppsFlyer test reaches the warning.
    Listener& MakeListener(bool withPluginComponent = true) {
        auto& object = host_.CreateObject("AppsFlyerListener");
        if (withPluginComponent) object.AddComponent<AppsFlyerPluginComponent>();
        return object.AddComponent<Listener>();
    }

    // Being a member, the host is destroyed only after TearDown, so the reset there still runs
    // with a live host.
    Testing::TestHost host_;
};

// The start-up steps as the attribution service awaits them, one after another.
Task<> StartUp(IAppsFlyerConversionData* listener, std::vector<std::string>* log) {
    // g++ 12 cannot pass string literals inside a co_await expression: named strings instead.
    const std::string devKey = "dev-key", appId = "com.example.game", event = "purchase";
    // One try block covers the whole sequence, so the first operation that fails skips the rest
    // and its message becomes the last log entry.
    try {
        co_await AppsFlyer::init(devKey, appId, listener);
        log->push_back("initialised");
        const std::string uid = co_await AppsFlyer::getAppsFlyerUID();
        log->push_back("uid " + uid);
        co_await AppsFlyer::start(false);
        log->push_back("started");
        AppsFlyerStringDictionary values{{"price", "1.99"}};
        co_await AppsFlyer::logEvent(event, values, false);
        log->push_back("logged");
    } catch (const AppsFlyerException& e) {
        log->push_back(std::string("failed: ") + e.what());
    }
}

// Start is held and logEvent fails late, so the log can be checked at three points: stopped before
// "started", just after the release, and after the failure.
TEST_F(AppsFlyerTest, AHeldOperationEndsOnlyWhenReleasedAFailingOneThrowsAtItsAwaitAndCallsAreRecordedInOrder) {
    auto& listener = MakeListener();
    AppsFlyerSimulation::Script("start", AppsFlyerOutcome::Hold);
    // The 2 delays the failure. One step after the release the log still ends with "started", and
    // the failure is looked for only after three more steps.
    AppsFlyerSimulation::Script("logEvent", AppsFlyerOutcome::Fail, 2, "network down");
    AppsFlyerSimulation::SetAppsFlyerUID("");
    std::vector<std::string> log;
    // The coroutine runs inside this call up to its first unfinished await. Init and the UID
    // request finish at once, so two entries are there before a frame is stepped. It keeps
    // pointers to the listener and the log, which must outlive it.
    StartUp(&listener, &log).Forget();
    EXPECT_THAT(log, ElementsAre("initialised", "uid "));
    host_.Step(5);
    EXPECT_EQ(log.size(), 2u) << "a held start went on by itself";
    EXPECT_EQ(AppsFlyerSimulation::HeldCount("start"), 1);

    EXPECT_EQ(AppsFlyerSimulation::Release("start"), 1);
    host_.Step(1);
    EXPECT_EQ(log.back(), "started");
    host_.Step(3);
    EXPECT_EQ(log.back(), "failed: network down");
    // The record is made per call, not per success: the failed logEvent is listed too. The
    // listener appears under its object's name and the flags as "False".
    EXPECT_THAT(AppsFlyerSimulation::Calls(),
                ElementsAre("init(dev-key, com.example.game, AppsFlyerListener)", "getAppsFlyerUID()", "start(False)",
                            "logEvent(purchase, {price=1.99}, False)"));
    EXPECT_TRUE(AppsFlyerSimulation::State().started);
    EXPECT_EQ(AppsFlyerSimulation::State().devKey, "dev-key");
}

// The task is kept instead of forgotten because its final status is what the test reads.
TEST_F(AppsFlyerTest, AResetCancelsHeldOperations) {
    AppsFlyerSimulation::Script("init", AppsFlyerOutcome::Hold);
    Task<> init = AppsFlyer::init("dev-key", "app", nullptr);
    AppsFlyerSimulation::Reset();
    host_.Step(1);
    EXPECT_EQ(init.Status(), TaskStatus::Canceled);
}

TEST_F(AppsFlyerTest, ConversionTextBecomesADictionaryAndAnythingButAJsonObjectThrows) {
    const auto dictionary = AppsFlyer::CallbackStringToDictionary(R"({"a":1,"b":"x","c":{"d":[true,null,2.5]}})");
    // The int constructor stores a 64-bit integer, and equality also compares which alternative is
    // held, so this would fail if the parsed 1 had become a double.
    EXPECT_EQ(dictionary.at("a"), PluginValue(1));
    EXPECT_EQ(dictionary.at("b").ToString(), "x");
    // A nested dictionary prints as compact JSON, while the plain string above prints without
    // quotes.
    EXPECT_EQ(dictionary.at("c").ToString(), R"({"d":[true,null,2.5]})");
    // These texts fail for different reasons: "[1]" is valid JSON but not an object, while the
    // last one breaks off before its value.
    for (const char* text : {"x", "[1]", "", "{\"a\":"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AppsFlyer::CallbackStringToDictionary(text), FormatException);
    }
}

TEST_F(AppsFlyerTest, DeepLinkArgumentsAreReadFromTheResponseText) {
    struct Case {
        std::string response;
        AppsFlyerDeepLinkStatus status;
        AppsFlyerDeepLinkError error;
        std::size_t linkEntries;
    };
    // The first three rows go through ResponseText, so they check that writing and reading agree.
    // The last two are raw: status 2 with error 1 must read as ERROR and NETWORK, and text that
    // cannot be parsed must give ERROR with UNEXPECTED instead of throwing. UNEXPECTED also
    // appears beside FOUND, so the error has meaning only when the status is ERROR.
    const std::vector<Case> cases = {
        {DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::FOUND, {{"deep_link_value", "level5"}}),
         AppsFlyerDeepLinkStatus::FOUND, AppsFlyerDeepLinkError::UNEXPECTED, 1},
        {DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::NOT_FOUND), AppsFlyerDeepLinkStatus::NOT_FOUND,
         AppsFlyerDeepLinkError::UNEXPECTED, 0},
        {DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::ERROR, {}, AppsFlyerDeepLinkError::TIMEOUT),
         AppsFlyerDeepLinkStatus::ERROR, AppsFlyerDeepLinkError::TIMEOUT, 0},
        {R"({"status":2,"error":1})", AppsFlyerDeepLinkStatus::ERROR, AppsFlyerDeepLinkError::NETWORK, 0},
        {"not json", AppsFlyerDeepLinkStatus::ERROR, AppsFlyerDeepLinkError::UNEXPECTED, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        const DeepLinkEventsArgs args(c.response);
        EXPECT_EQ(args.status, c.status);
        EXPECT_EQ(args.error, c.error);
        EXPECT_EQ(args.deepLink.size(), c.linkEntries);
    }
}

TEST_F(AppsFlyerTest, CallbacksReachTheListenerOnTheMainThreadThroughThePluginComponent) {
    auto& listener = MakeListener();
    std::vector<std::string> deepLinks;
    AppsFlyer::init("dev-key", "app", &listener).Forget();
    // The conversion callbacks capture this Ref and test it before each use, instead of relying on
    // the local reference.
    Ref<Listener> target(listener);
    AppsFlyer::registerConversionListener(
        [target](const std::string& data) {
            if (target) target->onConversionDataSuccess(data);
        },
        [target](const std::string& error) {
            if (target) target->onConversionDataFail(error);
        })
        .Forget();
    // The lambda holds the local vector by reference, so no deep link may be delivered after the
    // test body ends.
    AppsFlyer::registerDeepLinkListener([&](const DeepLinkEventsArgs& args) {
        EXPECT_TRUE(MainThreadQueue::IsMainThread());
        deepLinks.push_back(ToString(args.status));
    }).Forget();
    AppsFlyer::start(false).Forget();
    // Start must not call the listener from within the call; the conversion arrives with the next
    // frame.
    EXPECT_TRUE(listener.heard.empty());
    host_.Step(1);
    // An assertion, not an expectation, because the next line indexes the first element.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_THAT(listener.heard[0], HasSubstr(R"(conversion {"af_status":"Organic")"));

    AppsFlyerSimulation::DeliverAppOpenAttribution("{}", 2);
    AppsFlyerSimulation::DeliverDeepLink(DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::NOT_FOUND));
    host_.Step(2);
    EXPECT_THAT(deepLinks, ElementsAre("NOT_FOUND"));
    // The registered lambdas forward conversions only, so this entry must have come by way of the
    // listener given to init.
    EXPECT_EQ(listener.heard.back(), "app open {}");

    AppsFlyer::unregisterConversionListener().Forget();
    AppsFlyerSimulation::DeliverConversionFailure("late");
    host_.Step(1);
    // The two entries are the first conversion and the app open; the late failure would have been
    // a third.
    EXPECT_EQ(listener.heard.size(), 2u) << "an unregistered listener heard a conversion";
}

TEST_F(AppsFlyerTest, AListenerObjectWithoutThePluginComponentHearsNothing) {
    auto& listener = MakeListener(false);
    AppsFlyer::init("dev-key", "app", &listener).Forget();
    // The capture has to exist before the delivery whose warning it is meant to catch.
    Testing::LogCapture log;
    AppsFlyerSimulation::DeliverAppOpenAttribution("{}");
    host_.Step(1);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_TRUE(log.Contains(LogType::Warning, "no AppsFlyerPluginComponent"));
}

// ---- Facebook ----

class FacebookTest : public ::testing::Test {
protected:
    void SetUp() override { FacebookSimulation::Reset(); }
    void TearDown() override { FacebookSimulation::Reset(); }

    // Fixes every argument except the callback. The locale and the frictionless setting given here
    // are the ones read back through LastInit.
    static void Init(FB::InitCallback onInit) {
        FB::Init("app-id", "client-token", true, false, true, false, true, std::nullopt, "en_US", nullptr,
                 std::move(onInit));
    }
    // Returns a reference to the plugin's own record, which also holds the Init call itself.
    static const std::vector<std::string>& Calls() { return FacebookPlugin::Record().Calls(); }

    Testing::TestHost host_;
};

// With a delay of 2, the first step gives no call and the second gives one. Three further steps
// leave the count at 1, which shows that the callback does not repeat.
TEST_F(FacebookTest, AnInitScriptedForTwoFramesLaterCallsItsCallbackOnceWithTheSdkInitialised) {
    FacebookSimulation::ScriptInit(FacebookInitOutcome::Complete, 2);
    int calls = 0;
    bool initialisedInCallback = false;
    Init([&] {
        ++calls;
        // Read inside the callback, because a check after the step could not tell whether the SDK
        // was ready before or only after the callback ran.
        initialisedInCallback = FB::IsInitialized();
    });
    host_.Step(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(FB::IsInitialized());
    host_.Step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(initialisedInCallback);
    host_.Step(3);
    EXPECT_EQ(calls, 1);
    // Stops the test here if no init was recorded, since the next lines dereference the result.
    ASSERT_TRUE(FacebookSimulation::LastInit());
    EXPECT_EQ(FacebookSimulation::LastInit()->javascriptSDKLocale, "en_US");
    EXPECT_TRUE(FacebookSimulation::LastInit()->frictionlessRequests);
}

TEST_F(FacebookTest, AnInitScriptedToFailThrowsItsKindAndNeverCallsBack) {
    struct Case {
        FacebookInitOutcome outcome;
        const char* kind;
    };
    const std::vector<Case> cases = {
        {FacebookInitOutcome::ThrowArgument, "argument"},
        {FacebookInitOutcome::ThrowNotSupported, "not supported"},
        {FacebookInitOutcome::ThrowOther, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FacebookSimulation::ScriptInit(c.outcome, 0, "no Facebook here");
        std::string caught;
        bool calledBack = false;
        try {
            // The exception leaves the Init call itself, so no frame is needed to catch it.
            Init([&] { calledBack = true; });
        } catch (const ArgumentException& e) {
            caught = std::string("argument: ") + e.what();
        } catch (const NotSupportedException& e) {
            // The general handler below comes last, so "other" stands for an exception that
            // neither specific type matched.
            caught = std::string("not supported: ") + e.what();
        } catch (const std::exception& e) {
            caught = std::string("other: ") + e.what();
        }
        // Gives a wrongly queued callback a frame to arrive, while the flag it captured is still
        // alive.
        host_.Step(1);
        EXPECT_EQ(caught, std::string(c.kind) + ": no Facebook here");
        EXPECT_FALSE(calledBack);
        EXPECT_FALSE(FB::IsInitialized());
    }
}

TEST_F(FacebookTest, EventsSettingsAndSocialCallsAreRecordedAndResultsArriveOnALaterFrame) {
    // Init without a callback has to be accepted, and the calls below follow it without a frame in
    // between.
    Init(nullptr);
    FB::ActivateApp();
    FB::LogAppEvent("fb_mobile_level_achieved", std::nullopt, {{"fb_level", 3}});
    FB::LogAppEvent("fb_mobile_spent_credits", 2.5f, {{"fb_content_id", std::string("shop")}});
    FB::Mobile::SetDataProcessingOptions({});
    FB::Mobile::SetAutoLogAppEventsEnabled(true);
    FB::Mobile::SetAdvertiserTrackingEnabled(false);

    std::optional<FacebookLoginResult> login;
    FB::LogInWithReadPermissions({"email"}, [&](const FacebookLoginResult& result) {
        login = result;
        // The login state must already be set when the callback runs, so game code can rely on it
        // there.
        EXPECT_TRUE(FB::IsLoggedIn());
    });
    std::optional<FacebookGraphResult> graph;
    Net::WebForm form;
    form.AddField("message", "hello");
    form.AddField("count", 2);
    FB::API(
        "me/feed", FacebookHttpMethod::POST, [&](const FacebookGraphResult& result) { graph = result; }, form);
    // Neither request may answer within its own call; both results are expected after the single
    // step below.
    EXPECT_FALSE(login);
    EXPECT_FALSE(FB::IsLoggedIn());
    host_.Step(1);

    // Both the result and its token are optional, and the next line dereferences both.
    ASSERT_TRUE(login && login->AccessToken);
    EXPECT_THAT(login->AccessToken->Permissions, ElementsAre("email"));
    EXPECT_TRUE(login->AuthenticationToken.has_value());
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->ResultDictionary.at("name").ToString(), "Desktop Player");
    // The record keeps call order and spells out absent input: a missing value is "none" and an
    // empty option list is "[]".
    EXPECT_THAT(
        Calls(),
        ElementsAre("Init", "ActivateApp", "LogAppEvent fb_mobile_level_achieved value none {fb_level=3}",
                    "LogAppEvent fb_mobile_spent_credits value 2.5 {fb_content_id=shop}", "DataProcessingOptions []",
                    "AutoLogAppEventsEnabled True", "AdvertiserTrackingEnabled False",
                    "LogInWithReadPermissions [email]", "API me/feed POST form {message=hello, count=2}"));
    const auto settings = FacebookSimulation::Settings();
    EXPECT_EQ(settings.dataProcessingOptions, std::vector<std::string>{});
    EXPECT_EQ(settings.autoLogAppEventsEnabled, true);
    EXPECT_EQ(settings.advertiserTrackingEnabled, false);

    // Logging out takes effect at once, unlike logging in, which needs a frame.
    FB::LogOut();
    EXPECT_FALSE(FB::IsLoggedIn());
}

}  // namespace
}  // namespace Engine::Services
