// The cross-promotion service on the fake clock with a scripted queue source registered by name:
// start-up and its errors, queue preparation and the refresh loop, the two offline signals, clicks and
// impressions through scripted targets, the advertising id, selector data and the ad classes' units.
#include "platform/android/AndroidBridge.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/Application.h"
#include "platform/core/SystemBrowser.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/net/NetworkReachability.h"
#include "platform/runtime/Exceptions.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/AdFilterAndroid.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/ScriptedAdInfo.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CrossPromoServiceTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::Testing::ScriptedAdInfo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using CallLog = std::shared_ptr<std::vector<std::string>>;

// ---- doubles ----

// A queue source made by the service from its type name; what it was asked goes to a shared record.
class ScriptedWaterfallSource : public IWaterfallsSource {
public:
    // Static because the service makes the source itself from its type name, so a test has no
    // instance to set up beforehand. The record therefore outlives a single test, and the
    // fixture's constructor clears it.
    static inline std::vector<std::string> calls;
    // Null unless a test sets it, which is the answer that leads the service to its "returned null
    // selector data" warning.
    static inline std::shared_ptr<SelectorData> selectorData;

    // Stays false even after Initialize, so this double does nothing to hold back a second start:
    // a repeated Initialize would show up as a second entry in the record.
    bool IsInitialized() const override { return false; }
    void Initialize(ControllerLookup getAdController) override {
        calls.push_back("Initialize");
        // Kept so that a test can call the lookup the service passed in and compare the controller
        // it returns.
        lookup = std::move(getAdController);
    }
    void PrepareQueueByName(const std::string& queueName, bool cache) override {
        // The cache flag becomes a suffix: "offline" with true is recorded as "offline cached",
        // "a" with false as plain "a".
        calls.push_back(queueName + (cache ? " cached" : ""));
    }
    void Deinitialize() override { calls.push_back("Deinitialize"); }
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, AdUnit,
                                                                             std::uint16_t) override {
        return Engine::Tasks::FromResult(std::shared_ptr<IAdSignature>());
    }
    Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit, std::string queueName,
                                                                            Engine::CancellationToken,
                                                                            std::optional<double>) override {
        // Records the queue name alone, which is enough to tell a unit's default queue from one
        // named by the caller; unit, token and timeout are ignored.
        calls.push_back("selector data " + queueName);
        return Engine::Tasks::FromResult(selectorData);
    }

    ControllerLookup lookup;
};

// A class that is registered but is no queue source.
class NotAWaterfallSource {};

// Called from the fixture's constructor, so it must come before the configuration naming these
// types is used by a start-up; within one process it runs once per fixture test.
void RegisterTestTypes() {
    RegisterCrossPromoTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("Tests.CrossPromoService", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<ScriptedWaterfallSource>("Tests.CrossPromo.ScriptedWaterfallSource").Implements<IWaterfallsSource>();
        // Registered without Implements, so the name can be found but the class is not assignable
        // to IWaterfallsSource. That is another way into the start-up error than an unknown name.
        unit.Class<NotAWaterfallSource>("Tests.CrossPromo.NotAWaterfallSource");
    });
}

// A unit controller that records what it is asked and answers as set.
class RecordingController : public AdUnitControllerBase, public IFullscreenAdController {
public:
    RecordingController(AdUnit unit, std::string name, CallLog log)
        : unit(unit), name(std::move(name)), log(std::move(log)) {}
    AdUnit SupportedAdUnit() const override { return unit; }
    void Initialize() override { log->push_back("init " + name); }
    void Deinitialize() override { log->push_back("deinit " + name); }
    // Answers true whatever the placement, so a false from the service's IsAdAvailable means that
    // no controller was asked.
    bool IsAdAvailableForPlacement(const std::string& placement) override {
        log->push_back(name + " available " + placement);
        return true;
    }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
        log->push_back(name + " get " + placement);
        // Null until a test sets it, so tests that care just about the requested placement expect
        // GetAd to give none.
        return ad;
    }
    void AdvanceQueue(const std::string& placement) override {
        // Written before the base class runs, so an advance that the base refuses by raising still
        // leaves its entry in the log.
        log->push_back(name + " advance " + placement);
        AdUnitControllerBase::AdvanceQueue(placement);
    }
    bool IsCurrentlyDisplayingFullscreenAd() const override { return fullscreen; }

    const AdUnit unit;
    const std::string name;
    CallLog log;
    std::shared_ptr<IAd> ad;
    bool fullscreen = false;
};

// Derives from MoreGamesController because the service's more-games slot takes that class. Just
// the start and stop are replaced; the click target handling stays that of the base, which the
// start-up test relies on when it reads GetClickTarget.
class RecordingMoreGamesController : public MoreGamesController {
public:
    explicit RecordingMoreGamesController(CallLog log) : log(std::move(log)) {}
    void Initialize() override { log->push_back("init more-games"); }
    void Deinitialize() override { log->push_back("deinit more-games"); }
    CallLog log;
};

// Throw raises from the call itself, before a task exists, while Fault returns a task that has
// already failed; callers have to handle both. The click target has no branch for Pending and the
// impression target none for Fault, and each gives a plain false there.
enum class Answer { True, False, Throw, Fault, Pending };

// Gives its answer at once (or, when pending, once the test completes it) and records being asked.
class ScriptedClickTarget : public IClickTarget {
public:
    ScriptedClickTarget(std::string name, int priority, Answer answer, CallLog log)
        : name(std::move(name)), priority(priority), answer(answer), log(std::move(log)) {}
    int Priority() const override { return priority; }
    void Initialize() override { log->push_back("init " + name); }
    void Deinitialize() override { log->push_back("deinit " + name); }
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo>) override { return Respond(name); }
    Engine::Task<bool> ExecuteClick(AdUnit, std::shared_ptr<IAdInfo>, std::string appId,
                                    std::vector<std::string> endpoints) override {
        return Respond(name + " " + appId + (endpoints.empty() ? "" : " " + endpoints.front()));
    }

    const std::string name;
    const int priority;
    Answer answer;
    CallLog log;

private:
    Engine::Task<bool> Respond(const std::string& entry) {
        // Logged before the answer is chosen, so a target that throws still counts as asked.
        log->push_back("click " + entry);
        if (answer == Answer::Throw) throw std::runtime_error(name + " broke");
        if (answer == Answer::Fault)
            return Engine::Tasks::FromException<bool>(std::make_exception_ptr(std::runtime_error(name + " failed")));
        return Engine::Tasks::FromResult(answer == Answer::True);
    }
};

class ScriptedImpressionTarget : public IImpressionTarget {
public:
    ScriptedImpressionTarget(std::string name, int priority, Answer answer, CallLog log)
        : name(std::move(name)), priority(priority), answer(answer), log(std::move(log)) {}
    int Priority() const override { return priority; }
    void Initialize() override { log->push_back("init " + name); }
    void Deinitialize() override { log->push_back("deinit " + name); }
    Engine::Task<bool> ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo>) override { return Respond(name); }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> endpoints) override {
        // The short form means "process the URLs", so its entry carries the "processed" suffix
        // just as an explicit true would.
        return ExecuteImpression(std::move(info), std::move(endpoints), true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string> endpoints,
                                         bool processUrls) override {
        return Respond(name + " " + (endpoints.empty() ? "" : endpoints.front()) + (processUrls ? " processed" : ""));
    }

    const std::string name;
    const int priority;
    Answer answer;
    CallLog log;
    // Completed by the test, which must keep its own pointer to the target to reach it. Each
    // pending answer of this target comes from this one source.
    Engine::TaskCompletionSource<bool> pending;

private:
    Engine::Task<bool> Respond(const std::string& entry) {
        log->push_back("impress " + entry);
        if (answer == Answer::Throw) throw std::runtime_error(name + " broke");
        if (answer == Answer::Pending) return pending.Task();
        return Engine::Tasks::FromResult(answer == Answer::True);
    }
};

// Scripted targets when given; the real, type-scanned ones otherwise.
class TestCrossPromoService : public CrossPromoService {
public:
    using CrossPromoService::ReplaceAdUnitController;
    // Unset and empty differ: without a value the type scan supplies the real targets, while an
    // empty vector starts the service with no click targets at all. Must be set before Initialize,
    // since the targets are created during start-up.
    std::optional<std::vector<std::shared_ptr<IClickTarget>>> clickTargetsToUse;
    std::optional<std::vector<std::shared_ptr<IImpressionTarget>>> impressionTargetsToUse;

protected:
    std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets() override {
        return clickTargetsToUse ? *clickTargetsToUse : CrossPromoService::CreateClickTargets();
    }
    std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets() override {
        return impressionTargetsToUse ? *impressionTargetsToUse : CrossPromoService::CreateImpressionTargets();
    }
};

// Answers at once with whatever the test put in `answer`, so a single instance can play a series
// of good and bad replies without being registered again.
class ScriptedAdvertisingIdService : public Vantorin::AdvertisingId::IAdvertisingIdService {
public:
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Event<Vantorin::Privacy::ConsentStatus>& ConsentStatusChanged() override { return changed; }
    Engine::Task<Vantorin::AdvertisingId::AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override {
        return Engine::Tasks::FromResult(answer);
    }
    Vantorin::Privacy::ConsentStatus GetCachedConsentStatus() const override {
        return Vantorin::Privacy::ConsentStatus::Unknown;
    }

    Vantorin::AdvertisingId::AdvertisingIdInfo answer;
    Engine::Event<Vantorin::Privacy::ConsentStatus> changed;
};

// ---- fixture ----

class CrossPromoServiceRun : public ::testing::Test {
protected:
    // Types, Core, the simulated Java classes, the source's record and the offline flag are shared
    // by the whole process, so they are reset before each test. The service is registered but not
    // started, which leaves a test free to change the configuration, targets or controllers first.
    CrossPromoServiceRun() {
        RegisterTestTypes();
        Vantorin::Core::ResetForTests();
        Engine::Android::SimulatedClasses::Reset();
        ScriptedWaterfallSource::calls.clear();
        ScriptedWaterfallSource::selectorData.reset();
        NetworkHandler::SetOffline(false);
        // The refresh loop runs as a routine of this host, so it is running before a test starts
        // the service.
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_, service_});
        UseConfiguration(R"({"waterfallsSource": "Tests.CrossPromo.ScriptedWaterfallSource"})");
    }
    // The service is stopped before the host that runs its refresh routine. The null check is
    // needed because one test gives up its service halfway, and the process-wide state is restored
    // for whichever test runs next.
    ~CrossPromoServiceRun() override {
        if (service_) service_->Deinitialize();
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        // Undoes the Exceptions::Initialize call made by the impression error test, so that
        // raising misuse errors does not carry over.
        Vantorin::Exceptions::Deinitialize();
        NetworkHandler::SetOffline(false);
        Engine::Net::NetworkReachability::Reset();
        Engine::Android::SimulatedClasses::Reset();
        Engine::SystemBrowser::ClearRecord();
        // Counted last, after the service has been stopped and the simulated classes reset, so
        // each fixture test also checks that its Java handles were closed.
        EXPECT_EQ(Engine::Android::JavaObject::LiveHandles(), 0) << "a bridge handle was left open";
    }

    // The "CrossPromo" node's members.
    void UseConfiguration(const std::string& crossPromoMembers) {
        // The argument is a complete object with its braces: {"prepareQueuesOnInit": false}
        // becomes {"CrossPromo": {"prepareQueuesOnInit": false}}. Each call builds a new
        // configuration, so a test that changes one setting has to name the waterfall source
        // again.
        const std::string json = R"({"CrossPromo": )" + crossPromoMembers + "}";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    }
    // Every unit's controller replaced by one that records into `log`.
    void RecordControllers() {
        // The sequence here is just that of replacement and says nothing about the start order:
        // more-games is replaced last below, yet the service starts it before the icons. Call this
        // before Initialize, or the "init" entries will be missed.
        const std::pair<AdUnit, const char*> units[] = {{AdUnit::EmbeddedSquare, "embedded-square"},
                                                        {AdUnit::Banner, "banner"},
                                                        {AdUnit::Interstitial, "interstitial"},
                                                        {AdUnit::Rewarded, "rewarded"},
                                                        {AdUnit::InteractiveIcon, "icons"}};
        for (auto [unit, name] : units) {
            auto controller = std::make_shared<RecordingController>(unit, name, log_);
            // Held by its concrete type as well, so that tests can set `ad` and `fullscreen` and
            // compare pointers. The more-games controller is of another class and has no entry in
            // this map.
            controllers_[unit] = controller;
            service_->ReplaceAdUnitController(unit, controller);
        }
        service_->ReplaceAdUnitController(AdUnit::MoreGames, std::make_shared<RecordingMoreGamesController>(log_));
    }
    std::shared_ptr<ScriptedClickTarget> ClickTarget(std::string name, int priority, Answer answer) {
        return std::make_shared<ScriptedClickTarget>(std::move(name), priority, answer, log_);
    }
    std::shared_ptr<ScriptedImpressionTarget> ImpressionTarget(std::string name, int priority, Answer answer) {
        return std::make_shared<ScriptedImpressionTarget>(std::move(name), priority, answer, log_);
    }
    template <class T>
    T Finish(const Engine::Task<T>& task) {
        // Drives the fake clock until the task ends or the step limit is reached. A task that
        // never ends fails the expectation and yields a default value, so the test goes on without
        // reading the result of an unfinished task.
        host_.StepUntil([&] { return task.IsCompleted(); }, 60);
        EXPECT_TRUE(task.IsCompleted());
        return task.IsCompleted() ? task.Result() : T{};
    }

    // Declared first, so it is built before the services and destroyed after them.
    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<TestCrossPromoService> service_ = std::make_shared<TestCrossPromoService>();
    // One log shared by controllers and targets, which lets a test check the order between them,
    // such as a queue advancing before the first impression target is asked.
    CallLog log_ = std::make_shared<std::vector<std::string>>();
    std::map<AdUnit, std::shared_ptr<RecordingController>> controllers_;
};

// ---- start-up ----

TEST_F(CrossPromoServiceRun, AMissingOrWrongSourceStopsTheStartUp) {
    struct Case {
        const char* members;
        const char* error;
    };
    // An unknown type name and a registered class of the wrong kind end in the same message; the
    // source that is not set has a message of its own.
    for (const auto& c : {Case{R"({"waterfallsSource": ""})",
                               "Could not initialize Cross-Promotion service. The waterfall source is not set!"},
                          Case{R"({"waterfallsSource": "Tests.CrossPromo.Unknown"})",
                               "Could not initialize Cross-Promotion service. The waterfall source instance type is "
                               "not assignable to IWaterfallsSource!"},
                          Case{R"({"waterfallsSource": "Tests.CrossPromo.NotAWaterfallSource"})",
                               "Could not initialize Cross-Promotion service. The waterfall source instance type is "
                               "not assignable to IWaterfallsSource!"}}) {
        SCOPED_TRACE(c.members);
        // A new service per case, so that neither the initialised flag nor a source can carry over
        // from the case before.
        auto fresh = std::make_shared<TestCrossPromoService>();
        UseConfiguration(c.members);
        LogCapture log;
        fresh->Initialize();
        EXPECT_TRUE(log.Contains(LogType::Error, c.error));
        EXPECT_FALSE(fresh->IsInitialized());
        EXPECT_FALSE(fresh->WaterfallsSource);
    }
    // None of the failing start-ups reached the point of starting the scripted source or asking it
    // for a queue.
    EXPECT_THAT(ScriptedWaterfallSource::calls, IsEmpty());
}

TEST_F(CrossPromoServiceRun, StartUpOrdersTheTargetsStartsTheControllersInOrderAndPreparesTheQueues) {
    RecordControllers();
    LogCapture capture;
    service_->Initialize();
    ASSERT_TRUE(service_->IsInitialized());

    std::vector<int> impressionPriorities, clickPriorities;
    for (const auto& target : service_->ImpressionTargets()) impressionPriorities.push_back(target->Priority());
    for (const auto& target : service_->ClickTargets()) clickPriorities.push_back(target->Priority());
    // No scripted targets are set here, so these are the real ones found by type scan. Both lists
    // come back in the order they are asked, with the higher priority first.
    EXPECT_THAT(impressionPriorities, ElementsAre(1, 0));
    EXPECT_THAT(clickPriorities, ElementsAre(100, 99));
    EXPECT_TRUE(std::dynamic_pointer_cast<AdFilterAndroid>(service_->AdFilter));
    EXPECT_THAT(*log_, ElementsAre("init embedded-square", "init banner", "init interstitial", "init rewarded",
                                   "init more-games", "init icons"));
    const auto moreGames =
        std::dynamic_pointer_cast<MoreGamesController>(service_->GetAdUnitController(AdUnit::MoreGames));
    // Start-up gives the more-games controller its click target, and it is the one first in line:
    // priority 100, not 99.
    ASSERT_TRUE(moreGames && moreGames->GetClickTarget());
    EXPECT_EQ(moreGames->GetClickTarget()->Priority(), 100);

    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Initialized."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Queues preparation has been requested..."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] current waterfallSource does not support MoreGames."));
    // The source is started before it is asked for a queue. The configuration names no additional
    // queues, so "offline" is the single request; the units' default queues are not asked for at
    // preparation, though a refresh does ask for them.
    EXPECT_THAT(ScriptedWaterfallSource::calls, ElementsAre("Initialize", "offline cached"));
    // The source's lookup reaches the service's controllers.
    const auto source = std::dynamic_pointer_cast<ScriptedWaterfallSource>(service_->WaterfallsSource);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->lookup(AdUnit::Banner), controllers_[AdUnit::Banner]);

    // Emptied so that the next check sees the stop alone. Controllers are stopped in the same
    // order as they were started, not in reverse.
    log_->clear();
    service_->Deinitialize();
    EXPECT_FALSE(service_->IsInitialized());
    EXPECT_THAT(*log_, ElementsAre("deinit embedded-square", "deinit banner", "deinit interstitial", "deinit rewarded",
                                   "deinit more-games", "deinit icons"));
    // Stopping also empties the target lists, so a later start builds them again instead of adding
    // to the old ones.
    EXPECT_THAT(service_->ClickTargets(), IsEmpty());
    EXPECT_THAT(service_->ImpressionTargets(), IsEmpty());
}

TEST_F(CrossPromoServiceRun, WithoutPreparationOnStartNothingIsRequestedUntilTheFirstPrepareWhichRunsOnce) {
    // "a" is listed twice to show that a repeated additional queue is asked for once, at its first
    // position.
    UseConfiguration(R"({"waterfallsSource": "Tests.CrossPromo.ScriptedWaterfallSource", "prepareQueuesOnInit": false,
                         "additionalQueues": ["a", "a", "b"]})");
    LogCapture capture;
    service_->Initialize();
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Initialized without queues."));
    // The full stop tells the two messages apart: "[CP] Initialized without queues." does not
    // contain "[CP] Initialized.".
    EXPECT_FALSE(capture.Contains("[CP] Initialized."));
    // Even the source's own Initialize waits for PrepareQueues.
    EXPECT_THAT(ScriptedWaterfallSource::calls, IsEmpty());
    service_->PrepareQueues();
    // The second call adds neither requests nor a log line, as the single set of entries and the
    // count of 1 below show.
    service_->PrepareQueues();
    EXPECT_THAT(ScriptedWaterfallSource::calls, ElementsAre("Initialize", "a", "b", "offline cached"));
    EXPECT_EQ(capture.Count("[CP] Queues preparation has been requested..."), 1);
}

// ---- the refresh loop ----

TEST_F(CrossPromoServiceRun, TheRefreshLoopRequestsEveryQueueOnceEachDelayOfRealTimeUntilDeinitialized) {
    // Half an hour is 0.5 * 3600 = 1800 seconds, which the steps below approach as 1799 and then
    // 1. The banner gets a default placement of its own so that a refresh has two different
    // default queues to ask for.
    UseConfiguration(
        R"({"waterfallsSource": "Tests.CrossPromo.ScriptedWaterfallSource", "waterfallsRefreshDelayHours": 0.5,
                         "additionalQueues": ["a", "offline"], "bannerConfiguration": {"defaultPlacementIdentifier": "top"}})");
    service_->Initialize();
    // "offline" named as an additional queue is asked twice here, once plain and once cached.
    EXPECT_THAT(ScriptedWaterfallSource::calls, ElementsAre("Initialize", "a", "offline", "offline cached"));
    EXPECT_TRUE(service_->IsWaterfallRefreshLoopActive());
    // Drops the requests made by the preparation, leaving the refresh requests to be counted by
    // themselves.
    ScriptedWaterfallSource::calls.clear();
    host_.Step(1, 1799.0f);
    // A step of no length gives the loop another frame without moving the clock closer to the
    // delay.
    host_.Step(1, 0.0f);
    EXPECT_THAT(ScriptedWaterfallSource::calls, IsEmpty());
    host_.Step(1, 1.0f);
    host_.Step(1, 0.0f);
    // A refresh asks for the additional queues, then the units' default queues, then the cached
    // "offline". Names are merged: "default" appears once although several units share it, and the
    // plain "offline" from the configuration is dropped in favour of the cached request.
    EXPECT_THAT(ScriptedWaterfallSource::calls, ElementsAre("a", "default", "top", "offline cached"));
    host_.Step(1, 1800.0f);
    host_.Step(1, 0.0f);
    // Another 1800 seconds bring a second round of the same four requests, 4 + 4 = 8.
    EXPECT_EQ(ScriptedWaterfallSource::calls.size(), 8u);

    service_->Deinitialize();
    EXPECT_FALSE(service_->IsWaterfallRefreshLoopActive());
    ScriptedWaterfallSource::calls.clear();
    // Two full delays pass after the stop; a routine still alive would have asked for queues by
    // now.
    host_.Step(1, 3600.0f);
    host_.Step(1, 0.0f);
    EXPECT_THAT(ScriptedWaterfallSource::calls, IsEmpty());
}

TEST_F(CrossPromoServiceRun, ARefreshDelayOfZeroOrNoHostStartsNoLoop) {
    UseConfiguration(
        R"({"waterfallsSource": "Tests.CrossPromo.ScriptedWaterfallSource", "waterfallsRefreshDelayHours": 0})");
    LogCapture capture;
    service_->Initialize();
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Waterfall refresh loop is disabled."));
    EXPECT_FALSE(service_->IsWaterfallRefreshLoopActive());
    // Stopping the service lets the same object be started again below with other settings.
    service_->Deinitialize();

    // Core now knows the service but no host to run the loop on. The configuration that follows
    // names no delay, and the warning shows that the loop is wanted by default.
    Vantorin::Core::SetServices({service_});
    UseConfiguration(R"({"waterfallsSource": "Tests.CrossPromo.ScriptedWaterfallSource"})");
    service_->Initialize();
    EXPECT_TRUE(
        capture.Contains(LogType::Warning, "[CP] Waterfall refresh loop could not start. Host service is missing."));
    EXPECT_FALSE(service_->IsWaterfallRefreshLoopActive());
}

// ---- availability and hand-out ----

TEST_F(CrossPromoServiceRun, AvailabilityFollowsTheOfflineFlagAndTheHandOutFollowsReachability) {
    RecordControllers();
    service_->Initialize();
    // `asked` is the entry expected from IsAdAvailable and `taken` the one from GetAd. They are
    // separate because the first follows the network handler's flag and the second the device's
    // reachability, so the two can name different queues for the same placement "p".
    struct Case {
        const char* name;
        bool offlineFlag;
        bool reachable;
        const char* asked;
        const char* taken;
    };
    for (const auto& c :
         {Case{"online", false, true, "interstitial available p", "interstitial get p"},
          Case{"flag set, reachable", true, true, "interstitial available offline", "interstitial get p"},
          Case{"flag clear, unreachable", false, false, "interstitial available p", "interstitial get offline"}}) {
        SCOPED_TRACE(c.name);
        log_->clear();
        NetworkHandler::SetOffline(c.offlineFlag);
        Engine::Net::NetworkReachability::Set(c.reachable ? Engine::Net::Reachability::ViaLocalNetwork
                                                          : Engine::Net::Reachability::NotReachable);
        EXPECT_TRUE(service_->IsAdAvailable(AdUnit::Interstitial, "p"));
        // None, because the recording controller holds no ad yet; what matters here is which
        // placement it was asked for.
        EXPECT_FALSE(service_->GetAd(AdUnit::Interstitial, "p"));
        EXPECT_THAT(*log_, ElementsAre(c.asked, c.taken));
        // Follows the flag alone: in the last case the device is unreachable and the app still
        // does not count as offline.
        EXPECT_EQ(service_->IsAppOffline(), c.offlineFlag);
    }
    log_->clear();
    NetworkHandler::SetOffline(false);
    Engine::Net::NetworkReachability::Reset();
    EXPECT_FALSE(service_->IsAdAvailable(AdUnit::Interstitial, ""));
    EXPECT_TRUE(service_->IsAdAvailable(AdUnit::Rewarded));
    // Rewarded has no placement in the configuration, so it falls back to "default". The
    // interstitial request before it was turned down without reaching a controller.
    EXPECT_THAT(*log_, ElementsAre("rewarded available default"));

    // The generic forms take the unit of the exact class; an ad of another class comes back as none.
    controllers_[AdUnit::Banner]->ad = std::make_shared<Banner>("b", std::nullopt, std::nullopt, DisplayedAdInfo());
    EXPECT_TRUE(service_->GetAd<Banner>("p"));
    // Makes the interstitial controller hand out a Banner, so the cast inside GetAd<Interstitial>
    // fails and gives none instead of an object of the wrong class.
    controllers_[AdUnit::Interstitial]->ad = controllers_[AdUnit::Banner]->ad;
    EXPECT_FALSE(service_->GetAd<Interstitial>());
    // Bulk is a repeated GetAd, two calls here. The recording controller does not move on by
    // itself, so both entries are the same ad.
    EXPECT_THAT(service_->GetAdsInBulk<Banner>(2),
                ElementsAre(controllers_[AdUnit::Banner]->ad, controllers_[AdUnit::Banner]->ad));
    EXPECT_FALSE(service_->IsFullscreenAdCurrentlyDisplayed());
    // One unit showing a full-screen ad is enough for the service to answer true.
    controllers_[AdUnit::Rewarded]->fullscreen = true;
    EXPECT_TRUE(service_->IsFullscreenAdCurrentlyDisplayed());
}

TEST_F(CrossPromoServiceRun, WithoutConfigurationThereIsNoDefaultPlacementAndUnitsOutsideTheEnumerationAreRefused) {
    RecordControllers();
    // The fixture has given Core a configuration, but the service takes it up at start, which has
    // not happened. Without a default placement the controllers are not asked, so the log stays
    // empty.
    EXPECT_FALSE(service_->IsAdAvailable(AdUnit::Interstitial));
    EXPECT_FALSE(service_->GetAd(AdUnit::Interstitial));
    EXPECT_THAT(*log_, IsEmpty());
    EXPECT_FALSE(service_->GetAdUnitConfiguration(AdUnit::Banner));
    // Units outside the enumeration raise instead of giving none. The unit is judged even while
    // there is no configuration: Banner gets none above, whereas -1 throws below.
    EXPECT_THROW((void)service_->GetAdUnitController(static_cast<AdUnit>(6)), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW((void)service_->GetAdUnitConfiguration(static_cast<AdUnit>(-1)), Engine::ArgumentOutOfRangeException);
}

TEST(CrossPromoAdClasses, EachFormatNamesItsUnitByItsExactClass) {
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Banner)), AdUnit::Banner);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(EmbeddedSquare)), AdUnit::EmbeddedSquare);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Interstitial)), AdUnit::Interstitial);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Rewarded)), AdUnit::Rewarded);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(MoreGames)), AdUnit::MoreGames);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(InteractiveIcon)), AdUnit::InteractiveIcon);
    // A LargeBanner is a Banner to a cast but has a typeid of its own, so a lookup by exact class
    // must refuse it.
    class LargeBanner : public Banner {
        using Banner::Banner;
    };
    try {
        (void)CrossPromoService::ConvertTypeToAdUnit(typeid(LargeBanner));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_THAT(error.what(), HasSubstr("Unsupported ad type: "));
        // The text of a type name is up to the compiler and may carry extra characters around the
        // class name, hence the search for a part of it.
        EXPECT_THAT(error.what(), HasSubstr("LargeBanner"));
    }
}

TEST_F(CrossPromoServiceRun, TheInstalledAppTestAsksTheFilterUnlessTheAdIgnoresIt) {
    AdData installed;
    installed.internalIdentifier = "com.vantorin.harbourrun";
    installed.name = "Harbour Run";
    // Before the start there is no filter, so the answer is yes without a look at the installed
    // packages.
    EXPECT_TRUE(service_->CanShowAd(installed));
    service_->Initialize();
    Engine::Android::SimulatedDevice::SetInstalledPackages({"com.vantorin.harbourrun"});
    Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
    // Now the filter exists and finds the package on the simulated device, so the ad for an app
    // the player already has is held back. The package that is not installed still passes below.
    EXPECT_FALSE(service_->CanShowAd(installed));
    EXPECT_TRUE(service_->CanShowAd(AdFilterArgs("com.vantorin.other", "com.vantorin.other")));
    // The mark on the ad bypasses the filter: the same installed package that was refused above is
    // allowed again.
    installed.ignoreWhitelist = true;
    EXPECT_TRUE(service_->CanShowAd(installed));
}

// ---- clicks and impressions ----

TEST_F(CrossPromoServiceRun, AClickGoesDownTheTargetsByPriorityPastErrorsUntilOneSucceeds) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Answer>> targets;
        bool result;
        std::vector<std::string> asked;
        int warnings;
    };
    // Priorities are given out of order on purpose. In the first case 99, 100 and 1 are asked as
    // 100, which throws, then 99, which succeeds, so 1 is never reached and there is one warning.
    const std::vector<Case> cases = {
        {"a throwing first target, then success",
         {{99, Answer::True}, {100, Answer::Throw}, {1, Answer::True}},
         true,
         {"click t100", "click t99"},
         1},
        {"a faulted task counts as an error too",
         {{100, Answer::Fault}, {99, Answer::False}, {98, Answer::True}},
         true,
         {"click t100", "click t99", "click t98"},
         1},
        {"no target succeeds", {{100, Answer::False}, {99, Answer::Throw}}, false, {"click t100", "click t99"}, 1},
        {"no target at all", {}, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Targets are created during start-up, so each case needs a stop and a new start to take
        // effect. In the first round the service has not been started yet, and stopping it must do
        // no harm.
        service_->Deinitialize();
        std::vector<std::shared_ptr<IClickTarget>> targets;
        for (auto [priority, answer] : c.targets)
            targets.push_back(ClickTarget("t" + std::to_string(priority), priority, answer));
        service_->clickTargetsToUse = targets;
        service_->Initialize();
        log_->clear();
        LogCapture capture;
        EXPECT_EQ(Finish(service_->ExecuteClickAsync(AdUnit::Banner, std::make_shared<ScriptedAdInfo>())), c.result);
        EXPECT_EQ(*log_, c.asked);
        // Errors alone are counted: a target that answers false is passed over without a warning,
        // so False followed by Throw gives 1.
        EXPECT_EQ(capture.Count(LogType::Warning), c.warnings);
        if (c.warnings) {
            // Ends in the first letter of the target names, so it matches both "t100 broke" and
            // "t100 failed".
            EXPECT_TRUE(capture.Contains(LogType::Warning, "[CP] Click aborted with error: t"));
        }
    }
}

TEST_F(CrossPromoServiceRun, ASplitClickHandsEachTargetTheEndpointsProcessedByTheAd) {
    // The first target declines so that the second is asked as well; both must receive the same
    // app id and endpoint.
    service_->clickTargetsToUse = std::vector<std::shared_ptr<IClickTarget>>{ClickTarget("first", 2, Answer::False),
                                                                             ClickTarget("second", 1, Answer::True)};
    service_->Initialize();
    log_->clear();
    auto info = std::make_shared<ScriptedAdInfo>();
    EXPECT_TRUE(Finish(service_->ExecuteClickAsync(AdUnit::Interstitial, info, "a.b", {"https://t/c"})));
    EXPECT_THAT(*log_, ElementsAre("click first a.b https://t/c", "click second a.b https://t/c"));
}

TEST_F(CrossPromoServiceRun, OnAndroidAnUnsupportedStoreFailsTheAndroidTargetAndTheWebTargetOpensThePage) {
    service_->Initialize();
    Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
    auto info = std::make_shared<ScriptedAdInfo>();
    // Matches no supported store, so the Android target logs an error and the click moves on to
    // the web target, which opens `webUrl`. The real targets are in use here, as no scripted ones
    // were set.
    info->vendorBundleId = "X";
    info->webUrl = "https://harbourrun.example";
    LogCapture capture;
    EXPECT_TRUE(Finish(service_->ExecuteClickAsync(AdUnit::Interstitial, info)));
    EXPECT_TRUE(capture.Contains(
        LogType::Error,
        "[CP] Could not execute target on Android due to exception: Store no supported! Vendor bundle id: X."));
    // Exactly one page was opened, although two targets were asked.
    EXPECT_THAT(Engine::SystemBrowser::OpenedUrls(), ElementsAre("https://harbourrun.example"));
}

TEST_F(CrossPromoServiceRun, AnImpressionAdvancesTheQueueThenAsksTheTargetsUntilOneSucceeds) {
    RecordControllers();
    // Listed as 0, 5, 1 and asked as 5, 1: "high" declines, "mid" succeeds, and "low" is never
    // reached.
    service_->impressionTargetsToUse = std::vector<std::shared_ptr<IImpressionTarget>>{
        ImpressionTarget("low", 0, Answer::True), ImpressionTarget("high", 5, Answer::False),
        ImpressionTarget("mid", 1, Answer::True)};
    service_->Initialize();
    log_->clear();
    auto info = std::make_shared<ScriptedAdInfo>();
    info->placementIdentifier = "p";
    service_->ExecuteImpression(AdUnit::Banner, info, true);
    // Checked without stepping the host: the scripted tasks are already complete, so the
    // impression runs to its end within the call.
    EXPECT_THAT(*log_, ElementsAre("banner advance p", "impress high", "impress mid"));
    log_->clear();
    service_->ExecuteImpression(AdUnit::Banner, info, false);
    // The endpoint forms take no unit, so no queue can be advanced. Leaving out the flag means
    // that the URLs are processed; the call after it turns that off.
    service_->ExecuteImpression(info, {"https://t/i"});
    service_->ExecuteImpression(info, {"https://t/i"}, false);
    EXPECT_THAT(
        *log_, ElementsAre("impress high", "impress mid", "impress high https://t/i processed",
                           "impress mid https://t/i processed", "impress high https://t/i", "impress mid https://t/i"));
}

TEST_F(CrossPromoServiceRun, AnImpressionErrorEndsThatImpressionWithAWarning) {
    RecordControllers();
    service_->impressionTargetsToUse = std::vector<std::shared_ptr<IImpressionTarget>>{
        ImpressionTarget("broken", 1, Answer::Throw), ImpressionTarget("next", 0, Answer::True)};
    service_->Initialize();
    log_->clear();
    LogCapture capture;
    // Clicks pass over a failing target, but an impression stops there: "next" would have
    // succeeded and does not appear in the log.
    service_->ExecuteImpression(AdUnit::Banner, std::make_shared<ScriptedAdInfo>(), false);
    service_->ExecuteImpression(std::make_shared<ScriptedAdInfo>(), {"u"});
    // The exact texts matter: the form with a unit writes "[cp]" and the one with endpoints
    // "[CP]".
    EXPECT_THAT(capture.messages(LogType::Warning),
                ElementsAre("[cp] Error when processing impression: broken broke.",
                            "[CP] Error when processing impression: broken broke."));
    EXPECT_THAT(*log_, ElementsAre("impress broken", "impress broken u processed"));

    // Stepping a queue on without a placement is a misuse; raised, it ends the impression before any target.
    Vantorin::Exceptions::Initialize(nullptr);
    log_->clear();
    auto info = std::make_shared<ScriptedAdInfo>();
    info->placementIdentifier = "";
    service_->ExecuteImpression(AdUnit::Interstitial, info, true);
    // The advance was recorded and then raised. No "impress" entry follows, so the queue is
    // advanced before the targets are asked.
    EXPECT_THAT(*log_, ElementsAre("interstitial advance "));
    EXPECT_TRUE(capture.Contains(
        LogType::Warning, "[cp] Error when processing impression: Value cannot be null. (Parameter 'placement')."));
}

TEST_F(CrossPromoServiceRun, AStartedImpressionKeepsWhatItUsesAliveAfterTheServiceIsGone) {
    // Held by the test itself, so the answer can still be given once the service is gone.
    auto pendingTarget = ImpressionTarget("pending", 1, Answer::Pending);
    service_->impressionTargetsToUse =
        std::vector<std::shared_ptr<IImpressionTarget>>{pendingTarget, ImpressionTarget("next", 0, Answer::True)};
    service_->Initialize();
    log_->clear();
    service_->ExecuteImpression(AdUnit::Banner, std::make_shared<ScriptedAdInfo>(), false);
    // Stops the targets while the impression is waiting on the first of them.
    service_->Deinitialize();
    Vantorin::Core::ResetForTests();
    // Together with the Core reset above, this gives up the test's and Core's hold on the service;
    // the impression must go on with the target list it holds itself.
    service_.reset();
    // A false answer sends the impression on to the next target, which proves that the rest of the
    // list is still alive.
    pendingTarget->pending.SetResult(false);
    host_.Step(2);
    // "impress next" comes after "deinit next": stopping the service does not cancel an impression
    // under way, so a target can be asked after its Deinitialize.
    EXPECT_THAT(*log_, ElementsAre("impress pending", "deinit pending", "deinit next", "impress next"));
}

// ---- advertising id and selector data ----

TEST_F(CrossPromoServiceRun, TheAdvertisingIdComesFromItsServiceWhenValidAndIsCached) {
    LogCapture capture;
    EXPECT_EQ(Finish(service_->GetAdvertisingId()), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Advertisement service was not available."));

    auto advertisingId = std::make_shared<ScriptedAdvertisingIdService>();
    // The list given here takes the place of the fixture's, so the host and the service are named
    // again beside the new one.
    Vantorin::Core::SetServices({hostService_, service_, advertisingId});
    struct Case {
        bool supported;
        const char* id;
        const char* error;
        const char* expected;
    };
    // The order of the cases matters, because each starts from the id cached by the one before.
    // "gaid-1" is accepted and cached; the unsupported "gaid-2" and "gaid-3" with its error leave
    // it in place; "gaid-4" is valid again and replaces it.
    for (const auto& c :
         {Case{true, "gaid-1", "", "gaid-1"}, Case{false, "gaid-2", "", "gaid-1"}, Case{true, "", "", "gaid-1"},
          Case{true, "gaid-3", "limited", "gaid-1"}, Case{true, "gaid-4", "", "gaid-4"}}) {
        SCOPED_TRACE(c.id);
        advertisingId->answer = {c.supported, c.id, Vantorin::Privacy::ConsentStatus::Granted, c.error};
        EXPECT_EQ(Finish(service_->GetAdvertisingId()), c.expected);
        EXPECT_EQ(service_->CachedAdvertisingId, c.expected);
    }
}

TEST_F(CrossPromoServiceRun, SelectorDataNeedsTheSourceAndReportsWhenItHasNone) {
    LogCapture capture;
    // The braces are an empty cancellation token, not a queue name. Before the start there is no
    // source, so the task ends with none and an error is logged instead of being thrown.
    EXPECT_FALSE(Finish(service_->GetPatternSelectorDataAsync(AdUnit::Interstitial, {})));
    EXPECT_TRUE(capture.Contains(LogType::Error, "[CP] Waterfall source is not initialized."));

    service_->Initialize();
    EXPECT_FALSE(Finish(service_->GetPatternSelectorDataAsync(AdUnit::Interstitial, {})));
    // Having no data is a warning, not an error. The queue is "default" because the configuration
    // gives Interstitial no placement of its own.
    EXPECT_TRUE(capture.Contains(
        LogType::Warning,
        "[CP] Waterfall source returned null selector data for ad unit Interstitial and queue default."));
    // Can be set after the source has started, since the double reads it at each request.
    ScriptedWaterfallSource::selectorData = std::make_shared<SelectorData>();
    ScriptedWaterfallSource::selectorData->defaultPattern = "mcm";
    const auto data = Finish(service_->GetPatternSelectorDataAsync(AdUnit::Rewarded, "side", {}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->defaultPattern, "mcm");
    // Looks for one entry among many: the record also holds the start-up requests and the earlier
    // query for the default queue. A named queue reaches the source unchanged, in place of the
    // unit's default.
    EXPECT_THAT(ScriptedWaterfallSource::calls, ::testing::Contains("selector data side"));
}

}  // namespace CrossPromoServiceTests
