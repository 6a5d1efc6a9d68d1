// The ads service on the real Core (controller lookup, ad events, start-up and quit) and the ad unit
// controller's prepare, retry, show and finish, with scripted providers and selectors on the fake clock.
#include "platform/core/Time.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdvertisementsFoldout.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/BannerController.h"
#include "sdk/ads/InterstitialController.h"
#include "sdk/ads/RewardedController.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedSelector.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
using Ads::AdState;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Vantorin::Core;
using namespace Vantorin::Advertisements::Testing;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace AdUnitControllerTests {

using Interstitial = Ads::IInterstitialAdResult;
using Rewarded = Ads::IRewardedAdResult;
using Source = ScriptedAdProvider<Interstitial, Ads::InterstitialAdResult>;
using HouseSource = ScriptedCrossPromoProvider<Interstitial, Ads::InterstitialAdResult>;
using Provider = std::shared_ptr<Ads::IAdUnitProvider<Interstitial>>;

// An own class rather than an alias, because the controller puts the provider's class name into a
// failed show's description: the show failure test expects the text to end in "PlainSource".
class PlainSource : public Source {};

// Discovered by the real start-up, in the order registered: mediation, bidding, house ad.
class RewardedMediation : public ScriptedMediationProvider<Rewarded, Ads::RewardedAdResult> {};
class RewardedBidding : public ScriptedBiddingProvider<Rewarded, Ads::RewardedAdResult> {};
// Registered as placement-aware as well as cross-promo, which the two other rewarded providers are
// not.
class RewardedHouse : public ScriptedCrossPromoProvider<Rewarded, Ads::RewardedAdResult> {};
// The sole provider registered here for interstitials, so the service tests can take
// Providers()[0] and drive it directly.
class InterstitialMediation : public ScriptedMediationProvider<Interstitial, Ads::InterstitialAdResult> {};

// A unit of the tests' own whose controller journals the fullscreen events it is handed.
class IProbeAdResult : public virtual Ads::IAdResult {};
// The smallest concrete result for the probe unit: it takes over the base's constructors and adds
// nothing but its name.
class ProbeAdResult final : public Ads::AdResultBase, public IProbeAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    const char* TypeName() const override { return "ProbeAdResult"; }
};

// Handles both fullscreen events through two instances of the same handler template, so each
// overload of OnAdEvent overrides a different base. The service delivers events to it because it
// is the controller of a configured unit; no test subscribes it by hand.
class EventWatcher : public Ads::AdUnitController<IProbeAdResult>,
                     public Ads::Events::IAdEventHandler<Ads::Events::FullscreenAdShownEvent>,
                     public Ads::Events::IAdEventHandler<Ads::Events::FullscreenAdHiddenEvent> {
public:
    // Static because the start-up creates the watcher and a test never passes anything to its
    // constructor. Null means nobody is listening, so events raised in other tests are not
    // journalled.
    static inline std::vector<std::string>* journal = nullptr;
    // Holds addresses only, to compare the identity of the events; nothing reads through them.
    // Being static it outlives a test, so SetUp empties it.
    static inline std::vector<const void*> shownEvents;
    void OnAdEvent(const Ads::Events::FullscreenAdShownEvent& adEvent) override {
        shownEvents.push_back(&adEvent);
        if (journal) journal->push_back("watcher shown");
    }
    void OnAdEvent(const Ads::Events::FullscreenAdHiddenEvent&) override {
        if (journal) journal->push_back("watcher hidden");
    }

protected:
    // Builds the result for whatever placement is current at the time of the call.
    std::shared_ptr<IProbeAdResult> GetDefaultResult() override {
        return std::make_shared<ProbeAdResult>(currentPlacement);
    }
};

// The name is used twice, to register the assembly and to let service discovery see it. If the two
// differed, the start-up would not find the test providers or the watcher.
constexpr const char* TestUnits = "Vantorin.Advertisements.Tests.ControllerUnits";

// Both fixtures call this before each of their tests, so it runs many times in one process and
// must stay repeatable. The library's own types are registered first, as the test classes name
// them as bases and interfaces.
void RegisterTestUnits() {
    Ads::RegisterAdvertisementsTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly(TestUnits, [](Engine::TypeRegistry::Unit& unit) {
        using Contract = Ads::IAdUnitProvider<Rewarded>;
        // The order of the three rewarded registrations is the order in which the controller lists
        // its providers. Tests index them as 0 mediation, 1 bidding and 2 house ad, so moving one
        // of these blocks breaks those lookups.
        unit.Class<RewardedMediation>("Vantorin.Advertisements.Tests.RewardedMediation")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::IMediationProvider>();
        unit.Class<RewardedBidding>("Vantorin.Advertisements.Tests.RewardedBidding")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::IBiddingProvider>();
        unit.Class<RewardedHouse>("Vantorin.Advertisements.Tests.RewardedHouse")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::ICrossPromoProvider, Ads::IPlacementAwareAdProvider>();
        unit.Class<InterstitialMediation>("Vantorin.Advertisements.Tests.InterstitialMediation")
            .Base<Ads::StateEventBase>()
            .Implements<Ads::IAdUnitProvider<Interstitial>, Ads::IMediationProvider>();
        // The probe unit is not one of the library's, so its result interface, contracts, unit
        // types and generic controller are all registered here. EventWatcher comes last because it
        // names that generic controller as its base.
        unit.Interface<IProbeAdResult>("Vantorin.Advertisements.Tests.IProbeAdResult").Implements<Ads::IAdResult>();
        Ads::RegisterAdUnitContractTypes<IProbeAdResult>(unit);
        Ads::RegisterAdUnitTypes<IProbeAdResult>(unit);
        Ads::RegisterAdUnitControllerType<IProbeAdResult>(unit);
        unit.Class<EventWatcher>("Vantorin.Advertisements.Tests.EventWatcher")
            .Base<Ads::AdUnitController<IProbeAdResult>>();
    });
}

// Builds the configuration for four units. The selector argument reaches the interstitial record
// only, while autoPrepare applies to interstitial and rewarded; banner and probe never prepare by
// themselves, which keeps them out of the way. The selector name is pasted into the JSON
// unescaped, so it must contain no quotes or backslashes.
std::string Units(const std::string& interstitialSelector = Ads::Configuration::FirstReadySelectorTypeName,
                  bool autoPrepare = true) {
    // Starts with a comma because it is appended after the adUnitResultType field. With the
    // selector "X" and false it reads: , "selectorType": "X", "autoPrepare": false.
    const std::string record = std::string(R"(, "selectorType": ")") + interstitialSelector + R"(", "autoPrepare": )" +
                               (autoPrepare ? "true" : "false");
    // Unlocked, so that the units keep the selectors named here.
    return std::string(
               R"({"servicesFacade": {"initializeCoreAutomatically": "false"}, "AdvertisementsConfigNode": {"enableSelectorLocking": false, "adUnitConfigs": [)") +
           R"({"adUnitName": "Banner", "adUnitResultType": "IBannerAdResult", "selectorType": "Vantorin.Advertisements.Selectors.FirstReadySelector`1", "autoPrepare": false},)" +
           R"({"adUnitName": "Probe", "adUnitResultType": "IProbeAdResult", "selectorType": "Vantorin.Advertisements.Selectors.FirstReadySelector`1", "autoPrepare": false},)" +
           R"({"adUnitName": "Interstitial", "adUnitResultType": "IInterstitialAdResult")" + record + "}," +
           R"({"adUnitName": "Rewarded", "adUnitResultType": "IRewardedAdResult", "selectorType": "Vantorin.Advertisements.Selectors.FirstReadySelector`1", "autoPrepare": )" +
           (autoPrepare ? "true" : "false") + "}]}}";
}

// The real Core with the foundation's services, the ads service and the test units, on the fake clock.
class AdsServiceTest : public ::testing::Test {
protected:
    // State left in Core, the thread utility and the configuration cache is dropped before
    // anything new is set. The calling thread is then made the main thread, and the resource root
    // is moved to the temporary folder before Configure writes there. Core itself is not started:
    // a test chooses between Start and Place.
    void SetUp() override {
        RegisterTestUnits();
        Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        Vantorin::ConfigTools::ResetConfigCache();
        Engine::Storage::Resources::SetRoot(resources_.path());
        // The foundation supplies the basic services, the second assembly the ads service, and the
        // third the scripted providers. Services from other test code linked into the same program
        // stay out.
        Core::LimitServiceDiscoveryTo(
            std::vector<std::string>{Vantorin::FoundationAssemblyName, Ads::AdvertisementsAssemblyName, TestUnits});
        EventWatcher::shownEvents.clear();
        Configure(Units());
    }
    void TearDown() override {
        // Comes first because it may point at a vector local to the test body, which no longer
        // exists here, while the shutdown below can still cause events.
        EventWatcher::journal = nullptr;
        // Stops the controllers, then lets every prepare still waiting run out its time-out, so no wait is left
        // pending.
        if (Core::IsInitialized()) Core::Deinitialize();
        host_.StepSeconds(11);
        Core::ResetForTests();
        // An empty optional lifts the limit again, so that later fixtures in the same process are
        // not held to these three assemblies.
        Core::LimitServiceDiscoveryTo(std::nullopt);
        Vantorin::ConfigTools::ResetConfigCache();
        Vantorin::Utility::ThreadUtility::ResetForTests();
    }
    // Writing the file is not enough, since a configuration read earlier would still be served
    // from the cache. To take effect this has to run before Start.
    void Configure(const std::string& json) {
        resources_.Write("Core/config.json", json);
        Vantorin::ConfigTools::ResetConfigCache();
    }
    // Gives an empty optional if Core has not called back by the time Initialize returns. Callers
    // compare with an optional holding true, so a start that failed and a start that did not
    // finish synchronously both fail the test.
    static std::optional<bool> Start() {
        std::optional<bool> result;
        Core::Initialize([&](bool r) { result = r; });
        return result;
    }
    static std::shared_ptr<Ads::AdvertisementsService> Service() {
        return Core::GetService<Ads::AdvertisementsService>();
    }
    // A service placed in Core without the start-up, reading this configuration.
    static std::shared_ptr<Ads::AdvertisementsService> Place(std::string_view json) {
        // The service is created and handed to Core but not initialised; the test does that itself
        // or through a lookup. A second call replaces the service and the configuration of the
        // first.
        auto service = std::make_shared<Ads::AdvertisementsService>();
        Core::SetServices({service});
        // The parse result is dereferenced without a check, so the text must be valid JSON.
        Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        return service;
    }

    // Declared first, so the fake clock exists before the other members are built and is destroyed
    // after them.
    TestHost host_;
    Engine::Testing::TempFolder resources_{"sdk-ads-service"};
    LogCapture log_;
};

// Runs the complete start-up and checks the outcome from outside: which controller class each unit
// got, which providers were found and in which order, and that the first prepare reached a
// provider.
TEST_F(AdsServiceTest, StartUpBuildsOneControllerPerUnitAndALookupFindsItOrLogsNone) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto service = Service();
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->IsInitialized());
    // The qualified name matters: this is the library's controller, not the class of the same name
    // that the tests declare further down in their own namespace.
    EXPECT_TRUE(std::dynamic_pointer_cast<Ads::InterstitialController>(service->GetAdUnitController<Interstitial>()));
    EXPECT_TRUE(Ads::AdvertisementsServiceExtensions::GetRewardedController(*service));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Ads::Banners::BannerController>(service->GetController<Ads::IBannerAdResult>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<EventWatcher>(service->GetController<IProbeAdResult>()));
    // Units() has no record for app-open ads, so no controller was built for them. The lookup
    // returns null and logs the result type instead of throwing.
    EXPECT_FALSE(service->GetAdUnitController<Ads::IAppOpenAdResult>());
    EXPECT_TRUE(
        log_.Contains("[AdvertisementsService:GetAdUnitController] could not find an instance of controller for result "
                      "type IAppOpenAdResult"));

    const auto rewarded = service->GetAdUnitController<Rewarded>();
    ASSERT_EQ(rewarded->Providers().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedMediation>(rewarded->Providers()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedBidding>(rewarded->Providers()[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedHouse>(rewarded->Providers()[2]));
    // The first prepare asked for the initial placement.
    const auto mediation = std::dynamic_pointer_cast<RewardedMediation>(rewarded->Providers()[0]);
    ASSERT_TRUE(mediation);
    // Exactly one entry, so the start-up prepared this provider once and not once per lookup.
    EXPECT_THAT(mediation->preparedPlacements, ElementsAre("initialPlacement"));
}

TEST_F(AdsServiceTest, ALookupBeforeTheStartInitialisesTheServiceOnceAndAutoPrepareOffPreparesNothing) {
    const auto service = Place(Units(Ads::Configuration::FirstReadySelectorTypeName, false));
    // Nothing has called Initialize yet; the lookup itself triggers it, as the next checks show.
    const auto rewarded = service->GetAdUnitController<Rewarded>();
    ASSERT_TRUE(rewarded);
    EXPECT_TRUE(service->IsInitialized());
    const auto first = rewarded->Providers();
    ASSERT_EQ(first.size(), 3u);
    // A second initialisation must leave everything as it was. The controller is compared by
    // pointer, so a rebuilt one would fail even if it were configured identically.
    service->Initialize();
    EXPECT_EQ(service->GetAdUnitController<Rewarded>(), rewarded);
    // With autoPrepare off no provider has left its first state. A single prepare, from the start
    // or from the repeated Initialize, would show up here.
    for (const auto& provider : first)
        EXPECT_EQ(std::dynamic_pointer_cast<Ads::StateEventBase>(provider)->State(), AdState::PreInitialization);
}

// Three separate cases of incomplete configuration: no records at all, a record whose selector
// cannot be created, and a record missing from a list that has others.
TEST_F(AdsServiceTest, EmptyRecordsGetDefaultsAnUnresolvableSelectorFailsTheStartAndAMissingRecordIsLogged) {
    // The default records name the pattern selector.
    auto service = Place("{}");
    service->Initialize();
    EXPECT_TRUE(log_.Contains("[AdvertisementsService] No ad unit configurations found, creating defaults"));
    EXPECT_TRUE(service->IsInitialized());
    // Ends the first service before Place puts another one into Core.
    service->Deinitialize();

    // A class that is no selector cannot be made one.
    service = Place(Units("Vantorin.Advertisements.StateEventBase"));
    try {
        service->Initialize();
        // Reached only if Initialize returns normally. Without it the test would pass even when
        // nothing was thrown.
        ADD_FAILURE() << "the start should fail";
    } catch (const std::runtime_error& error) {
        // The message is matched in two halves, which leaves the type name quoted between them
        // open. The second half checks that the text tells the reader which selector to set.
        EXPECT_THAT(error.what(),
                    HasSubstr("[AdvertisementsService:GetSelector] Failed creating selector instance of '"));
        EXPECT_THAT(
            error.what(),
            HasSubstr("'. Please ensure selector type is set to Vantorin.Advertisements.Selectors.PatternSelector`1"));
    }
    // A start that threw must not leave the service marked as initialised.
    EXPECT_FALSE(service->IsInitialized());

    // The node is used on its own here, without a service. Its one record sets autoPrepare to
    // false, so the default record returned for the other unit, which has it true, cannot be
    // mistaken for it.
    Ads::Configuration::AdvertisementsConfigNode node;
    auto rewardedRecord = std::make_shared<Ads::Configuration::AdvertisementsAdUnitConfiguration>();
    rewardedRecord->adUnitResultType = "IRewardedAdResult";
    rewardedRecord->autoPrepare = false;
    node.adUnitConfigs.push_back(rewardedRecord);
    EXPECT_EQ(node.GetConfigForAdUnit<Rewarded>(), rewardedRecord);
    const auto record = node.GetConfigForAdUnit<Interstitial>();
    EXPECT_TRUE(
        log_.Contains("[AdvertisementsConfigNode] No config found for IInterstitialAdResult, default will be used."));
    EXPECT_TRUE(record->autoPrepare);
    // The default is handed out but not stored: the list still holds just the rewarded record.
    EXPECT_EQ(node.adUnitConfigs.size(), 1u);
}

// Raises events directly on the service, without any show, to pin down the order: the controller's
// handler runs first, then the hook, which receives true for shown and false for hidden.
TEST_F(AdsServiceTest, FullscreenEventsReachTheHandlersWithOneSharedObjectThenTheHook) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto service = Service();
    std::vector<std::string> journal;
    EventWatcher::journal = &journal;
    service->FullscreenAdShown().Add([&](bool shown) { journal.push_back(shown ? "hook true" : "hook false"); });
    service->RaiseEvent<Ads::Events::FullscreenAdShownEvent>();
    service->RaiseEvent<Ads::Events::FullscreenAdShownEvent>();
    service->RaiseEvent<Ads::Events::FullscreenAdHiddenEvent>();
    EXPECT_THAT(journal, ElementsAre("watcher shown", "hook true", "watcher shown", "hook true", "watcher hidden",
                                     "hook false"));
    // Two shown events were raised and both arrived with the same address, so the service reuses
    // one event object. A handler can therefore not tell two events apart by address.
    ASSERT_EQ(EventWatcher::shownEvents.size(), 2u);
    EXPECT_EQ(EventWatcher::shownEvents[0], EventWatcher::shownEvents[1]);

    // Added after the journalling subscriber, which must still be called. The exception is logged
    // with its text set into the message ("event " + "hook broke" + ".") and does not reach the
    // caller of RaiseEvent.
    service->FullscreenAdShown().Add([](bool) { throw std::runtime_error("hook broke"); });
    journal.clear();
    service->RaiseEvent<Ads::Events::FullscreenAdHiddenEvent>();
    EXPECT_THAT(journal, ElementsAre("watcher hidden", "hook false"));
    EXPECT_TRUE(log_.Contains("[AdvertisementsService:FullscreenAdShown] Exception while invoking event hook broke."));
}

// Quitting the application and deinitialising Core both lead to the ads shutdown. The counters
// must read 1 after both, not 2.
TEST_F(AdsServiceTest, QuitThenCoreDeinitialisationStopsEachProviderOnce) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto rewarded = Service()->GetAdUnitController<Rewarded>();
    // A copy of the list, whose shared pointers keep the providers alive so that their counters
    // can still be read after the shutdown.
    const auto providers = rewarded->Providers();
    auto host = std::dynamic_pointer_cast<Vantorin::Engine::EngineBehaviourHostService>(Core::EngineBehaviourHost());
    ASSERT_TRUE(host);
    host->ApplicationQuit().Raise();
    Core::Deinitialize();
    ASSERT_EQ(providers.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<RewardedMediation>(providers[0])->deinitializes, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<RewardedBidding>(providers[1])->deinitializes, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<RewardedHouse>(providers[2])->deinitializes, 1);
}

// Core is not started in this test, so there are no units to list and the heading is the panel's
// only line.
TEST_F(AdsServiceTest, TheTesterPanelListsTheAdUnits) {
    Ads::AdvertisementsFoldout panel;
    Vantorin::TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(panel.Name(), "Advertisements Tester");
    EXPECT_THAT(factory.Lines(), ElementsAre("Label: Available ad units:"));
}

// ---- the controller on its own, with scripted providers and selector ----

// The interstitial unit as a unit with supplied providers, retrying failed prepares as a discovered one would.
class InterstitialController : public Ads::AdUnitController<Interstitial> {
public:
    // Both switches are set by hand because these tests build the controller directly. The first
    // enables the retries with growing waits, the second the new prepare after a finished show.
    // The class name matters too: it appears in the log texts the tests look for.
    InterstitialController() {
        retryPrepareOnFailed = true;
        prepareOnFinished = true;
    }

protected:
    std::shared_ptr<Interstitial> GetDefaultResult() override {
        return std::make_shared<Ads::InterstitialAdResult>(currentPlacement);
    }
};

// An interstitial controller whose events are journalled.
class AdUnitControllerTest : public ::testing::Test {
protected:
    // Core gets an empty service list and an empty configuration, so the controller runs without
    // an ads service and nothing but the test drives it.
    void SetUp() override {
        RegisterTestUnits();
        Core::ResetForTests();
        Core::SetServices({});
        Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree("{}")));
        auto& c = *controller_;
        c.Ready().Add([this] { journal_.push_back("Ready"); });
        c.PrepareFailed().Add([this] { journal_.push_back("PrepareFailed"); });
        c.WillShow().Add([this] { journal_.push_back("WillShow"); });
        c.Showing().Add([this] { journal_.push_back("Showing"); });
        c.ShowFailed().Add([this] { journal_.push_back("ShowFailed"); });
        // The error description is appended after a space, so a show that ended without an error
        // is journalled as "Finished " with a trailing space.
        c.Finished().Add(
            [this](const Interstitial& result) { journal_.push_back("Finished " + result.ErrorDescription()); });
        c.AvailabilityChanged().Add([this](bool ready) { journal_.push_back(ready ? "available" : "unavailable"); });
        // States go to a list of their own, so the journal holds only the specific events and the
        // callbacks and its expected order stays readable.
        c.StateChanged().Add([this](AdState state) { states_.push_back(state); });
    }
    // The controller is stopped before the selector's open calls are answered, so that an answer
    // cannot set off a new show or retry.
    void TearDown() override {
        // Ends every wait still pending: the controller stops, the selector answers, the prepares time out.
        controller_->Deinitialize();
        // Some calls were already answered by the test, hence the Try form. The answer is a null
        // provider, meaning nothing was selected.
        for (auto& call : selector_->calls) call.answer.TrySetResult(Provider());
        host_.StepSeconds(11);
        Core::ResetForTests();
    }
    // May be called again with other providers on the same controller, as the test without
    // providers does; the selector stays the same.
    void Start(std::vector<Provider> providers) { controller_->Initialize(std::move(providers), selector_); }
    // The journal entry is the name followed by the outcome, such as "cb false", which shows both
    // the order of the callbacks and what each was told.
    Ads::IAdUnitController<Interstitial>::PrepareCallback Answer(const std::string& name) {
        return [this, name](bool ok) { journal_.push_back(name + (ok ? " true" : " false")); };
    }
    // Adds the name to the result's error description, in the same form as the Finished entries:
    // "first " for a show without an error, "first one" for one described as "one".
    Ads::IAdUnitController<Interstitial>::ResultCallback Result(const std::string& name) {
        return [this, name](const Interstitial& result) { journal_.push_back(name + " " + result.ErrorDescription()); };
    }
    // A ready plain provider made current by a prepare.
    std::shared_ptr<PlainSource> ReadyCurrent() {
        // The selector's mode and the provider's answer are set before the prepare that uses them.
        // Two steps let the prepare run through, and the journal is then emptied so a test sees
        // only its own events. The selector stays in FirstCandidate mode, so later shows and
        // prepares are answered as well.
        auto source = std::make_shared<PlainSource>();
        source->onPrepare = PrepareAnswer::ReadyAtOnce;
        selector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
        Start({source});
        controller_->Prepare();
        host_.Step(2);
        journal_.clear();
        return source;
    }

    // Comes before the controller and the selector so that the clock they wait on is there first
    // and goes last.
    TestHost host_;
    LogCapture log_;
    std::shared_ptr<InterstitialController> controller_ = std::make_shared<InterstitialController>();
    // Unless a test sets another mode it answers nothing by itself: each request is kept in calls
    // until the test completes its answer. That is how the tests hold a prepare or a show in the
    // middle.
    std::shared_ptr<ScriptedSelector<Interstitial>> selector_ = std::make_shared<ScriptedSelector<Interstitial>>();
    std::vector<std::string> journal_;
    std::vector<AdState> states_;
};

TEST_F(AdUnitControllerTest, PrepareWithAReadyCurrentProviderAnswersAtOnceAndAPrepareRunningAnswersEveryCaller) {
    const auto source = ReadyCurrent();
    EXPECT_EQ(controller_->CurrentProvider(), source);
    const int prepares = source->prepares;
    // No step follows, so the callback must have run inside Prepare. The unchanged counter shows
    // that the provider was not asked again.
    controller_->Prepare(Answer("first"));
    EXPECT_THAT(journal_, ElementsAre("first true", "available"));
    EXPECT_EQ(source->prepares, prepares);

    // A fresh unit: two requests while the first prepare waits on the selector.
    auto later = std::make_shared<PlainSource>();
    auto other = std::make_shared<InterstitialController>();
    other->Ready().Add([this] { journal_.push_back("other Ready"); });
    // Left in its waiting mode, so the first prepare is still running when the second request
    // arrives.
    auto waiting = std::make_shared<ScriptedSelector<Interstitial>>();
    other->Initialize({later}, waiting);
    journal_.clear();
    other->Prepare(Answer("a"));
    other->Prepare(Answer("b"));
    EXPECT_TRUE(
        log_.Contains("[Advertisements:InterstitialController:Prepare] Prepare() was already running, doing nothing"));
    // Two requests but one question to the selector: the second caller joined the running prepare,
    // although the log says it did nothing.
    ASSERT_EQ(waiting->calls.size(), 1u);
    later->Load();
    waiting->calls[0].answer.SetResult(later);
    host_.Step(3);
    // On success the callbacks run in the order of the requests and Ready comes after them. On
    // failure it is the other way round: PrepareFailed precedes the callback.
    EXPECT_THAT(journal_, ElementsAre("a true", "b true", "other Ready"));
}

TEST_F(AdUnitControllerTest, FailuresRaisePrepareFailedBeforeTheCallbacksAndRetryWithDoublingWaits) {
    auto source = std::make_shared<PlainSource>();
    source->onPrepare = PrepareAnswer::FailAtOnce;
    selector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
    Start({source});
    controller_->Prepare(Answer("cb"));
    host_.Step(2);
    EXPECT_THAT(journal_, ElementsAre("PrepareFailed", "cb false", "unavailable"));

    // Seconds between one prepare and the next. The wait doubles from 1 up to 128 and then stays
    // there, which the repeated last value checks.
    const std::vector<double> waits = {1, 2, 4, 8, 16, 32, 64, 128, 128};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        const int before = source->prepares;
        const double start = Engine::Time::realtimeSinceStartupAsDouble();
        // Steps until the provider has been asked once more, then compares the elapsed fake time.
        // For i = 3 this is the fourth retry, due after 8 seconds; the tolerance of 0.1 absorbs
        // the length of the steps.
        host_.StepUntil([&] { return source->prepares > before; }, 20000);
        EXPECT_NEAR(Engine::Time::realtimeSinceStartupAsDouble() - start, waits[i], 0.1);
    }
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:InterstitialController] Retrying prepare after 1000 ms, increasing time to 2000"));
    // At the ceiling the message ends after the wait, with no mention of an increase.
    EXPECT_TRUE(log_.Contains("[Advertisements:InterstitialController] Retrying prepare after 128000 ms."));

    // A Ready resets the wait.
    source->onPrepare = PrepareAnswer::ReadyAtOnce;
    // Just longer than the 128 second wait already pending. That retry now succeeds, and the
    // interval falls back to its initial 1000 ms.
    host_.StepSeconds(128.1f);
    host_.Step(2);
    EXPECT_EQ(controller_->RetryDelayInterval(), 1000);
}

// Retrying is switched on in this controller, but with an empty provider list a retry could not
// change anything, so none is scheduled.
TEST_F(AdUnitControllerTest, WithoutProvidersAPrepareFailsWithoutRetryAndIsReadySaysWhy) {
    Start({});
    controller_->Prepare(Answer("cb"));
    host_.Step(2);
    EXPECT_THAT(journal_, ElementsAre("PrepareFailed", "cb false", "unavailable"));
    // Well past the 1 second after which the first retry would have come.
    host_.StepSeconds(5);
    EXPECT_FALSE(log_.Contains("Retrying prepare"));
    EXPECT_FALSE(controller_->IsReady());
    EXPECT_TRUE(log_.Contains(
        "[InterstitialController] isReady returning false, as no provider is ready (current provider: null)"));

    // A ready provider that is not the current one is enough.
    auto spare = std::make_shared<PlainSource>();
    Start({spare});
    // The provider is made ready directly, without a prepare, so the controller has selected
    // nothing: there is no current provider, yet IsReady is true.
    spare->Load();
    EXPECT_FALSE(controller_->CurrentProvider());
    EXPECT_TRUE(controller_->IsReady());
}

// Uses a house ad, which can be ready again for its placement while its own ad is on screen. A
// prepare during a show is then answered from that readiness, and only for the matching placement.
TEST_F(AdUnitControllerTest, DuringAShowPrepareAnswersByPlacementAndTheProvidersFinishedIsNotForwarded) {
    auto house = std::make_shared<HouseSource>();
    house->onPrepare = PrepareAnswer::ReadyAtOnce;
    selector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
    Start({house});
    controller_->Prepare();
    host_.Step(2);
    journal_.clear();
    // The show waits on the selector: while it is pending every placement answers false.
    selector_->mode = ScriptedSelector<Interstitial>::Answer::Wait;
    controller_->Show();
    controller_->Prepare(Answer("pending other"), "other");
    controller_->Prepare(Answer("pending default"), "default");
    ASSERT_FALSE(selector_->calls.empty());
    // The newest call belongs to the show, since neither of the prepares made meanwhile reached
    // the selector's answer.
    selector_->calls.back().answer.SetResult(house);
    host_.Step(3);
    ASSERT_TRUE(controller_->IsShowing());
    EXPECT_EQ(controller_->CurrentProvider(), house);
    // The provider takes the ad and stays ready for its placement.
    house->SetState(AdState::WillShow);
    // Set without notifying, so the controller learns of the readiness only by asking when the
    // next prepare comes in.
    house->SetStateWithoutNotify(AdState::Ready);
    controller_->Prepare(Answer("other"), "other");
    controller_->Prepare(Answer("default"), "default");
    // While the selector was still pending even "default" was refused; once the ad is handed over,
    // "default" is accepted and "other" still refused.
    EXPECT_THAT(journal_,
                ElementsAre("pending other false", "pending default false", "WillShow", "other false", "default true"));
    house->SetState(AdState::Showing);
    house->SetState(AdState::Finished);
    // Showing is passed on through StateChanged but the provider's Finished is not, as the
    // controller ends the show itself and reports it through its own Finished event.
    EXPECT_TRUE(std::find(states_.begin(), states_.end(), AdState::Showing) != states_.end());
    EXPECT_TRUE(std::find(states_.begin(), states_.end(), AdState::Finished) == states_.end());
}

TEST_F(AdUnitControllerTest, AShowHandsTheAdOverAndTheProvidersFinishedEndsItOnceAfterTheSelector) {
    const auto source = ReadyCurrent();
    controller_->Show(Result("first"));
    // The second show is not started, but its callback is kept: at the end it receives the same
    // result as the first.
    controller_->Show(Result("second"));
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:InterstitialController:Show] Show was called while showing or pending, ignoring (count=1)."));
    host_.Step();
    // One entry, so the provider was asked to show once despite the two calls, and for the default
    // placement.
    EXPECT_THAT(source->shows, ElementsAre("default|"));
    EXPECT_THAT(journal_, ElementsAre("WillShow"));
    source->SetState(AdState::Showing);
    // The selector is told when the show has finished, not when it begins.
    EXPECT_EQ(selector_->finished, 0);
    source->SetState(AdState::Finished);
    EXPECT_EQ(selector_->finished, 1);
    EXPECT_THAT(journal_, ElementsAre("WillShow", "Showing", "Finished ", "first ", "second "));
    // The shown ad is used up, so the controller lets go of its provider and has to select again.
    EXPECT_FALSE(controller_->CurrentProvider());
}

TEST_F(AdUnitControllerTest, AProviderShowFailureCarriesItsDescriptionAndProviderClass) {
    const auto source = ReadyCurrent();
    // The provider's own description comes first and the controller's text is joined on without a
    // separator: "x" + "Show Failed Provider was: PlainSource".
    source->CurrentResult()->SetErrorDescription("x");
    controller_->Show();
    host_.Step();
    source->SetState(AdState::ShowFailed);
    EXPECT_THAT(journal_, ElementsAre("WillShow", "ShowFailed", "Finished xShow Failed Provider was: PlainSource"));
}

TEST_F(AdUnitControllerTest, AnImmediatePrepareSlowerThanTheShowTimeOutFailsTheShowWithoutRePrepare) {
    auto slow = std::make_shared<PlainSource>();
    // The selector is left waiting, so the prepare started by the show can end only by its
    // time-out.
    Start({slow});
    controller_->Show(Result("cb"));
    // The limit is 1.5 seconds. At 1.45 nothing may have happened yet; another 0.1 brings the
    // clock to 1.55, past the limit.
    host_.StepSeconds(1.45f);
    EXPECT_THAT(journal_, ElementsAre());
    host_.StepSeconds(0.1f);
    host_.Step(3);
    EXPECT_THAT(journal_, ElementsAre("ShowFailed", "Finished Show prepare timed out after 1500ms",
                                      "cb Show prepare timed out after 1500ms"));
    // A failed show must not lead to a new prepare by itself. Five seconds without another
    // question to the selector prove it, although prepareOnFinished is set.
    const auto calls = selector_->calls.size();
    host_.StepSeconds(5);
    EXPECT_EQ(selector_->calls.size(), calls);
}

TEST_F(AdUnitControllerTest, AReadyDuringAShowIsAnnouncedAYieldAfterFinishedAndThenRePrepares) {
    const auto source = ReadyCurrent();
    controller_->Show();
    host_.Step();
    source->SetState(AdState::Showing);
    // Reported twice on purpose: the controller must hold the news back while the show runs and
    // later announce it once.
    source->SetState(AdState::Ready);
    source->SetState(AdState::Ready);
    EXPECT_THAT(journal_, ElementsAre("WillShow", "Showing"));
    source->SetState(AdState::Finished);
    EXPECT_THAT(journal_, ElementsAre("WillShow", "Showing", "Finished "));
    // The postponed announcement takes one step, so Finished subscribers and callbacks have run
    // before anyone hears of the next ad.
    host_.Step();
    EXPECT_THAT(journal_, ElementsAre("WillShow", "Showing", "Finished ", "available", "Ready"));
    const auto calls = selector_->calls.size();
    host_.Step();
    // The new prepare comes about one second after the end: no question to the selector at 0.9
    // seconds, one after a further 0.2.
    host_.StepSeconds(0.9f);
    EXPECT_EQ(selector_->calls.size(), calls);
    host_.StepSeconds(0.2f);
    host_.Step(2);
    EXPECT_GT(selector_->calls.size(), calls);
}

TEST_F(AdUnitControllerTest, DeinitializeWhileAShowWaitsEndsItSilently) {
    Start({std::make_shared<PlainSource>()});
    controller_->Show(Result("cb"));
    host_.Step(2);
    controller_->Deinitialize();
    // Longer than the 1.5 second limit, so a time-out still running would have reported by now.
    // The empty journal shows that neither the events nor the show's own callback fire.
    host_.StepSeconds(3);
    EXPECT_THAT(journal_, ElementsAre());
    EXPECT_FALSE(controller_->IsShowing());
}

TEST_F(AdUnitControllerTest, AThrowingFinishedSubscriberIsLoggedAndEachShowsCallbacksGetTheirOwnResult) {
    const auto source = ReadyCurrent();
    // Added after the fixture's subscriber. Its exception must be caught before the callbacks
    // passed to Show are run, or "first one" would never be journalled.
    controller_->Finished().Add([](const Interstitial&) { throw std::runtime_error("subscriber broke"); });
    controller_->Show(Result("first"));
    host_.Step();
    source->CurrentResult()->SetErrorDescription("one");
    source->SetState(AdState::Finished);
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:InterstitialController] Exception while invoking finish callbacks: subscriber broke"));
    EXPECT_TRUE(std::find(journal_.begin(), journal_.end(), "first one") != journal_.end());

    // The next show's callbacks get the next show's result, and the first callback is not called again.
    host_.StepSeconds(1.2f);
    host_.Step(3);
    ASSERT_TRUE(source->IsReady());
    journal_.clear();
    controller_->Show(Result("second"));
    host_.Step();
    source->CurrentResult()->SetErrorDescription("two");
    source->SetState(AdState::Finished);
    // The whole journal is compared, so a leftover "first" callback from the earlier show would
    // fail here. The throwing subscriber is still attached and again does not stop "second two".
    EXPECT_THAT(journal_, ElementsAre("WillShow", "Finished two", "second two"));
}

TEST_F(AdUnitControllerTest, AShowFromAFailureHandlerOfAFailingSequenceIsDropped) {
    Start({});
    // Limits the handler to one nested show, so the test cannot loop if that show were accepted
    // and failed in turn.
    bool again = true;
    controller_->ShowFailed().Add([&] {
        if (again) {
            again = false;
            controller_->Show();
        }
    });
    // Without providers this show fails, and the handler above runs while the failing sequence is
    // still in progress. The nested call is then logged and dropped, which leaves a single
    // ShowFailed.
    controller_->Show();
    host_.Step(3);
    EXPECT_TRUE(
        log_.Contains("[Advertisements] Show called while another Show was running. This error can be ignored."));
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "ShowFailed"), 1);
}

// The fullscreen hook of the real service follows each hand-over, interstitial and rewarded, and every end.
TEST_F(AdsServiceTest, TheFullscreenHookFollowsEachHandOverAndEachFinishedAlsoOfAFailedShow) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto service = Service();
    std::vector<bool> hook;
    service->FullscreenAdShown().Add([&](bool shown) { hook.push_back(shown); });

    const auto interstitial = service->GetAdUnitController<Interstitial>();
    ASSERT_EQ(interstitial->Providers().size(), 1u);
    const auto source = std::dynamic_pointer_cast<InterstitialMediation>(interstitial->Providers()[0]);
    // Makes the provider ready while the prepare from the start-up is under way; the steps let the
    // controller take notice before the show.
    source->Load();
    host_.Step(2);
    interstitial->Show();
    host_.Step(3);
    EXPECT_THAT(hook, ElementsAre(true));
    // A failed show after the hand-over must report false too, or a game that paused on true would
    // stay paused.
    source->SetState(AdState::ShowFailed);
    EXPECT_THAT(hook, ElementsAre(true, false));

    const auto rewarded = service->GetAdUnitController<Rewarded>();
    const auto mediation = std::dynamic_pointer_cast<RewardedMediation>(rewarded->Providers()[0]);
    mediation->Load();
    host_.Step(2);
    rewarded->Show();
    host_.Step(3);
    mediation->SetState(AdState::Finished);
    EXPECT_THAT(hook, ElementsAre(true, false, true, false));

    // A show that ends before any hand-over still ends the fullscreen state.
    interstitial->Show();
    // The provider is no longer ready and nobody loads it, so the show runs into its time limit
    // within these two seconds. The hook gets a false with no true before it, so subscribers must
    // accept two false values in a row.
    host_.StepSeconds(2);
    host_.Step(3);
    EXPECT_THAT(hook, ElementsAre(true, false, true, false, false));
}
}  // namespace AdUnitControllerTests
