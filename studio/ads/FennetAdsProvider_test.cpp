// The Fennet ads provider: its start-up through MAX, consent, and the whole SDK showing ads and the promotion.
#include "platform/render/Texture2D.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/services/MaxSdk.h"
#include "platform/testing/LocalHttpServer.h"
#include "studio/ads/FennetAdsProvider.h"
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"
#include "studio/fennet/FennetAdsManager.h"
#include "studio/fennet/FennetTestSupport.h"

#include <gmock/gmock.h>

#include <mutex>

namespace VorlGames::VorlAds::Runtime {
namespace {

using Engine::Services::MaxSdk;
using Fennet::FennetAdsManager;
using Fennet::Ads::AdsNetworkApplovinMaxSdk;
using Fennet::Ads::AdsUnits;
using Fennet::Testing::StepUntil;

// Serves the SDK's configuration and a still image from a local server, so start-up runs through
// real requests. Tests set the provider's fields, step the host and read the recorded calls.
class FennetAdsProviderTest : public Fennet::Testing::FennetTest {
protected:
    void SetUp() override {
        FennetTest::SetUp();
        server_.server().Get(R"(/([^/]+)/config.json)", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler may run on a server thread while the test reads the keys, so both sides
            // take this lock.
            std::lock_guard lock(mutex_);
            requestedKeys_.push_back(req.matches[1]);
            res.set_content(configText_, "application/json");
        });
        server_.server().Get("/files/still.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(stillImage_.begin(), stillImage_.end()), "image/png");
        });
        server_.Start();
        // The first address has a place for the app key: with "key-1" the SDK asks for
        // /key-1/config.json, and the route above captures "key-1".
        Fennet::SetEndpointsForTests(server_.Url("/{0}/config.json"), server_.Url("/{0}"));
        Engine::Render::Texture2D still(4, 3);
        // The image handler reads this member when it is asked, so bytes stored after the server
        // has started are still served.
        stillImage_ = still.EncodeToPNG();
    }

    // Returns a copy made under the lock, so the caller can go through it while requests keep
    // arriving.
    std::vector<std::string> RequestedKeys() {
        std::lock_guard lock(mutex_);
        return requestedKeys_;
    }

    Engine::Testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> requestedKeys_;
    std::vector<std::uint8_t> stillImage_;
    // Gives MAX one entry for interstitials and one for video, and a promotion made of a video and
    // a still image whose names share the ending tollmere2. The first-boot value of 600 is the
    // wait that the test of the whole SDK steps through.
    std::string configText_ = R"({"app_id": "tollmere", "config_ts": "1", "adn_ts": "1", "cdn_ts": "1", "meta_ts": "1",
        "networks": [
            {"network_id": "1", "type_id": "10", "network_iid": "applovin_maxsdk", "type_iid": "interstitial", "weight": "1"},
            {"network_id": "1", "type_id": "20", "network_iid": "applovin_maxsdk", "type_iid": "video", "weight": "1"}
        ],
        "content": [
            {"name": "crosspromo_tollmere2", "type": "video", "file": "files/promo.mp4", "validto": "0", "limit": "3",
             "url": "https://store.example/tollmere2", "metats": "1", "filets": "1"},
            {"name": "crosspromostatic_tollmere2", "type": "image", "file": "files/still.png", "validto": "0", "limit": "0",
             "url": "", "metats": "1", "filets": "1"}
        ],
        "meta": [{"key": "interstitial_first_boot", "value": "600"}]
    })";
    // Interstitial and rewarded requests share these two counters, so the expected numbers grow
    // through a test.
    int completed_ = 0;
    int failed_ = 0;
    AdsProvider::Action onComplete_ = [this] { ++completed_; };
    AdsProvider::Action onFail_ = [this] { ++failed_; };
};

TEST_F(FennetAdsProviderTest, InitGivesTheMaxIdsRegistersTheNetworkAndCompletesWithTheSdk) {
    FennetAdsProvider provider;
    provider.androidFennetKey = "key-1";
    provider.androidApplovinMaxSdkInterstitialId = "inter-id";
    provider.androidApplovinMaxSdkRewardedId = "rewarded-id";
    provider.androidApplovinMaxSdkBannerId = "banner-id";
    int initialized = 0;
    provider.Init([&initialized] { ++initialized; });
    // The ids and the network's type are in place as soon as Init returns, before the host has
    // been stepped.
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Interstitial), "inter-id");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Rewarded), "rewarded-id");
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Banner), "banner-id");
    ASSERT_EQ(FennetAdsManager::IdMap().count("applovin_maxsdk"), 1u);
    EXPECT_EQ(FennetAdsManager::IdMap().at("applovin_maxsdk"),
              Engine::TypeRegistry::Instance().FindByFullName(AdsNetworkApplovinMaxSdk::FullTypeName));
    // Completion arrives only while the host is stepped, and the count below then shows that it
    // came once.
    ASSERT_TRUE(StepUntil(host_, [&] { return initialized > 0; }));
    EXPECT_EQ(initialized, 1);
    EXPECT_THAT(RequestedKeys(), ::testing::ElementsAre("key-1"));
    EXPECT_FALSE(Fennet::DebugMode());

    // A failed start-up completes the provider too.
    Fennet::ResetForTests();
    Fennet::SetEndpointsForTests(server_.Url("/{0}/config.json"), server_.Url("/{0}"));
    // A text that cannot be parsed makes the start-up fail; the provider must still complete.
    configText_ = "not json";
    FennetAdsProvider second;
    second.enableApplovinMaxSdk = false;
    int secondInitialized = 0;
    second.Init([&secondInitialized] { ++secondInitialized; });
    EXPECT_EQ(FennetAdsManager::IdMap().count("applovin_maxsdk"), 0u) << "MAX left out";
    // With MAX disabled Init hands over no ids, so the network reports its own default and not the
    // provider's setting.
    EXPECT_EQ(AdsNetworkApplovinMaxSdk::AdUnitId(AdsUnits::Interstitial), "_interstitial_unit_");
    ASSERT_TRUE(StepUntil(host_, [&] { return secondInitialized > 0; }));
}

TEST_F(FennetAdsProviderTest, ConsentGoesToMaxOnlyWhenItIsEnabled) {
    FennetAdsProvider provider;
    provider.UpdateConsent(true);
    EXPECT_TRUE(MaxSdk::HasUserConsent());
    provider.UpdateConsent(false);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
    provider.enableApplovinMaxSdk = false;
    // Consent was last set to false, so passing true would show if the disabled provider still
    // forwarded it.
    provider.UpdateConsent(true);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
    // Two calls for three updates: the last one never reached MAX.
    EXPECT_EQ(MaxSdk::Calls().size(), 2u);
}

TEST_F(FennetAdsProviderTest, TheWholeSdkShowsAdsThroughMaxAndOffersThePromotion) {
    FennetAdsProvider provider;
    bool initialized = false;
    provider.Init([&initialized] { initialized = true; });
    // Waits for both the provider's callback and the promotion, since the end of the test reads
    // the promotion's data.
    ASSERT_TRUE(StepUntil(host_, [&] { return initialized && Fennet::CrossPromoInitialized(); }));
    // The ad must be loaded first, so that the refusal below can only come from the first-boot
    // time.
    ASSERT_TRUE(host_.StepUntil([] { return MaxSdk::IsInterstitialReady("placeholder-max-interstitial-unit"); }));
    ASSERT_TRUE(Fennet::IsAdNetworkSupported("applovin_maxsdk"));
    ASSERT_TRUE(Fennet::IsAdTypeSupported("interstitial"));
    ASSERT_TRUE(Fennet::IsAdTypeSupported("video"));
    provider.UpdateConsent(true);

    EXPECT_FALSE(provider.ShowInterstitial(onFail_, onComplete_)) << "not before the first-boot time";
    // The fail callback has already run when the refused request returns; no step is needed.
    EXPECT_EQ(failed_, 1);
    EXPECT_EQ(FennetAdsManager::NextInterstitialsTimesMap().count("gameover"), 1u) << "asked for the location gameover";
    // Passes the 600 seconds that the configuration sets for interstitial_first_boot.
    host_.StepSeconds(600, 0.25f);
    // Drops the start-up messages, so that a failure below prints only what this request logged.
    logs_.Clear();
    EXPECT_TRUE(provider.ShowInterstitial(onFail_, onComplete_)) << ::testing::PrintToString(logs_.messages());
    EXPECT_EQ(MaxSdk::CountCalls("ShowInterstitial(placeholder-max-interstitial-unit)"), 1);
    // The result arrives while the host is stepped, so the counter is read only afterwards.
    host_.Step(2);
    EXPECT_EQ(completed_, 1);

    ASSERT_TRUE(host_.StepUntil([] { return MaxSdk::IsRewardedAdReady("placeholder-max-rewarded-unit"); }));
    EXPECT_TRUE(provider.ShowRewarded(onFail_, onComplete_));
    host_.Step(2);
    EXPECT_EQ(completed_, 2);
    // Still the one failure from the early interstitial; neither successful show ran the fail
    // callback.
    EXPECT_EQ(failed_, 1);

    EXPECT_TRUE(provider.ShowBanner());
    EXPECT_TRUE(MaxSdk::BannerOf("placeholder-max-banner-unit").visible);
    provider.HideBanner();
    // Hiding is expected to remove the banner from MAX, not just to make it invisible.
    EXPECT_FALSE(MaxSdk::BannerOf("placeholder-max-banner-unit").exists);

    const auto promo = Fennet::GetPromoData();
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->VideoAsset.Id, "crosspromo_tollmere2");
    EXPECT_EQ(promo->VideoAsset.TargetUrl, "https://store.example/tollmere2");
    ASSERT_TRUE(promo->StaticFrame);
    // The size is that of the 4 by 3 image made in SetUp, which shows that the served file was
    // fetched and decoded.
    EXPECT_EQ(promo->StaticFrame->width(), 4);
    EXPECT_EQ(promo->StaticFrame->height(), 3);
}

}  // namespace
}  // namespace VorlGames::VorlAds::Runtime
