// The studio's ads facade: interstitial and rewarded callbacks, missing units, and the unit contracts.
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "studio/ads/AdsManager.h"
#include "studio/ads/WaitingScreenLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
using VorlGames::VorlAds::Runtime::AdsManager;
using VorlGames::VorlAds::Runtime::WaitingScreenLink;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

using namespace Vantorin::Advertisements::Testing;

namespace {

// What the facade asked of the waiting screen, as "show"/"hide" and whether the facade was the holder.
std::vector<std::string> waitingCalls;
// The bound lambdas compare each holder with this address. Another holder is noted as "show?" or
// "hide?", which makes the comparison of the whole list fail.
const void* facadeHolder = nullptr;

// Runs the facade against a scripted service that has all three units, already initialized when a
// test body starts. Tests trigger results through the service's units and read the effects from
// calls_ and waitingCalls.
class AdsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and outlives a fixture, so calls left by an earlier test are dropped
        // here.
        waitingCalls.clear();
        WaitingScreenLink::Bind(
            [](const void* holder) { waitingCalls.push_back(holder == facadeHolder ? "show" : "show?"); },
            [](const void* holder) { waitingCalls.push_back(holder == facadeHolder ? "hide" : "hide?"); });
        // The service must be in place before Init below, which looks it up in the core just once.
        Vantorin::Core::SetServices({service_});
        ads_ = &host_.CreateObject("Ads").AddComponent<AdsManager>();
        facadeHolder = ads_;
        ads_->bannersEnabled = true;
        ads_->Init();
    }
    // The core's services and the waiting screen binding are global, so they are taken back to
    // keep them out of the next test.
    void TearDown() override {
        Vantorin::Core::ClearServices();
        WaitingScreenLink::Unbind();
    }
    // Makes a callback that appends its text to calls_, so a test can check which callbacks ran
    // and in what order. The text is captured by value because the callback runs after Note has
    // returned.
    AdsManager::Action Note(std::string text) {
        return [this, text] { calls_.push_back(text); };
    }

    TestHost host_;
    std::shared_ptr<ScriptedAdsService> service_ = std::make_shared<ScriptedAdsService>();
    AdsManager* ads_ = nullptr;
    std::vector<std::string> calls_;
};

TEST_F(AdsFacadeTest, InterstitialCallbacksBelongToTheLatestRequestAndEachResultClearsOnlyItsOwn) {
    auto& unit = *service_->interstitial;
    EXPECT_TRUE(ads_->ShowInterstitial(Note("fail 1"), Note("done 1")));
    // The second request replaces both callbacks of the first, so "fail 1" and "done 1" can no
    // longer run, although both requests lead to a show.
    EXPECT_TRUE(ads_->ShowInterstitial(Note("fail 2"), Note("done 2")));
    EXPECT_EQ(unit.shows, 2);
    unit.Fail();
    unit.Fail();  // the fail callback was cleared
    // The failure cleared only the fail slot, so "done 2" is still stored and runs here. The
    // second Finish finds its slot empty.
    unit.Finish();
    unit.Finish();
    EXPECT_THAT(calls_, ElementsAre("fail 2", "done 2"));
}

TEST_F(AdsFacadeTest, AnInterstitialThatIsNotReadyIsPreparedThenShownWhateverThePreparationSaid) {
    auto& unit = *service_->interstitial;
    unit.ready = false;
    // Both answers are tried because the facade ignores what the preparation reports and shows in
    // either case.
    for (bool answer : {false, true}) {
        unit.prepareAnswer = answer;
        const int before = unit.shows;
        // Empty callbacks are accepted; the facade tests a callback before it calls it.
        EXPECT_TRUE(ads_->ShowInterstitial(nullptr, nullptr));
        // The count is read right after the request, so the scripted unit has to answer the
        // preparation within the call.
        EXPECT_EQ(unit.shows, before + 1);
    }
    EXPECT_EQ(unit.prepares, 2);
}

TEST_F(AdsFacadeTest, RewardedResultsRunOneCallbackAndClearBoth) {
    auto& unit = *service_->rewarded;
    LogCapture log;
    EXPECT_TRUE(ads_->ShowRewarded(Note("fail"), Note("done")));
    EXPECT_EQ(unit.shows, 1);
    unit.Finish(true);
    EXPECT_TRUE(log.Contains("Rewarded Success"));
    EXPECT_TRUE(ads_->ShowRewarded(Note("fail"), Note("done")));
    // Finishing without a reward counts as a failure, so this runs "fail" and also drops the
    // unused "done".
    unit.Finish(false);
    unit.Fail();  // nothing left to run
    EXPECT_THAT(calls_, ElementsAre("done", "fail"));
    // Two lines for one callback: the unrewarded finish and the Fail after it each log, though the
    // second had nothing left to run.
    EXPECT_EQ(log.Count("Rewarded Fail"), 2);
    EXPECT_TRUE(ads_->ShowRewarded(Note("fail"), Note("done")));
    // A failed show takes the other way into the same handling and runs the fail callback as well.
    unit.Fail();
    EXPECT_THAT(calls_, ElementsAre("done", "fail", "fail"));
}

TEST_F(AdsFacadeTest, TheBannerShowsOnlyWhenEnabledAndHides) {
    EXPECT_TRUE(ads_->ShowBanner());
    ads_->bannersEnabled = false;
    EXPECT_FALSE(ads_->ShowBanner());
    // Banners are switched off by now, yet the hide still reaches the unit. The refused second
    // request is why the show count stays at 1.
    ads_->HideBanner();
    EXPECT_EQ(service_->banner->shows, 1);
    EXPECT_EQ(service_->banner->hides, 1);
}

TEST_F(AdsFacadeTest, AFullscreenAdHoldsTheWaitingScreenUntilItEndsOrTheFacadeGoes) {
    service_->fullscreen.Raise(true);
    service_->fullscreen.Raise(false);
    service_->fullscreen.Raise(true);
    // Destroyed while the second ad is still showing. The facade hides the waiting screen as it
    // goes, which is the fourth entry; if it still listened, the Raise below would add a fifth.
    Engine::Object::Destroy(&ads_->sceneObject());
    host_.Step();
    service_->fullscreen.Raise(false);  // the destroyed facade no longer listens
    EXPECT_THAT(waitingCalls, ElementsAre("show", "hide", "show", "hide"));
}

TEST(AdsFacade, MissingServiceOrUnitsWarnAndTakeTheNoUnitPaths) {
    TestHost host;
    auto partial = std::make_shared<ScriptedAdsService>();
    partial->rewarded = nullptr;
    partial->interstitial = nullptr;
    partial->banner = nullptr;
    // The round without a service has to come first, because the services set in the second round
    // stay until the end of the test.
    for (bool withService : {false, true}) {
        if (withService) Vantorin::Core::SetServices({partial});
        auto& ads = host.CreateObject("Ads").AddComponent<AdsManager>();
        ads.bannersEnabled = true;
        // A new capture in each round, started before Init, so the warnings of one round are not
        // counted in the other.
        LogCapture log;
        ads.Init();
        // Without a service Init warns once and returns. With the partial service it warns once
        // for each of the three missing units.
        EXPECT_EQ(log.Count(Engine::LogType::Warning), withService ? 3 : 1);
        std::vector<std::string> calls;
        EXPECT_FALSE(ads.ShowInterstitial([&] { calls.push_back("fail"); }, [&] { calls.push_back("done"); }));
        EXPECT_FALSE(ads.ShowRewarded([&] { calls.push_back("fail"); }, [&] { calls.push_back("done"); }));
        EXPECT_FALSE(ads.ShowBanner());
        ads.HideBanner();
        // The single "fail" comes from the interstitial request. The rewarded request returns
        // false without running either callback.
        EXPECT_THAT(calls, ElementsAre("fail"));

        // The development-run shortcut stands in for the missing service.
        ads.developmentRunShortcut = true;
        calls.clear();
        EXPECT_TRUE(ads.ShowInterstitial([&] { calls.push_back("fail"); }, [&] { calls.push_back("done"); }));
        EXPECT_THAT(calls, ElementsAre("done"));
        // The facade is a persistent singleton, so this one is removed before the next round
        // creates another.
        Engine::Object::Destroy(&ads.sceneObject());
        host.Step();
    }
    Vantorin::Core::ClearServices();
}

TEST_F(AdsFacadeTest, TheDevelopmentShortcutRewardsAtOnceWithoutAShow) {
    ads_->developmentRunShortcut = true;
    // The rewarded unit exists here, and the shortcut still goes past it: the callback has run
    // when the call returns and the unit counts no show.
    EXPECT_TRUE(ads_->ShowRewarded(Note("fail"), Note("done")));
    EXPECT_EQ(service_->rewarded->shows, 0);
    EXPECT_THAT(calls_, ElementsAre("done"));
}

TEST(AdsContracts, UnitsAreFoundByTheirResultInterfaceAndOnlyAsTheirOwnContract) {
    ScriptedAdsService service;
    // The unit is looked up by its result interface, not by its controller type.
    EXPECT_EQ(service.GetController<Ads::IRewardedAdResult>(), service.rewarded);
    EXPECT_EQ(Ads::AdvertisementsServiceExtensions::GetBannerController(service), service.banner);
    EXPECT_EQ(service.GetAdUnitController<Ads::IAppOpenAdResult>(), nullptr);  // a kind with no unit

    // A unit kept under the wrong kind is not handed out as that kind.
    class Crossed final : public Ads::IAdvertisementsService {
    public:
        bool IsInitialized() const override { return true; }
        void Initialize() override {}
        void Deinitialize() override {}
        // Answers with the rewarded unit whatever kind is asked for, so a request for the
        // interstitial unit gets an object of the wrong contract.
        std::shared_ptr<Ads::IAdUnitControllerBase> GetAdUnitControllerByType(std::type_index) override { return unit; }
        Engine::Event<const Ads::IAdImpressionInfo&>& AdImpression() override { return impression; }
        Engine::Event<bool>& FullscreenAdShown() override { return fullscreen; }
        std::shared_ptr<ScriptedRewarded> unit = std::make_shared<ScriptedRewarded>();
        Engine::Event<const Ads::IAdImpressionInfo&> impression;
        Engine::Event<bool> fullscreen;
    } crossed;
    // The mismatch has to come out as null, while the same unit is still handed out under its own
    // kind.
    EXPECT_EQ(Ads::AdvertisementsServiceExtensions::GetInterstitialController(crossed), nullptr);
    EXPECT_EQ(Ads::AdvertisementsServiceExtensions::GetRewardedController(crossed), crossed.unit);

    Ads::RewardedAdResult result("shop");
    // A new result starts with its flags false and without a provider; only the placement comes
    // from the constructor.
    EXPECT_FALSE(result.WasSuccess() || result.WasClicked() || result.WasRewarded());
    EXPECT_EQ(result.ProviderType(), nullptr);
    EXPECT_EQ(result.Placement(), "shop");

    // The registry lookups below depend on this registration, so it comes first.
    Ads::RegisterAdvertisementsContractTypes();
    const auto& registry = Engine::TypeRegistry::Instance();
    const struct {
        // Objects returned by typeid live until the program ends, so keeping references to them in
        // the table is valid.
        const std::type_info& type;
        const char* name;
    } units[] = {{typeid(Ads::IBannerAdResult), "Banner"},
                 {typeid(Ads::IInterstitialAdResult), "Interstitial"},
                 {typeid(Ads::IRewardedAdResult), "Rewarded"},
                 {typeid(Ads::IAppOpenAdResult), "AppOpen"}};
    for (const auto& unit : units) {
        const auto* type = registry.Of(unit.type);
        // The next lines dereference the pointer, so a missing type must stop the test. The name
        // in the message tells which row failed.
        ASSERT_NE(type, nullptr) << unit.name;
        ASSERT_NE(type->GetAttribute<Ads::AdUnitNameAttribute>(), nullptr) << unit.name;
        EXPECT_EQ(type->GetAttribute<Ads::AdUnitNameAttribute>()->adUnitName, unit.name);
        EXPECT_TRUE(registry.Of<Ads::IAdResult>()->IsAssignableFrom(type));
    }
    // The text forms of the logs.
    EXPECT_EQ(result.ToString(),
              "Result: WasSuccess: False WasRewarded: False Type: RewardedAdResult Provider: null  ");
    // The interstitial text has no WasRewarded part. Without an error it ends in two spaces, and
    // the comparison is exact, so the spacing counts.
    Ads::InterstitialAdResult interstitial("shop");
    EXPECT_EQ(interstitial.ToString(), "Result: WasSuccess: False Type: InterstitialAdResult Provider: null  ");
    interstitial.SetWasSuccess(true);
    // The error part appears in the text only once a description is set.
    interstitial.SetErrorDescription("no fill");
    interstitial.SetProviderType(registry.Of<Ads::IBannerAdResult>());  // any registered class name will do
    EXPECT_EQ(interstitial.ToString(),
              "Result: WasSuccess: True Type: InterstitialAdResult Provider: IBannerAdResult Error: no fill ");

    ASSERT_NE(registry.Of<Ads::IAdvertisementsService>(), nullptr);
    EXPECT_NE(registry.Of<Ads::IAdvertisementsService>()->GetAttribute<Vantorin::ServiceIdentifyingTypeAttribute>(),
              nullptr);
}

}  // namespace
