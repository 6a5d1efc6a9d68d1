// Core: the main-thread hand-over, the per-frame host, the start-up engine and the service locator.

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/ActivityService.h"
#include "platform/core/CancellationToken.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/EngineBehaviourWatcher.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/InputService.h"
#include "sdk/foundation/webconfigurator/PluginsRemoteConfigHandler.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

using Vantorin::Core;
using Vantorin::Utility::ThreadUtility;
using HostService = Vantorin::Engine::IEngineBehaviourHostService;

namespace {

// One list for the whole process, compared as a whole by the tests. The fixture empties it in
// SetUp; a test outside the fixture that checks it has to empty it first.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes its starts and stops into the journal.
class Recording : public Vantorin::CoreService {
protected:
    // The name is that of the concrete class as registered, for example "start
    // Tests.Core.LateService", so subclasses get their own lines without any code.
    void InitializeService() override { Journal().push_back("start " + FullTypeName()); }
    void DeinitializeService() override { Journal().push_back("stop " + FullTypeName()); }
};
class EarlyService : public Recording {};  // only an after-declaration, on a service that does not exist
class LateService : public Recording {};   // no declarations: after every configurable service

// The virtual base lets a class that is both Recording and IGreeter hold a single ICoreService,
// whose functions CoreService implements. With two copies, the one under IGreeter would stay
// abstract.
class IGreeter : public virtual Vantorin::ICoreService {};
class GreeterA : public Recording, public virtual IGreeter {};
class GreeterB : public Recording, public virtual IGreeter {};
class NeedsGreeter : public Recording {};
class NeedsState : public Recording {
public:
    // Counts constructions, so a test can prove that a start was refused before any instance was
    // made.
    NeedsState() { ++made; }
    static inline int made = 0;
};
// The cycle lies in the dependency declarations made at registration; the classes themselves know
// nothing of each other.
class CycleA : public Recording {};
class CycleB : public Recording {};
class ThrowingService : public Recording {
protected:
    // The exception passes through CoreService::Initialize before the started flag is set, and has
    // to be caught by the start-up engine.
    void InitializeService() override { throw std::runtime_error("boom"); }
};

// A configurable contract whose default implementation reports a failed start.
class IFlaky : public virtual Vantorin::ICoreService {};
class FlakyService : public Vantorin::AsyncCoreService, public virtual IFlaky {
protected:
    // The failure is reported inside the call itself, so the whole start can fail before
    // Core::Initialize returns.
    void InitializeService(InitializationCallback callback) override {
        Journal().push_back("flaky fails");
        callback(false);
    }
    void DeinitializeService(DeinitializationCallback callback) override { callback(); }
};

// Finishes its start when the test says so.
class SlowService : public Vantorin::AsyncCoreService {
public:
    // Static because the engine creates the instance and the test has no other way to reach its
    // callback. It outlives the test, which therefore clears it at the end.
    static inline InitializationCallback pending;

protected:
    void InitializeService(InitializationCallback callback) override { pending = std::move(callback); }
    void DeinitializeService(DeinitializationCallback callback) override { callback(); }
};

// A handler the start waits for when asked to.
class AwaitedHandler : public Vantorin::Initialization::IRemoteConfigHandler {
public:
    // Holding the callback back plays a download in progress. The test ends the wait by calling
    // it.
    static inline std::function<void()> downloaded;
    bool IsAwaitable() const override { return true; }
    void Initialize(std::function<void()> callback) override { downloaded = std::move(callback); }
    void Deinitialize(std::function<void()> callback) override {
        if (callback) callback();
    }
};

// Reports at once and isn't awaited. Its journal lines show where the handler stands relative to
// the services, first at the start and last at the stop.
class RecordingHandler : public Vantorin::Initialization::IRemoteConfigHandler {
public:
    bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> callback) override {
        Journal().push_back("handler start");
        if (callback) callback();
    }
    void Deinitialize(std::function<void()> callback) override {
        Journal().push_back("handler stop");
        if (callback) callback();
    }
};

// Plug-ins whose remote parameters the test sets.
class FakePlugins : public Vantorin::CoreService,
                    public virtual Vantorin::Plugins::IPluginsService,
                    public Vantorin::Plugins::IConfig,
                    public Vantorin::Plugins::ITracking {
public:
    // Static so that a test can set the patch before the engine creates the instance; the patch is
    // read during the start itself.
    static inline std::string diff;
    ::Engine::Event<>& Initialized() override { return initialized_; }
    Vantorin::Plugins::ISystem* System() override { return nullptr; }
    Vantorin::Plugins::ITracking* Tracking() override { return this; }
    void LogEvent(const std::string& eventName) override { Journal().push_back("event " + eventName); }
    // The same object serves as the facade and as its configuration and tracking parts, which lets
    // one journal show what the handler asks of each.
    Vantorin::Plugins::IConfig* Config() override { return this; }
    std::string GetParameter(const std::string& key, const std::string& defaultValue) override {
        // Any other key gets the caller's default, as if nothing were set remotely.
        return key == "CORE_CONFIG_DIFF" ? diff : defaultValue;
    }
    ::Engine::Event<>& NewConfigDownloaded() override { return downloaded_; }

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    ::Engine::Event<> initialized_, downloaded_;
};

void RegisterCoreTestTypes() {
    // The type registry is shared by the whole process and isn't reset between tests, so the
    // static initializer makes sure the units are registered once, however many tests call this.
    static const bool done = [] {
        using namespace Vantorin;
        RegisterFoundationTypes();
        auto& registry = ::Engine::TypeRegistry::Instance();
        const std::vector<std::string> none;
        // Each unit is a group that a test can switch on by name through Use(). Services that
        // would spoil other starts, such as the cycle, therefore sit in units of their own.
        registry.RegisterAssembly("CoreTests.Order", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<RecordingHandler>("Tests.Core.RecordingHandler")
                .Implements<Initialization::IRemoteConfigHandler>();
            // The name belongs to no type, so there is nothing to wait for. Yet the declaration
            // exists, and that alone spares the service the default wait for the configurable
            // services.
            unit.Class<EarlyService>("Tests.Core.EarlyService")
                .Base<CoreService>()
                .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Tests.Core.Absent"}));
            unit.Class<LateService>("Tests.Core.LateService").Base<CoreService>();
        });
        registry.RegisterAssembly("CoreTests.Greeters", [](::Engine::TypeRegistry::Unit& unit) {
            // The identifying mark makes IGreeter the contract under which both classes below are
            // known, so they count as two implementations of one service.
            unit.Interface<IGreeter>("Tests.Core.IGreeter")
                .Implements<ICoreService>()
                .With(ServiceIdentifyingTypeAttribute{});
            unit.Class<GreeterA>("Tests.Core.GreeterA")
                .Base<CoreService>()
                .Implements<IGreeter>()
                .With(RequiredServicesAttribute());
            unit.Class<GreeterB>("Tests.Core.GreeterB")
                .Base<CoreService>()
                .Implements<IGreeter>()
                .With(RequiredServicesAttribute());
        });
        // Stands after the greeters' unit, because Of<IGreeter>() asks the registry for a type
        // which that unit registers.
        registry.RegisterAssembly("CoreTests.NeedsGreeter", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<NeedsGreeter>("Tests.Core.NeedsGreeter")
                .Base<CoreService>()
                .With(RequiredServicesAttribute{::Engine::TypeRegistry::Instance().Of<IGreeter>()});
        });
        // The contract is known to the registry, but no unit chosen by the test that uses this one
        // implements it. That makes it a missing service and not an unknown name.
        registry.RegisterAssembly("CoreTests.Missing", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<NeedsState>("Tests.Core.NeedsState")
                .Base<CoreService>()
                .With(RequiredServicesAttribute(std::vector<std::string>{"Vantorin.States.IStateService"}));
        });
        registry.RegisterAssembly("CoreTests.Cycle", [](::Engine::TypeRegistry::Unit& unit) {
            // Named by text because CycleB isn't registered yet at this point; a type reference
            // couldn't be given for both halves of the cycle.
            unit.Class<CycleA>("Tests.Core.CycleA")
                .Base<CoreService>()
                .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.Core.CycleB"}));
            unit.Class<CycleB>("Tests.Core.CycleB")
                .Base<CoreService>()
                .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.Core.CycleA"}));
        });
        registry.RegisterAssembly("CoreTests.Throwing", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<ThrowingService>("Tests.Core.ThrowingService")
                .Base<CoreService>()
                .With(RequiredServicesAttribute());
        });
        registry.RegisterAssembly("CoreTests.Flaky", [](::Engine::TypeRegistry::Unit& unit) {
            // The last attribute makes a failure of this service fatal. The tests rely on that
            // both for the failed start and for the exception made by the ignore list.
            unit.Interface<IFlaky>("Tests.Core.IFlaky")
                .Implements<ICoreService>()
                .With(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/flakyServiceType",
                                              "Tests.Core.FlakyService"})
                .With(ServiceInitializationConfigurationAttribute{true});
            unit.Class<FlakyService>("Tests.Core.FlakyService")
                .Base<AsyncCoreService>()
                .Implements<IFlaky>()
                .With(RequiredServicesAttribute());
        });
        registry.RegisterAssembly("CoreTests.Slow", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<SlowService>("Tests.Core.SlowService")
                .Base<AsyncCoreService>()
                .With(RequiredServicesAttribute());
            unit.Class<AwaitedHandler>("Tests.Core.AwaitedHandler").Implements<Initialization::IRemoteConfigHandler>();
        });
        registry.RegisterAssembly("CoreTests.Plugins", [](::Engine::TypeRegistry::Unit& unit) {
            // Implements the real plug-ins contract, whose default is another class, so it takes
            // part only when a test's configuration names it.
            unit.Class<FakePlugins>("Tests.Core.FakePlugins")
                .Base<CoreService>()
                .Implements<Plugins::IPluginsService>()
                .With(RequiredServicesAttribute());
        });
        return true;
    }();
    (void)done;
}

// A fresh engine on the fake clock and a fresh SDK whose configuration each test writes.
class CoreTest : public ::testing::Test {
protected:
    // Core and thread state are cleared before anything is set up, because both are static and
    // survive from one test to the next.
    void SetUp() override {
        RegisterCoreTestTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        // Without a known main thread every callback would wait in the queue, even one given from
        // this thread.
        ThreadUtility::SetMainThreadId();
        Vantorin::ConfigTools::ResetConfigCache();
        Vantorin::Engine::Application::CacheRuntimeValues();
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        Journal().clear();
        Use({"CoreTests.Order"});
        // Automatic start is off, since otherwise the first question put to Core would start it
        // before the test has made its own settings.
        Configure(R"({"servicesFacade": {"initializeCoreAutomatically": "false"}})");
    }
    void TearDown() override {
        Core::ResetForTests();
        // The limit is static as well and would narrow the services found by whichever test runs
        // next.
        Core::LimitServiceDiscoveryTo(std::nullopt);
        Vantorin::ConfigTools::ResetConfigCache();
        ThreadUtility::ResetForTests();
    }
    void Configure(std::string_view json) {
        resources_.Write("Core/config.json", json);
        // The parsed configuration is cached, so a file written later has no effect until the
        // cache is dropped. That lets a test call Configure() several times.
        Vantorin::ConfigTools::ResetConfigCache();
    }
    // The foundation's services plus those of the given test units.
    static void Use(std::vector<std::string> units) {
        // The foundation's unit is added here, so Use({}) means the foundation alone and not an
        // empty start.
        units.insert(units.begin(), Vantorin::FoundationAssemblyName);
        Core::LimitServiceDiscoveryTo(units);
    }
    // Starts the SDK explicitly and returns the completion's result (none when it never came).
    static std::optional<bool> Start() {
        // The callback writes to this local, so the helper suits starts that end, well or badly,
        // within the call. A start that finishes later needs a variable that lives in the test, as
        // the slow-service test has.
        std::optional<bool> result;
        Core::Initialize([&](bool r) { result = r; });
        return result;
    }
    static std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> Host() {
        // The cast reaches functions of the concrete host, and gives null when the slot is empty.
        return std::dynamic_pointer_cast<Vantorin::Engine::EngineBehaviourHostService>(Core::EngineBehaviourHost());
    }
    std::vector<std::string> Starts() const {
        std::vector<std::string> lines;
        // Picks the start and stop lines from the log in the order they were written. The service
        // lists can then be compared without the other messages.
        for (const auto& m : log_.messages())
            if (m.starts_with("Will initialize service") || m.starts_with("Deinitialize service of type"))
                lines.push_back(m);
        return lines;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::TempFolder resources_{"sdk-core"};
    ::Engine::Testing::LogCapture log_;
};

// ---- Main-thread hand-over and per-frame host ----

TEST_F(CoreTest, MainThreadQueueRunsInArrivalOrderAfterTheUpdateHandlersAndSurvivesAThrowingCallback) {
    // Collects entries from two threads without a lock. That works because the worker is joined
    // before the main thread touches the list again.
    std::vector<std::string> ran;
    // Before any drain: the main thread runs at once, with the warning.
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("direct"); });
    EXPECT_EQ(ran, std::vector<std::string>{"direct"});
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning, "The main thread dispatcher method was never called."));

    ASSERT_EQ(Start(), true);
    auto host = Host();
    ASSERT_NE(host, nullptr);
    const auto token = host->Update().Add([&] { ran.push_back("update"); });
    ran.clear();
    log_.Clear();
    // Queued from another thread, since a call from the main thread would run at once. The join
    // fixes the order of arrival before the frame is stepped.
    std::thread([&] {
        ThreadUtility::ExecuteOnMainThread([&] {
            ran.push_back("A");
            // Queued while the main thread drains: waits for the next frame.
            std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("C"); }); }).join();
        });
        // Placed between A and B on purpose: B still has to run after the exception, which ends up
        // in the log.
        ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("bad callback"); });
        ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("B"); });
    }).join();
    EXPECT_TRUE(ran.empty());
    // The three are A, the throwing callback and B. C isn't counted, because A queues it and A
    // hasn't run yet.
    EXPECT_EQ(ThreadUtility::AwaitingCallbacks().size(), 3u);
    this->host_.Step();
    // C was queued during this drain and is missing here. The drain takes what was waiting when it
    // began, so callbacks that queue further ones can't keep a frame from ending.
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "A", "B"}));
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, "bad callback"));
    this->host_.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "A", "B", "update", "C"}));

    // After a drain the main thread still runs at once, silently.
    ran.clear();
    // The log was emptied before the drain, so a second warning would show up in the check below.
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("direct"); });
    EXPECT_EQ(ran, std::vector<std::string>{"direct"});
    EXPECT_FALSE(log_.Contains(::Engine::LogType::Warning, "The main thread dispatcher method was never called."));
    // The handler refers to a local of this test and has to be gone before that local is.
    host->Update().Remove(token);
}

TEST_F(CoreTest, BeforeTheMainThreadIsKnownEveryCallbackWaitsInTheQueue) {
    // Undoes what SetUp did, which brings back the time before the main thread is known.
    ThreadUtility::ResetForTests();
    bool ran = false;
    ThreadUtility::ExecuteOnMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_TRUE(ran);
    // Draining the queue by hand doesn't turn the calling thread into the main thread.
    EXPECT_FALSE(ThreadUtility::IsMainThread());
}

TEST_F(CoreTest, DelayedCallsFollowTheirClockAndFireInALaterFrame) {
    ASSERT_EQ(Start(), true);
    auto host = Host();
    constexpr float quarter = 0.25f;  // exact in binary, so the sums below are too
    // Gives the current frame a length of 0.25. The waits started below count that share as
    // already passed.
    this->host_.Step(1, quarter);
    std::vector<std::string> fired;
    auto record = [&](std::string name) {
        return Vantorin::Engine::DelayedCallback([&fired, name] { fired.push_back(name); });
    };

    // Kept in a variable because cancelling needs the same callback object again; the ones made in
    // place can't be cancelled.
    const auto second = record("1s");
    host->InvokeAfter(second, 1.0f);
    host->InvokeAfter(record("0s"), 0.0f);
    // A negative delay means never. The 20 frames stepped further down, five seconds in all,
    // confirm it.
    host->InvokeAfter(record("never"), -1.0f);
    const auto cancelled = record("cancelled");
    host->InvokeAfter(cancelled, 0.5f);
    EXPECT_TRUE(fired.empty());  // never in the calling frame
    host->CancelInvokeAfter(cancelled);
    this->host_.Step(1, quarter);
    EXPECT_EQ(fired, std::vector<std::string>{"0s"});
    // The calling frame's share counts: 0.25 then three more frames reach 1, found on the next step.
    this->host_.Step(2, quarter);
    EXPECT_EQ(fired, std::vector<std::string>{"0s"});
    // The fourth step since the call. The time seen was 0.25 in the calling frame, then 0.5, 0.75
    // and 1.0 after three steps, and the wait notices the full second on this one.
    this->host_.Step(1, quarter);
    EXPECT_EQ(fired, (std::vector<std::string>{"0s", "1s"}));
    this->host_.Step(20, quarter);
    EXPECT_EQ(fired, (std::vector<std::string>{"0s", "1s"}));

    log_.Clear();
    host->CancelInvokeAfter(second);  // already fired
    EXPECT_EQ(log_.Count("Could not find delegate. Impossible to cancel invokation."), 1);

    // Scheduled twice, only the later routine can be cancelled; the earlier one still fires.
    fired.clear();
    const auto twice = record("twice");
    host->InvokeAfter(twice, 0.5f);
    host->InvokeAfter(twice, 0.25f);
    host->CancelInvokeAfter(twice);
    // Four frames make one second, long enough for both delays. A single entry therefore shows
    // that one of the two routines was cancelled and the other was left alone.
    this->host_.Step(4, quarter);
    EXPECT_EQ(fired, std::vector<std::string>{"twice"});

    // A stopped game clock holds scaled waits, not real-time ones.
    fired.clear();
    ::Engine::Time::SetTimeScale(0.0f);
    host->InvokeAfter(record("scaled"), 0.5f);
    host->InvokeAfterRealtime(record("realtime"), 0.5f);
    // Ten frames are 2.5 seconds of real time and none of game time, so only the real-time wait
    // can reach its half second.
    this->host_.Step(10, quarter);
    EXPECT_EQ(fired, std::vector<std::string>{"realtime"});
    ::Engine::Time::SetTimeScale(1.0f);

    // Stopping the host destroys its object; what was pending never fires.
    fired.clear();
    host->InvokeAfter(record("pending"), 0.5f);
    Core::Deinitialize();
    // Far more time than the pending call needed, so its silence comes from the stop and not from
    // a short wait.
    this->host_.Step(10, quarter);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(::Engine::SceneObject::Find("EngineBehaviourHost"), nullptr);
}

TEST_F(CoreTest, RoutinesWithACallbackReportTheirEndAndStopWithTheirWrapper) {
    ASSERT_EQ(Start(), true);
    auto host = Host();
    auto frames = [](int count) -> ::Engine::Routine {
        // Ends after the given number of frames, and with zero at once.
        for (int i = 0; i < count; ++i) co_await ::Engine::Tasks::NextFrame();
    };
    std::vector<std::string> done;
    // The returned handle belongs to a wrapper that waits for the inner routine and then calls
    // back. The entry "finished" shows that the inner routine has already ended by then.
    const auto finished = host->StartCoroutine(
        frames(2), [&](::Engine::RoutineHandle inner) { done.push_back(inner.IsRunning() ? "running" : "finished"); });
    const auto stopped = host->StartCoroutine(frames(2), [&](::Engine::RoutineHandle) { done.push_back("stopped"); });
    EXPECT_TRUE(finished.IsRunning());
    // Stopping the wrapper also takes away its callback. Three frames would have been enough for
    // the two-frame routine, yet "stopped" never appears.
    host->StopCoroutine(stopped);
    EXPECT_FALSE(stopped.IsRunning());
    this->host_.Step(3);
    EXPECT_EQ(done, std::vector<std::string>{"finished"});

    // Events need the running host.
    Core::Deinitialize();
    this->host_.Step();
    // The test's own pointer keeps the service object alive after the stop. Asking it for an event
    // throws, while starting a routine answers with an invalid handle.
    EXPECT_THROW(host->Update(), std::logic_error);
    EXPECT_FALSE(host->StartCoroutine(frames(1)).IsValid());
}

TEST_F(CoreTest, HostEventsFollowTheEngineNotifications) {
    ASSERT_EQ(Start(), true);
    auto host = Host();
    std::vector<std::string> seen;
    host->LateUpdate().Add([&] { seen.push_back("late"); });
    host->ApplicationPause().Add([&](bool paused) { seen.push_back(paused ? "paused" : "resumed"); });
    host->ApplicationFocus().Add([&](bool focused) { seen.push_back(focused ? "focus" : "blur"); });
    host->Disable().Add([&] { seen.push_back("disable"); });
    this->host_.Step();
    this->host_.SetPaused(true);
    this->host_.SetFocus(false);
    Core::Deinitialize();
    // Destroyed objects go at the end of a frame, so the step lets the host's object disappear
    // before the list is read.
    this->host_.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"late", "paused", "blur", "disable"}));

    // The watcher turns its object's notifications into events.
    auto& watched = this->host_.CreateObject("Watched");
    auto& watcher = watched.AddComponent<Vantorin::EngineBehaviourWatcher>();
    std::vector<std::string> events;
    watcher.Enabled.Add([&] { events.push_back("enabled"); });
    watcher.Disabled.Add([&] { events.push_back("disabled"); });
    watcher.Destroyed.Add([&] { events.push_back("destroyed"); });
    watched.SetActive(false);
    watched.SetActive(true);
    ::Engine::Object::Destroy(watched);
    this->host_.Step();
    // Switching the object off and on gives the first two entries. Destroying an active object
    // gives the last two, because it is disabled before it is destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"disabled", "enabled", "disabled", "destroyed"}));
}

// ---- Start-up engine and locator ----

TEST_F(CoreTest, StartsInDependencyOrderAndStopsInExactReverseWithTheHandlerLast) {
    Configure(R"({"servicesFacade": {"initializeCoreAutomatically": "false",
                                     "remoteConfigHandlerTypeName": "Tests.Core.RecordingHandler"}})");
    std::vector<std::string> events;
    Core::WillInitialize().Add([&] { events.push_back("will"); });
    Core::InitializationSucceeded().Add([&] { events.push_back("succeeded"); });
    Core::WillDeinitialize().Add([&] { events.push_back("will-stop"); });
    // Notes how long the journal is at the moment of the event. The later "stopped:3" proves that
    // both services and the handler had already stopped when it was raised.
    Core::Deinitialized().Add([&] { events.push_back("stopped:" + std::to_string(Journal().size())); });
    EXPECT_FALSE(Core::IsInitialized());
    // Nothing is started by asking, because this configuration turns automatic start off.
    EXPECT_EQ(Core::GetService<HostService>(), nullptr);

    EXPECT_EQ(Start(), true);
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Log, "'Core' initialization finished with success."));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"handler start", "start Tests.Core.EarlyService",
                                                   "start Tests.Core.LateService"}));
    // EarlyService comes before the logger because its one declaration matches nothing, and
    // LateService comes last because it has none. The activity contract is registered before the
    // logger's and still starts after it, so the order follows dependencies and not just
    // registration.
    EXPECT_EQ(Starts(), (std::vector<std::string>{"Will initialize service synchronously: IApplicationMetadataService",
                                                  "Will initialize service synchronously: EarlyService",
                                                  "Will initialize service asynchronously: ILoggerConfiguratorService",
                                                  "Will initialize service asynchronously: IActivityService",
                                                  "Will initialize service synchronously: IEngineBehaviourHostService",
                                                  "Will initialize service synchronously: IInputService",
                                                  "Will initialize service synchronously: IAssetsService",
                                                  "Will initialize service synchronously: LateService"}));
    EXPECT_NE(Core::GetService<HostService>(), nullptr);
    // The locator and the named slot have to give the same instance, not two of a kind.
    EXPECT_EQ(Core::GetService<HostService>(), Core::EngineBehaviourHost());
    EXPECT_NE(Core::Input(), nullptr);
    EXPECT_NE(Core::Assets(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Vantorin::ActivityService>(Core::Activity()), nullptr);
    EXPECT_NE(Core::RemoteConfigHandler(), nullptr);
    EXPECT_EQ(Core::States(), nullptr);  // contracts without implementation leave their slots empty

    // Both records are emptied so that the lists below hold the stop alone.
    log_.Clear();
    Journal().clear();
    Core::Deinitialize();
    // The start list read backwards. The lines give the implementations' names here, where the
    // start lines give the contracts' short names.
    EXPECT_EQ(Starts(),
              (std::vector<std::string>{
                  "Deinitialize service of type 'Tests.Core.LateService'",
                  "Deinitialize service of type 'Vantorin.Assets.AssetsService'",
                  "Deinitialize service of type 'Vantorin.Input.InputService'",
                  "Deinitialize service of type 'Vantorin.Engine.EngineBehaviourHostService'",
                  "Deinitialize service of type 'Vantorin.ActivityService'",
                  "Deinitialize service of type 'Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorService'",
                  "Deinitialize service of type 'Tests.Core.EarlyService'",
                  "Deinitialize service of type 'Vantorin.ApplicationMetadataService'"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"stop Tests.Core.LateService", "stop Tests.Core.EarlyService",
                                                   "handler stop"}));
    EXPECT_EQ(events, (std::vector<std::string>{"will", "succeeded", "will-stop", "stopped:3"}));
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_EQ(Core::GetService<HostService>(), nullptr);
    EXPECT_EQ(Core::EngineBehaviourHost(), nullptr);
    EXPECT_EQ(Core::RemoteConfigHandler(), nullptr);
    EXPECT_NE(Core::Config(), nullptr);  // kept until a new start loads it anew

    // A new start builds everything anew.
    EXPECT_EQ(Start(), true);
    // A stop must leave nothing behind that would block the next start or keep the slots empty.
    EXPECT_NE(Core::EngineBehaviourHost(), nullptr);
}

TEST_F(CoreTest, UnmetRequiredServicesFailTheStartBeforeAnyInstanceExists) {
    struct Case {
        std::vector<std::string> units;
        std::string expected;
    };
    const std::string advice =
        "\nCheck Service Facade Config Node, install missing services or remove redundant implementations of services.";
    for (const auto& c : std::vector<Case>{
             {{"CoreTests.Missing"},
              "Cannot Initialize Core. Services required by 'Tests.Core.NeedsState' are not set up correctly.\nMissing "
              "required services: 'Vantorin.States.IStateService'." +
                  advice},
             {{"CoreTests.Greeters", "CoreTests.NeedsGreeter"},
              "Cannot Initialize Core. Services required by 'Tests.Core.NeedsGreeter' are not set up "
              "correctly.\nRedundant "
              "implementations found of required service types:\n'Tests.Core.IGreeter': 'Tests.Core.GreeterA', "
              "'Tests.Core.GreeterB', " +
                  advice},
         }) {
        // A new Core for each case also drops the previous round's handler, which refers to a
        // counter that no longer exists.
        Core::ResetForTests();
        Use(c.units);
        log_.Clear();
        // The counter is static and keeps its value across cases and tests.
        NeedsState::made = 0;
        int failed = 0;
        Core::InitializationFailed().Add([&] { ++failed; });
        EXPECT_EQ(Start(), false);
        EXPECT_EQ(failed, 1);
        // The complete message is compared, with the service that asked and the names it lacks or
        // finds twice. Appending the log text shows what was written instead if the check fails.
        EXPECT_EQ(log_.Count(c.expected), 1) << log_.Text();
        // The requirements are checked against types alone, before the first service is
        // constructed.
        EXPECT_EQ(NeedsState::made, 0);
        EXPECT_EQ(Core::EngineBehaviourHost(), nullptr);  // no instance was made
        EXPECT_FALSE(Core::IsInitializing());
    }
    // Two implementations that nothing requires start side by side; the first answers.
    Core::ResetForTests();
    Use({"CoreTests.Greeters"});
    EXPECT_EQ(Start(), true);
    // Both are present and GreeterA was registered first, so it answers for the contract. GreeterB
    // can still be reached by its own class.
    EXPECT_EQ(Core::GetService<IGreeter>(), Core::GetService<GreeterA>());
    EXPECT_NE(Core::GetService<GreeterB>(), nullptr);
}

TEST_F(CoreTest, ACycleOrAThrowingServiceEndsTheStartAsFailedAndALaterStartIsAccepted) {
    // The two failures come at different moments: the cycle is found while the services are being
    // sorted, the exception while one of them starts. Both have to end in the same state.
    for (const char* unit : {"CoreTests.Cycle", "CoreTests.Throwing"}) {
        Core::ResetForTests();
        Use({unit});
        log_.Clear();
        int failed = 0;
        Core::InitializationFailed().Add([&] { ++failed; });
        EXPECT_EQ(Start(), false) << unit;
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(Core::IsInitializing());
        EXPECT_FALSE(Core::IsInitialized());
        // The expected text for the cycle stops before the last letter, because the sort may
        // report either CycleA or CycleB.
        const bool cycle = std::string(unit) == "CoreTests.Cycle";
        EXPECT_TRUE(
            log_.Contains(::Engine::LogType::Error,
                          cycle ? "Core initialization failed. Cyclic dependency between services found. Details can "
                                  "be found in inner exception:\n'Cyclic dependency found on item 'Tests.Core.Cycle"
                                : "Exception while initializing services:\nboom"))
            << log_.Text();
        // A later start is accepted (here with the offending services gone).
        Use({});
        // Core isn't reset before this start, so its success shows that the failed one cleared its
        // own state.
        EXPECT_EQ(Start(), true);
        EXPECT_FALSE(log_.Contains(::Engine::LogType::Warning, "Core is in process of initialization."));
    }
}

TEST_F(CoreTest, AutomaticStartFollowsTheConfiguration) {
    struct Case {
        const char* config;
        bool starts;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"servicesFacade": {"initializeCoreAutomatically": "TRUE"}})", true},
             {R"({"servicesFacade": {"initializeCoreAutomatically": "true"}})", true},
             {R"({"servicesFacade": {}})", true},
             {R"({})", true},
             {R"({"servicesFacade": {"initializeCoreAutomatically": "false"}})", false},
             {R"({"servicesFacade": {"initializeCoreAutomatically": "no"}})", false},
         }) {
        // Has to come before the configuration is written, so that Core reads the new text on its
        // first use.
        Core::ResetForTests();
        Configure(c.config);
        EXPECT_EQ(Core::IsInitialized(), c.starts) << c.config;  // the first use starts it
        // Switching automatic start off doesn't forbid a start; an explicit call still works.
        if (!c.starts) {
            EXPECT_EQ(Start(), true);
            EXPECT_TRUE(Core::IsInitialized());
        }
        // A second start while started is ignored without a callback.
        bool called = false;
        Core::Initialize([&](bool) { called = true; });
        EXPECT_FALSE(called);
    }
}

TEST_F(CoreTest, TheLoadHookStartsTheSdkAfterTheFirstScene) {
    // The setting is absent, which counts as automatic start.
    Configure("{}");
    Vantorin::RegisterSdkLoadHooks();
    // An empty scene is enough, since the hook reacts to the loading and not to what the scene
    // holds.
    host_.LoadScene("First", [](::Engine::Scene&) {});
    EXPECT_TRUE(log_.Contains("'Core' initialization finished with success."));
    EXPECT_TRUE(ThreadUtility::IsMainThread());
}

TEST_F(CoreTest, AFailingServiceStopsTheStartUnlessItsFailureIsIgnored) {
    Use({"CoreTests.Order", "CoreTests.Flaky"});
    EXPECT_EQ(Start(), false);
    // LateService is missing: it waits for all configurable services, the flaky one among them,
    // and a fatal failure ends the sequence at that point.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start Tests.Core.EarlyService", "flaky fails"}));
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error,
                      "Core initialization failed. Service that failed to initialize is 'Tests.Core.FlakyService'"));
    EXPECT_TRUE(log_.Contains("'Core' initialization finished with failure."));

    // Resets Core and the journal by hand, because the second half is a fresh start within the
    // same test.
    Core::ResetForTests();
    Journal().clear();
    Configure(R"({"servicesFacade": {"initializeCoreAutomatically": "false",
                                     "ignoredInitializationFailureTypes": ["Tests.Core.FlakyService"]}})");
    // The ignore list names the implementation and not its contract. The failure still happens and
    // is journaled, but the sequence goes on to LateService and the start counts as a success.
    EXPECT_EQ(Start(), true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start Tests.Core.EarlyService", "flaky fails",
                                                   "start Tests.Core.LateService"}));
}

TEST_F(CoreTest, TheStartWaitsForLateServicesAndForAnAwaitedHandler) {
    Use({"CoreTests.Slow"});
    Configure(R"({"servicesFacade": {"initializeCoreAutomatically": "false", "waitForRemoteConfig": true,
                                     "remoteConfigHandlerTypeName": "Tests.Core.AwaitedHandler"}})");
    // Lives in the test and not in a helper, because the callback comes long after Initialize()
    // has returned.
    std::optional<bool> result;
    Core::Initialize([&](bool r) { result = r; });
    // Nothing exists until the handler reports.
    EXPECT_TRUE(Core::IsInitializing());
    EXPECT_EQ(Core::EngineBehaviourHost(), nullptr);
    ASSERT_TRUE(AwaitedHandler::downloaded);
    // The start continues inside this call and runs until it reaches the slow service, which is
    // why the host exists on the next line.
    AwaitedHandler::downloaded();
    EXPECT_NE(Core::EngineBehaviourHost(), nullptr);
    EXPECT_TRUE(log_.Contains("Will initialize service asynchronously: SlowService"));
    EXPECT_FALSE(result.has_value());
    Core::Initialize();  // ignored while starting
    EXPECT_FALSE(log_.Contains("Core is in process of initialization"));
    // Passing frames don't complete the start; it waits for the service's own report, however long
    // that takes.
    host_.Step(3);
    ASSERT_TRUE(SlowService::pending);
    // The service's report ends the start in the same call, so the result can be read right after
    // it.
    SlowService::pending(true);
    EXPECT_EQ(result, true);
    EXPECT_TRUE(Core::IsInitialized());
    // Both statics hold functions tied to this start and would otherwise outlast it.
    SlowService::pending = nullptr;
    AwaitedHandler::downloaded = nullptr;
}

TEST_F(CoreTest, ShutDownAndDeinitializeOutsideTheirStates) {
    // Not started: the warning, and Deinitialized still follows.
    int deinitialized = 0;
    // This one handler counts through the whole test, so the later value of 2 covers the refused
    // stop and the real one.
    Core::Deinitialized().Add([&] { ++deinitialized; });
    Core::Deinitialize();
    EXPECT_EQ(log_.Count("Cannot start deinitialization process until Core is initialized."), 1);
    EXPECT_EQ(deinitialized, 1);
    EXPECT_FALSE(Core::IsDeinitializing());

    ASSERT_EQ(Start(), true);
    const auto host = Core::EngineBehaviourHost();
    bool done = false;
    // Passing false keeps the stopped services in their slots. The callback records the flag at
    // the moment it runs, which shows that the flag was cleared first.
    Core::ShutDown(false, [&] { done = Core::IsShuttingDown(); });
    EXPECT_FALSE(done);  // cleared before the callback
    EXPECT_FALSE(Core::IsShuttingDown());
    EXPECT_EQ(deinitialized, 2);
    EXPECT_EQ(Core::EngineBehaviourHost(), host);  // the slots keep the stopped services
    // The object is still there but has been stopped, so a slot that isn't empty doesn't mean a
    // running service.
    EXPECT_FALSE(host->IsInitialized());
    EXPECT_EQ(Core::GetService<HostService>(), nullptr);  // but the list is gone

    // Deinitialize destroys what lives in the SDK's own scene.
    ASSERT_EQ(Start(), true);
    Core::Scene().CreateSceneObject("In Core");
    EXPECT_EQ(Core::Scene().name(), "Core");
    Core::Deinitialize();
    // Destruction takes effect with the frame, so the search has to follow a step.
    this->host_.Step();
    EXPECT_EQ(::Engine::SceneObject::Find("In Core"), nullptr);
}

TEST_F(CoreTest, InputServiceKeepsOneEventSystemUnlessTurnedOff) {
    ASSERT_EQ(Start(), true);
    auto input = Core::Input();
    ASSERT_TRUE(input->UiEventDispatcher());
    // The dispatcher and the input module sit on the same scene object, which the next line finds
    // by its name.
    EXPECT_NE(input->UiEventDispatcher()->sceneObject().GetComponent<::Engine::Input::InputModule>(), nullptr);
    EXPECT_NE(::Engine::SceneObject::Find("Event System"), nullptr);
    Core::Deinitialize();
    host_.Step();
    EXPECT_EQ(::Engine::SceneObject::Find("Event System"), nullptr);

    Core::ResetForTests();
    Configure(
        R"({"servicesFacade": {"initializeCoreAutomatically": "false"}, "inputConfig": {"createEventSystem": false}})");
    ASSERT_EQ(Start(), true);
    // With the event system turned off the service still starts; it merely has no dispatcher, so
    // callers have to check for one.
    EXPECT_FALSE(Core::Input()->UiEventDispatcher());
    EXPECT_EQ(::Engine::SceneObject::Find("Event System"), nullptr);
}

TEST_F(CoreTest, PluginsHandlerAppliesTheRemotePatchOnlyWithAKeyAndAFacade) {
    // No plug-ins facade: nothing after the start.
    ASSERT_EQ(Start(), true);
    EXPECT_EQ(Core::InitializationSucceeded().Count(), 1u);  // the handler's subscription
    Core::Deinitialize();
    // The stop takes the subscription back. If it stayed, each new start would add another one and
    // the patch would be applied several times.
    EXPECT_EQ(Core::InitializationSucceeded().Count(), 0u);

    Core::ResetForTests();
    Configure(
        R"({"servicesFacade": {"initializeCoreAutomatically": "false"}, "PluginsRemoteHandlerConfig": {"coreDiffKey": ""}})");
    ASSERT_EQ(Start(), true);
    EXPECT_EQ(Core::InitializationSucceeded().Count(), 0u);

    // With plug-ins already started the patch lands in the same call.
    Core::ResetForTests();
    Use({"CoreTests.Plugins"});
    // The class has to be named here, because the plug-ins contract has another default and having
    // the unit present isn't enough.
    Configure(
        R"({"servicesFacade": {"initializeCoreAutomatically": "false", "servicesConfig": {"pluginsServiceType": "Tests.Core.FakePlugins"}}})");
    // Set before the start, since the handler reads the parameter when the start succeeds, still
    // within Start().
    FakePlugins::diff = R"({"inputConfig": {"createEventSystem": "false"}})";
    ASSERT_EQ(Start(), true) << log_.Text();
    ASSERT_NE(Core::Plugins(), nullptr);
    // Read from the live configuration, not from the file, because the patch changes the tree in
    // memory.
    const auto patched = Core::Config()->GetPropertyTree("inputConfig");
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->GetProperty("createEventSystem")->Value(), "false");
    // This configuration is not the shipped one, so its digest differs: the facade hears of it.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "event core_config_hash_mismatch"), 1);
}

TEST_F(CoreTest, DedicatedThreadsReportHowTheirMethodEnded) {
    // A plain int is enough, because each thread is joined before the next one begins and before
    // the count is read.
    int calledBack = 0;
    ThreadUtility::RunMethodInThread(
        "Worker", [] {}, [&] { ++calledBack; })
        .join();
    ThreadUtility::RunMethodInThread(
        "Faulty", [] { throw std::runtime_error("broken"); }, [&] { ++calledBack; })
        .join();
    ThreadUtility::RunMethodInThread("Nothing", nullptr, [&] { ++calledBack; }).join();
    // A cancellation counts as an abort and gets its own result line instead of the one for
    // unexpected errors.
    ThreadUtility::RunMethodInThread(
        "Stopped", [] { throw ::Engine::OperationCanceledException(); }, [&] { ++calledBack; })
        .join();
    // An error raised while unwinding from an abort carries the abort inside it.
    ThreadUtility::RunMethodInThread(
        "Unwinding",
        [] {
            try {
                throw ::Engine::OperationCanceledException();
            } catch (...) {
                // Has to be called inside the catch block, because it attaches the exception being
                // handled at that moment to the new one.
                std::throw_with_nested(std::runtime_error("cleanup failed"));
            }
        },
        [&] { ++calledBack; })
        .join();
    ThreadUtility::RunMethodInThread(
        "OtherNested",
        [] {
            try {
                // The counterpart to the case above: a nested exception that isn't a cancellation
                // must be reported as an ordinary unexpected error.
                throw std::logic_error("inner");
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer"));
            }
        },
        [&] { ++calledBack; })
        .join();
    EXPECT_EQ(calledBack, 5);
    // Each line is expected exactly once over all the threads, so a result reported twice or under
    // the wrong thread's name is noticed.
    for (const char* line :
         {"[Thread / Worker] Started", "[Thread / Worker] Result: Success",
          "[Thread / Faulty] Result: Unexpected error", "Exception while executing thread:\nbroken",
          "Target method passed to the thread is null", "Thread aborted while executing Stopped",
          "[Thread / Stopped] Result: Aborted", "Thread aborted with nested exception while executing Unwinding",
          "[Thread / Unwinding] Result: Aborted with nested exception",
          "[Thread / OtherNested] Result: Unexpected error"})
        EXPECT_EQ(log_.Count(line), 1) << line;
}

// Window and state services that only record what Core asks of them.
class FakeStates : public Recording, public virtual Vantorin::States::IStateService {
public:
    // Leaves a line of its own for each request, so the journal tells which service Core turned
    // to.
    void StartUp() override { Journal().push_back("states start-up"); }
    void ShutDown(std::function<void()> callback) override { callback(); }
    void ProcessBackRequest() override { Journal().push_back("states back"); }
    bool IsStarted() const override { return true; }
    bool IsShuttingDown() const override { return false; }
    bool IsSwitchingState() const override { return false; }
    ::Engine::Event<>& StartSucceeded() override { return startSucceeded_; }
    ::Engine::Event<std::shared_ptr<Vantorin::States::IState>, std::shared_ptr<Vantorin::States::IState>>&
    ActiveStateChanged() override {
        return activeStateChanged_;
    }
    void EnterState(const std::string&) override {}
    void ExitState(const std::shared_ptr<Vantorin::States::IState>&) override {}

private:
    ::Engine::Event<> startSucceeded_;
    ::Engine::Event<std::shared_ptr<Vantorin::States::IState>, std::shared_ptr<Vantorin::States::IState>>
        activeStateChanged_;
};
// Doesn't implement the back-request interface, unlike the next class. That difference alone
// decides whether Core hands the request to the focused window.
class PlainWindow : public Vantorin::UI::IWindow {};
class BackWindow : public Vantorin::UI::IWindow, public Vantorin::UI::IBackRequestHandler {
public:
    void ProcessBackRequest() override { Journal().push_back("window back"); }
};
class FakeUI : public Recording, public virtual Vantorin::UI::IUIService {
public:
    // Set directly by the test; null stands for no focused window.
    std::shared_ptr<Vantorin::UI::IWindow> focused;
    std::shared_ptr<Vantorin::UI::IWindow> GetCurrentFocusedWindow() override { return focused; }
    void HideCurrentFocusedWindow() override { Journal().push_back("ui hide"); }
    std::shared_ptr<Vantorin::UI::IWindow> GetWindow(const std::type_info&) override { return nullptr; }
    std::shared_ptr<Vantorin::UI::IWindow> GetWindow(const std::string&) override { return nullptr; }
};

TEST(CoreLocator, BackRequestsGoToTheFocusedWindowElseTheStateService) {
    // This test runs without the fixture, so nothing has registered the types or prepared Core for
    // it.
    RegisterCoreTestTypes();
    struct Case {
        bool ui, states;
        std::shared_ptr<Vantorin::UI::IWindow> window;
        const char* expected;
    };
    // The order of preference read from the rows: a focused window that handles back requests,
    // then the state service, then hiding the focused window through the UI service. The fourth
    // row shows that hiding is requested even when no window has the focus.
    for (const auto& c : std::vector<Case>{{true, true, std::make_shared<BackWindow>(), "window back"},
                                           {true, true, std::make_shared<PlainWindow>(), "states back"},
                                           {true, false, std::make_shared<PlainWindow>(), "ui hide"},
                                           {true, false, nullptr, "ui hide"},
                                           {false, true, nullptr, "states back"}}) {
        Core::ResetForTests();
        Journal().clear();
        std::vector<std::shared_ptr<Vantorin::ICoreService>> services;
        if (c.ui) {
            auto ui = std::make_shared<FakeUI>();
            ui->focused = c.window;
            services.push_back(ui);
        }
        if (c.states) services.push_back(std::make_shared<FakeStates>());
        // The services are put in place without being started, so no "start" lines get into the
        // journal and its one entry is the answer to the request.
        Core::SetServices(services);
        Core::RequestBack();
        EXPECT_EQ(Journal(), std::vector<std::string>{c.expected});
    }
    Core::ResetForTests();
    Core::SetServices({});
    Journal().clear();
    Core::RequestBack();  // neither: nothing happens
    EXPECT_TRUE(Journal().empty());
    Core::ResetForTests();
}

TEST(CoreLocator, PlacedServicesAnswerInTheirOrder) {
    // This local class is never registered, so a search for it has to go by the type of the
    // instances themselves.
    class Greeter : public Recording, public virtual IGreeter {
    public:
        explicit Greeter(int id) : id(id) {}
        int id;
    };
    RegisterCoreTestTypes();
    Core::ResetForTests();
    auto first = std::make_shared<Greeter>(1);
    // The null entry checks that the search passes over gaps, and the second greeter checks that
    // the first match wins.
    Core::SetServices({std::make_shared<EarlyService>(), nullptr, first, std::make_shared<Greeter>(2)});
    EXPECT_EQ(Core::GetService<IGreeter>(), first);
    EXPECT_EQ(Core::GetService<Greeter>()->id, 1);
    EXPECT_NE(Core::GetService<Recording>(), nullptr);  // a base class matches its subclasses too
    // The module lookup has to find the same object as the service lookup.
    EXPECT_EQ(Core::GetModule<Greeter>(), first);
    EXPECT_EQ(Core::GetService<HostService>(), nullptr);
    Core::ClearServices();
    EXPECT_EQ(Core::GetService<IGreeter>(), nullptr);
    // Leaves a clean Core for whichever test follows, as no fixture does it here.
    Core::ResetForTests();
}

}  // namespace
