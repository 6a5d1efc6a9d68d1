// The cross-promotion providers of the ads service on the real cross-promotion service and the
// simulated web views: preparing and its wait for an ad, showing, the ad's events as states and
// results, tracking parameters, offline fill, the banner's hide and what a provider leaves behind.
#include "platform/android/HouseAdClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/NetworkReachability.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/HouseAdReports.h"
#include "sdk/crosspromo/TestCore.h"
#include "sdk/crosspromo/adsprovider/CrossPromoProviders.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/JsonParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace CrossPromoProvidersTests {

using namespace Vantorin::Advertisements;
using namespace Vantorin::Advertisements::CrossPromoProvider;
using Engine::LogType;
using Engine::Android::SimulatedHouseAds;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::AdUnit;
using Vantorin::CrossPromo::Content;
using Vantorin::CrossPromo::WaterfallEntry;
using Vantorin::CrossPromo::Testing::DiscoverOnly;
using Vantorin::CrossPromo::Testing::IdleCrossPromoSection;
using Vantorin::CrossPromo::Testing::ResetSdkForRealCore;
using Vantorin::CrossPromo::Testing::StopRealCore;
using Vantorin::CrossPromo::Testing::WriteCoreConfig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets two strings and creates no file: for "a.html" the local path is "/data/cp/a.html", whether
// or not anything is there. A test whose page has to exist points LocalUri at a file of its own,
// as the interstitial road test does.
std::shared_ptr<Vantorin::CrossPromo::Asset> OnDevice(const std::string& name) {
    auto asset = std::make_shared<Vantorin::CrossPromo::Asset>();
    asset->RemoteUri = "https://cdn.test/" + name;
    asset->LocalUri = "/data/cp/" + name;
    return asset;
}

// One id serves as internal id, bundle id, click parameter and page name.
// Entry("com.vantorin.docks", "menu") gives an entry for the placement "menu" whose click URL ends
// in app=com.vantorin.docks and whose content pairs com.vantorin.docks.html with clip.png.
WaterfallEntry Entry(const std::string& id, const std::string& placement, const std::string& video = "clip.png") {
    WaterfallEntry entry;
    entry.internalId = entry.bundleId = id;
    entry.targetPlacement = placement;
    // Read for the tracking parameters, never sent: no impression URL leaves the machine.
    entry.clickUrls = {"https://t.test/click?app=" + id};
    entry.contents.push_back(std::make_shared<Content>(OnDevice(id + ".html"), OnDevice(video)));
    return entry;
}

// The real Core with the foundation's services and cross-promotion (no queue source of its own), on the
// fake clock, the web views' automatic reports off; a test starts Core when it needs it started.
class CrossPromoProvidersRun : public ::testing::Test {
protected:
    CrossPromoProvidersRun() {
        ResetSdkForRealCore(resources_.path());
        RegisterCrossPromoProviderTypes();
        // The empty list leaves the ads service out, so the tests of this fixture make their
        // providers by hand instead of getting them from a unit controller.
        DiscoverOnly({});
        Engine::Android::SimulatedClasses::Reset();
        // Comes after the reset of the simulated classes. With automatic reports off, a shown
        // interstitial stays at WillShow until the test delivers its reports, which lets each
        // state be checked in turn.
        SimulatedHouseAds::SetAutomaticReports(false);
        WriteCoreConfig(resources_, IdleCrossPromoSection);
    }
    // Runs even when a fatal assertion ended the test early, so the process-wide thread, Core and
    // class simulations do not leak into the next test. The classes are reset last, which also
    // clears the calls recorded while Core stopped.
    ~CrossPromoProvidersRun() override {
        Engine::Android::PlatformThread::Reset();
        StopRealCore(host_);
        Engine::Android::SimulatedClasses::Reset();
    }
    // Initialize does not finish within the call, so frames are stepped until Core reports itself
    // up. ASSERT_TRUE needs a void function and leaves just this helper on failure, not the test
    // that called it.
    void StartCore() {
        Vantorin::Core::Initialize();
        host_.StepUntil([] { return Vantorin::Core::IsInitialized(); });
        service_ = Vantorin::Core::GetService<Vantorin::CrossPromo::CrossPromoService>();
        ASSERT_TRUE(service_) << "the cross-promotion service started";
    }
    // Needs StartCore first, since it goes through service_. The controller class has to match the
    // unit: a mismatched pair makes the cast return null.
    template <class Controller>
    std::shared_ptr<Controller> ControllerOf(AdUnit unit) {
        return std::dynamic_pointer_cast<Controller>(service_->GetAdUnitController(unit));
    }
    // Plays the web view's part by delivering one event to the ad with this identifier. The data
    // is "true" with a shown event, the reward decision with a rewarded ad's hidden event, and
    // empty for an interstitial's hidden event.
    void Report(const char* className, const std::string& adId, const std::string& eventId,
                const std::string& data = "") {
        Vantorin::CrossPromo::Testing::DeliverReport(host_, className, adId, eventId, data);
    }
    // Records state names in states_ from this call on, so it is wrapped directly around
    // make_shared. Repeated states are kept as separate entries, which is how two Preparing
    // announcements in a row can be told from one. The handler captures the fixture, so a tracked
    // provider must not raise states after the fixture is gone.
    template <class Provider>
    std::shared_ptr<Provider> Track(std::shared_ptr<Provider> provider) {
        provider->StateChanged().Add([this](AdState state) { states_.push_back(ToString(state)); });
        return provider;
    }
    // Reports are addressed by web view identifier, which IAd does not offer, hence the cast. A
    // null ad or one that is not a web view gives an empty string.
    std::string IdOf(const std::shared_ptr<Vantorin::CrossPromo::IAd>& ad) {
        const auto web = std::dynamic_pointer_cast<Vantorin::CrossPromo::WebViewAd>(ad);
        return web ? web->Identifier() : std::string();
    }

    // Members are destroyed in reverse order, so the folder holding the Core configuration is
    // still there when the host goes.
    Engine::Testing::TempFolder resources_{"sdk-crosspromo-providers"};
    Engine::Testing::TestHost host_;
    std::vector<std::string> states_;
    std::shared_ptr<Vantorin::CrossPromo::CrossPromoService> service_;
};

TEST_F(CrossPromoProvidersRun, APrepareWithoutAnAdPollsUntilAnAdOfTheLatestPlacementIsThere) {
    StartCore();
    const auto provider = Track(std::make_shared<CrossPromoInterstitialProvider>());
    // Opened after Core is up, so the counts below leave out whatever the start logged.
    LogCapture capture;
    provider->Prepare("level-end");
    EXPECT_THAT(states_, ElementsAre("Preparing", "Preparing")) << "asked to prepare, then waiting";
    EXPECT_TRUE(provider->RequiresPreparationCompletion());
    EXPECT_EQ(capture.Count("[CP] Queues preparation has been requested..."), 1);
    // Two seconds on the fake clock cover about four polls of 500 ms. The state list stays the
    // same, so an empty poll neither announces a state nor ends the wait.
    host_.StepSeconds(2.0f);
    EXPECT_THAT(states_, ElementsAre("Preparing", "Preparing")) << "polling without a limit";
    // The wait of the first Prepare is still running. This call leaves it in place and changes
    // just the placement it asks for.
    provider->Prepare("menu");
    EXPECT_TRUE(capture.Contains(LogType::Log,
                                 "[CrossPromoInterstitialProvider:CrossPromoInterstitialProvider:Prepare] Wait for Ad "
                                 "task was not null (still waiting)."));
    EXPECT_TRUE(
        capture.Contains(LogType::Log, "[CrossPromoInterstitialProvider:Prepare] CrossPromo Placement changed"));

    ControllerOf<Vantorin::CrossPromo::InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "menu")});
    // 0.6 s is longer than the 500 ms between polls, so at least one poll finds the new entry
    // wherever in its cycle the wait stood.
    host_.StepSeconds(0.6f);
    EXPECT_EQ(states_.back(), "Ready");
    ASSERT_TRUE(provider->CurrentAd());
    EXPECT_EQ(provider->CurrentAd()->DisplayedAdInfo()->PlacementIdentifier(), "menu")
        << "the running wait polls the new placement";
    EXPECT_FALSE(provider->RequiresPreparationCompletion());
    EXPECT_EQ(provider->ExpectedRevenue(), 0.0);

    // The flag for having asked already is a static of each CrossPromoProviderBase instantiation,
    // so the interstitial's request does not count for the rewarded provider. The total staying at
    // 1 therefore rests on the service, not on that flag.
    const auto rewarded = std::make_shared<CrossPromoRewardedProvider>();
    rewarded->Prepare("default");
    rewarded->Prepare("default");
    EXPECT_EQ(capture.Count("[CP] Queues preparation has been requested..."), 1)
        << "the service prepares its queues once";
}

TEST_F(CrossPromoProvidersRun, WithoutServiceOrAdTheShowFails) {
    StartCore();
    const auto provider = Track(std::make_shared<CrossPromoInterstitialProvider>());
    LogCapture capture;
    // No waterfall was set, so the service is there but has no ad to give. The show fails at once
    // and does not pass through WillShow.
    provider->Show("default");
    EXPECT_THAT(states_, ElementsAre("ShowFailed"));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[CrossPromoInterstitialProvider:CrossPromoInterstitialProvider:Show] No ad to show"));

    // Empties Core's service list while the provider lives on; the fixture's service_ still holds
    // the service object. The failures that follow show that the provider looks the service up
    // through Core when called instead of keeping it.
    Vantorin::Core::SetServices({});
    EXPECT_FALSE(provider->IsReady());
    EXPECT_TRUE(
        capture.Contains(LogType::Error, "[Advertisements:CrossPromoProvider] No Cross-Promotion service found."));
    provider->Prepare("default");
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[CrossPromoInterstitialProvider:Prepare] No cross promo service sound, aborting"));
    provider->Show("default");
    // The second ShowFailed comes from the Show just above. The Prepare before it logged an error
    // and announced no state, otherwise the list would have a third entry.
    EXPECT_THAT(states_, ElementsAre("ShowFailed", "ShowFailed"));
}

TEST_F(CrossPromoProvidersRun, AShowTakesItsOwnTrackingParametersAndFinishesWithASuccessfulResult) {
    StartCore();
    const auto entry = Entry("com.vantorin.docks", "default");
    // Gives "default" and "offline" an ad each, so that the two queues can be told apart by the
    // placement they serve.
    ControllerOf<Vantorin::CrossPromo::InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({entry, Entry("com.vantorin.quay", "offline")});
    const auto provider = Track(std::make_shared<CrossPromoInterstitialProvider>());
    provider->AddTrackingParameter("af_sub3", "pattern-fill");
    EXPECT_FALSE(provider->IsOfflineFill());
    // Reachability is process-wide. It has to be reset before the show, which would otherwise take
    // its ad from the offline queue instead of the one for "default".
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::NotReachable);
    EXPECT_TRUE(provider->IsOfflineFill()) << "without a network the next ad comes from the offline queue";
    Engine::Net::NetworkReachability::Reset();
    provider->UpdatePlacement("offline");
    EXPECT_TRUE(provider->IsOfflineFill()) << "before a show: the next ad's queue";
    // The placement passed here replaces the "offline" set by UpdatePlacement, as the result's
    // placement confirms at the end. WillShow is the sole state until the web view reports.
    provider->Show("default");
    EXPECT_THAT(states_, ElementsAre("WillShow"));
    const auto ad = provider->CurrentAd();
    ASSERT_TRUE(ad);
    // The parameter was added before there was an ad; the show puts it on the ad's click URL.
    // ElementsAre with one matcher also checks that there is exactly one such URL.
    EXPECT_THAT(ad->DisplayedAdInfo()->Clicks(), ElementsAre(HasSubstr("af_sub3=pattern-fill")));
    EXPECT_FALSE(provider->IsOfflineFill()) << "during a show: the shown ad's queue";
    // The shown ad keeps the parameters it got when the show began, so a value changed afterwards
    // does not reach its click URL.
    provider->AddTrackingParameter("af_sub3", "later");
    EXPECT_THAT(ad->DisplayedAdInfo()->Clicks(), ElementsAre(::testing::Not(HasSubstr("later"))));

    Report(Vantorin::CrossPromo::Interstitial::AndroidClass, IdOf(ad), "shown", "true");
    Report(Vantorin::CrossPromo::Interstitial::AndroidClass, IdOf(ad), "hidden");
    host_.Step();
    EXPECT_THAT(states_, ElementsAre("WillShow", "Showing", "Finished"));
    EXPECT_TRUE(provider->CurrentResult()->WasSuccess());
    EXPECT_EQ(provider->CurrentResult()->Placement(), "default");
    // Finishing lets go of the ad, while the result record stays readable, as the two checks
    // before this one rely on.
    EXPECT_FALSE(provider->CurrentAd());
}

TEST_F(CrossPromoProvidersRun, ARewardedShowReportsTheRewardTheHouseAdDecided) {
    StartCore();
    ControllerOf<Vantorin::CrossPromo::RewardedController>(AdUnit::Rewarded)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    // Both decisions are run with a fresh provider, so no result record carries over, and states_
    // is cleared because it belongs to the fixture. The single waterfall entry serves both rounds.
    for (const std::string data : {"false", "true"}) {
        SCOPED_TRACE(data);
        states_.clear();
        const auto provider = Track(std::make_shared<CrossPromoRewardedProvider>());
        provider->Show("default");
        const auto ad = provider->CurrentAd();
        ASSERT_TRUE(ad);
        Report(Vantorin::CrossPromo::Rewarded::AndroidClass, IdOf(ad), "shown", "true");
        // The payload of the hidden event carries the decision: "false" makes GrantReward return
        // false, and OnHiddenHandler writes that into the result before Finished is announced.
        Report(Vantorin::CrossPromo::Rewarded::AndroidClass, IdOf(ad), "hidden", data);
        host_.Step();
        EXPECT_THAT(states_, ElementsAre("WillShow", "Showing", "Finished"));
        EXPECT_EQ(provider->CurrentResult()->WasRewarded(), data == "true");
        // Expected in both rounds: a refused reward is still a successful show, so the two flags
        // are independent.
        EXPECT_TRUE(provider->CurrentResult()->WasSuccess());
    }
}

TEST_F(CrossPromoProvidersRun, ABannerIsShownDestroyedAndHiddenThroughItsHouseAd) {
    StartCore();
    ControllerOf<Vantorin::CrossPromo::BannerController>(AdUnit::Banner)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    const auto provider = Track(std::make_shared<CrossPromoBannerProvider>());
    // The two-argument Show is inherited and goes straight to ShowCommon, past the banner's own
    // override. Showing therefore comes from the shown report below; the one-argument form would
    // have announced it by itself.
    provider->Show("default", "");
    const auto ad = provider->CurrentAd();
    ASSERT_TRUE(ad);
    Report(Vantorin::CrossPromo::Banner::AndroidClass, IdOf(ad), "shown", "true");
    EXPECT_THAT(states_, ElementsAre("WillShow", "Showing"));
    // Destroy unloads the house banner and announces no state, which the state list after the hide
    // confirms. The ad has to stay held, or the Hide further down would have nothing to forward
    // to.
    provider->Destroy();
    EXPECT_EQ(
        Engine::Android::SimulatedClasses::CallsTo(Vantorin::CrossPromo::Banner::AndroidClass, "UnloadBanner").size(),
        1u);
    EXPECT_EQ(provider->CurrentAd(), ad) << "a destroyed banner stays held";
    // The house banner reports its hide at once, which ends the provider's show.
    provider->Hide();
    EXPECT_EQ(
        Engine::Android::SimulatedClasses::CallsTo(Vantorin::CrossPromo::Banner::AndroidClass, "HideBanner").size(),
        1u);
    EXPECT_THAT(states_, ElementsAre("WillShow", "Showing", "Finished"));
    EXPECT_FALSE(provider->CurrentAd());
}

// Counts are compared with those taken beforehand because Core and its services may have handlers
// of their own on the same events. Preparing without an ad starts the wait and adds one handler to
// each event; leaving the scope has to take both away.
TEST_F(CrossPromoProvidersRun, AProviderThatGoesLeavesNoHandlerBehind) {
    StartCore();
    const auto hostService = std::dynamic_pointer_cast<Vantorin::Engine::EngineBehaviourHostService>(
        Vantorin::Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>());
    ASSERT_TRUE(hostService);
    const std::size_t before = hostService->Behaviour()->ApplicationQuitEvent.Count();
    const std::size_t coreBefore = Vantorin::Core::Deinitialized().Count();
    {
        const auto provider = std::make_shared<CrossPromoInterstitialProvider>();
        provider->Prepare("default");
        EXPECT_EQ(hostService->Behaviour()->ApplicationQuitEvent.Count(), before + 1);
        EXPECT_EQ(Vantorin::Core::Deinitialized().Count(), coreBefore + 1);
    }
    EXPECT_EQ(hostService->Behaviour()->ApplicationQuitEvent.Count(), before);
    EXPECT_EQ(Vantorin::Core::Deinitialized().Count(), coreBefore);
    // One second covers two poll delays, so the orphaned wait gets to wake up and find its weak
    // pointer expired. Raising the event by hand then would call into the destroyed provider if a
    // handler were still attached.
    host_.StepSeconds(1.0f);
    Vantorin::Core::Deinitialized().Raise();
}

// ---- the road of one interstitial ----

// A mediation source that never fills, so that the pattern has a mediation to pass over.
class NeverFillingMediation
    : public Vantorin::Advertisements::Testing::ScriptedAdProvider<IInterstitialAdResult, InterstitialAdResult>,
      public IMediationProvider {};

// Core started with the ads service too: the interstitial unit picks its source by the pattern "c"
// (a house ad every time); the web views behave as on the desktop, and impressions go to a local server.
class CrossPromoRoadRun : public ::testing::Test {
protected:
    CrossPromoRoadRun() {
        // Comes before the test assembly, whose mediation class names ads types as its base and
        // interfaces.
        RegisterCrossPromoProviderTypes();
        Engine::TypeRegistry::Instance().RegisterAssembly("Tests.CrossPromoRoad", [](Engine::TypeRegistry::Unit& unit) {
            unit.Class<NeverFillingMediation>("Tests.CrossPromoRoad.NeverFillingMediation")
                .Base<StateEventBase>()
                .Implements<IAdUnitProvider<IInterstitialAdResult>, IMediationProvider>();
        });
        // The handler runs on a server thread while the test reads hits_ on its own, hence the
        // lock. It keeps just af_sub3, so a request without that parameter is recorded as an empty
        // string.
        server_.server().Get("/imp", [this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(hitsMutex_);
            hits_.push_back(request.get_param_value("af_sub3"));
        });
        server_.Start();
        ResetSdkForRealCore(resources_.path());
        DiscoverOnly({Vantorin::Advertisements::AdvertisementsAssemblyName});
        Engine::Android::SimulatedClasses::Reset();
        // With autoPrepare off, the interstitial unit does not start preparing before the test
        // calls Show. The rewarded unit is not listed here and still prepares during the start,
        // which the first test reads from the log.
        WriteCoreConfig(resources_, IdleCrossPromoSection + R"(,
            "AdvertisementsConfigNode": {"mediationProviderSource": "", "adUnitConfigs": [{"adUnitName": "Interstitial", "adUnitResultType": "IInterstitialAdResult",
                "selectorType": "Vantorin.Advertisements.Selectors.PatternSelector`1", "autoPrepare": false}]},
            "PatternSelectorConfigNode": {"loadRemoteSelectorConfiguration": false, "selectorConfigManual": {"defaultPattern": "c",
                "ecpmOn": false, "ecpmThreshold": 0.01, "timeoutMs": 45000, "persistData": false}})");
    }
    ~CrossPromoRoadRun() override {
        Engine::Android::PlatformThread::Reset();
        StopRealCore(host_);
        // The route's handler uses hits_ and hitsMutex_, which are declared after server_ and so
        // destroyed before it. The server has to be stopped here, while both still exist, and
        // after Core so that its last requests still find it running.
        server_.Stop();
        Engine::Android::SimulatedClasses::Reset();
    }
    // Returns a copy made under the lock, so callers can compare it while the server goes on
    // adding hits.
    std::vector<std::string> Hits() {
        std::lock_guard lock(hitsMutex_);
        return hits_;
    }
    // Requests go over the network's time, so this waits in real time too, with frames short enough
    // that the page's 5 s time-out on the engine clock outlasts a slow handshake.
    bool WaitFor(const std::function<bool()>& done) {
        // At most 20000 turns of a 1 ms frame and a sleep of at least 1 ms: about 20 s on the
        // engine clock and no less in real time. The condition is called up to twice a turn and
        // once more at the end, so it must give the same answer when repeated.
        for (int i = 0; i < 20000 && !done(); ++i) {
            host_.Step(1, 0.001f);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    Engine::Testing::LocalHttpServer server_;
    std::mutex hitsMutex_;
    std::vector<std::string> hits_;
    Engine::Testing::TempFolder resources_{"sdk-crosspromo-road"};
    Engine::Testing::TestHost host_;
};

TEST_F(CrossPromoRoadRun, AnInterstitialGoesFromTheControllerThroughThePatternToAHouseAdAndFinishesSuccessfully) {
    {
        // The rewarded unit prepares while Core still starts: its wait holds off until Core is up.
        LogCapture startup;
        Vantorin::Core::Initialize();
        ASSERT_TRUE(host_.StepUntil([] { return Vantorin::Core::IsInitialized(); }));
        // Core is up by now, but the wait that held off for it needs a few more frames to log that
        // it has begun polling.
        host_.StepSeconds(0.1f);
        const std::string text = startup.Text();
        const auto waitStarted =
            text.find("[CrossPromoRewardedProvider:CrossPromoRewardedProvider:StartWaitTask] Starting task.");
        const auto coreUp = text.find("'Core' initialization finished with success.");
        const auto polling =
            text.find("[CrossPromoRewardedProvider:WaitForAdReady] Starting wait for ad, state is Preparing");
        // Only this position needs a check of its own. A missing text gives npos, the largest
        // value, so a missing waitStarted or coreUp would already fail one of the comparisons
        // below, while a missing polling would pass.
        ASSERT_NE(polling, std::string::npos) << text;
        EXPECT_LT(waitStarted, coreUp);
        EXPECT_LT(coreUp, polling);
    }
    const auto crossPromo = Vantorin::Core::GetService<Vantorin::CrossPromo::CrossPromoService>();
    const auto ads = Vantorin::Core::GetService<IAdvertisementsService>();
    ASSERT_TRUE(crossPromo && ads);
    const auto page = host_.dataPath() / "page.html";
    // The temporary stream is closed at the end of the statement, so the page is complete on disk
    // before an ad refers to it.
    std::ofstream(page) << "<html></html>";
    std::vector<WaterfallEntry> entries;
    // Two entries, so that the queue has somewhere to move: its index goes from 0 to 1 after one
    // show.
    for (const char* id : {"com.vantorin.docks", "com.vantorin.quay"}) {
        auto entry = Entry(id, "default");
        entry.contents = {std::make_shared<Content>(OnDevice("page.html"), OnDevice("clip.mp4"))};
        // Replaces the made-up path from OnDevice with the page just written, because the web
        // views here behave as on the desktop.
        entry.contents[0]->HtmlAsset()->LocalUri = page.string();
        entry.impressionUrls = {server_.Url("/imp?app=") + id};
        entries.push_back(entry);
    }
    const auto houseAds = std::dynamic_pointer_cast<Vantorin::CrossPromo::InterstitialController>(
        crossPromo->GetAdUnitController(AdUnit::Interstitial));
    houseAds->SetWaterfallsData(entries);

    const auto controller = AdvertisementsServiceExtensions::GetInterstitialController(*ads);
    ASSERT_TRUE(controller);
    std::vector<std::string> events;
    controller->Showing().Add([&] { events.push_back("showing"); });
    controller->Finished().Add([&](const IInterstitialAdResult& result) {
        events.push_back(std::string("finished ") + (result.WasSuccess() ? "successfully" : "unsuccessfully"));
    });
    ads->FullscreenAdShown().Add([&](bool shown) { events.push_back(shown ? "fullscreen on" : "fullscreen off"); });
    LogCapture capture;
    controller->Show("default");
    // The impression request runs beside the show's events, so the wait covers all four events,
    // the server's hit and the log line. Waiting for the events alone could end before the request
    // arrived.
    ASSERT_TRUE(WaitFor([&] {
        return events.size() >= 4 && !Hits().empty() && capture.Contains("[CP] Impression tracking link fired -> ");
    })) << capture.Text();
    // The ads service hears the end first and clears its full-screen flag before the caller's handler runs.
    EXPECT_THAT(events, ElementsAre("fullscreen on", "showing", "fullscreen off", "finished successfully"));
    EXPECT_FALSE(
        Engine::Android::SimulatedClasses::CallsTo(Vantorin::CrossPromo::Interstitial::AndroidClass, "ShowInterstitial")
            .empty());
    // Nothing in this test adds a tracking parameter: the value comes with the pattern's choice
    // and reaches the impression URL through the provider. A single element also means the
    // impression was sent once.
    EXPECT_THAT(Hits(), ElementsAre("pattern-fill")) << capture.Text();
    EXPECT_EQ(houseAds->Queues().at("default")->CurrentAdIndex(), 1) << "the queue moved on";

    // The more-games page is a unit of its own, served by its house-ad provider.
    const auto moreGames = Vantorin::CrossPromo::AdvertisementsProvider::MoreGamesAdvertisementServiceExtensions::
        GetCrossPromoMoreGamesController(*ads);
    ASSERT_TRUE(moreGames);
    // Exactly one provider was found for this unit through the registry, so the providers of the
    // other units were not taken for it.
    ASSERT_EQ(moreGames->Providers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CrossPromoMoreGamesProvider>(moreGames->Providers().front()));
    EXPECT_FALSE(AdvertisementsServiceExtensions::GetInterstitialController(*ads)->Providers().empty());
}

TEST_F(CrossPromoRoadRun, AMoreGamesPageOnScreenWhenAnInterstitialStartsIsShownAgainAtItsPlacementAfterIt) {
    Engine::Testing::TestCertificateAuthority authority;
    const auto certificate = authority.Issue({"127.0.0.1"});
    // The local server's certificate is issued by an authority made for this test, so the
    // transport has to be told to trust it. The setting is process-wide and is emptied again on
    // the last line.
    Engine::Net::HttpTransport::SetAdditionalTrustedCertificates(authority.Pem());
    Engine::Testing::LocalHttpServer pages(*certificate);
    pages.server().Get("/more-games.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>$whitelist_0$</html>", "text/html");
    });
    pages.Start();
    // This test needs the page and the interstitial to overlap, so it delivers their reports
    // itself and decides when each is shown or hidden.
    SimulatedHouseAds::SetAutomaticReports(false);
    Vantorin::Core::Initialize();
    ASSERT_TRUE(host_.StepUntil([] { return Vantorin::Core::IsInitialized(); }));
    const auto crossPromo = Vantorin::Core::GetService<Vantorin::CrossPromo::CrossPromoService>();
    const auto ads = Vantorin::Core::GetService<IAdvertisementsService>();
    ASSERT_TRUE(crossPromo && ads);
    const auto page = std::dynamic_pointer_cast<Vantorin::CrossPromo::MoreGamesController>(
        crossPromo->GetAdUnitController(AdUnit::MoreGames));
    const std::string secure = pages.Url("/more-games.html");
    page->SetMoreGamesData("http://" + secure.substr(std::string("https://").size()), {});
    const auto houseAds = std::dynamic_pointer_cast<Vantorin::CrossPromo::InterstitialController>(
        crossPromo->GetAdUnitController(AdUnit::Interstitial));
    houseAds->SetWaterfallsData({Entry("com.vantorin.docks", "default")});

    const auto unit = Vantorin::CrossPromo::AdvertisementsProvider::MoreGamesAdvertisementServiceExtensions::
        GetCrossPromoMoreGamesController(*ads);
    ASSERT_TRUE(unit);
    LogCapture capture;
    unit->Show("menu");
    const auto opened = [] {
        return Engine::Android::SimulatedClasses::CallsTo(Vantorin::CrossPromo::MoreGamesController::AndroidClass,
                                                          "ShowMoreGames")
            .size();
    };
    ASSERT_TRUE(WaitFor([&] { return opened() == 1; })) << capture.Text();
    // The first argument of the recorded call is the page's identifier, which the shown report has
    // to carry to reach it.
    const std::string pageId = Engine::Android::SimulatedClasses::CallsTo(
                                   Vantorin::CrossPromo::MoreGamesController::AndroidClass, "ShowMoreGames")[0]
                                   .args[0]
                                   .AsString();
    Vantorin::CrossPromo::Testing::DeliverReport(host_, Vantorin::CrossPromo::MoreGamesController::AndroidClass, pageId,
                                                 "shown", "true");
    EXPECT_EQ(unit->State(), AdState::Showing);

    const auto interstitial = AdvertisementsServiceExtensions::GetInterstitialController(*ads);
    interstitial->Show("default");
    ASSERT_TRUE(WaitFor([] {
        return !Engine::Android::SimulatedClasses::CallsTo(Vantorin::CrossPromo::Interstitial::AndroidClass,
                                                           "ShowInterstitial")
                    .empty();
    }));
    EXPECT_EQ(capture.Count("[CrossPromoMoreGamesProvider:CrossPromoMoreGamesProvider:Show] No ad to show"), 0);
    // The more-games provider does not implement IHideableAdProvider, so the interstitial starts
    // over the page without ending the unit's show.
    EXPECT_EQ(unit->State(), AdState::Showing) << "a page whose source cannot be hidden stays";
    // The pattern chose the house-ad source over the mediation, so the current provider can be
    // cast to the cross-promotion one and asked for the ad whose identifier the next two reports
    // need.
    const auto shownAd = std::dynamic_pointer_cast<Vantorin::CrossPromo::WebViewAd>(
        std::dynamic_pointer_cast<CrossPromoInterstitialProvider>(interstitial->CurrentProvider())->CurrentAd());
    ASSERT_TRUE(shownAd);
    Vantorin::CrossPromo::Testing::DeliverReport(host_, Vantorin::CrossPromo::Interstitial::AndroidClass,
                                                 shownAd->Identifier(), "shown", "true");
    // Ending the interstitial is what sets off the request to show the page again.
    Vantorin::CrossPromo::Testing::DeliverReport(host_, Vantorin::CrossPromo::Interstitial::AndroidClass,
                                                 shownAd->Identifier(), "hidden");
    // Asked to show again at its placement; the page never left the screen, so the unit lets it be.
    ASSERT_TRUE(WaitFor([&] {
        return capture.Contains("[Advertisements:MoreGamesController:Show] Show was called while showing or pending");
    })) << capture.Text();
    EXPECT_EQ(unit->State(), AdState::Showing);
    // The result still carries the placement of the first Show, so the repeated request did not
    // replace it with another.
    EXPECT_EQ(
        std::dynamic_pointer_cast<CrossPromoMoreGamesProvider>(unit->CurrentProvider())->CurrentResult()->Placement(),
        "menu");
    Engine::Net::HttpTransport::SetAdditionalTrustedCertificates("");
}

}  // namespace CrossPromoProvidersTests
