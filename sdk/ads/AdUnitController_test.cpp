// The ads service on the real Core (controller lookup, ad events, start-up and quit) and the ad unit
// controller's prepare, retry, show and finish, with scripted providers and selectors on the fake clock.
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdvertisementsFoldout.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/InterstitialController.h"
#include "sdk/ads/RewardedController.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedSelector.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/ConfigTools.h"
#include "sdk/foundation/JsonParser.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/EngineBehaviourHostService.h"
#include "sdk/foundation/FoundationTypes.h"
#include "sdk/foundation/ThreadUtility.h"
#include "sdk/tester/RecordingElementFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

class PlainSource : public Source {};

// Discovered by the real start-up, in the order registered: mediation, bidding, house ad.
class RewardedMediation : public ScriptedMediationProvider<Rewarded, Ads::RewardedAdResult> {};
class RewardedBidding : public ScriptedBiddingProvider<Rewarded, Ads::RewardedAdResult> {};
class RewardedHouse : public ScriptedCrossPromoProvider<Rewarded, Ads::RewardedAdResult> {};

// Stands in for the banner controller: it hides while a fullscreen ad is on screen.
class BannerWatcher : public Ads::AdUnitController<Ads::IBannerAdResult>,
                      public Ads::Events::IAdEventHandler<Ads::Events::FullscreenAdShownEvent>,
                      public Ads::Events::IAdEventHandler<Ads::Events::FullscreenAdHiddenEvent> {
public:
    static inline std::vector<std::string>* journal = nullptr;
    static inline std::vector<const void*> shownEvents;
    void OnAdEvent(const Ads::Events::FullscreenAdShownEvent& adEvent) override {
        shownEvents.push_back(&adEvent);
        if (journal) journal->push_back("banner shown");
    }
    void OnAdEvent(const Ads::Events::FullscreenAdHiddenEvent&) override {
        if (journal) journal->push_back("banner hidden");
    }

protected:
    std::shared_ptr<Ads::IBannerAdResult> GetDefaultResult() override { return std::make_shared<Ads::BannerAdResult>(currentPlacement); }
};

constexpr const char* TestUnits = "Vantorin.Advertisements.Tests.ControllerUnits";

void RegisterTestUnits() {
    Ads::RegisterAdvertisementsTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly(TestUnits, [](Engine::TypeRegistry::Unit& unit) {
        using Contract = Ads::IAdUnitProvider<Rewarded>;
        unit.Class<RewardedMediation>("Vantorin.Advertisements.Tests.RewardedMediation")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::IMediationProvider>();
        unit.Class<RewardedBidding>("Vantorin.Advertisements.Tests.RewardedBidding")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::IBiddingProvider>();
        unit.Class<RewardedHouse>("Vantorin.Advertisements.Tests.RewardedHouse")
            .Base<Ads::StateEventBase>()
            .Implements<Contract, Ads::ICrossPromoProvider, Ads::IPlacementAwareAdProvider>();
        Ads::RegisterAdUnitControllerType<Ads::IBannerAdResult>(unit);
        unit.Class<BannerWatcher>("Vantorin.Advertisements.Tests.BannerWatcher").Base<Ads::AdUnitController<Ads::IBannerAdResult>>();
    });
}

std::string Units(const std::string& interstitialSelector = Ads::Configuration::FirstReadySelectorTypeName, bool autoPrepare = true) {
    const std::string record = std::string(R"(, "selectorType": ")") + interstitialSelector + R"(", "autoPrepare": )" + (autoPrepare ? "true" : "false");
    return std::string(R"({"servicesFacade": {"initializeCoreAutomatically": "false"}, "AdvertisementsConfigNode": {"adUnitConfigs": [)") +
           R"({"adUnitName": "Banner", "adUnitResultType": "IBannerAdResult", "selectorType": "Vantorin.Advertisements.Selectors.FirstReadySelector`1", "autoPrepare": false},)" +
           R"({"adUnitName": "Interstitial", "adUnitResultType": "IInterstitialAdResult")" + record + "}," +
           R"({"adUnitName": "Rewarded", "adUnitResultType": "IRewardedAdResult", "selectorType": "Vantorin.Advertisements.Selectors.FirstReadySelector`1", "autoPrepare": )" +
           (autoPrepare ? "true" : "false") + "}]}}";
}

// The real Core with the foundation's services, the ads service and the test units, on the fake clock.
class AdsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestUnits();
        Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        Vantorin::ConfigTools::ResetConfigCache();
        Engine::Storage::Resources::SetRoot(resources.path());
        Core::LimitServiceDiscoveryTo(std::vector<std::string>{Vantorin::FoundationAssemblyName, Ads::AdvertisementsAssemblyName, TestUnits});
        BannerWatcher::shownEvents.clear();
        Configure(Units());
    }
    void TearDown() override {
        BannerWatcher::journal = nullptr;
        Core::ResetForTests();
        Core::LimitServiceDiscoveryTo(std::nullopt);
        Vantorin::ConfigTools::ResetConfigCache();
        Vantorin::Utility::ThreadUtility::ResetForTests();
    }
    void Configure(const std::string& json) {
        resources.Write("Core/config.json", json);
        Vantorin::ConfigTools::ResetConfigCache();
    }
    static std::optional<bool> Start() {
        std::optional<bool> result;
        Core::Initialize([&](bool r) { result = r; });
        return result;
    }
    static std::shared_ptr<Ads::AdvertisementsService> Service() { return Core::GetService<Ads::AdvertisementsService>(); }
    // A service placed in Core without the start-up, reading this configuration.
    static std::shared_ptr<Ads::AdvertisementsService> Place(std::string_view json) {
        auto service = std::make_shared<Ads::AdvertisementsService>();
        Core::SetServices({service});
        Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        return service;
    }

    TestHost host;
    Engine::Testing::TempFolder resources{"sdk-ads-service"};
    LogCapture log;
};

TEST_F(AdsServiceTest, StartUpBuildsOneControllerPerUnitAndALookupFindsItOrLogsNone) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto service = Service();
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(std::dynamic_pointer_cast<Ads::InterstitialController>(service->GetAdUnitController<Interstitial>()));
    EXPECT_TRUE(Ads::AdvertisementsServiceExtensions::GetRewardedController(*service));
    EXPECT_TRUE(std::dynamic_pointer_cast<BannerWatcher>(service->GetController<Ads::IBannerAdResult>()));
    EXPECT_FALSE(service->GetAdUnitController<Ads::IAppOpenAdResult>());
    EXPECT_TRUE(log.Contains("[AdvertisementsService:GetAdUnitController] could not find an instance of controller for result type IAppOpenAdResult"));

    const auto rewarded = service->GetAdUnitController<Rewarded>();
    ASSERT_EQ(rewarded->Providers().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedMediation>(rewarded->Providers()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedBidding>(rewarded->Providers()[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedHouse>(rewarded->Providers()[2]));
    // The first prepare asked for the initial placement.
    const auto mediation = std::dynamic_pointer_cast<RewardedMediation>(rewarded->Providers()[0]);
    ASSERT_TRUE(mediation);
    EXPECT_THAT(mediation->preparedPlacements, ElementsAre("initialPlacement"));
}

TEST_F(AdsServiceTest, ALookupBeforeTheStartInitialisesTheServiceOnceAndAutoPrepareOffPreparesNothing) {
    const auto service = Place(Units(Ads::Configuration::FirstReadySelectorTypeName, false));
    const auto rewarded = service->GetAdUnitController<Rewarded>();
    ASSERT_TRUE(rewarded);
    EXPECT_TRUE(service->IsInitialized());
    const auto first = rewarded->Providers();
    ASSERT_EQ(first.size(), 3u);
    service->Initialize();
    EXPECT_EQ(service->GetAdUnitController<Rewarded>(), rewarded);
    for (const auto& provider : first) EXPECT_EQ(std::dynamic_pointer_cast<Ads::StateEventBase>(provider)->State(), AdState::PreInitialization);
}

TEST_F(AdsServiceTest, EmptyRecordsGetDefaultsAnUnresolvableSelectorFailsTheStartAndAMissingRecordIsLogged) {
    // This build has no pattern selector, so the default records cannot make their selectors.
    auto service = Place("{}");
    EXPECT_THROW(service->Initialize(), std::runtime_error);
    EXPECT_TRUE(log.Contains("[AdvertisementsService] No ad unit configurations found, creating defaults"));
    EXPECT_FALSE(service->IsInitialized());

    service = Place(Units("Vantorin.Advertisements.Tests.NoSuchSelector`1"));
    try {
        service->Initialize();
        ADD_FAILURE() << "the start should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("[AdvertisementsService:GetSelector] Failed creating selector instance of '"));
        EXPECT_THAT(error.what(), HasSubstr("'. Please ensure selector type is set to Vantorin.Advertisements.Selectors.PatternSelector`1"));
    }
    EXPECT_FALSE(service->IsInitialized());

    Ads::Configuration::AdvertisementsConfigNode node;
    auto rewardedRecord = std::make_shared<Ads::Configuration::AdvertisementsAdUnitConfiguration>();
    rewardedRecord->adUnitResultType = "IRewardedAdResult";
    rewardedRecord->autoPrepare = false;
    node.adUnitConfigs.push_back(rewardedRecord);
    EXPECT_EQ(node.GetConfigForAdUnit<Rewarded>(), rewardedRecord);
    const auto record = node.GetConfigForAdUnit<Interstitial>();
    EXPECT_TRUE(log.Contains("[AdvertisementsConfigNode] No config found for IInterstitialAdResult, default will be used."));
    EXPECT_TRUE(record->autoPrepare);
    EXPECT_EQ(node.adUnitConfigs.size(), 1u);
}

TEST_F(AdsServiceTest, FullscreenEventsReachTheHandlersWithOneSharedObjectThenTheHook) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto service = Service();
    std::vector<std::string> journal;
    BannerWatcher::journal = &journal;
    service->FullscreenAdShown().Add([&](bool shown) { journal.push_back(shown ? "hook true" : "hook false"); });
    service->RaiseEvent<Ads::Events::FullscreenAdShownEvent>();
    service->RaiseEvent<Ads::Events::FullscreenAdShownEvent>();
    service->RaiseEvent<Ads::Events::FullscreenAdHiddenEvent>();
    EXPECT_THAT(journal, ElementsAre("banner shown", "hook true", "banner shown", "hook true", "banner hidden", "hook false"));
    ASSERT_EQ(BannerWatcher::shownEvents.size(), 2u);
    EXPECT_EQ(BannerWatcher::shownEvents[0], BannerWatcher::shownEvents[1]);

    service->FullscreenAdShown().Add([](bool) { throw std::runtime_error("hook broke"); });
    journal.clear();
    service->RaiseEvent<Ads::Events::FullscreenAdHiddenEvent>();
    EXPECT_THAT(journal, ElementsAre("banner hidden", "hook false"));
    EXPECT_TRUE(log.Contains("[AdvertisementsService:FullscreenAdShown] Exception while invoking event hook broke."));
}

TEST_F(AdsServiceTest, QuitThenCoreDeinitialisationStopsEachProviderOnce) {
    ASSERT_EQ(Start(), std::optional<bool>(true));
    const auto rewarded = Service()->GetAdUnitController<Rewarded>();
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

TEST_F(AdsServiceTest, TheTesterPanelListsTheAdUnits) {
    Ads::AdvertisementsFoldout panel;
    Vantorin::TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(panel.Name(), "Advertisements Tester");
    EXPECT_THAT(factory.Lines(), ElementsAre("Label: Available ad units:"));
}

}  // namespace AdUnitControllerTests
