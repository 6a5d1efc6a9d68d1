// The bridge to Android classes and its simulated Java side: calls and failures, listener proxies on
// the platform thread, the generic classes, the device's main thread and runtime permissions.
#include "platform/android/AndroidBridge.h"
#include "platform/android/BuiltInClasses.h"
#include "platform/android/HouseAdClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/RuntimePermissions.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Android {
namespace {

using ::testing::ElementsAre;

// The registry, the scripted device and the call record are process-wide state, so each test
// starts from a Reset and leaves one behind. A test's local handles are destroyed before TearDown
// runs, so a count above zero there means a handle outlived the test body, for example in a static
// or in an object that was never freed.
class AndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { SimulatedClasses::Reset(); }
    void TearDown() override {
        SimulatedClasses::Reset();
        EXPECT_EQ(JavaObject::LiveHandles(), 0) << "a test left a handle open";
    }

    // Constructed before SetUp and destroyed after TearDown, so both resets happen with the host
    // in place. Step(n) advances n frames, which makes delayed listener calls due and runs the
    // work posted to the main-thread queue.
    Testing::TestHost host_;
};

// What a call through the bridge failed with, or "" when it did not.
std::string FailureOf(const std::function<void()>& call) {
    // JavaException derives from std::exception, so its handler has to come first. Any other
    // standard exception gets a prefix, which keeps it from matching an expected "class: message"
    // text by accident.
    try {
        call();
    } catch (const JavaException& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a Java exception: ") + e.what();
    }
    return {};
}

TEST_F(AndroidBridgeTest, AStaticCallAnswersTypedAndEveryFailureIsAJavaExceptionOfItsKind) {
    SimulatedClasses::RegisterStatic("com.example.Tracker", "score", [](const std::vector<JavaValue>& args) {
        // The check comes before the typed reads, so a bad argument is reported as an
        // IllegalArgumentException naming the method and not as the ClassCastException that AsInt
        // or AsLong would raise.
        ExpectArguments("score", args,
                        {JavaKind::String, JavaKind::Int, JavaKind::Long, JavaKind::Float, JavaKind::Double});
        // The sum is a 64-bit integer, so it selects the long constructor of JavaValue: int 2 and
        // long 40 come back as long 42.
        return JavaValue(static_cast<std::int64_t>(args[1].AsInt()) + args[2].AsLong());
    });
    SimulatedClasses::RegisterStatic("com.example.Tracker", "fail", [](const std::vector<JavaValue>&) -> JavaValue {
        throw JavaException("java.lang.IllegalStateException", "not started");
    });
    SimulatedClasses::RegisterStatic("com.example.Gone", "any",
                                     [](const std::vector<JavaValue>&) { return JavaValue(); });
    // The class is registered first and then marked absent, which shows that absence wins over
    // registration: opening it fails, and HasClass answers false below.
    SimulatedClasses::SetAbsent("com.example.Gone");

    {
        JavaClass tracker("com.example.Tracker");
        // The C++ type of each literal decides the Java kind: 2 is an int, std::int64_t{40} a
        // long, 1.5f a float and 2.25 a double. A plain 40 would be an int and would be refused.
        const JavaValue result = tracker.CallStatic("score", {"level", 2, std::int64_t{40}, 1.5f, 2.25});
        EXPECT_EQ(result.Kind(), JavaKind::Long);
        EXPECT_EQ(result.AsLong(), 42);
        const auto calls = SimulatedClasses::CallsTo("com.example.Tracker", "score");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].ToString(),
                  "com.example.Tracker.score(String \"level\", int 2, long 40, float 1.5, double 2.25)");
        EXPECT_TRUE(calls[0].onMainThread);
    }

    // Each call is kept as a function and runs inside FailureOf in the loop, so a throwing case
    // becomes a text to compare and the cases after it still run. Handles opened in a case are
    // temporaries, released during unwinding too.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"absent class", [] { JavaClass("com.example.Gone"); }, "java.lang.ClassNotFoundException: com.example.Gone"},
        {"unknown class", [] { JavaObject::New("com.example.Nowhere"); },
         "java.lang.ClassNotFoundException: com.example.Nowhere"},
        {"unknown method", [] { JavaClass("com.example.Tracker").CallStatic("nothing"); },
         "java.lang.NoSuchMethodError: com.example.Tracker.nothing"},
        {"throwing method", [] { JavaClass("com.example.Tracker").CallStatic("fail"); },
         "java.lang.IllegalStateException: not started"},
        {"argument of the wrong kind",
         [] {
             // Four of the five arguments have the wrong kind: 2.0 is a double where an int is
             // due, and the three plain 1s are ints where a long, a float and a double are due.
             // The message lists the whole signature and all the kinds given, not just the first
             // mismatch.
             JavaClass("com.example.Tracker").CallStatic("score", {"level", 2.0, 1, 1, 1});
         },
         "java.lang.IllegalArgumentException: score takes (String, int, long, float, double), was given (String, "
         "double, int, "
         "int, int)"},
        {"result of the wrong kind",
         [] {
             // The call itself succeeds with long 2, and the failure comes from AsInt. A typed
             // read never narrows, even when the number would fit.
             JavaClass("com.example.Tracker").CallStatic("score", {"l", 1, std::int64_t{1}, 1.f, 1.}).AsInt();
         },
         "java.lang.ClassCastException: long cannot be read as int"},
        {"unknown field", [] { JavaClass(PlayerClassName).GetStatic("nothing"); },
         "java.lang.NoSuchFieldError: engine.android.EnginePlayer.nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.call), c.failure);
    }
    EXPECT_FALSE(SimulatedClasses::HasClass("com.example.Gone"));

    // The locale the system locale reads is still built in.
    SimulatedClasses::SetDefaultLocale("pt", "BR");
    // The class handle is a temporary that is released at the end of this statement. The object
    // handle it returned holds the locale by itself and stays usable.
    JavaObject locale = JavaClass("java.util.Locale").CallStaticObject("getDefault");
    EXPECT_EQ(locale.CallString("getLanguage"), "pt");
    EXPECT_EQ(locale.CallString("getCountry"), "BR");
}

TEST_F(AndroidBridgeTest, ValuesPrintAsJavaPrintsThem) {
    struct Case {
        JavaValue value;
        const char* text;
    };
    // The expected texts follow Java's number formatting: a whole float keeps its ".0", 0.1f
    // prints the shortest digits that identify the float and not those of its widened double, and
    // exponent form starts at 1.0E7 and applies below 0.001, so -0.00012 becomes -1.2E-4.
    const std::vector<Case> cases = {
        {JavaValue(), "null"},
        {JavaValue(true), "true"},
        {JavaValue(15), "15"},
        {JavaValue(1.0f), "1.0"},
        {JavaValue(0.1f), "0.1"},
        {JavaValue(1.0e7), "1.0E7"},
        {JavaValue(-0.00012), "-1.2E-4"},
        {JavaValue(123.45), "123.45"},
        {JavaValue(std::vector<std::string>{"a", "b"}), "[a, b]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToString(), c.text);
    }
}

// ---- listeners and the platform thread ----

class RecordingListener {
public:
    std::shared_ptr<JavaProxy> proxy = std::make_shared<JavaProxy>("com.example.engineproxy.AnswerListener");
    // Written on the platform thread and read by the test's thread, hence atomic, as is the flag
    // below.
    std::atomic<int> arrived{0};
    std::atomic<bool> arrivedOnMain{false};
    std::vector<std::string> handedOver;  // main thread only

    // The handler and the work it posts both capture this, so the listener has to stay at the same
    // address and outlive any call still pending for its proxy and any hand-over still queued.
    RecordingListener() {
        proxy->Implement("OnAnswer", [this](const std::vector<JavaValue>& args) {
            arrivedOnMain = MainThreadQueue::IsMainThread();
            const std::string answer = args.at(0).AsString();
            // The answer is captured by value because the arguments belong to the call and may be
            // gone when the frame runs. handedOver needs no lock, since it is changed only by this
            // posted work and read by the test on the main thread.
            MainThreadQueue::Post([this, answer] { handedOver.push_back(answer); });
            // Counted last, so a test that sees the new count also sees the thread flag set and
            // the hand-over queued.
            ++arrived;
            return JavaValue();
        });
    }
};

TEST_F(AndroidBridgeTest, AListenerIsCalledOnThePlatformThreadAndItsHandOverRunsOnTheNextFrame) {
    RecordingListener listener;
    // Without a frame count the call is due at once, so Flush delivers it with no Step in between.
    // The hand-over is then still waiting, as no frame has run to empty the main-thread queue.
    PlatformThread::CallListener(listener.proxy, "OnAnswer", {"now"});
    PlatformThread::Flush();
    EXPECT_EQ(listener.arrived, 1);
    EXPECT_FALSE(listener.arrivedOnMain);
    EXPECT_TRUE(listener.handedOver.empty());
    host_.Step(1);
    EXPECT_THAT(listener.handedOver, ElementsAre("now"));

    // Listener calls are recorded under the interface name given to the proxy, although no class
    // of that name was registered.
    const auto calls = SimulatedClasses::CallsTo("com.example.engineproxy.AnswerListener");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, JavaCallKind::Listener);
    EXPECT_FALSE(calls[0].onMainThread);

    // Due three frames from now: after two steps Flush leaves it pending, and after the third it
    // arrives. A fourth step is needed before handedOver has "third", because the handler only
    // queues it.
    PlatformThread::CallListener(listener.proxy, "OnAnswer", {"third"}, 3);
    host_.Step(2);
    PlatformThread::Flush();
    EXPECT_EQ(listener.arrived, 1) << "arrived before its frame";
    host_.Step(1);
    PlatformThread::Flush();
    EXPECT_EQ(listener.arrived, 2);
    host_.Step(1);
    EXPECT_THAT(listener.handedOver, ElementsAre("now", "third"));
}

TEST_F(AndroidBridgeTest, AMethodTheProxyDoesNotImplementIsLoggedAndAResetDropsUndeliveredCalls) {
    RecordingListener listener;
    Testing::LogCapture log;
    // The exception for the missing method is raised on the platform thread, where the test can't
    // catch it, so the captured error log is the evidence. The capture must exist before Flush
    // delivers the call.
    PlatformThread::CallListener(listener.proxy, "OnOther", {});
    PlatformThread::Flush();
    EXPECT_TRUE(log.Contains(LogType::Error, "com.example.engineproxy.AnswerListener.OnOther"));

    PlatformThread::CallListener(listener.proxy, "OnAnswer", {"late"}, 2);
    // Exactly one call is pending: the failed OnOther call was used up and is not tried again.
    EXPECT_EQ(PlatformThread::PendingCount(), 1u);
    SimulatedClasses::Reset();
    // Three frames go past the due time of two, so an arrival count of zero means the call was
    // dropped by the reset and is not merely late.
    host_.Step(3);
    PlatformThread::Flush();
    EXPECT_EQ(listener.arrived, 0);
}

// ---- generic classes ----

TEST_F(AndroidBridgeTest, ABundleKeepsTheKindOfEachPutAndIntentExtrasAreWalkedThroughItsKeyArray) {
    // Declared outside the block so that the simulated object outlives the handle. The bundle made
    // here is only a starting value, replaced below by the one created through the bridge.
    auto bundle = std::make_shared<SimulatedBundle>();
    {
        JavaObject made = JavaObject::New("android.os.Bundle");
        made.Call("putFloat", {"keyA", 1.0f});
        made.Call("putString", {"keyB", "val2"});
        made.Call("putInt", {"keyC", 15});
        made.Call("putString", {"keyD", nullptr});
        EXPECT_THAT(
            FailureOf([&] {
                // A long is not narrowed to int even though 15 would fit. The refused put leaves
                // no entry behind, so the size below is 4 and not 5.
                made.Call("putInt", {"keyE", std::int64_t{15}});
            }),
            ::testing::HasSubstr("IllegalArgumentException: putInt takes (String, int), was given (String, long)"));
        EXPECT_EQ(made.CallInt("size"), 4);
        bundle = std::dynamic_pointer_cast<SimulatedBundle>(made.Object());
    }
    ASSERT_TRUE(bundle);
    struct Expected {
        const char* key;
        JavaKind kind;
        const char* text;
    };
    // The kind is that of the put method and not of the value: keyD went in through putString with
    // null, so its kind stays String while its value prints as "null".
    const std::vector<Expected> expected = {{"keyA", JavaKind::Float, "1.0"},
                                            {"keyB", JavaKind::String, "val2"},
                                            {"keyC", JavaKind::Int, "15"},
                                            {"keyD", JavaKind::String, "null"}};
    const auto entries = bundle->Entries();
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].value.ToString(), expected[i].text);
    }

    // The launch intent, read as the push messaging service reads it.
    SimulatedDevice::SetPackageName("com.example.game");
    SimulatedDevice::SetIntentExtras(bundle);
    std::vector<std::string> walked;
    {
        // The handles opened in this block are released at its closing brace, which is what lets
        // the count after it be checked against zero in the middle of the test.
        JavaClass player(PlayerClassName);
        JavaObject activity = player.GetStaticObject("currentActivity");
        EXPECT_EQ(activity.CallString("getPackageName"), "com.example.game");
        JavaObject extras = activity.CallObject("getIntentExtras");
        JavaObject keys = extras.CallObject("keySet").CallObject("toArray");
        JavaClass array("java.lang.reflect.Array");
        // A handle passed as an argument converts to the object it refers to, so the call neither
        // takes over nor releases the handle.
        const int count = array.CallStatic("getLength", {keys}).AsInt();
        for (int i = 0; i < count; ++i) {
            const std::string key = array.CallStaticObject("get", {keys, i}).CallString("toString");
            JavaObject value = extras.CallObject("get", {key});
            // CallObject gives a null handle for a null value, so keyD is written as "keyD="
            // without calling toString on nothing. The other values arrive as objects, and their
            // text is read through toString.
            walked.push_back(key + "=" + (value.IsNull() ? "" : value.CallString("toString")));
        }
        EXPECT_THAT(FailureOf([&] {
                        // The index equals the length, the first one out of range: with four keys,
                        // 0 to 3 are valid and 4 fails.
                        array.CallStatic("get", {keys, count});
                    }),
                    ::testing::HasSubstr("ArrayIndexOutOfBoundsException"));
    }
    EXPECT_THAT(walked, ElementsAre("keyA=1.0", "keyB=val2", "keyC=15", "keyD="));
    EXPECT_EQ(JavaObject::LiveHandles(), 0);

    SimulatedDevice::SetIntentExtras(nullptr);
    JavaObject activity = JavaClass(PlayerClassName).GetStaticObject("currentActivity");
    EXPECT_TRUE(activity.CallObject("getIntentExtras").IsNull());
}

TEST_F(AndroidBridgeTest, AHashMapAnswersPutAndGetAndIsReadableAfterwards) {
    JavaObject map = JavaObject::New("java.util.HashMap");
    // put answers the value it replaced, as in Java: null for a new key, then "3" when "4" takes
    // its place.
    EXPECT_TRUE(map.Call("put", {"level", "3"}).IsNull());
    EXPECT_EQ(map.Call("put", {"level", "4"}).AsString(), "3");
    map.Call("put", {"coins", 12});
    EXPECT_EQ(map.CallInt("size"), 2);
    EXPECT_TRUE(map.CallBool("containsKey", {"coins"}));
    // A plain pointer into the object held by the map handle, valid only while that handle is
    // open.
    const auto* simulated = dynamic_cast<SimulatedHashMap*>(map.Object().get());
    ASSERT_NE(simulated, nullptr);
    const auto entries = simulated->Entries();
    ASSERT_EQ(entries.size(), 2u);
    // Replacing a value does not add an entry: "level" is still first and now holds "4", and the
    // int 12 put under "coins" keeps its kind.
    EXPECT_EQ(entries[0].second.AsString(), "4");
    EXPECT_EQ(entries[1].second.Kind(), JavaKind::Int);
}

// ---- the device's main thread ----

JavaValue UncaughtOnMainThread(const std::string& message) {
    // Takes the same route as app code: create the exception, reach the main thread through the
    // main looper, then call that thread's uncaught-exception handler with the thread and the
    // exception. With no hook set on the device, the last call ends the process and does not
    // return.
    JavaObject exception = JavaObject::New("java.lang.Exception", {message});
    JavaObject thread = JavaClass("android.os.Looper").CallStaticObject("getMainLooper").CallObject("getThread");
    JavaObject handler = thread.CallObject("getUncaughtExceptionHandler");
    return handler.Call("uncaughtException", {thread, exception});
}

TEST_F(AndroidBridgeTest, TheMainThreadsUncaughtExceptionHandlerHandsTheExceptionToTheHook) {
    std::vector<UncaughtException> seen;
    // With a hook set, the exception is handed over and the process goes on, so the test can look
    // at it. The hook writes to a local vector, so nothing may raise an uncaught exception through
    // it after this body ends.
    SimulatedDevice::SetUncaughtExceptionHook([&](const UncaughtException& e) { seen.push_back(e); });
    UncaughtOnMainThread("This is a test crash, ignore.");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].threadName, "main");
    EXPECT_EQ(seen[0].exceptionClass, "java.lang.Exception");
    EXPECT_EQ(seen[0].message, "This is a test crash, ignore.");
    EXPECT_EQ(SimulatedDevice::UncaughtExceptions().size(), 1u);
    const auto calls = SimulatedClasses::CallsTo("java.lang.Thread$UncaughtExceptionHandler", "uncaughtException");
    ASSERT_EQ(calls.size(), 1u);
    // Objects appear in a call record by their class name alone, without the quotes and kind
    // prefix that a string argument gets.
    EXPECT_EQ(calls[0].ToString(),
              "java.lang.Thread$UncaughtExceptionHandler.uncaughtException(java.lang.Thread, java.lang.Exception)");
}

TEST_F(AndroidBridgeTest, InTheAppAnUncaughtExceptionEndsTheProcessAsACrash) {
    // The threadsafe style starts the test program afresh for the child process instead of
    // continuing from a bare fork, which matters here because a fork copies only the calling
    // thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetUp's reset leaves no hook, so the handler ends the child process. Both its exit code and
    // its error output are checked, and the expected text is a regular expression, in which each
    // dot matches any character.
    EXPECT_EXIT(UncaughtOnMainThread("This is a test crash, ignore."),
                ::testing::ExitedWithCode(SimulatedDevice::CrashExitCode),
                "FATAL EXCEPTION: main: java.lang.Exception: This is a test crash, ignore.");
}

// ---- runtime permissions ----

struct PermissionAnswers {
    std::shared_ptr<PermissionAnswerListener> listener = std::make_shared<PermissionAnswerListener>();
    // Guards the answers and the flag, which the callbacks change on the platform thread.
    std::mutex mutex;
    std::vector<std::string> answers;
    bool anyOnMain = false;

    PermissionAnswers() {
        // The first entry spells out std::pair so that the element type can be deduced, and the
        // others are converted to it. This works because the four events share one type.
        for (auto [event, name] : {std::pair{&listener->Granted, "granted"},
                                   {&listener->Denied, "denied"},
                                   {&listener->DeniedPermanently, "denied for good"},
                                   {&listener->Dismissed, "dismissed"}}) {
            // The name is copied into a std::string owned by the callback, which outlives the loop
            // variables. The callback also captures this, so the struct must outlive any answer
            // still to come.
            event->Add([this, name = std::string(name)](const std::string& permission) {
                std::lock_guard lock(mutex);
                answers.push_back(name + " " + permission);
                // Sticky: once an answer has arrived on the main thread the flag stays true, so
                // one check covers all the answers so far.
                anyOnMain = anyOnMain || MainThreadQueue::IsMainThread();
            });
        }
    }
};

TEST_F(AndroidBridgeTest, PermissionRequestsAreAnsweredLaterOnThePlatformThreadAsScripted) {
    PermissionAnswers answers;
    RuntimePermissions::ScriptAnswer("android.permission.CAMERA", PermissionAnswer::Dismissed);
    // This answer is held back for two frames, while CAMERA's has no delay. POST_NOTIFICATIONS is
    // left unscripted and gets the default answer, granted.
    RuntimePermissions::ScriptAnswer("android.permission.RECORD_AUDIO", PermissionAnswer::DeniedPermanently, 2);

    EXPECT_FALSE(RuntimePermissions::IsGranted("android.permission.POST_NOTIFICATIONS"));
    RuntimePermissions::Request("android.permission.CAMERA", answers.listener);
    RuntimePermissions::Request("android.permission.POST_NOTIFICATIONS", answers.listener);
    RuntimePermissions::Request("android.permission.RECORD_AUDIO", answers.listener);
    // Delivers the two answers already due, in the order of their requests. Once it returns the
    // test reads the list without the lock, as the third answer can't arrive before two more
    // frames.
    PlatformThread::Flush();
    EXPECT_THAT(answers.answers,
                ElementsAre("dismissed android.permission.CAMERA", "granted android.permission.POST_NOTIFICATIONS"));
    EXPECT_FALSE(answers.anyOnMain);
    EXPECT_TRUE(RuntimePermissions::IsGranted("android.permission.POST_NOTIFICATIONS"));
    // A dismissed request has been answered but grants nothing.
    EXPECT_FALSE(RuntimePermissions::IsGranted("android.permission.CAMERA"));

    host_.Step(2);
    PlatformThread::Flush();
    EXPECT_EQ(answers.answers.back(), "denied for good android.permission.RECORD_AUDIO");
    // Requests are listed in the order they were made, whatever the answer and however late it
    // came.
    EXPECT_THAT(RuntimePermissions::Requests(),
                ElementsAre("android.permission.CAMERA", "android.permission.POST_NOTIFICATIONS",
                            "android.permission.RECORD_AUDIO"));
}

// ---- the house-ad web views, the store opener and the package manager ----

// A WebViewAdEventListener that keeps its reports as "adId eventId data".
struct HouseAdListener {
    std::shared_ptr<JavaProxy> proxy = std::make_shared<JavaProxy>(SimulatedHouseAds::ListenerInterfaceName);
    std::mutex mutex;
    std::vector<std::string> reports;

    HouseAdListener() {
        proxy->Implement(SimulatedHouseAds::ListenerMethod, [this](const std::vector<JavaValue>& args) {
            // Null passes this check as a String, and AsString reads it as "", so the joins below
            // work for it too.
            ExpectArguments(SimulatedHouseAds::ListenerMethod, args,
                            {JavaKind::String, JavaKind::String, JavaKind::String});
            std::lock_guard lock(mutex);
            // Empty data leaves a trailing space, which is why some expected reports end in one,
            // such as "i hidden ".
            reports.push_back(args[0].AsString() + " " + args[1].AsString() + " " + args[2].AsString());
            return JavaValue();
        });
    }
    std::vector<std::string> Reports() {
        // Returns a copy made under the lock, so the caller can compare it while further reports
        // arrive.
        std::lock_guard lock(mutex);
        return reports;
    }
};

TEST_F(AndroidBridgeTest, HouseAdWebViewsRecordTheirCallsAndReportToTheListenerTheyHoldAtDelivery) {
    // Without this the show would produce reports of its own, and the list below would hold more
    // than the queued click.
    SimulatedHouseAds::SetAutomaticReports(false);
    HouseAdListener listener;
    JavaClass interstitial(SimulatedHouseAds::InterstitialClassName);
    interstitial.CallStatic("ShowInterstitial", {"id", "/p", "{\"$asset_path_0$\":\"file://v\"}"});
    // Registered after the show, as the formats do: the report still finds it.
    SimulatedHouseAds::QueueReport(SimulatedHouseAds::InterstitialClassName, "id", "click", "{\"appId\":\"a.b\"}", 1);
    interstitial.CallStatic("SetAdEventListener", {JavaValue(listener.proxy)});
    // Nothing arrives yet, because the report is due one frame later. The listener set in between
    // is the one that gets it, since the listener is looked up at delivery and not when the report
    // is queued.
    PlatformThread::Flush();
    EXPECT_TRUE(listener.Reports().empty());
    host_.Step(1);
    PlatformThread::Flush();
    EXPECT_THAT(listener.Reports(), ElementsAre("id click {\"appId\":\"a.b\"}"));

    const auto shows = SimulatedClasses::CallsTo(SimulatedHouseAds::InterstitialClassName, "ShowInterstitial");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_THAT(shows[0].args,
                ElementsAre(JavaValue("id"), JavaValue("/p"), JavaValue("{\"$asset_path_0$\":\"file://v\"}")));

    SimulatedHouseAds::SetFailure(SimulatedHouseAds::InterstitialClassName, "ShowInterstitial", "no web view");
    EXPECT_EQ(FailureOf([&] {
                  interstitial.CallStatic("ShowInterstitial", {"id", "/p", "{}"});
              }),
              "java.lang.RuntimeException: no web view");
    // The number of arguments is checked as well as their kinds: two strings where three are due
    // give a message listing just the two.
    EXPECT_EQ(FailureOf([&] {
                  interstitial.CallStatic("ShowInterstitial", {"id", "/p"});
              }),
              "java.lang.IllegalArgumentException: ShowInterstitial takes (String, String, String), was given (String, "
              "String)");
}

TEST_F(AndroidBridgeTest, OnTheDesktopShownFullScreenViewsReportShownImpressionAndLaterHidden) {
    Testing::TempFolder folder;
    const auto page = folder.path() / "host.html";
    // The temporary stream closes at the end of this statement, so the page is on disk before a
    // view is asked to show it. The folder has to stay in scope for as long as pages are shown.
    std::ofstream(page) << "<html></html>";
    // One listener for each format, so that their reports can be compared separately even though
    // the views run through the same frames.
    HouseAdListener interstitial, rewarded, banner;
    JavaClass(SimulatedHouseAds::InterstitialClassName)
        .CallStatic("SetAdEventListener", {JavaValue(interstitial.proxy)});
    JavaClass(SimulatedHouseAds::RewardedClassName).CallStatic("SetAdEventListener", {JavaValue(rewarded.proxy)});
    JavaClass(SimulatedHouseAds::BannerClassName).CallStatic("SetAdEventListener", {JavaValue(banner.proxy)});

    JavaClass(SimulatedHouseAds::InterstitialClassName).CallStatic("ShowInterstitial", {"i", page.string(), "{}"});
    // The page may be given as a file URL or, as for the other two formats, as a plain path.
    JavaClass(SimulatedHouseAds::RewardedClassName).CallStatic("ShowRewarded", {"r", "file://" + page.string(), "{}"});
    JavaClass(SimulatedHouseAds::BannerClassName).CallStatic("ShowBanner", {"b", page.string(), "{}"});
    host_.Step(2);
    PlatformThread::Flush();
    EXPECT_THAT(interstitial.Reports(), ElementsAre("i shown true", "i impression {\"data\":[]}"));
    // The hidden report comes only after this further wait, so the check above sees just shown and
    // impression.
    host_.Step(SimulatedHouseAds::HiddenAfterFrames);
    PlatformThread::Flush();
    EXPECT_THAT(interstitial.Reports(), ElementsAre("i shown true", "i impression {\"data\":[]}", "i hidden "));
    // A rewarded view ends with "true" as the data of its hidden report, where the interstitial's
    // is empty.
    EXPECT_THAT(rewarded.Reports(), ElementsAre("r shown true", "r impression {\"data\":[]}", "r hidden true"));
    JavaClass(SimulatedHouseAds::BannerClassName).CallStatic("UnloadBanner");
    host_.Step(1);
    PlatformThread::Flush();
    // By now the banner has been through the same wait as the full-screen views, yet it reported
    // neither an impression nor a hidden event. It ends when UnloadBanner is called.
    EXPECT_THAT(banner.Reports(), ElementsAre("b shown true", "b unloaded "));

    // The page does not exist, so the view reports shown false and goes straight to hidden false,
    // both within two frames. There is no impression and no wait of HiddenAfterFrames. The earlier
    // reports stay in the list.
    JavaClass(SimulatedHouseAds::RewardedClassName).CallStatic("ShowRewarded", {"gone", "/no/such/page.html", "{}"});
    host_.Step(2);
    PlatformThread::Flush();
    EXPECT_THAT(rewarded.Reports(), ElementsAre("r shown true", "r impression {\"data\":[]}", "r hidden true",
                                                "gone shown false", "gone hidden false"));
}

TEST_F(AndroidBridgeTest, TheStoreRecordsWhatItWouldOpenAndThePackageManagerLaunchesOnlyInstalledPackages) {
    {
        JavaClass store(SimulatedHouseAds::StoreClassName);
        store.CallStatic("Open", {"com.android.vending", "https://store/a.b"});
        // The third argument comes back as overlayMode and the fourth as ownPackageName in the
        // recorded opening.
        store.CallStatic("OpenDeeplinkWithIntent", {"com.android.vending", "https://store/c.d", false, "com.own"});
        store.CallStatic("OpenAppDirectly", {"e.f"});
    }
    const auto openings = SimulatedHouseAds::StoreOpenings();
    ASSERT_EQ(openings.size(), 3u);
    EXPECT_EQ(openings[0].method + " " + openings[0].vendorBundleId + " " + openings[0].target,
              "Open com.android.vending https://store/a.b");
    EXPECT_EQ(openings[1].target + " " + openings[1].ownPackageName, "https://store/c.d com.own");
    EXPECT_FALSE(openings[1].overlayMode);
    EXPECT_EQ(openings[2].method + " " + openings[2].target, "OpenAppDirectly e.f");

    SimulatedDevice::SetInstalledPackages({"com.vantorin.harbourrun"});
    JavaClass player(PlayerClassName);
    JavaObject activity = player.GetStaticObject("currentActivity");
    JavaObject packageManager = activity.CallObject("getPackageManager");
    JavaObject installed = packageManager.CallObject("getLaunchIntentForPackage", {"com.vantorin.harbourrun"});
    ASSERT_FALSE(installed.IsNull());
    EXPECT_EQ(installed.CallString("getPackage"), "com.vantorin.harbourrun");
    // A package that is not installed gives a null intent and not an exception, so callers have to
    // test the handle before using it.
    EXPECT_TRUE(packageManager.CallObject("getLaunchIntentForPackage", {"com.vantorin.other"}).IsNull());
    // The same call for the same installed package worked above, so the exception below comes from
    // this setting and not from a missing package.
    SimulatedDevice::SetPackageManagerFailure("denied");
    EXPECT_EQ(
        FailureOf([&] { (void)packageManager.CallObject("getLaunchIntentForPackage", {"com.vantorin.harbourrun"}); }),
        "java.lang.SecurityException: denied");
    // Disposing early is allowed, and the destructors still run at the end of the body, so Dispose
    // has to tolerate a second call without counting the handle as released twice.
    installed.Dispose();
    packageManager.Dispose();
    activity.Dispose();
    player.Dispose();
}

}  // namespace
}  // namespace Engine::Android
