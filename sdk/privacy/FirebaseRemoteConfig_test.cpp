// Firebase remote config over its simulated bridge class: joined fetches, answers, the consent wait,
// the forced fetch, overrides, updates, cancelling, the main-thread hand-over and the patch handler.

#include "platform/android/AndroidBridge.h"
#include "platform/android/FirebaseRemoteConfigClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/core/Application.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidFirebaseRemoteConfig.h"
#include "sdk/privacy/FirebaseRemoteConfigHandler.h"
#include "sdk/privacy/FirebaseRemoteConfigService.h"
#include "sdk/privacy/FirebaseService.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/RemoteConfigEngineBehaviourHostHandler.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantorin::Firebase {
namespace {

using ::Engine::Android::JavaValue;
using ::Engine::Android::PlatformThread;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedFirebaseRemoteConfig;
using ::Engine::Storage::Preferences;
using Utility::ThreadUtility;
using Values = RemoteConfigValues;

// Firebase analytics as the remote config's consent source; the test decides the consent.
class ScriptedAnalytics final : public IFirebaseService, public Privacy::IConsentConsumer {
public:
    // Both flags are set before the event is raised, so a listener that asks back from its handler
    // already sees the decision.
    void Decide(bool value) {
        asked_ = true;
        consent_ = value;
        changed_.Raise(value);
    }

    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const EventParameters&) override {}
    void LogEventOnce(const std::string&) override {}
    // Does nothing, so consent changes in these tests only through Decide.
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string&, const std::optional<std::string>&) override {}
    std::optional<std::string> AppInstanceId() const override { return std::nullopt; }
    void SetAppInstanceId(std::optional<std::string>) override {}
    bool HasConsent() const override { return consent_; }
    bool HasAskedForConsent() const override { return asked_; }
    ::Engine::Event<bool>& HasConsentChanged() override { return changed_; }

private:
    bool asked_ = false;
    bool consent_ = false;
    ::Engine::Event<bool> changed_;
};

// What the callback form reported.
struct Outcome {
    int successes = 0;
    int failures = 0;
    Values seen;
};

// Builds a fresh SDK around the simulated bridge for each test. The test thread plays the main
// thread: it steps frames through the host and flushes the platform thread's answers, so the
// moment an answer arrives is under the test's control.
class FirebaseRemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wrappers choose their implementation from the registered types, so registration has
        // to come before the first use of a wrapper.
        Privacy::RegisterPrivacyTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        // Declares the test thread the main thread, after the reset has cleared what an earlier
        // test left.
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        ResetShared();
        analytics_ = std::make_shared<ScriptedAnalytics>();
        hostService_ = std::make_shared<Engine::EngineBehaviourHostService>();
        Core::SetServices({analytics_, hostService_});
        Configure("{}");
    }
    // The remote config is closed first, while its simulated bridge and the shared instances still
    // exist. Both checks are needed because some tests start neither the remote config nor the
    // host service.
    void TearDown() override {
        if (remote_) remote_->Deinitialize();
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        SimulatedClasses::Reset();
        ResetShared();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
    }
    // Static instances outlive a test, so each is dropped here; the next use of a wrapper then
    // makes a new one with an empty map.
    static void ResetShared() {
        FirebaseRemoteConfigWrapper::ResetForTests();
        FirebaseWrapper::ResetForTests();
        RemoteConfigEngineBehaviourHostHandler::ResetForTests();
    }
    // The parse result is dereferenced unchecked, so the text must be valid JSON.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }

    // The shared implementation, initialised over the bridge with the SDK's host running.
    std::shared_ptr<Android::AndroidFirebaseRemoteConfig> Start() {
        // Several tests call Start more than once, and the host service must be initialised only
        // the first time.
        if (!hostService_->IsInitialized()) hostService_->Initialize();
        // The cast relies on the Android implementation being the one registered; any other type
        // would give null and the next line would fail.
        remote_ = std::dynamic_pointer_cast<Android::AndroidFirebaseRemoteConfig>(
            FirebaseRemoteConfigWrapper::FirebaseRemoteConfig());
        remote_->Initialize();
        // ASSERT macros need a function that returns void, so this helper can only record the
        // failure and go on.
        EXPECT_TRUE(Settle([this] { return remote_->IsInitialized(); }));
        return remote_;
    }
    // Frames until the condition holds, delivering the platform thread's answers on the way.
    bool Settle(const std::function<bool()>& condition, int frames = 20) {
        return host_.StepUntil(
            [&condition] {
                PlatformThread::Flush();
                return condition();
            },
            frames);
    }
    // Every answer due within a few frames delivered and handed over.
    void Drain() {
        // The condition cannot hold, so all five frames are stepped. It suits checks that
        // something has not happened.
        Settle([] { return false; }, 5);
    }
    // The callbacks write through a reference, so the outcome must outlive the fetch's answer.
    void FetchWithCallbacks(Outcome& outcome) {
        remote_->FetchRemoteConfig(
            [&outcome](const Values& values) {
                ++outcome.successes;
                outcome.seen = values;
            },
            [&outcome] { ++outcome.failures; });
    }
    // Lists the native fetch requests by their first argument, the force flag. One ordinary and
    // then one forced fetch read as "boolean false", "boolean true".
    static std::vector<std::string> FetchCalls() {
        std::vector<std::string> calls;
        for (const auto& call : SimulatedClasses::CallsTo(SimulatedFirebaseRemoteConfig::ClassName, "fetch"))
            calls.push_back(call.args.at(0).Describe());
        return calls;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    std::shared_ptr<ScriptedAnalytics> analytics_;
    std::shared_ptr<Engine::EngineBehaviourHostService> hostService_;
    // Stays null in tests that do not start the remote config.
    std::shared_ptr<Android::AndroidFirebaseRemoteConfig> remote_;
};

// ---- fetching ----

TEST_F(FirebaseRemoteConfigTest, FetchesAskedForWhileOneIsPendingJoinItAndShareTheLiveMap) {
    Start();
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "1"}});
    Outcome first, second;
    // Two callback requests and one awaited request are made with no frame in between, so all
    // three fall within the same pending fetch.
    FetchWithCallbacks(first);
    FetchWithCallbacks(second);
    const auto joined = remote_->FetchRemoteConfigAsync();
    EXPECT_TRUE(remote_->IsFetching());
    // Three requests led to one native call, and "boolean false" shows that it was not forced.
    EXPECT_EQ(FetchCalls(), std::vector<std::string>{"boolean false"});
    ASSERT_TRUE(Settle([&joined] { return joined.IsCompleted(); }));
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(first.failures + second.failures, 0);
    EXPECT_EQ(second.seen, (Values{{"a", "1"}}));
    ASSERT_TRUE(joined.Result());
    // Compares addresses, not contents: the task hands out the live map itself, so a copy with
    // equal entries would fail here.
    EXPECT_EQ(joined.Result().get(), &remote_->RemoteConfig());
    EXPECT_FALSE(remote_->IsFetching());
    EXPECT_TRUE(remote_->IsRemoteConfigLoaded());
    EXPECT_EQ(FetchCalls().size(), 1u);
}

// Runs each kind of answer against an empty or a filled map. Success depends on the map after the
// answer, not on whether the answer brought anything new.
TEST_F(FirebaseRemoteConfigTest, AnAnswerSucceedsOnlyWhenItLeavesTheMapFilled) {
    struct Case {
        const char* name;
        Values before;  // what an earlier fetch left in the map
        Values remote;
        std::optional<bool> fetched;
        bool unreadable;
        bool succeeds;
        Values after;
    };
    // In the third case the map holds a=1 and the remote side a=2, but the answer says nothing was
    // fetched, so a=1 stays and the fetch still succeeds. In the fourth the same answer meets an
    // empty map, and b=2 is taken over.
    const std::vector<Case> cases{
        {"new entries", {}, {{"a", "1"}}, std::nullopt, false, true, {{"a", "1"}}},
        {"no entries at all", {}, {}, std::nullopt, false, false, {}},
        {"not fetched with a filled map", {{"a", "1"}}, {{"a", "2"}}, false, false, true, {{"a", "1"}}},
        {"not fetched with an empty map", {}, {{"b", "2"}}, false, false, true, {{"b", "2"}}},
        {"fetch data that cannot be read", {}, {{"a", "1"}}, std::nullopt, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shared instance for each case, or the map filled by the previous case would decide
        // the result of this one.
        ResetShared();
        SimulatedClasses::Reset();
        Start();
        // The starting map is filled by a real fetch before the case's own answer is set up, so it
        // goes through the same path as any other fetch.
        if (!c.before.empty()) {
            SimulatedFirebaseRemoteConfig::SetValues(c.before);
            const auto earlier = remote_->FetchRemoteConfigAsync();
            ASSERT_TRUE(Settle([&earlier] { return earlier.IsCompleted(); }));
        }
        SimulatedFirebaseRemoteConfig::SetValues(c.remote);
        SimulatedFirebaseRemoteConfig::SetFetched(c.fetched);
        SimulatedFirebaseRemoteConfig::SetUnreadableAnswer(c.unreadable);
        Outcome outcome;
        FetchWithCallbacks(outcome);
        // Joins the fetch the callbacks are waiting on. Awaiters resume a frame after the signal
        // and the events run within it, so once this task is done the counts below are final.
        const auto awaited = remote_->FetchRemoteConfigAsync();
        ASSERT_TRUE(Settle([&awaited] { return awaited.IsCompleted(); }));
        EXPECT_EQ(outcome.successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(outcome.failures, c.succeeds ? 0 : 1);
        EXPECT_EQ(awaited.Result() != nullptr, c.succeeds);
        EXPECT_EQ(remote_->RemoteConfig(), c.after);
        EXPECT_FALSE(remote_->IsFetching());
        // A failed fetch is over: the next one asks the Android side again.
        SimulatedFirebaseRemoteConfig::SetUnreadableAnswer(false);
        // Drops the calls made so far, so the count below covers the next fetch alone.
        SimulatedClasses::ClearCalls();
        const auto next = remote_->FetchRemoteConfigAsync();
        EXPECT_EQ(FetchCalls().size(), 1u);
        ASSERT_TRUE(Settle([&next] { return next.IsCompleted(); }));
        // Closed inside the loop, since TearDown only reaches the instance of the last case.
        remote_->Deinitialize();
    }
    // Only the last case has an unreadable answer, and two requests shared that fetch, yet the
    // error is logged once.
    EXPECT_EQ(
        log_.Count("Firebase Remote Config failed to fetch. Error: java.lang.IllegalStateException: remote config "
                   "entries are not readable"),
        1);
}

TEST_F(FirebaseRemoteConfigTest, AFetchWaitsWithOneWarningUntilConsentIsDecidedAlsoWhenDenied) {
    Configure(R"({"core_firebaseRemoteConfig":{"delayFetchUntilConsent":true}})");
    Start();
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "1"}});
    // Two callback requests and an awaited one arrive while consent is open; they must share one
    // waiting fetch and one warning.
    Outcome first, second;
    FetchWithCallbacks(first);
    const auto awaited = remote_->FetchRemoteConfigAsync();
    FetchWithCallbacks(second);
    Drain();
    EXPECT_TRUE(FetchCalls().empty());
    // A fetch counts as running for callers from the request on, even though nothing has been
    // asked of the Android side yet.
    EXPECT_TRUE(remote_->IsFetching());
    EXPECT_EQ(log_.Count("[FirebaseRemoteConfig] Waiting for consent. Fetch will be started when consent is granted."),
              1);
    // A refusal releases the fetch as well: the wait is for a decision, not for a yes.
    analytics_->Decide(false);
    ASSERT_TRUE(Settle([&awaited] { return awaited.IsCompleted(); }));
    EXPECT_EQ(FetchCalls(), std::vector<std::string>{"boolean false"});
    EXPECT_EQ(first.successes + second.successes, 2);
    EXPECT_TRUE(awaited.Result());
    // Decided once: later fetches do not wait.
    const auto later = remote_->FetchRemoteConfigAsync();
    EXPECT_EQ(FetchCalls().size(), 2u);
    ASSERT_TRUE(Settle([&later] { return later.IsCompleted(); }));
}

TEST_F(FirebaseRemoteConfigTest, BeforeCoreHasMadeTheAnalyticsServiceTheSharedAnalyticsDecidesTheConsentWait) {
    Configure(R"({"core_firebaseRemoteConfig":{"delayFetchUntilConsent":true}})");
    // Replaces the service list with the host alone, so Core has no analytics service to ask and
    // the wrapper's shared instance must supply the consent.
    Core::SetServices({hostService_});
    Start();
    const auto awaited = remote_->FetchRemoteConfigAsync();
    Drain();
    EXPECT_TRUE(FetchCalls().empty());
    // Reaches the waiting fetch only if it listens to this same shared instance.
    FirebaseWrapper::Firebase()->SetConsent(true);
    ASSERT_TRUE(Settle([&awaited] { return awaited.IsCompleted(); }));
    EXPECT_EQ(FetchCalls().size(), 1u);
}

TEST_F(FirebaseRemoteConfigTest, TheFirstFetchAfterAnUpdateIsForcedUntilOneSucceeds) {
    Configure(R"({"core_firebaseRemoteConfig":{"forceFetchAfterApplicationUpdate":true}})");
    ::Engine::Application::SetVersion("1.1");
    // The stored version 1.0 differs from the running 1.1, which makes the next fetch a forced
    // one.
    Preferences::SetString("firebaseRemoteConfig_lastForcedFetchApplicationVersion", "1.0");
    Start();
    // Reports whether the fetch delivered a map. A failed fetch completes its task with null, so
    // the wait succeeds either way.
    const auto fetch = [this] {
        const auto task = remote_->FetchRemoteConfigAsync();
        EXPECT_TRUE(Settle([&task] { return task.IsCompleted(); }));
        return task.Result() != nullptr;
    };
    // A failed forced fetch must not record the version, otherwise the update would lose its
    // forced fetch.
    SimulatedFirebaseRemoteConfig::SetFetchFailure(true);
    EXPECT_FALSE(fetch());
    SimulatedFirebaseRemoteConfig::SetFetchFailure(false);
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "1"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(Preferences::GetString("firebaseRemoteConfig_lastForcedFetchApplicationVersion"), "1.1");
    EXPECT_TRUE(fetch());
    // The first forced fetch fails and leaves 1.0 stored, so the second is forced too; its success
    // stores 1.1, the versions match, and the third is ordinary.
    EXPECT_EQ(FetchCalls(), (std::vector<std::string>{"boolean true", "boolean true", "boolean false"}));
    EXPECT_EQ(log_.Count("[FirebaseRemoteConfig] Forced fetch completed for application version '1.1'."), 1);

    ::Engine::Application::SetVersion("");
    SimulatedClasses::ClearCalls();
    // An empty version cannot be compared with the stored one, so the fetch goes ahead unforced
    // with a warning.
    EXPECT_TRUE(fetch());
    EXPECT_EQ(FetchCalls(), std::vector<std::string>{"boolean false"});
    EXPECT_EQ(log_.Count("[FirebaseRemoteConfig] Cannot force fetch after application update because the current "
                         "application version is empty."),
              1);
}

TEST_F(FirebaseRemoteConfigTest, EnabledOverridesWinOverRemoteValuesOnlyWithTheStoredSwitch) {
    // Of the three entries only the first applies: the second has no key and the third is
    // disabled. That is why the log speaks of 1 override value, and why k keeps its remote value
    // in both rounds.
    Configure(R"({"core_firebaseRemoteConfig":{"overrideValues":[{"key":"a","value":"1"},{"key":"","value":"x"},)"
              R"({"key":"k","value":"v","enabled":false}]}})");
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "remote"}, {"k", "remote"}});
    // The round without the preference has to come first, because the second one stores it.
    for (const bool switchedOn : {false, true}) {
        SCOPED_TRACE(switchedOn ? "switched on" : "no stored switch");
        ResetShared();
        if (switchedOn) Preferences::SetInt("firebaseRemoteConfig_override_enable", 1);
        Start();
        const auto task = remote_->FetchRemoteConfigAsync();
        ASSERT_TRUE(Settle([&task] { return task.IsCompleted(); }));
        // The fetch brings a=remote in both rounds. Without the stored switch that value stays;
        // with it the override 1 is written over it.
        EXPECT_EQ(remote_->RemoteConfig(), (Values{{"a", switchedOn ? "1" : "remote"}, {"k", "remote"}}));
        // The log is not cleared between rounds, so this is a running total: 0 after the first and
        // 1 after the second.
        EXPECT_EQ(log_.Count("[FirebaseRemoteConfig] Loaded 1 override values."), switchedOn ? 1 : 0);
        remote_->Deinitialize();
    }
    // An update is the remote's word until the next fetch.
    SimulatedFirebaseRemoteConfig::PushUpdate({{"a", "pushed"}}, {});
    ASSERT_TRUE(Settle([this] { return remote_->RemoteConfig().at("a") == "pushed"; }));
}

TEST_F(FirebaseRemoteConfigTest, AnUpdateWritesAndRemovesEntriesAndNamesEachKeyOnce) {
    Start();
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "1"}, {"b", "1"}, {"gone", "1"}});
    const auto task = remote_->FetchRemoteConfigAsync();
    ASSERT_TRUE(Settle([&task] { return task.IsCompleted(); }));
    std::vector<std::string> keys;
    Values seen;
    const auto token = remote_->RemoteConfigUpdated().Add(
        [&keys, &seen](const Values& values, const std::vector<std::string>& changed) {
            // Copied, because the map passed in is the live one and the reference should not be
            // kept beyond the handler.
            seen = values;
            keys = changed;
        });
    // Key b is both written and removed. Writes are applied first and removals after, so b=2 is
    // set and then dropped, which leaves a=1 and c=3.
    SimulatedFirebaseRemoteConfig::PushUpdate({{"b", "2"}, {"c", "3"}}, {"gone", "b"});
    ASSERT_TRUE(Settle([&keys] { return !keys.empty(); }));
    // The written keys b and c come first, followed by the removed key gone; b is not repeated
    // although it is in both lists.
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "c", "gone"}));
    EXPECT_EQ(seen, (Values{{"a", "1"}, {"c", "3"}}));
    EXPECT_EQ(remote_->RemoteConfig(), seen);
    // The handler refers to local variables, so it must be gone before they are; TearDown still
    // works with this instance.
    remote_->RemoteConfigUpdated().Remove(token);
}

TEST_F(FirebaseRemoteConfigTest, CancellingEndsOnlyARunningFetchAndALateAnswerCallsNobody) {
    Start();
    SimulatedFirebaseRemoteConfig::SetValues({{"a", "1"}});
    // The delay keeps the answer back long enough for the cancel to come first.
    SimulatedFirebaseRemoteConfig::SetAnswerDelay(3);
    remote_->CancelFetchOperation();  // nothing exists yet
    Outcome outcome;
    int canceledEvents = 0;
    FetchWithCallbacks(outcome);
    // Held directly, so its status can still be followed after the cancel.
    const auto operation = remote_->CurrentFetchOperation();
    operation->Canceled().Add([&canceledEvents] { ++canceledEvents; });
    const auto awaited = remote_->FetchRemoteConfigAsync();
    ASSERT_EQ(operation->Status(), FetchStatus::Running);
    remote_->CancelFetchOperation();
    // The status changes within the cancel call itself, while the awaiting task needs a frame to
    // resume.
    EXPECT_EQ(operation->Status(), FetchStatus::Canceled);
    ASSERT_TRUE(Settle([&awaited] { return awaited.IsCompleted(); }));
    // An awaiter sees a cancelled fetch as a null map, just like a failed one.
    EXPECT_EQ(awaited.Result(), nullptr);
    EXPECT_EQ(canceledEvents, 1);
    // The operation is no longer running, so this second cancel must not raise the event again.
    remote_->CancelFetchOperation();
    EXPECT_EQ(canceledEvents, 1);
    // The answer still comes, to the cancelled operation: it records the success and calls nobody.
    ASSERT_TRUE(Settle([&operation] { return operation->Status() == FetchStatus::Success; }));
    // Neither the cancel nor the late success runs a callback. The operation's result was set at
    // the cancel, and a later signal cannot set it again.
    EXPECT_EQ(outcome.successes + outcome.failures, 0);

    // A ready operation (waiting for consent) is not cancelled.
    Configure(R"({"core_firebaseRemoteConfig":{"delayFetchUntilConsent":true}})");
    // The next Start needs an instance that has no earlier fetch behind it, so that its first
    // fetch waits under the new configuration.
    ResetShared();
    Start();
    const auto waiting = remote_->FetchRemoteConfigAsync();
    remote_->CancelFetchOperation();
    // Cancel acts only on the Running state, so the waiting fetch keeps its place and its task
    // stays open.
    EXPECT_EQ(remote_->CurrentFetchOperation()->Status(), FetchStatus::Ready);
    EXPECT_FALSE(waiting.IsCompleted());
}

// A remote config whose native fetch cannot even be asked for.
class UnreachableRemoteConfig final : public NativeFirebaseRemoteConfig<std::string, Android::DummyProxy> {
protected:
    bool ParseDataFromResult(const std::string&) override { return true; }
    // Throws in place of the native request, so the fault arises while the fetch is being started
    // and not in an answer.
    void NativeFetchCall(bool) override { throw std::runtime_error("no bridge"); }
};

TEST_F(FirebaseRemoteConfigTest, AFaultInTheCallbackFormsFetchIsLoggedAndRunsTheFailCallbacks) {
    // Made directly and not through the wrapper, so TearDown does not know it and the test has to
    // deinitialise it itself.
    const auto unreachable = std::make_shared<UnreachableRemoteConfig>();
    unreachable->Initialize();
    EXPECT_TRUE(unreachable->IsInitialized());
    int failures = 0, successes = 0;
    unreachable->FetchRemoteConfig([&successes](const Values&) { ++successes; }, [&failures] { ++failures; });
    // No frame is stepped before this check: the fail callback has run by the time the fetch call
    // returns.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(log_.Count("[FirebaseRemoteConfig] FetchRemoteConfig failed: no bridge"), 1);
    // The failed start must not leave a pending fetch behind, or later requests would join one
    // that can no longer be answered.
    EXPECT_FALSE(unreachable->IsFetching());
    // The awaitable form sees the fault itself.
    const auto awaited = unreachable->FetchRemoteConfigAsync();
    // Here the exception travels in the task, whereas the callback form turns it into a log line
    // and a fail callback.
    EXPECT_TRUE(awaited.IsFaulted());
    (void)awaited.Exception();
    unreachable->Deinitialize();

    // A fetch whose bridge is already released fails the same way instead of running for good.
    Start();
    // Closes the bridge but keeps the object, so the request below finds nothing to call.
    remote_->Deinitialize();
    Outcome outcome;
    FetchWithCallbacks(outcome);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_FALSE(remote_->IsFetching());
    EXPECT_TRUE(
        log_.Contains("Firebase Remote Config fetch could not be requested: the remote config bridge is not open"));
}

// ---- hand-over to the main thread ----

TEST_F(FirebaseRemoteConfigTest, BeforeTheSdksHostRunsAnswersGoThroughTheFallbackHostWhichGoesAtTheFirstHandOver) {
    // Start would initialise the SDK's host service, so this test makes the fallback host and the
    // remote config by hand.
    RemoteConfigEngineBehaviourHostHandler::CreateRemoteConfigEngineBehaviourHost();
    EXPECT_TRUE(RemoteConfigEngineBehaviourHostHandler::HasFallbackHost());
    remote_ = std::dynamic_pointer_cast<Android::AndroidFirebaseRemoteConfig>(
        FirebaseRemoteConfigWrapper::FirebaseRemoteConfig());
    remote_->Initialize();
    ASSERT_TRUE(Settle([this] { return remote_->IsInitialized(); }));
    // The initialisation answer has passed through the fallback host, and just once.
    EXPECT_EQ(log_.Count("RemoteConfigEngineBehaviourHost: OnInitializeSucceeded"), 1);

    // Callbacks from several threads while the SDK's host starts: each runs once.
    constexpr int Threads = 4, PerThread = 200;
    // One zeroed counter for each of the 4 * 200 = 800 callbacks, so a lost one shows as 0 and a
    // doubled one as 2. Thread 2 with i = 5 uses slot 2 * 200 + 5 = 405.
    std::array<std::atomic<int>, Threads * PerThread> runs{};
    // The threads spin on this flag, so their callbacks compete with the start of the SDK's host
    // instead of finishing before it.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&runs, &go, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < PerThread; ++i)
                RemoteConfigEngineBehaviourHostHandler::InvokeOnMainThread(
                    [&runs, t, i] { ++runs[static_cast<std::size_t>(t * PerThread + i)]; });
        });
    go = true;
    hostService_->Initialize();
    // Joined before any frame is stepped, so every callback has been handed in by the time the
    // frames deliver them.
    for (auto& thread : threads) thread.join();
    host_.Step(5);
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "callback " << i;
    // Whichever thread saw the SDK's host first handed over; the fallback is gone by now.
    RemoteConfigEngineBehaviourHostHandler::InvokeOnMainThread([] {});
    // A frame is stepped so that the removal of the fallback host can take effect before the
    // check.
    host_.Step();
    EXPECT_FALSE(RemoteConfigEngineBehaviourHostHandler::HasFallbackHost());
}

TEST_F(FirebaseRemoteConfigTest, TheFallbackHostIsMadeBeforeTheFirstSceneLoads) {
    RemoteConfigEngineBehaviourHostHandler::RegisterLoadHook();
    // Registering the hook alone makes no host; the scene load below does.
    EXPECT_FALSE(RemoteConfigEngineBehaviourHostHandler::HasFallbackHost());
    host_.LoadScene("First", [](::Engine::Scene&) {});
    EXPECT_TRUE(RemoteConfigEngineBehaviourHostHandler::HasFallbackHost());
}

// ---- the patch handler ----

class FirebaseRemoteConfigHandlerTest : public FirebaseRemoteConfigTest {
protected:
    // Core waits for remote config here, so the handler takes the route that initialises it. No
    // diff key is given, so the default "CORE_CONFIG_DIFF" applies.
    static constexpr const char* ConfigText =
        R"({"servicesFacade":{"waitForRemoteConfig":true},"core_firebaseRemoteConfig":{"forceFetchAfterApplicationUpdate":false}})";

    void SetUp() override {
        FirebaseRemoteConfigTest::SetUp();
        // Where permanent patches are stored.
        Engine::Application::CacheRuntimeValues();
        // Replaces the empty configuration of the base set-up. LoadConfig also brings in stored
        // patches, which the last check of the patch test depends on.
        Core::SetConfig(ConfigTools::LoadConfig(ConfigText));
    }
    // Runs the handler until it calls back; false when it never does.
    bool RunHandler() {
        // Before Core has made its services the answers come through the fallback host.
        if (!RemoteConfigEngineBehaviourHostHandler::HasFallbackHost())
            RemoteConfigEngineBehaviourHostHandler::CreateRemoteConfigEngineBehaviourHost();
        // Destroyed on return, so an answer that comes later finds its weak pointer expired and
        // does not touch calledBack.
        FirebaseRemoteConfigHandler handler;
        bool calledBack = false;
        handler.Initialize([&calledBack] { calledBack = true; });
        Settle([&calledBack] { return calledBack; });
        // The same shared instance the handler used, kept so the caller and TearDown can
        // deinitialise it.
        remote_ = std::dynamic_pointer_cast<Android::AndroidFirebaseRemoteConfig>(
            FirebaseRemoteConfigWrapper::FirebaseRemoteConfig());
        return calledBack;
    }
    static bool LiveForceFlag() {
        return Core::Config()
            ->GetConfigNode<Configuration::FirebaseRemoteConfigConfigNode>("core_firebaseRemoteConfig")
            ->forceFetchAfterApplicationUpdate;
    }
};

TEST_F(FirebaseRemoteConfigHandlerTest, TheFetchedDiffPatchesTheConfigurationAndTheHandlerAlwaysCallsBack) {
    // line is text the log must contain, and patched is the expected value of the live node's
    // force flag after the run.
    struct Case {
        const char* name;
        std::optional<Values> remoteValues;  // none: the fetch fails
        const char* line;
        bool patched;
    };
    // The patching case has to stay last: it turns the flag on and its patch is stored, so a case
    // after it would no longer start from false. The malformed case gives only the start of its
    // log line, because the exception's own text follows.
    const std::vector<Case> cases{
        {"empty diff", Values{{"CORE_CONFIG_DIFF", ""}},
         "Core Config patched with remote diff from Firebase Remote Config.", false},
        {"no diff key", Values{{"other", "1"}},
         "Cannot apply remote diff from Firebase Remote Config. No Core Config diff with key: CORE_CONFIG_DIFF", false},
        {"malformed diff", Values{{"CORE_CONFIG_DIFF", R"({"core_firebaseRemoteConfig":{"forceFetch)"}},
         "Cannot apply remote diff from Firebase Remote Config under key CORE_CONFIG_DIFF: ", false},
        {"failed fetch", std::nullopt, "Downloading Firebase Remote Config failed.", false},
        {"a diff for a live node",
         Values{{"CORE_CONFIG_DIFF", R"({"core_firebaseRemoteConfig":{"forceFetchAfterApplicationUpdate":true}})"}},
         "Core Config patched with remote diff from Firebase Remote Config.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetShared();
        SimulatedClasses::Reset();
        log_.Clear();
        // Taken before the handler runs, so the check below proves that the patch changes the
        // existing node object, which other code may already hold, and not just a replacement.
        const auto liveNode =
            Core::Config()->GetConfigNode<Configuration::FirebaseRemoteConfigConfigNode>("core_firebaseRemoteConfig");
        if (c.remoteValues)
            SimulatedFirebaseRemoteConfig::SetValues(*c.remoteValues);
        else
            SimulatedFirebaseRemoteConfig::SetFetchFailure(true);
        // The callback is expected in every case, including the failed fetch and the malformed
        // diff, since a waiting start-up depends on it.
        EXPECT_TRUE(RunHandler());
        // The log is cleared for each case, so these counts show one pass along the waiting route
        // with one fetch.
        EXPECT_EQ(log_.Count("Waiting for config."), 1);
        EXPECT_EQ(log_.Count("Fetching remote config."), 1);
        EXPECT_TRUE(log_.Contains(c.line));
        EXPECT_EQ(liveNode->forceFetchAfterApplicationUpdate, c.patched);
        remote_->Deinitialize();
    }
    // The patch was stored: a new start applies it again.
    Core::SetConfig(ConfigTools::LoadConfig(ConfigText));
    // ConfigText itself says false, so true can only come from the stored patch.
    EXPECT_TRUE(LiveForceFlag());
}

TEST_F(FirebaseRemoteConfigHandlerTest, ConsentDelayAndAMissingKeyDecideHowTheHandlerStarts) {
    Core::SetConfig(ConfigTools::LoadConfig(R"({"core_firebaseRemoteConfig":{"delayFetchUntilConsent":true}})"));
    // IsAwaitable reads the configuration at the call, so a temporary handler without Initialize
    // is enough.
    EXPECT_FALSE(FirebaseRemoteConfigHandler().IsAwaitable());
    Core::SetConfig(ConfigTools::LoadConfig(R"({"core_firebaseRemoteConfig":{}})"));
    EXPECT_TRUE(FirebaseRemoteConfigHandler().IsAwaitable());

    const std::string message =
        "Core remote config key is empty in Firebase Remote Config Config Node. Cannot download remote diff.";
    {
        SCOPED_TRACE("empty key, start waits");
        Core::SetConfig(ConfigTools::LoadConfig(
            R"({"servicesFacade":{"waitForRemoteConfig":true},"core_firebaseRemoteConfig":{"coreDiffKey":""}})"));
        FirebaseRemoteConfigHandler handler;
        // Caught by hand because the message is checked as well as the type.
        try {
            handler.Initialize([] {});
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    {
        SCOPED_TRACE("empty key, start does not wait");
        Core::SetConfig(ConfigTools::LoadConfig(R"({"core_firebaseRemoteConfig":{"coreDiffKey":""}})"));
        FirebaseRemoteConfigHandler handler;
        bool calledBack = false;
        handler.Initialize([&calledBack] { calledBack = true; });
        // Nothing is fetched without a key, so the callback has run before Initialize returns and
        // no frame is needed.
        EXPECT_TRUE(calledBack);
        EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning, message));
    }
    {
        SCOPED_TRACE("key set, start does not wait: fetched once Core has started");
        Core::SetConfig(ConfigTools::LoadConfig(R"({"core_firebaseRemoteConfig":{}})"));
        SimulatedFirebaseRemoteConfig::SetValues({{"CORE_CONFIG_DIFF", ""}});
        // On this route the handler does not initialise the remote config itself, so it has to be
        // running already.
        Start();
        FirebaseRemoteConfigHandler handler;
        bool calledBack = false;
        handler.Initialize([&calledBack] { calledBack = true; });
        // Core has not started yet, so the handler has only subscribed to its success event.
        EXPECT_TRUE(SimulatedClasses::CallsTo(SimulatedFirebaseRemoteConfig::ClassName, "fetch").empty());
        // Raised by hand in place of a full Core start; this is what sets off the fetch.
        Core::InitializationSucceeded().Raise();
        ASSERT_TRUE(Settle([&calledBack] { return calledBack; }));
        // The single initialisation is the one from Start, which shows that the handler added none
        // of its own.
        EXPECT_EQ(SimulatedClasses::CallsTo(SimulatedFirebaseRemoteConfig::ClassName, "initialize").size(), 1u);
    }
}

}  // namespace
}  // namespace Vantorin::Firebase
