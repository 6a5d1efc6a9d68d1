// The game headless with the SDK as the app starts it: the simulated consent, attribution and MAX
// services serve the game's banner and its interstitial gate, and the impression reaches the ads hook.

#include "app/GameSceneTypes.h"
#include "game/core/GameManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "platform/core/Application.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/net/NetworkReachability.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/MaxSdk.h"
#include "platform/storage/FileSystem.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/BannerController.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/crosspromo/adsprovider/CrossPromoProviders.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"
#include "platform/testing/LocalHttpServer.h"
#include "sdk/crosspromo/CrossPromoWaterfallSource.h"
#include "sdk/crosspromo/Banner.h"
#include "sdk/crosspromo/Interstitial.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/adsprovider/MoreGamesAdUnit.h"
#include "sdk/foundation/json/JsonParser.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tollmere {
namespace {

using Engine::Services::MaxSdk;
namespace Ads = Vantorin::Advertisements;

// The ad unit ids of the shipped configuration.
constexpr const char* BannerUnit = "max-banner-placeholder";
constexpr const char* InterstitialUnit = "max-interstitial-placeholder";

struct Impression {
    std::string mediation, network, format, unitId;
    double revenue;
};

struct GameAds : ::testing::Test {
    void SetUp() override {
        // The SDK starts anew in each test, with the configuration as shipped.
        Vantorin::Core::ResetForTests();
        Vantorin::ConfigTools::ResetConfigCache();
        MaxSdk::ResetForTests();
        RegisterGameSceneTypes();
        Ads::RegisterAdvertisementsTypes();
        Ads::AppLovinMAX::RegisterAppLovinMaxTypes();
        Ads::CrossPromoProvider::RegisterCrossPromoProviderTypes();
        Vantorin::Privacy::RegisterPrivacyTypes();
        BeforeSceneLoads();
        Engine::Application::SetBatchMode(true);
        Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::ViaLocalNetwork);
        // What an earlier game scene of this process left in the player's shared state.
        PlayerInteractionController::CurrentActions.clear();
        PlayerInteractionController::DefaultOutlineSetting.reset();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        Engine::SceneLoader::RegisterScene("Game");
        ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
        ASSERT_TRUE(host.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); },
                                   900, 0.05f));
        service = Vantorin::Core::GetService<Ads::IAdvertisementsService>();
        ASSERT_NE(service, nullptr);
        service->AdImpression().Add([this](const Ads::IAdImpressionInfo& info) {
            impressions.push_back(
                {info.Mediation(), info.AdNetwork(), info.AdFormat(), info.AdUnitId(), info.Revenue()});
        });
    }
    void TearDown() override {
        Vantorin::Core::Deinitialize();
        for (int i = 0; i < 3; ++i) Engine::MainThreadQueue::Drain();
        MaxSdk::ResetForTests();
        Vantorin::ConfigTools::ResetConfigCache();
    }
    // What a test changes of the app before its game scene loads and the SDK starts.
    virtual void BeforeSceneLoads() {}
    bool BannerVisible() const { return MaxSdk::BannerOf(BannerUnit).visible; }

    Engine::Testing::TestHost host;
    std::shared_ptr<Ads::IAdvertisementsService> service;
    std::vector<Impression> impressions;
};

TEST_F(GameAds, TheDrivingBannerAndTheInterstitialGateAreServedByMaxAndTheImpressionReachesTheHook) {
    auto banner = std::dynamic_pointer_cast<Ads::Banners::BannerController>(
        Ads::AdvertisementsServiceExtensions::GetBannerController(*service));
    ASSERT_NE(banner, nullptr) << "the game's banner unit has the banner controller";
    auto interstitial = service->GetAdUnitController<Ads::IInterstitialAdResult>();
    ASSERT_NE(interstitial, nullptr);
    // MAX starts once consent and attribution are known; the units load their ads.
    ASSERT_TRUE(host.StepUntil(
        [] { return MaxSdk::IsInterstitialReady(InterstitialUnit) && MaxSdk::BannerOf(BannerUnit).exists; }, 900,
        0.05f));
    EXPECT_FALSE(BannerVisible()) << "a banner loads hidden";

    // Into the van: the game asks for its banner, which the controller shows through MAX.
    auto* van = Engine::Object::FindFirstComponent<DeliveryCarVehicle>();
    ASSERT_NE(van, nullptr);
    PlayerManager::Instance()->EnterVehicle(*van);
    ASSERT_TRUE(GameManager::BannerAdActive());
    ASSERT_TRUE(host.StepUntil([this] { return BannerVisible(); }, 100, 0.05f));
    EXPECT_TRUE(banner->IsShowing());
    EXPECT_GE(MaxSdk::CountCalls(std::string("ShowBanner(") + BannerUnit + ")"), 1);
    EXPECT_EQ(MaxSdk::BannerOf(BannerUnit).created, 1) << "the loaded banner is shown, not loaded again";

    // Past the first-interstitial delay the gate lets a MAX interstitial through; the banner makes way.
    GameManager* game = GameManager::Instance();
    ASSERT_TRUE(host.StepUntil([game] { return game->nextInterstitialTime <= Engine::Time::realtimeSinceStartup(); },
                               2000, 0.05f));
    std::vector<bool> bannerWhileFullscreen;
    service->FullscreenAdShown().Add([this, &bannerWhileFullscreen](bool shown) {
        if (shown) bannerWhileFullscreen.push_back(BannerVisible());
    });
    bool completed = false;
    ASSERT_TRUE(
        game->ShowInterstitialAd(GameManager::InterstitialSource::NEXT_DAY, [&completed] { completed = true; }));
    ASSERT_TRUE(host.StepUntil([&completed] { return completed; }, 200, 0.05f));
    EXPECT_EQ(MaxSdk::CountCalls(std::string("ShowInterstitial(") + InterstitialUnit + ")"), 1);
    EXPECT_EQ(bannerWhileFullscreen, std::vector<bool>{false}) << "the banner makes way for the interstitial";

    ASSERT_FALSE(impressions.empty());
    const Impression* shown = nullptr;
    for (const auto& impression : impressions)
        if (impression.unitId == InterstitialUnit) shown = &impression;
    ASSERT_NE(shown, nullptr) << "the interstitial's revenue reaches AdImpression";
    EXPECT_EQ(shown->mediation, "AlMAX");
    EXPECT_EQ(shown->network, "SimulatedNetwork");
    EXPECT_DOUBLE_EQ(shown->revenue, 0.01);

    // The interstitial is over: the banner the player still wants comes back.
    EXPECT_TRUE(host.StepUntil([this] { return BannerVisible(); }, 100, 0.05f));
    EXPECT_TRUE(banner->IsShowRequested());
}

std::string ReadFixture(const std::string& name) {
    return Engine::Storage::FileSystem::ReadText(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "app/testdata" / name)
        .Value();
}

// The same game with the queue service's address moved to a local server, whose queues fill the
// interstitial, rewarded, banner and more-games units with house ads; mediation has no fill, so the
// units fall back to them, shown by the web views as on the desktop.
struct GameHouseAds : GameAds {
    void BeforeSceneLoads() override {
        MaxSdk::Simulation().fill = false;
        Vantorin::CrossPromo::WaterfallSource::CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
        Vantorin::CrossPromo::NetworkHandler::SetOffline(false);
        Engine::Android::SimulatedClasses::ClearCalls();
        server.server().Post("/api/runtime/queue", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(OnThisServer(ReadFixture("house-ads-queue.json")), "application/json");
        });
        server.server().Post(
            "/api/runtime/MoreGamesQueue", [this](const httplib::Request&, httplib::Response& response) {
                response.set_content(OnThisServer(ReadFixture("house-ads-more-games.json")), "application/json");
            });
        server.server().Get(R"(/files/.*)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>house ad</body></html>", "text/html");
        });
        server.server().Get(R"(/track/.*)", [this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(trackingMutex);
            tracking.push_back(request.path + " af_sub3=" + request.get_param_value("af_sub3"));
        });
        server.Start();
        const std::string patch =
            R"({"CrossPromoWaterfallSourceConfigNode": {"useProductionServer": false, "customServerUrl": ")" +
            server.Url("") + R"(", "bannerHtmlContainer": ")" + server.Url("/files/banner-container.html") + R"("}})";
        Vantorin::ConfigTools::LoadConfig()->Update(*Vantorin::JsonParser::ParseJsonToPropertyTree(patch));
    }
    void TearDown() override {
        Engine::Android::PlatformThread::Reset();
        GameAds::TearDown();
        Vantorin::CrossPromo::WaterfallSource::CrossPromoWaterfallSource::ForgetCachedResponsesForTests();
    }
    // The fixtures' addresses are paths of this server.
    std::string OnThisServer(std::string text) const {
        const std::string base = server.Url("");
        for (const char* prefix : {"\"/files/", "\"/track/"})
            for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + base.size() + 1))
                text.insert(at + 1, base);
        return text;
    }
    std::vector<std::string> Tracking() {
        std::lock_guard lock(trackingMutex);
        return tracking;
    }
    // Queue answers, downloads and tracking go over the network's time: short frames, with a moment
    // between them for the server's thread.
    bool PlayUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            host.Step(1, 0.01f);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    Engine::Testing::LocalHttpServer server;
    std::mutex trackingMutex;
    std::vector<std::string> tracking;
};

TEST_F(GameHouseAds, TheInterstitialGateShowsAHouseInterstitialThatClosesByItselfAndPlayGoesOn) {
    namespace CrossPromo = Vantorin::CrossPromo;
    auto interstitial = service->GetAdUnitController<Ads::IInterstitialAdResult>();
    ASSERT_NE(interstitial, nullptr);
    ASSERT_TRUE(PlayUntil([&] { return interstitial->IsReady(); }))
        << "the house interstitial is prepared once its queue arrived";
    // The more-games queue reaches its unit too.
    auto moreGames =
        CrossPromo::AdvertisementsProvider::MoreGamesAdvertisementServiceExtensions::GetCrossPromoMoreGamesController(
            *service);
    ASSERT_NE(moreGames, nullptr);
    EXPECT_TRUE(PlayUntil([&] { return moreGames->IsReady(); }));

    GameManager* game = GameManager::Instance();
    ASSERT_TRUE(host.StepUntil([game] { return game->nextInterstitialTime <= Engine::Time::realtimeSinceStartup(); },
                               2000, 0.05f));
    std::vector<bool> fullscreen;
    service->FullscreenAdShown().Add([&fullscreen](bool shown) { fullscreen.push_back(shown); });
    bool completed = false;
    ASSERT_TRUE(
        game->ShowInterstitialAd(GameManager::InterstitialSource::NEXT_DAY, [&completed] { completed = true; }));
    // Nobody closes it: the web view reports it hidden a few seconds after it was shown.
    ASSERT_TRUE(PlayUntil([&] { return completed && !Tracking().empty(); }));
    EXPECT_EQ(
        Engine::Android::SimulatedClasses::CallsTo(CrossPromo::Interstitial::AndroidClass, "ShowInterstitial").size(),
        1u);
    EXPECT_EQ(MaxSdk::CountCalls(std::string("ShowInterstitial(") + InterstitialUnit + ")"), 0);
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false}));
    // The first ad of the queue; no mediation ad has been seen yet, which the impression names.
    EXPECT_EQ(Tracking(), std::vector<std::string>{"/track/imp/harbour af_sub3=pre-fill"});
    EXPECT_FALSE(game->interstitialInProgress) << "the gate is free again";
    EXPECT_GT(game->nextInterstitialTime, Engine::Time::realtimeSinceStartup())
        << "its cooldown runs from the end of the ad";

    // Play goes on: into the van, whose banner is a house banner now.
    auto* van = Engine::Object::FindFirstComponent<DeliveryCarVehicle>();
    ASSERT_NE(van, nullptr);
    PlayerManager::Instance()->EnterVehicle(*van);
    EXPECT_TRUE(GameManager::BannerAdActive());
    EXPECT_TRUE(PlayUntil([] {
        return !Engine::Android::SimulatedClasses::CallsTo(CrossPromo::Banner::AndroidClass, "ShowBanner").empty();
    }));
    EXPECT_TRUE(PlayUntil([&] { return interstitial->IsReady(); })) << "the next house interstitial is prepared";
}

}  // namespace
}  // namespace Tollmere
