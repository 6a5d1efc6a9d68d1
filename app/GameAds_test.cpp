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
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/BannerController.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/Core.h"
#include "sdk/privacy/PrivacyTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
        MaxSdk::ResetForTests();
        RegisterGameSceneTypes();
        Ads::RegisterAdvertisementsTypes();
        Ads::AppLovinMAX::RegisterAppLovinMaxTypes();
        Vantorin::Privacy::RegisterPrivacyTypes();
        Engine::Application::SetBatchMode(true);
        Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::ViaLocalNetwork);
        // What an earlier game scene of this process left in the player's shared state.
        PlayerInteractionController::CurrentActions.clear();
        PlayerInteractionController::DefaultOutlineSetting.reset();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        Engine::SceneLoader::RegisterScene("Game");
        ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
        ASSERT_TRUE(host.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 900, 0.05f));
        service = Vantorin::Core::GetService<Ads::IAdvertisementsService>();
        ASSERT_NE(service, nullptr);
        service->AdImpression().Add([this](const Ads::IAdImpressionInfo& info) {
            impressions.push_back({info.Mediation(), info.AdNetwork(), info.AdFormat(), info.AdUnitId(), info.Revenue()});
        });
    }
    void TearDown() override {
        Vantorin::Core::Deinitialize();
        for (int i = 0; i < 3; ++i) Engine::MainThreadQueue::Drain();
        MaxSdk::ResetForTests();
    }
    bool BannerVisible() const { return MaxSdk::BannerOf(BannerUnit).visible; }

    Engine::Testing::TestHost host;
    std::shared_ptr<Ads::IAdvertisementsService> service;
    std::vector<Impression> impressions;
};

TEST_F(GameAds, TheDrivingBannerAndTheInterstitialGateAreServedByMaxAndTheImpressionReachesTheHook) {
    auto banner = std::dynamic_pointer_cast<Ads::Banners::BannerController>(Ads::AdvertisementsServiceExtensions::GetBannerController(*service));
    ASSERT_NE(banner, nullptr) << "the game's banner unit has the banner controller";
    auto interstitial = service->GetAdUnitController<Ads::IInterstitialAdResult>();
    ASSERT_NE(interstitial, nullptr);
    // MAX starts once consent and attribution are known; the units load their ads.
    ASSERT_TRUE(host.StepUntil([] { return MaxSdk::IsInterstitialReady(InterstitialUnit) && MaxSdk::BannerOf(BannerUnit).exists; }, 900, 0.05f));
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
    ASSERT_TRUE(host.StepUntil([game] { return game->nextInterstitialTime <= Engine::Time::realtimeSinceStartup(); }, 2000, 0.05f));
    std::vector<bool> bannerWhileFullscreen;
    service->FullscreenAdShown().Add([this, &bannerWhileFullscreen](bool shown) {
        if (shown) bannerWhileFullscreen.push_back(BannerVisible());
    });
    bool completed = false;
    ASSERT_TRUE(game->ShowInterstitialAd(GameManager::InterstitialSource::NEXT_DAY, [&completed] { completed = true; }));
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

}  // namespace
}  // namespace Tollmere
