// AppsFlyer attribution (customer user id, additional data, conversion and deep-link data, start-up,
// consent wait, generations, the service's calls) and TikTok app events (ids, start, tracking switch,
// events, panel), over the plugin stand-in and the simulated bridge classes on a fake clock.

#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/TikTokClasses.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/services/AppsFlyer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/core/ScriptedRemoteConfigService.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidTikTokAppEventsService.h"
#include "sdk/privacy/AppsFlyerService.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/ScriptedAttributionService.h"
#include "sdk/privacy/ScriptedConsentService.h"
#include "sdk/privacy/ScriptedGameServicesService.h"
#include "sdk/privacy/ScriptedMessagingService.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/PanelInput.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"
#include "sdk/tester/overlay/TesterGUIService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorin {
namespace {

using ::Engine::Android::PlatformThread;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Services::AppsFlyerOutcome;
using ::Engine::Services::AppsFlyerSimulation;
using Attribution::AdditionalData;
using Attribution::AttributionParameters;
using Attribution::AppsFlyer::AppsFlyerAdditionalDataController;
using Attribution::AppsFlyer::AppsFlyerAttributionDataController;
using Attribution::AppsFlyer::AppsFlyerConfigNode;
using Attribution::AppsFlyer::AppsFlyerCustomerUserIdController;
using Attribution::AppsFlyer::AppsFlyerSdkLifecycleController;
using Attribution::AppsFlyer::AppsFlyerService;
using Privacy::Consent;
using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Utility::ThreadUtility;

// ---- additional data sources the controller finds by type ----

struct SourceScript {
    // A default script is a switched-off source. Scripts()[Name] creates that default on first
    // lookup, so after Scripts().clear() each registered source stays out of the way until a test
    // writes its entry.
    bool enabled = false;
    // The two failure switches act at different moments. This one makes the constructor throw,
    // while throwOnRequest lets construction succeed and hands back a faulted task.
    bool throwOnConstruction = false;
    bool throwOnRequest = false;
    AdditionalData data;
    // Read only by the timed source, through GetAdditionalDataAfterTimeout. The plain sources
    // ignore it.
    AdditionalData afterTimeout;
    // Held answers wait for the test.
    bool hold = false;
    // Empty until a request is made while hold is set, so a test may dereference it only after the
    // controller has asked. A further held request replaces the completion source, and the earlier
    // task can then no longer be completed from here.
    std::optional<::Engine::TaskCompletionSource<AdditionalData>> pending;
};

// An enabled source answering at once with these pairs.
SourceScript Answering(AdditionalData data) {
    SourceScript script;
    script.enabled = true;
    script.data = std::move(data);
    return script;
}
// The empty pairs from Answering are never delivered, because a held request returns the pending
// task before data is looked at. What the test can observe is afterTimeout, or whatever it later
// puts into pending.
SourceScript Holding(AdditionalData afterTimeout) {
    SourceScript script = Answering({});
    script.hold = true;
    script.afterTimeout = std::move(afterTimeout);
    return script;
}
// The conditional yields a reference to one of the two flags, so a single assignment sets the
// chosen one: Broken(true) fails in the constructor, Broken(false) fails in the request. The
// source is enabled in both cases.
SourceScript Broken(bool inConstructor) {
    SourceScript script = Answering({});
    (inConstructor ? script.throwOnConstruction : script.throwOnRequest) = true;
    return script;
}

// The registered sources are default constructed and cannot be handed a script, so they look it up
// here by name. Being one map for the process, it carries entries from test to test unless it is
// cleared, which SetUp and TearDown both do.
std::map<std::string, SourceScript>& Scripts() {
    static std::map<std::string, SourceScript> scripts;
    return scripts;
}

// Each Name makes a distinct type, which lets one template be registered as several sources. The
// script is looked up again in every member rather than copied, so a test can change it after the
// source exists.
template <const char* Name>
class ScriptedSource : public Attribution::IAttributionAdditionalDataSource {
public:
    ScriptedSource() {
        // The flag is read while the object is being built, so the script must be in the map
        // before the controller creates its sources.
        if (Scripts()[Name].throwOnConstruction) throw std::runtime_error("source constructor failed");
    }
    bool Enabled() const override { return Scripts()[Name].enabled; }
    void Initialize() override {}
    ::Engine::Task<AdditionalData> GetAdditionalDataAsync() override {
        // A reference into a std::map survives the insertion of other keys, but not
        // Scripts().clear(). The map must not be cleared while a request is using its entry.
        auto& script = Scripts()[Name];
        // The failure travels inside the returned task and is not thrown at the caller, so it
        // exercises the controller's handling of a faulted answer and not of a throwing call.
        if (script.throwOnRequest)
            return ::Engine::Tasks::FromException<AdditionalData>(
                std::make_exception_ptr(std::runtime_error("no data")));
        if (!script.hold) return ::Engine::Tasks::FromResult(script.data);
        // A completion source can be completed once, so each held request gets a new one.
        script.pending.emplace();
        return script.pending->Task();
    }
};

template <const char* Name>
class ScriptedTimedSource : public ScriptedSource<Name>,
                            public Attribution::IAttributionAdditionalDataSourceWithTimeout {
public:
    AdditionalData GetAdditionalDataAfterTimeout() override { return Scripts()[Name].afterTimeout; }
};

// Template arguments of pointer type cannot be string literals, hence these named arrays. Their
// text is also the key into Scripts(): a test that misspells it gets a new entry that no source
// reads, and the real source stays disabled.
constexpr char FirstSourceName[] = "FirstSource";
constexpr char SecondSourceName[] = "SecondSource";
constexpr char TimedSourceName[] = "TimedSource";
constexpr char BrokenSourceName[] = "BrokenSource";
using FirstSource = ScriptedSource<FirstSourceName>;
using SecondSource = ScriptedSource<SecondSourceName>;
using TimedSource = ScriptedTimedSource<TimedSourceName>;
using BrokenSource = ScriptedSource<BrokenSourceName>;

// Runs from SetUp, so it takes place for every test. The names given here are separate from the
// script keys, though their last part matches.
void RegisterTestSources() {
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Privacy.AttributionTests", [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<BrokenSource>("Vantorin.Tests.BrokenSource")
                .Implements<Attribution::IAttributionAdditionalDataSource>();
            unit.Class<FirstSource>("Vantorin.Tests.FirstSource")
                .Implements<Attribution::IAttributionAdditionalDataSource>();
            unit.Class<SecondSource>("Vantorin.Tests.SecondSource")
                .Implements<Attribution::IAttributionAdditionalDataSource>();
            // Registered under both interfaces to match its two bases. The others carry only the
            // general one, so they have no replacement pairs to offer when time runs out.
            unit.Class<TimedSource>("Vantorin.Tests.TimedSource")
                .Implements<Attribution::IAttributionAdditionalDataSource>()
                .Implements<Attribution::IAttributionAdditionalDataSourceWithTimeout>();
        });
}

// ---- fixture ----

// The SDK's core with scripted consent, game services and push messaging, a running per-frame host and
// the application metadata; a fresh attribution plugin and process state; the configuration the test gives.
class AttributionTest : public ::testing::Test {
protected:
    // The order matters. Process-wide state is cleared first, then the calling thread is named as
    // the main thread, which would be lost if the reset came after it. The configuration is in
    // place before the host and metadata services initialise, and the full service list is
    // installed last, once those two are running.
    void SetUp() override {
        Privacy::RegisterPrivacyTypes();
        RegisterTestSources();
        Scripts().clear();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        AppsFlyerSimulation::Reset();
        // Comes after the Reset so that the reset cannot undo it. The start-up test repeats the
        // pair for each of its cases.
        AppsFlyerSimulation::SetOrganicConversionAfterStart(false);
        AppsFlyerService::ResetProcessStateForTests();
        Core::SetServices({});
        Configure(R"({"appsFlyer": {"devKey": "dev-key", "customerUserIdSourceMigrationCompleted": true}})");
        hostService_->Initialize();
        metadata_->Initialize();
        Core::SetServices({consent_, gameServices_, hostService_, metadata_, messaging_});
    }
    // Services stop while the simulation, the core and the host are still there for them to use;
    // only then is the shared state wiped. The IsInitialized check lets a test deinitialise a
    // service itself without it being stopped twice.
    void TearDown() override {
        for (auto& service : started_)
            if (service->IsInitialized()) service->Deinitialize();
        started_.clear();
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        AppsFlyerSimulation::Reset();
        AppsFlyerService::ResetProcessStateForTests();
        SimulatedClasses::Reset();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        Scripts().clear();
    }

    // Builds a whole new Config, so nothing from an earlier call is merged in and each text must
    // carry all the nodes the test needs. The parse result is dereferenced unchecked, so the JSON
    // has to be valid. Call it before starting the service that should see it.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }
    // One pass steps the engine frame, then drains the platform thread, then runs the callbacks
    // waiting for the main thread. Work that the platform thread hands to the main thread
    // therefore finishes in the same pass, while anything a callback posts back to the platform
    // thread waits for the next one. Chains that cross over more than once need several passes,
    // which is why the tests ask for between one and four.
    void Frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            host_.Step();
            PlatformThread::Flush();
            ThreadUtility::InvokeAwaitingCallbacks();
        }
    }
    // Sets both conditions for going ahead: the player was asked, and the advertising identifier
    // has a status. It raises no change event, so call it before the service starts; later on, the
    // test must raise consent_->changed itself.
    void ConsentKnown(ConsentStatus advertisingId = ConsentStatus::Granted) {
        consent_->asked = true;
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, advertisingId)};
    }
    std::shared_ptr<AppsFlyerService> StartService() {
        auto service = std::make_shared<AppsFlyerService>();
        // Subscribed before Initialize so that a start reported during initialisation is counted
        // too. The counter is shared by all services of a test, which lets the tests with two
        // services check that the pair reported readiness once in total.
        service->AttributionProviderStarted().Add([this] { ++providerStarts_; });
        service->Initialize();
        started_.push_back(service);
        return service;
    }
    // Builds the node directly for tests that drive a controller without the service. The
    // migration flag has the same value as in the JSON of SetUp.
    static std::shared_ptr<AppsFlyerConfigNode> Node(Attribution::AppsFlyerCustomerUserIdSource source) {
        auto node = std::make_shared<AppsFlyerConfigNode>();
        node->customerUserIdSourceMigrationCompleted = true;
        node->customerUserIdSource = source;
        return node;
    }
    static int CountCalls(const std::string& prefix) {
        const auto calls = AppsFlyerSimulation::Calls();
        // rfind with position 0 can match only at the front, so this is a starts-with test.
        // Passing "start(" with its bracket keeps out other calls whose names begin with start,
        // and passing a whole call counts that exact call. Calls dropped by a Reset or ClearCalls
        // no longer count.
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::LogCapture log_;
    // These are shared pointers because the core and the test hold the same object: the test
    // scripts it while the service under test reads it. Being declared after host_ and log_, they
    // are destroyed before them.
    std::shared_ptr<Privacy::Testing::ScriptedConsentService> consent_ =
        std::make_shared<Privacy::Testing::ScriptedConsentService>();
    std::shared_ptr<GameServices::Testing::ScriptedGameServicesService> gameServices_ =
        std::make_shared<GameServices::Testing::ScriptedGameServicesService>();
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<ApplicationMetadataService> metadata_ = std::make_shared<ApplicationMetadataService>();
    std::shared_ptr<Firebase::Testing::ScriptedMessagingService> messaging_ =
        std::make_shared<Firebase::Testing::ScriptedMessagingService>();
    std::vector<std::shared_ptr<AppsFlyerService>> started_;
    int providerStarts_ = 0;
};

// ---- customer user id ----

class CustomerUserIdTest : public AttributionTest {
protected:
    void Initialize(
        Attribution::AppsFlyerCustomerUserIdSource source = Attribution::AppsFlyerCustomerUserIdSource::GameServices) {
        // Every resolution is appended, so the size of resolved_ shows whether the callback ran
        // once, twice or not at all. An empty optional means going on without an id, which is
        // different from an id that is an empty string.
        controller_.Initialize(Node(source), [this](const std::optional<std::string>& id) { resolved_.push_back(id); });
    }
    AppsFlyerCustomerUserIdController controller_;
    std::vector<std::optional<std::string>> resolved_;
};

TEST_F(CustomerUserIdTest, ASignedInPlayerIsTheIdAtOnceWithoutATimer) {
    gameServices_->loggedIn = true;
    Initialize();
    ASSERT_EQ(resolved_.size(), 1u);
    EXPECT_EQ(resolved_[0].value_or("<none>"), "player-id");
    EXPECT_FALSE(log_.Contains("Waiting for Game Services Customer User ID"));
    // Twenty seconds go past the limit of 15, so a timer that had been started after all would
    // show up as a second entry.
    host_.StepSeconds(20);
    EXPECT_EQ(resolved_.size(), 1u);
    controller_.Deinitialize();
}

TEST_F(CustomerUserIdTest, NoSignInWithinFifteenRealSecondsGoesOnWithoutAnIdAndALaterSignInIsIgnored) {
    Initialize();
    // 14.8 seconds is just under the limit and must give nothing. The next 0.4 brings the total to
    // 15.2, and the callback then runs once with no id.
    host_.StepSeconds(14.8f);
    EXPECT_TRUE(resolved_.empty());
    host_.StepSeconds(0.4f);
    ASSERT_EQ(resolved_.size(), 1u);
    EXPECT_FALSE(resolved_[0].has_value());
    EXPECT_TRUE(log_.Contains(
        "AppsFlyerCustomerUserIdController :: OnGameServicesCustomerUserIdTimeout :: Timed out waiting for Game "
        "Services Customer User ID. AppsFlyer will continue without Customer User ID. timeoutSeconds=15"));
    // The decision is final. A sign-in after the time-out is logged and ignored, so the callback
    // is not run a second time with the real id.
    gameServices_->SucceedLogIn();
    EXPECT_EQ(resolved_.size(), 1u);
    EXPECT_TRUE(log_.Contains(
        "AppsFlyerCustomerUserIdController :: GameServicesServiceOnLogInSuccessful :: Game Services login succeeded "
        "after AppsFlyer initialization. Ignoring."));
    controller_.Deinitialize();
}

TEST_F(CustomerUserIdTest, ASignInBeforeTheTimeOutResolvesOnceAndAnEmptyPlayerIdIsWarnedAbout) {
    gameServices_->playerId = "";
    Initialize();
    host_.StepSeconds(3);
    gameServices_->SucceedLogIn();
    ASSERT_EQ(resolved_.size(), 1u);
    EXPECT_EQ(resolved_[0].value_or("<none>"), "");
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning,
                              "AppsFlyerCustomerUserIdController :: ResolveGameServicesCustomerUserId :: Game "
                              "Services Player ID is null or empty."));
    // 3 and 20 seconds make 23, well past the limit of 15, so a timer still running would have
    // fired by now.
    host_.StepSeconds(20);
    EXPECT_EQ(resolved_.size(), 1u) << "the time-out was cancelled";
    controller_.Deinitialize();
}

TEST_F(CustomerUserIdTest, SetCustomUserIdIsAcceptedOnlyForADeveloperProvidedIdBeforeTheStart) {
    Initialize();
    // The check below compares the whole log and not one line, so messages from Initialize have to
    // be gone first.
    log_.Clear();
    controller_.SetCustomUserId("mine", false);
    EXPECT_TRUE(resolved_.empty());
    EXPECT_EQ(log_.messages(),
              std::vector<std::string>{
                  "AppsFlyerCustomerUserIdController :: SetCustomUserId :: SetCustomUserId should only be used when "
                  "Customer User ID source is DeveloperProvided. configuredSource=GameServices"});
    controller_.Deinitialize();

    // The same controller is initialised again after Deinitialize, this time with the source that
    // accepts an id from the game.
    Initialize(Attribution::AppsFlyerCustomerUserIdSource::DeveloperProvided);
    // Two refusals come before the accepted call: an empty id, then a good id with the second
    // argument true, meaning that the start is already under way or done. Neither uses up the
    // chance, so "mine" with false still resolves afterwards.
    controller_.SetCustomUserId("", false);
    controller_.SetCustomUserId("mine", true);
    EXPECT_TRUE(resolved_.empty());
    controller_.SetCustomUserId("mine", false);
    ASSERT_EQ(resolved_.size(), 1u);
    EXPECT_EQ(resolved_[0].value_or("<none>"), "mine");
    EXPECT_TRUE(
        log_.Contains("AppsFlyerCustomerUserIdController :: SetCustomUserId :: Custom User ID is null or empty."));
    EXPECT_TRUE(log_.Contains(
        "AppsFlyerCustomerUserIdController :: SetCustomUserId :: AppsFlyer is already starting or started. Custom User "
        "ID will not be updated."));
    controller_.Deinitialize();
}

// ---- additional data ----

class AdditionalDataTest : public AttributionTest {
protected:
    // Scripts must be filled in before this is called, since the sources are created and asked
    // from here on. The results are copied into results_, and its size shows how often the
    // callback ran.
    void Request(float timeoutSeconds = 0) {
        auto node = std::make_shared<AppsFlyerConfigNode>();
        node->additionalDataTimeoutSeconds = timeoutSeconds;
        controller_.Initialize(node);
        controller_.GetAdditionalData([this](const AttributionParameters& data) { results_.push_back(data); });
    }
    AppsFlyerAdditionalDataController controller_;
    std::vector<AttributionParameters> results_;
};

// The sources give {shared=first, a=1} and {shared=second, b=2}. The merged result keeps
// shared=first and still takes b=2, so a clash costs the later source that one key and not its
// other pairs. The rejected value is logged exactly once.
TEST_F(AdditionalDataTest, TheFirstValueOfAKeyWinsAndTheRejectedOneIsNamed) {
    Scripts()["FirstSource"] = Answering({{"shared", "first"}, {"a", "1"}});
    Scripts()["SecondSource"] = Answering({{"shared", "second"}, {"b", "2"}});
    Request();
    Frames(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], (AttributionParameters{{"a", "1"}, {"b", "2"}, {"shared", "first"}}));
    EXPECT_EQ(log_.Count("AppsFlyerAdditionalDataController failed to add additional data key 'shared' with value "
                         "'second' to dictionary because "
                         "key was already added"),
              1);
}

TEST_F(AdditionalDataTest, ASourcePastTheTimeOutGivesItsAfterTimeOutPairsWithoutHoldingTheCallback) {
    Scripts()["FirstSource"] = Answering({{"a", "1"}});
    Scripts()["TimedSource"] = Holding({{"late", "fallback"}});
    Request(2);
    // At 1.9 of 2 seconds nothing is delivered, although FirstSource answered at once: the
    // controller gathers all answers before calling back. At 2.1 the held source is given up and
    // its afterTimeout pairs are merged with the rest.
    host_.StepSeconds(1.9f);
    EXPECT_TRUE(results_.empty());
    host_.StepSeconds(0.2f);
    Frames(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], (AttributionParameters{{"a", "1"}, {"late", "fallback"}}));
    EXPECT_TRUE(log_.Contains(
        ::Engine::LogType::Warning,
        "AppsFlyerAdditionalDataController additional data retrieval failed from 'TimedSource' - timeout"));
    host_.StepSeconds(1);
    // At about 3.1 seconds the held task completes after all. The callback has already run, so the
    // answer must neither call it again nor alter the pairs that were delivered.
    Scripts()["TimedSource"].pending->TrySetResult(AdditionalData{{"late", "answer"}});
    Frames(2);
    EXPECT_EQ(results_.size(), 1u) << "a late answer is not used";
}

TEST_F(AdditionalDataTest, FailingSourcesAreLoggedAndSkippedWhileTheOthersStillCount) {
    struct Case {
        const char* name;
        SourceScript broken;
        const char* logged;
    };
    for (const Case& c : {Case{"a failing request", Broken(false),
                               "Exception when getting additional data from data source 'BrokenSource':'no data'"},
                          Case{"a throwing constructor", Broken(true),
                               "Failed to create additional data source 'BrokenSource'. Skipping it."}}) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        results_.clear();
        Scripts().clear();
        Scripts()["BrokenSource"] = c.broken;
        Scripts()["FirstSource"] = Answering({{"a", "1"}});
        // A new controller for each case, so sources created in the first case cannot serve the
        // second. The scripts are written before Initialize because the constructor failure is
        // decided when the source is built.
        AppsFlyerAdditionalDataController fresh;
        auto node = std::make_shared<AppsFlyerConfigNode>();
        fresh.Initialize(node);
        fresh.GetAdditionalData([this](const AttributionParameters& data) { results_.push_back(data); });
        Frames(1);
        ASSERT_EQ(results_.size(), 1u);
        EXPECT_EQ(results_[0], (AttributionParameters{{"a", "1"}}));
        EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, c.logged));
    }
}

TEST_F(AdditionalDataTest, WithoutAnEnabledSourceTheCallbackGetsAnEmptyDictionaryOnTheMainThread) {
    // Four source types are registered but none is enabled, and disabled ones are not counted as
    // created, hence the '0' in the log. The five second time-out is not waited for either: with
    // nothing pending, one frame is enough.
    Request(5);
    Frames(1);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_TRUE(results_[0].empty());
    EXPECT_TRUE(log_.Contains("AppsFlyerAdditionalDataController :: CreateDataSources :: Created '0' data sources"));
}

// ---- conversion and deep-link data ----

TEST_F(AttributionTest, UnreadableConversionDataFailsWithTheParsersMessage) {
    AppsFlyerAttributionDataController controller;
    std::vector<std::string> failures;
    controller.ConversionDataFailed.Add([&failures](const std::string& error) { failures.push_back(error); });
    // The expected text is taken from the parser itself by giving it the same bad input directly,
    // so the test does not depend on its wording. If the parser did not throw, the message would
    // stay empty, and the ASSERT below stops the test before an empty text is compared.
    std::string parserMessage;
    try {
        ::Engine::Services::AppsFlyer::CallbackStringToDictionary("not json");
    } catch (const std::exception& e) {
        parserMessage = e.what();
    }
    ASSERT_FALSE(parserMessage.empty());

    // Good data comes first so that the failure has something to replace. After "not json" the
    // status goes from Received to Failed and the earlier data is gone, so nobody reads old values
    // under a failed status. The good call adds no failure, which leaves exactly one.
    controller.OnConversionDataSuccess(R"({"af_status":"Organic"})");
    EXPECT_EQ(AppsFlyerAttributionDataController::ConversionDataStatus(), Attribution::ConversionStatus::Received);
    controller.OnConversionDataSuccess("not json");
    EXPECT_EQ(AppsFlyerAttributionDataController::ConversionDataStatus(), Attribution::ConversionStatus::Failed);
    EXPECT_EQ(AppsFlyerAttributionDataController::ConversionData(), nullptr);
    EXPECT_EQ(failures, std::vector<std::string>{parserMessage});
}

TEST_F(AttributionTest, DeepLinkResultsSetTheirStatusWithOrWithoutSubscribers) {
    using ::Engine::Services::AppsFlyerDeepLinkError;
    using ::Engine::Services::AppsFlyerDeepLinkStatus;
    using ::Engine::Services::DeepLinkEventsArgs;
    // Nobody listens to this controller, yet the status and data must still be stored. Both are
    // read through static members, so they belong to the process and not to one controller, and
    // the second controller below overwrites what this one set.
    AppsFlyerAttributionDataController silent;
    silent.OnDeepLink(DeepLinkEventsArgs(
        DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::FOUND, {{"deep_link_value", "shop"}})));
    EXPECT_EQ(AppsFlyerAttributionDataController::DeepLinkDataStatus(), Attribution::DeepLinkStatus::Found);
    ASSERT_NE(AppsFlyerAttributionDataController::DeepLinkData(), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(AppsFlyerAttributionDataController::DeepLinkData()->at("deep_link_value")),
              "shop");

    AppsFlyerAttributionDataController controller;
    std::vector<std::string> failures;
    controller.DeepLinkDataFailed.Add([&failures](const std::string& error) { failures.push_back(error); });
    // A link that was not found has its own status but is reported through the same failure event
    // as an error, so the subscriber receives two messages. The two spaces in "Error:  TIMEOUT"
    // are part of the expected text.
    controller.OnDeepLink(DeepLinkEventsArgs(DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::NOT_FOUND)));
    EXPECT_EQ(AppsFlyerAttributionDataController::DeepLinkDataStatus(), Attribution::DeepLinkStatus::NotFound);
    controller.OnDeepLink(DeepLinkEventsArgs(
        DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus::ERROR, {}, AppsFlyerDeepLinkError::TIMEOUT)));
    EXPECT_EQ(AppsFlyerAttributionDataController::DeepLinkDataStatus(), Attribution::DeepLinkStatus::Error);
    EXPECT_EQ(failures, (std::vector<std::string>{"Deep link not found", "Deep link Error:  TIMEOUT"}));
}

// ---- start-up ----

TEST_F(AttributionTest, WithConsentKnownTheStartRunsThePluginCallsInOrderAndTellsReadinessOnce) {
    struct Case {
        const char* name;
        bool signedIn;
        bool oneLink;
        bool source;
        std::vector<std::string> calls;
    };
    const std::string appId = metadata_->StoreApplicationIdentifier();
    // The calls both cases share, in the order the plugin must receive them: init, then the three
    // listeners. The application id comes from the metadata service so that the expected text
    // follows whatever that service reports.
    const std::vector<std::string> head{"init(dev-key, " + appId + ", AppsFlyerListener)",
                                        "registerSessionReadyListener()", "registerConversionListener()",
                                        "registerDeepLinkListener()"};
    // Takes a copy of head on each use, so one case's list does not run into the other's.
    auto with = [&head](std::vector<std::string> rest) {
        auto all = head;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    for (const Case& c :
         {Case{"everything configured", true, true, true,
               with({"setCustomerUserId(player-id)", "enableDebug(True)", "enableTCFDataCollection(True)",
                     "getAppsFlyerUID()", "setAdditionalData({a=1})", "setAppInviteOneLink(ab12)", "start(False)",
                     "getAppsFlyerUID()", "updateServerUninstallToken(push-1)"})},
          Case{"nothing optional", false, false, false,
               with({"enableDebug(False)", "enableTCFDataCollection(True)", "getAppsFlyerUID()", "start(False)",
                     "getAppsFlyerUID()"})}}) {
        SCOPED_TRACE(c.name);
        // The plugin simulation and the service both keep state for the process. Without these
        // resets the second case would find the SDK already started and the calls of the first
        // case still recorded.
        AppsFlyerSimulation::Reset();
        AppsFlyerSimulation::SetOrganicConversionAfterStart(false);
        AppsFlyerService::ResetProcessStateForTests();
        providerStarts_ = 0;
        Scripts().clear();
        if (c.source) Scripts()["FirstSource"] = Answering({{"a", "1"}});
        gameServices_->loggedIn = c.signedIn;
        // The push token goes with the sign-in flag. The first case has a token to send right
        // after the start, and the second has none, so its call list ends with the second
        // getAppsFlyerUID().
        messaging_->token = c.signedIn ? std::optional<std::string>("push-1") : std::nullopt;
        Configure(c.oneLink
                      ? R"({"appsFlyer": {"devKey": "dev-key", "customerUserIdSourceMigrationCompleted": true,
                                 "userInviteAttribution": true, "oneLinkId": "ab12", "debugMode": true, "additionalDataTimeoutSeconds": 0}})"
                      : R"({"appsFlyer": {"devKey": "dev-key", "customerUserIdSourceMigrationCompleted": true}})");
        ConsentKnown();
        auto service = StartService();
        // Without a player the service holds back even init until the id question is settled.
        // Failing the sign-in settles it at once and spares the test the 15 second time-out; no
        // setCustomerUserId call follows.
        if (!c.signedIn) {
            EXPECT_TRUE(AppsFlyerSimulation::Calls().empty()) << "the sign-in is awaited";
            gameServices_->FailLogIn();
        }
        Frames(4);
        EXPECT_EQ(AppsFlyerSimulation::Calls(), c.calls);
        EXPECT_TRUE(service->IsAttributionProviderStarted());
        EXPECT_EQ(providerStarts_, 1);
        EXPECT_EQ(service->UniqueDeviceId(), "1735372800000-4718293746501928374");

        // Asking again once ready must not reach the plugin or raise the event again. Both counts
        // stay at 1, and a log line says why.
        service->StartAttributionProvider();
        Frames(2);
        EXPECT_EQ(CountCalls("start("), 1);
        EXPECT_EQ(providerStarts_, 1);
        EXPECT_TRUE(log_.Contains(
            "AppsFlyerSdkLifecycleController :: StartAttributionProvider :: Attribution provider is already ready."));

        // Tokens that arrive after the start are passed on one by one, and the second does not
        // replace the first. Each expected call is counted by its full text.
        messaging_->ReceiveToken("push-2");
        messaging_->ReceiveToken("push-3");
        Frames(1);
        EXPECT_EQ(CountCalls("updateServerUninstallToken(push-2)"), 1);
        EXPECT_EQ(CountCalls("updateServerUninstallToken(push-3)"), 1);
        // Stopped inside the loop so that the next case's resets do not pull state from under a
        // running service. Clearing started_ leaves nothing of it for TearDown.
        service->Deinitialize();
        started_.clear();
    }
}

TEST_F(AttributionTest, WhileConsentIsUnknownTheStartWaitsOnceAndAnAgeDenialFiltersSharingFirst) {
    gameServices_->loggedIn = true;
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unknown)};
    auto service = StartService();
    Frames(3);
    // Together with the start attempted by the service itself this makes repeated requests during
    // the wait. They must share one subscription, because each extra one would survive as a
    // further start attempt when consent arrives.
    service->StartAttributionProvider();
    service->StartAttributionProvider();
    EXPECT_EQ(consent_->changed.Count(), 1u);
    EXPECT_EQ(CountCalls("start("), 0);

    // The age denial is acted on as soon as it is reported, while the start is still waiting.
    // Partner sharing is thus already filtered when the SDK begins to run, and the denial does not
    // count as the awaited answer.
    consent_->records.push_back(Consent(ConsentType::AgeCompliance, ConsentStatus::Denied));
    consent_->changed.Raise(ConsentType::AgeCompliance);
    Frames(1);
    EXPECT_EQ(CountCalls("setSharingFilterForPartners([all])"), 1);
    EXPECT_EQ(CountCalls("start("), 0);

    // Having been asked is not enough on its own: the advertising identifier is still Unknown, so
    // the subscription stays and nothing starts.
    consent_->asked = true;
    consent_->changed.Raise(ConsentType::Legal);
    EXPECT_EQ(consent_->changed.Count(), 1u) << "the advertising identifier is still unknown";
    // Unavailable counts as an answer, so the start goes ahead with a warning. The whole record
    // list is replaced here, so the age denial has to be listed again to remain in force.
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unavailable),
                         Consent(ConsentType::AgeCompliance, ConsentStatus::Denied)};
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    Frames(3);
    EXPECT_EQ(consent_->changed.Count(), 0u);
    EXPECT_TRUE(service->IsAttributionProviderStarted());
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning, "Advertising ID Consent Status is Unavailable."));
    const auto calls = AppsFlyerSimulation::Calls();
    // Compares positions in the call list. If the filter call were absent, find would return
    // end(), which is not less than anything in the list, so the check would fail and not pass by
    // accident.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "setSharingFilterForPartners([all])"),
              std::find(calls.begin(), calls.end(), "start(False)"));
}

TEST_F(AttributionTest, WithConsentAlreadyThereNothingIsSubscribedAndALaterAgeDenialSetsNoFilter) {
    gameServices_->loggedIn = true;
    // Consent is complete before the service exists, so the start has nothing to wait for and no
    // subscription is made. Since the filter is sent from that subscription, the age denial raised
    // later reaches no listener and sets none.
    ConsentKnown();
    auto service = StartService();
    Frames(3);
    EXPECT_TRUE(service->IsAttributionProviderStarted());
    EXPECT_EQ(consent_->changed.Count(), 0u);
    consent_->records.push_back(Consent(ConsentType::AgeCompliance, ConsentStatus::Denied));
    consent_->changed.Raise(ConsentType::AgeCompliance);
    Frames(1);
    EXPECT_EQ(CountCalls("setSharingFilterForPartners"), 0);
}

// ---- generations ----

TEST_F(AttributionTest, DeinitializingDuringInitNeverCompletesTheInitialisation) {
    gameServices_->loggedIn = true;
    ConsentKnown();
    // Hold keeps the init call open so that Deinitialize falls in the middle of it. Release then
    // completes the call and returns how many were held. The late completion must be dropped: no
    // listeners are registered and the provider does not become ready.
    AppsFlyerSimulation::Script("init", AppsFlyerOutcome::Hold);
    auto service = StartService();
    service->Deinitialize();
    EXPECT_EQ(AppsFlyerSimulation::Release("init"), 1);
    Frames(3);
    EXPECT_TRUE(log_.Contains(
        "AppsFlyerSdkLifecycleController :: InitializeSdk :: AppsFlyer SDK initialization was cancelled."));
    EXPECT_EQ(CountCalls("registerSessionReadyListener"), 0);
    EXPECT_FALSE(service->IsAttributionProviderStarted());
}

TEST_F(AttributionTest, DeinitializingDuringTheNativeStartLetsItFinishAndANewServiceBecomesReadyWithoutASecondStart) {
    gameServices_->loggedIn = true;
    ConsentKnown();
    AppsFlyerSimulation::Script("start", AppsFlyerOutcome::Hold);
    auto first = StartService();
    Frames(3);
    ASSERT_EQ(AppsFlyerSimulation::HeldCount("start"), 1);
    // The native start cannot be called back once made. The service that asked for it is gone, so
    // when the call completes, the SDK counts as started for the process but this service must not
    // report itself ready.
    first->Deinitialize();
    EXPECT_EQ(AppsFlyerSimulation::Release("start"), 1);
    Frames(2);
    EXPECT_TRUE(
        log_.Contains("AppsFlyerSdkLifecycleController :: StartAttributionProvider :: AppsFlyer native SDK started."));
    EXPECT_TRUE(log_.Contains(
        "AppsFlyerSdkLifecycleController :: StartAttributionProvider :: AppsFlyer start completion was cancelled after "
        "native SDK start."));
    EXPECT_FALSE(first->IsAttributionProviderStarted());
    // The flag may be true only if the plugin really has started. A flag left set without a
    // running SDK would block later attempts to start it.
    EXPECT_FALSE(AppsFlyerSdkLifecycleController::IsStartingOrStarted() && !AppsFlyerSimulation::State().started);

    // The new service finds the SDK already running and becomes ready without another call, so
    // "start(" is still counted once. The shared counter at 1 shows that the first service never
    // raised its event.
    auto second = StartService();
    Frames(3);
    EXPECT_TRUE(second->IsAttributionProviderStarted());
    EXPECT_EQ(providerStarts_, 1);
    EXPECT_EQ(CountCalls("start("), 1);
}

TEST_F(AttributionTest, AFailingStartReleasesTheWaitingControllersAndAllowsAnotherTry) {
    gameServices_->loggedIn = true;
    ConsentKnown();
    AppsFlyerSimulation::Script("start", AppsFlyerOutcome::Hold);
    auto first = StartService();
    Frames(3);
    // A service started again while the first one's native start still runs waits for it.
    first->Deinitialize();
    // The native start is shared by the process, so this service does not issue its own but waits
    // for the one the first service left running. That wait has to end on failure as well as on
    // success.
    auto second = StartService();
    Frames(3);
    EXPECT_TRUE(
        log_.Contains("AppsFlyerSdkLifecycleController :: StartAttributionProvider :: AppsFlyer native SDK start is "
                      "already in progress."));
    EXPECT_EQ(AppsFlyerSimulation::ReleaseWithFailure("start", "no network"), 1);
    Frames(3);
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error,
                      "AppsFlyerSdkLifecycleController :: StartAttributionProvider :: Failed to start AppsFlyer "
                      "SDK. error=no network"));
    // The scripted Hold still applies to later calls, so the second attempt is caught in the same
    // way. One held call after the failure therefore means the waiting service has made its own
    // try, which the next Release lets succeed.
    EXPECT_EQ(AppsFlyerSimulation::HeldCount("start"), 1) << "the waiting controller tried again";
    AppsFlyerSimulation::Release("start");
    Frames(3);
    EXPECT_TRUE(second->IsAttributionProviderStarted());
}

TEST_F(AttributionTest, ASecondInitializeSdkIsRefusedAndAnEmptyDeviceIdStillMakesTheProviderReady) {
    auto controller = std::make_shared<AppsFlyerSdkLifecycleController>();
    // The other arguments are null because this part needs only the initialisation guard. The
    // first InitializeSdk is accepted and the second refused, even though it brings an id the
    // first did not have.
    controller->Initialize(std::make_shared<AppsFlyerConfigNode>(), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
    // Stays in effect for the service started further down, which is where the empty device id
    // matters.
    AppsFlyerSimulation::SetAppsFlyerUID("");
    EXPECT_TRUE(controller->InitializeSdk(std::nullopt, [] {}));
    EXPECT_FALSE(controller->InitializeSdk(std::string("id"), [] {}));
    EXPECT_TRUE(
        log_.Contains("AppsFlyerSdkLifecycleController :: InitializeSdk :: AppsFlyer SDK is already initialized."));
    controller->Deinitialize();

    gameServices_->loggedIn = true;
    ConsentKnown();
    auto service = StartService();
    EXPECT_EQ(service->UniqueDeviceId(), "");
    Frames(3);
    // An empty device id is logged as an error but does not hold the provider back. Code waiting
    // for readiness must therefore still check UniqueDeviceId() before using it.
    EXPECT_TRUE(service->IsAttributionProviderStarted());
    EXPECT_EQ(service->UniqueDeviceId(), "");
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error,
                              "AppsFlyerSdkLifecycleController :: UpdateUniqueDeviceId :: AppsFlyer UID is empty after "
                              "AppsFlyer SDK lookup."));
    EXPECT_TRUE(log_.Contains("Attribution provider is ready. uniqueDeviceIdAvailable=False"));
}

// ---- the service's calls ----

TEST_F(AttributionTest, AdRevenueMapsTheMediationAndOtherSendsNothing) {
    // No consent has been given, so the provider has not started. The revenue calls below reach
    // the plugin all the same.
    auto service = StartService();
    struct Case {
        Attribution::AdRevenueMediation mediation;
        const char* network;  // empty: not sent
    };
    using Attribution::AdRevenueMediation;
    // The mapping is not one to one: Custom and CloudX both arrive as "Custom". Other has no
    // counterpart and is dropped with a warning, so its revenue is not reported under a wrong
    // network.
    for (const Case& c :
         {Case{AdRevenueMediation::LevelPlay, "IronSource"}, Case{AdRevenueMediation::AppLovinMax, "ApplovinMax"},
          Case{AdRevenueMediation::Custom, "Custom"}, Case{AdRevenueMediation::CloudX, "Custom"},
          Case{AdRevenueMediation::Direct, "DirectMonetization"}, Case{AdRevenueMediation::AdMob, "GoogleAdMob"},
          Case{AdRevenueMediation::Other, ""}}) {
        SCOPED_TRACE(c.network);
        // Both records are cleared for each case, because the expected list is compared whole and
        // the warning must come from this case.
        AppsFlyerSimulation::ClearCalls();
        log_.Clear();
        service->LogAdRevenue("net", c.mediation, 0.5, "USD", {{"k", "v"}});
        if (*c.network) {
            EXPECT_EQ(AppsFlyerSimulation::Calls(),
                      std::vector<std::string>{"logAdRevenue(net, " + std::string(c.network) + ", USD, 0.5, {k=v})"});
        } else {
            EXPECT_TRUE(AppsFlyerSimulation::Calls().empty());
            EXPECT_TRUE(log_.Contains(
                ::Engine::LogType::Warning,
                "AppsFlyerService :: LogAdRevenue :: AppsFlyer will not log ad revenue for mediation type other."));
        }
    }
}

TEST_F(AttributionTest, AdditionalDataAndEventsGoOutAtOnceAndFailuresAreOnlyLogged) {
    auto service = StartService();
    AppsFlyerSimulation::ClearCalls();
    EXPECT_EQ(service->UniqueDeviceId(), "") << "not ready yet";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The first call goes straight to the plugin although the provider is not ready. The empty one
    // is stopped with a warning, so a single setAdditionalData call is expected. Both use a
    // deprecated method, hence the warning suppression around them.
    service->SetAdditionalData({{"x", "1"}});
    service->SetAdditionalData({});
#pragma GCC diagnostic pop
    EXPECT_TRUE(log_.Contains("AppsFlyerService :: SetAdditionalData :: Setting  '1' additional data parameters."));
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning,
                              "AppsFlyerService :: SetAdditionalData :: Additional data is empty."));
    EXPECT_EQ(AppsFlyerSimulation::Calls(), std::vector<std::string>{"setAdditionalData({x=1})"});

    // With the plugin's answer held back, both SendEvent calls still return, which shows that they
    // only launch the work. The later failure can therefore not reach the caller and appears in
    // the log alone.
    AppsFlyerSimulation::Script("logEvent", AppsFlyerOutcome::Hold);
    service->SendEvent("purchase");
    service->SendEvent("level", {{"n", "3"}});
    EXPECT_EQ(AppsFlyerSimulation::HeldCount("logEvent"), 2) << "the caller does not wait";
    AppsFlyerSimulation::ReleaseWithFailure("logEvent", "offline");
    Frames(1);
    EXPECT_TRUE(log_.Contains(
        ::Engine::LogType::Error,
        "AppsFlyerService :: SendEventAsync :: Failed to send AppsFlyer event. eventName=purchase error=offline"));
    EXPECT_EQ(CountCalls("logEvent(level, {n=3}, False)"), 1);
}

// ---- TikTok ----

using TikTokAppEvents::TikTokEventParameters;
using TikTokAppEvents::Android::AndroidTikTokAppEventsService;
using TikTokSim = ::Engine::Android::SimulatedTikTok;

class TikTokTest : public AttributionTest {
protected:
    // The base fixture goes first, then this one replaces its configuration and its service list.
    // The Android and iOS values differ, so picking the wrong platform's token or app id would
    // show in the arguments checked below.
    void SetUp() override {
        AttributionTest::SetUp();
        Configure(R"({"TikTokAppEventsConfigNode": {"androidAppId": "store.id", "androidAccessToken": "node-token",
                      "androidTiktokAppId": "node-app", "iosAccessToken": "node-ios-token", "iosTiktokAppId": "node-ios-app"}})");
        // The service reads TikTok's legal consent under this key. It starts as Denied, so the
        // first thing after a successful initialisation is disableTrack, and tests grant it later
        // to see tracking switched on.
        consent_->legalStatuses["Z0TcXjY0P"] = ConsentStatus::Denied;
        Core::SetServices({consent_, attribution_, remoteConfig_});
    }
    void TearDown() override {
        // Must come before the base TearDown, because Deinitialize still makes calls on the
        // simulated SDK classes that the base then resets.
        if (service_ && service_->IsInitialized()) service_->Deinitialize();
        service_.reset();
        AttributionTest::TearDown();
    }
    void Start() {
        service_ = std::make_shared<AndroidTikTokAppEventsService>();
        service_->Initialize();
    }
    // Lists the member names in call order for the SDK manager class only. Calls to the event
    // tracker go to another class and do not appear here.
    static std::vector<std::string> ManagerCalls() {
        std::vector<std::string> names;
        for (const auto& call : SimulatedClasses::CallsTo(TikTokSim::SdkManagerClassName)) names.push_back(call.member);
        return names;
    }

    std::shared_ptr<Attribution::Testing::ScriptedAttributionService> attribution_ =
        std::make_shared<Attribution::Testing::ScriptedAttributionService>();
    std::shared_ptr<Firebase::Testing::ScriptedRemoteConfigService> remoteConfig_ =
        std::make_shared<Firebase::Testing::ScriptedRemoteConfigService>();
    std::shared_ptr<AndroidTikTokAppEventsService> service_;
};

// Both the remote token and the one from the configuration are searched for in every log line of
// every case, so a message that printed the access token from either source would fail the test.
TEST_F(TikTokTest, IdsComeFromRemoteConfigWhereSetAndTheAccessTokenIsNeverLogged) {
    const std::string sentinel = "remote-secret-7Q";
    struct Case {
        const char* name;
        std::optional<Firebase::RemoteConfigValues> remote;  // none: the fetch fails
        // The log lines expected for the four ids. With one usable remote value, 1 is taken and
        // the other 3 are reported as missing, though the configuration still supplies them:
        // "store.id" and "node-app" are expected in that case too. With no usable value at all,
        // the whole set comes from the node, giving 0, 0 and 4.
        int takenRemotely, missing, takenFromNode;
        std::string expectedToken;
    };
    for (const Case& c :
         {Case{"only the Android token remotely",
               Firebase::RemoteConfigValues{{"tiktok_access_token_android", sentinel}}, 1, 3, 0, sentinel},
          Case{"all four empty", Firebase::RemoteConfigValues{{"tiktok_app_id_android", ""}}, 0, 0, 4, "node-token"},
          Case{"a failed fetch", std::nullopt, 0, 0, 4, "node-token"}}) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        SimulatedClasses::ClearCalls();
        // A null pointer stands for a failed fetch, and a map with empty values for a fetch that
        // succeeded but brought nothing usable. Both end with the node's values but must log
        // different warnings.
        remoteConfig_->immediateAnswer = c.remote ? std::make_shared<const Firebase::RemoteConfigValues>(*c.remote)
                                                  : std::shared_ptr<const Firebase::RemoteConfigValues>();
        Start();
        int taken = 0, missing = 0, fromNode = 0;
        for (const auto& line : log_.messages()) {
            taken += line.find("taken from Remote Config under key") != std::string::npos;
            missing += line.find("missing in Remote Config under key") != std::string::npos;
            fromNode += line.find("taken from Config Node.") != std::string::npos;
            EXPECT_EQ(line.find(sentinel), std::string::npos) << line;
            EXPECT_EQ(line.find("node-token"), std::string::npos) << line;
        }
        EXPECT_EQ(taken, c.takenRemotely);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(fromNode, c.takenFromNode);
        // Expected only when the fetch worked and still all four ids came from the node. A failed
        // fetch also takes four from the node, but it has its own message, checked next.
        EXPECT_EQ(log_.Contains(::Engine::LogType::Warning, "All TikTok remote config values are null or empty."),
                  c.remote && c.takenFromNode == 4);
        EXPECT_EQ(log_.Contains(::Engine::LogType::Warning,
                                "Failed to fetch Firebase Remote Config. Using values from Config Node."),
                  !c.remote);
        const auto configs = SimulatedClasses::CallsTo(TikTokSim::SdkManagerClassName, "createTikTokConfig");
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_EQ(configs[0].args[0].AsString(), c.expectedToken);
        EXPECT_EQ(configs[0].args[1].AsString(), "store.id");
        EXPECT_EQ(configs[0].args[2].AsString(), "node-app");
        // Stopped in each pass because the next Start replaces service_, and TearDown can only
        // stop the last one.
        service_->Deinitialize();
    }
}

TEST_F(TikTokTest, InitialisationWaitsForTheProviderAndTheAdvertisingIdThenFollowsTikToksLegalConsent) {
    // Two things are awaited here: the attribution provider and an answer on the advertising
    // identifier. The test supplies them one after the other. The configuration object is created
    // right away, but initializeSdk must not be called until both are there.
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unknown)};
    Start();
    Frames(2);
    attribution_->Start();
    Frames(2);
    EXPECT_EQ(ManagerCalls(), std::vector<std::string>{"createTikTokConfig"}) << "the advertising id is still unknown";

    // As with the attribution service, Unavailable is accepted as an answer and only brings a
    // warning. Initialisation follows, and then disableTrack, because the legal consent is still
    // Denied.
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unavailable)};
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Warning, "Advertising ID consent is Unavailable."));
    Frames(3);
    EXPECT_TRUE(service_->SdkInitialized());
    EXPECT_EQ(ManagerCalls(), (std::vector<std::string>{"createTikTokConfig", "initializeSdk", "disableTrack"}));

    // A legal change can concern someone else. The service compares TikTok's own status with the
    // last one, so an unchanged Denied adds no call and the list stays at 3.
    consent_->changed.Raise(ConsentType::Legal);
    EXPECT_EQ(ManagerCalls().size(), 3u) << "TikTok's status did not change";
    // Moving from Denied to Granted switches tracking on first and then identifies the user, with
    // the device id taken from the attribution service.
    consent_->legalStatuses["Z0TcXjY0P"] = ConsentStatus::Granted;
    consent_->changed.Raise(ConsentType::Legal);
    const auto identify = SimulatedClasses::CallsTo(TikTokSim::SdkManagerClassName, "identify");
    ASSERT_EQ(identify.size(), 1u);
    EXPECT_EQ(identify[0].args[0].AsString(), "device-id");
    EXPECT_EQ(ManagerCalls(), (std::vector<std::string>{"createTikTokConfig", "initializeSdk", "disableTrack",
                                                        "startTrack", "identify"}));

    service_->Deinitialize();
    EXPECT_EQ(ManagerCalls().back(), "logout");
}

TEST_F(TikTokTest, AnEmptyDeviceIdStopsAfterInitialisationAndAFailedInitialisationIsRetried) {
    attribution_->started = true;
    attribution_->deviceId = "";
    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted)};
    // The failure leaves the service uninitialised but still listening. The next advertising
    // identifier event starts another attempt, which reuses the configuration already created: one
    // createTikTokConfig and two initializeSdk calls in the list below.
    TikTokSim::FailInitialization(7, "bad token");
    Start();
    Frames(3);
    EXPECT_FALSE(service_->SdkInitialized());
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error,
                      "AndroidTikTokAppEventsService::SDKInitializationFailed: errorCode=7, errorMessage=bad token"));

    TikTokSim::SucceedInitialization();
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    Frames(3);
    EXPECT_TRUE(service_->SdkInitialized());
    // The SDK counts as initialised, but without a user identifier the service goes no further: no
    // disableTrack, startTrack or identify follows the second initializeSdk.
    EXPECT_TRUE(
        log_.Contains(::Engine::LogType::Error, "AndroidTikTokAppEventsService :: User identifier is null or empty."));
    EXPECT_EQ(ManagerCalls(), (std::vector<std::string>{"createTikTokConfig", "initializeSdk", "initializeSdk"}));
}

TEST_F(TikTokTest, CustomEventParametersTravelAsAHashMapReleasedAfterTheCall) {
    Start();
    // Taken after Start so that handles the service keeps for itself are part of the baseline. The
    // four events below, including the one that fails, must then bring the count back to exactly
    // this number; a leaked map or event object would raise it.
    const int handles = ::Engine::Android::JavaObject::LiveHandles();
    service_->TrackCustomEvent("plain");
    const TikTokEventParameters parameters{{"k", "v"}};
    service_->TrackCustomEvent("rich", "id-1", &parameters);
    TikTokSim::SetTrackCustomEventFailure("tracker down");
    service_->TrackCustomEvent("broken", "id-2", &parameters);
    service_->TrackStandardEvent(TikTokAppEvents::TikTokStandardEventName::START_TRIAL, "id-3");
    EXPECT_EQ(::Engine::Android::JavaObject::LiveHandles(), handles);

    const auto custom = SimulatedClasses::CallsTo(TikTokSim::EventTrackerClassName, "trackCustomEvent");
    // The failing call is recorded as well, so there are three. Argument 1 is the event id and
    // argument 2 the parameter map; both are null for "plain", which was given neither.
    ASSERT_EQ(custom.size(), 3u);
    EXPECT_TRUE(custom[0].args[1].IsNull());
    EXPECT_TRUE(custom[0].args[2].IsNull()) << "no parameters is null, not an empty map";
    ASSERT_NE(custom[1].args[2].AsObject(), nullptr);
    EXPECT_EQ(custom[1].args[2].AsObject()->className, "java.util.HashMap");
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, "tracker down"));
    const auto standard = SimulatedClasses::CallsTo(TikTokSim::EventTrackerClassName, "trackStandardEvent");
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_EQ(standard[0].args[0].AsString(), "START_TRIAL");
    EXPECT_TRUE(
        log_.Contains("AndroidTikTokAppEventsService::TrackCustomEvent eventName=rich, eventId=id-1, paramCount=1"));
}

// The panel looks the service up in the core when it is filled. service_ is not in the list that
// SetUp installs, so the first fill finds none and shows a single line; it appears after
// SetServices names it.
TEST_F(TikTokTest, ThePanelShowsTheStateAndFiveButtonsOrTheServicesAbsence) {
    TikTokAppEvents::Android::TikTokAppEventsFoldout panel;
    {
        TesterGUI::RecordingElementFactory factory;
        panel.FillContent(factory);
        EXPECT_EQ(factory.Lines(), std::vector<std::string>{"Label: TikTok App Events Service Unavailable"});
    }
    Start();
    Core::SetServices({consent_, attribution_, remoteConfig_, service_});
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(factory.Lines(), (std::vector<std::string>{
                                   "Status: SDK Initialized = off", "Button: Track Custom Event (1 param)",
                                   "Button: Track Custom Event (2 params)", "Button: Track Custom Event (3 params)",
                                   "Button: Track Standard Event (1 param) (START_TRIAL)",
                                   "Button: Track Standard Event (2 params) (START_TRIAL)"}));
    // Clicks all five buttons, of which 3 send custom and 2 standard events. The SDK is still
    // shown as off at this point, and the events reach the tracker nonetheless.
    for (auto* button : factory.Content()->FindAll<::Engine::UI::ButtonElement>()) button->clicked.Raise();
    EXPECT_EQ(SimulatedClasses::CallsTo(TikTokSim::EventTrackerClassName, "trackCustomEvent").size(), 3u);
    EXPECT_EQ(SimulatedClasses::CallsTo(TikTokSim::EventTrackerClassName, "trackStandardEvent").size(), 2u);
}

TEST_F(TikTokTest, AnExpandedPanelRefreshesTheSdkStateEveryHalfSecond) {
    namespace UI = ::Engine::UI;
    Start();
    auto tester = std::make_shared<TesterGUI::TesterGUIService>();
    Core::SetServices({consent_, attribution_, remoteConfig_, service_, tester});
    // The panel input state is static, so it is reset before the document is made and again at the
    // end, leaving nothing behind for other tests.
    UI::PanelInput::ResetForTests();
    auto& document = host_.CreateObject("Overlay").AddComponent<UI::DocumentComponent>();
    // The layout is assigned while the component is disabled and used once it is enabled again, so
    // rootVisualElement() below already holds the "tree" element that the panel is added to.
    document.SetEnabled(false);
    document.document = UI::LayoutDocument::Parse(R"({"root": {"type": "VisualElement", "name": "tree"}})", "Overlay");
    document.SetEnabled(true);
    TikTokAppEvents::Android::TikTokAppEventsFoldout source;
    auto panel = std::make_shared<TesterGUI::FoldoutFactory>(source);
    // The panel is attached to the live document before it is expanded and filled, so that the
    // frames stepped below drive its refresh.
    document.rootVisualElement()->Children().front()->Add(panel->Content());
    panel->SetIsExpanded(true);
    source.FillContent(*panel);
    // Reads the first line from the element tree on every call, so it shows what the panel
    // displays now and not what it was filled with.
    const auto status = [&panel] { return TesterGUI::RecordingElementFactory::LinesOf(*panel->Content()).front(); };
    host_.Step(1, 0.1f);
    EXPECT_EQ(status(), "Status: SDK Initialized = off");

    consent_->records = {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted)};
    attribution_->Start();
    Frames(3);
    ASSERT_TRUE(service_->SdkInitialized());
    // Six steps of 0.1 seconds cover the half-second interval wherever it stood when the SDK came
    // up, so at least one refresh falls within them. FillContent is not called again, which means
    // the change to "on" comes from the refresh itself.
    host_.StepSeconds(0.6f, 0.1f);
    EXPECT_EQ(status(), "Status: SDK Initialized = on");
    UI::PanelInput::ResetForTests();
}

}  // namespace
}  // namespace Vantorin
