// Tracking URLs: macros and parameters of the tracking events, and the two impression targets against
// a local server on the fake clock.
#include "platform/core/SystemInfo.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/DefaultImpressionTarget.h"
#include "sdk/crosspromo/EngineWebRequestImpressionTarget.h"
#include "sdk/crosspromo/HttpClient.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/TrackingEvents.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace CrossPromoTrackingTests {

using namespace std::chrono_literals;
using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using ::testing::ElementsAre;

// Tracking events of a test ad: the platform form, reachable without the type scan.
class TestTrackingEvents : public TrackingEventsAndroid {
public:
    using TrackingEventsAndroid::TrackingEventsAndroid;
};

// The one content has a video and no page. With both arguments absent the video has no AssetInfo
// at all; with one given, the other becomes an empty string. The video exists either way, so the
// tracking events write both asset parameters, if need be as "af_ad_id=&af_ad=".
std::shared_ptr<AdData> AdWithVideo(std::optional<std::string> assetId, std::optional<std::string> originalName) {
    auto video = std::make_shared<Asset>();
    video->RemoteUri = "https://cdn.example/v.mp4";
    if (assetId || originalName) {
        video->AssetInfo = std::make_shared<AssetInfo>();
        video->AssetInfo->assetId = assetId.value_or("");
        video->AssetInfo->originalName = originalName.value_or("");
    }
    WaterfallEntry entry;
    entry.campaignId = "7";
    entry.creativeId = "cr-1";
    entry.creativeName = "Harbour Run";
    entry.contents = {std::make_shared<Content>(nullptr, video)};
    return AdData::FromWaterfallEntry(entry);
}

class CrossPromoTrackingEventsTest : public ::testing::Test {
protected:
    CrossPromoTrackingEventsTest() {
        RegisterCrossPromoTypes();
        // Core is shared by the whole process, so it is emptied before and after each test. The
        // cross-promo service is then the one service installed, which is why the source app id
        // has no value in these tests.
        Vantorin::Core::ResetForTests();
        service_->CachedAdvertisingId = "gaid-1";
        Vantorin::Core::SetServices({service_});
        // This text needs both steps of the OS clean-up: the part from the slash on is cut, then
        // the prefix is removed, which leaves " 14".
        Engine::SystemInfo::SetOperatingSystem("AndroidOS 14/xyz");
        Engine::SystemInfo::SetDeviceModel("Pixel 8");
    }
    ~CrossPromoTrackingEventsTest() override {
        Vantorin::Core::ResetForTests();
        Engine::SystemInfo::ResetForTests();
    }

    std::shared_ptr<CrossPromoService> service_ = std::make_shared<CrossPromoService>();
};

TEST_F(CrossPromoTrackingEventsTest, UrlsWithAQueryGetTheirMacrosAndEveryUrlTheParameters) {
    TestTrackingEvents events(AdWithVideo("12", "a b"));
    // Four URLs go in and three come out, because the empty one is dropped. The last one has its
    // macro in the path and no query, so the macro stays as text.
    EXPECT_THAT(events.ProcessUrls({"h/p?c={CAMPAIGN_ID}", "h/p", "", "h/{CAMPAIGN_ID}"}),
                ElementsAre("h/p?c=7&af_ad_id=12&af_ad=a%20b", "h/p?&af_ad_id=12&af_ad=a%20b",
                            "h/{CAMPAIGN_ID}?&af_ad_id=12&af_ad=a%20b"));

    // A video without info writes both keys with nothing behind them, while the ad further down
    // has no content and so gets neither key.
    TestTrackingEvents bare(AdWithVideo(std::nullopt, std::nullopt));
    EXPECT_THAT(bare.ProcessUrls({"h/p"}), ElementsAre("h/p?&af_ad_id=&af_ad="));
    TestTrackingEvents noVideo(AdData::FromWaterfallEntry(WaterfallEntry{}));
    // A macro outside the table stays in the URL as it is. The campaign macro is in the table, and
    // the default entry's empty id removes it.
    EXPECT_THAT(noVideo.ProcessUrls({"h/p", "h/p?x={UNKNOWN}&c={CAMPAIGN_ID}"}),
                ElementsAre("h/p?", "h/p?x={UNKNOWN}&c="));
}

TEST_F(CrossPromoTrackingEventsTest, MacrosTakeTheValuesOfTheDeviceTheAppAndTheCampaign) {
    Vantorin::SystemLocaleProvider::SetRegionInfo(Engine::RegionInfo::GetRegionInfo("DE"));
    TestTrackingEvents events(AdWithVideo(std::nullopt, std::nullopt));
    const auto urls =
        events.ProcessUrls({"t?s={SOURCE_APP_ID}&c={CAMPAIGN_ID}&i={CREATIVE_ID}&m={DEVICE_MODEL}&r={REGION}&n={"
                            "CREATIVE_NAME}&g={GAID}&o={OS_VERSION}"});
    // Reset in the test itself, because the fixture's destructor covers just Core and SystemInfo.
    // The URLs are finished strings by now, so the checks below do not depend on the region.
    Vantorin::SystemLocaleProvider::ResetForTests();
    // No metadata service: the source app id is empty. The OS text keeps its leading blank.
    EXPECT_THAT(urls, ElementsAre("t?s=&c=7&i=cr-1&m=Pixel 8&r=DE&n=Harbour Run&g=gaid-1&o= 14&af_ad_id=&af_ad="));

    struct Case {
        const char* os;
        const char* sanitised;
    };
    // The second case has its slash in first place, so nothing is cut and only the prefix goes.
    // The third has a blank inside the name, does not match the prefix and passes unchanged.
    for (const auto& c :
         {Case{"AndroidOS 14/xyz", " 14"}, Case{"/AndroidOS 9", "/ 9"}, Case{"Android OS 13", "Android OS 13"}}) {
        SCOPED_TRACE(c.os);
        // The same events object serves each case, since the OS text is read when a list is
        // processed and not when the object is made.
        Engine::SystemInfo::SetOperatingSystem(c.os);
        EXPECT_THAT(events.ProcessUrls({"t?o={OS_VERSION}"}),
                    ElementsAre(std::string("t?o=") + c.sanitised + "&af_ad_id=&af_ad="));
    }
}

TEST_F(CrossPromoTrackingEventsTest, AParameterAddedTwiceKeepsItsFirstPlaceWithTheLastValue) {
    TestTrackingEvents events(AdWithVideo("12", "clip.mp4"));
    events.AddParameter("af_sub3", "pattern-fill");
    // The constructor has already set this key to 12, so the value changes at the front of the
    // list and no second entry is appended.
    events.AddParameter("af_ad_id", "13");
    events.AddParameter("af_sub3", "no-fill");
    // A parameter without a value is still written, as "empty=" at the end.
    events.AddParameter("empty", std::nullopt);
    EXPECT_THAT(events.ProcessUrls({"h?x=1"}), ElementsAre("h?x=1&af_ad_id=13&af_ad=clip.mp4&af_sub3=no-fill&empty="));
    // The lists are read anew: later parameters and later raw URLs show at the next read.
    auto ad = AdWithVideo(std::nullopt, std::nullopt);
    // The events object is made before the URL is pushed, and still sees it, because it shares the
    // ad's vector. The push also relies on FromWaterfallEntry providing a list for an entry
    // without impression URLs.
    TestTrackingEvents live(ad);
    ad->impressionUrlsRaw->push_back("i?a=1");
    live.AddParameter("k", "v");
    EXPECT_THAT(live.Impressions(), ElementsAre("i?a=1&af_ad_id=&af_ad=&k=v"));
    EXPECT_TRUE(live.Clicks().empty());
}

// ---- impression targets ----

// A displayed ad's description for the targets: its impression list and tracking events.
class TestAdInfo : public IAdInfo {
public:
    std::vector<std::string> impressions;
    std::shared_ptr<ITrackingEvents> tracking;
    std::set<std::string> clickedSplit;

    std::set<std::string>& AlreadyClickedSplit() override { return clickedSplit; }
    bool IsInstalled() const override { return false; }
    void SetIsInstalled(bool) override {}
    std::string WebUrl() const override { return {}; }
    std::string StoreUrl() const override { return {}; }
    std::vector<std::string> Clicks() override { return {}; }
    std::vector<std::string> Impressions() override {
        // Without tracking events the URLs go out as the test wrote them, so a target can be
        // checked apart from macros and parameters.
        return tracking ? tracking->ProcessUrls(impressions) : impressions;
    }
    bool AlreadyClicked() const override { return false; }
    void SetAlreadyClicked(bool) override {}
    std::shared_ptr<ITrackingEvents> TrackingEvents() const override { return tracking; }
    std::string PlacementIdentifier() const override { return "default"; }
    std::string AppStoreId() const override { return {}; }
    std::string SchemaUri() const override { return {}; }
    void SetSchemaUri(std::string) override {}
    bool AlreadyImpressed() const override { return false; }
    void SetAlreadyImpressed(bool) override {}
    std::string PromotedAppId() const override { return "com.vantorin.harbourrun"; }
    std::string BundleId() const override { return "com.vantorin.harbourrun"; }
    std::string VendorBundleId() const override { return "com.android.vending"; }
    std::string UtmSource() const override { return {}; }
    std::string AppStoreProductPageId() const override { return {}; }
    std::string DirectClickLink() const override { return {}; }
    std::string Deeplink() const override { return {}; }
};

class CrossPromoImpressionTargetTest : public ::testing::Test {
protected:
    CrossPromoImpressionTargetTest() {
        RegisterCrossPromoTypes();
        Vantorin::Core::ResetForTests();
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_});
        NetworkHandler::SetOffline(false);
        // The handler runs away from the test's thread, so the hit count is atomic and the list of
        // targets is guarded by the mutex.
        server_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            {
                std::lock_guard lock(mutex_);
                // The target includes the query, so a test can compare the whole processed URL as
                // the server received it.
                targets_.push_back(request.target);
            }
            response.status = request.path == "/missing" ? 404 : 200;
        });
        server_.Start();
    }
    ~CrossPromoImpressionTargetTest() override {
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
    }

    template <class T>
    void Finish(const Engine::Task<T>& task) {
        // Each round runs one frame of zero length and sleeps for 100 microseconds, so a task gets
        // at least 2 seconds of real time while the engine clock stands still.
        for (int i = 0; i < 20000 && !task.IsCompleted(); ++i) {
            host_.Step(1, 0.0f);
            std::this_thread::sleep_for(100us);
        }
        // ASSERT_TRUE can only be used in a function returning void, so callers read the task's
        // result themselves afterwards.
        ASSERT_TRUE(task.IsCompleted());
    }
    std::vector<std::string> Targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    Engine::Testing::LocalHttpServer server_;
    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::vector<std::string> targets_;
};

TEST_F(CrossPromoImpressionTargetTest, TheTargetsHaveTheirPriorities) {
    EXPECT_EQ(EngineWebRequestImpressionTarget().Priority(), 1);
    EXPECT_EQ(DefaultImpressionTarget().Priority(), 0);
}

TEST_F(CrossPromoImpressionTargetTest, AnEmptyListSendsNothingAndIsNoSuccess) {
    auto info = std::make_shared<TestAdInfo>();
    EngineWebRequestImpressionTarget engineTarget;
    auto first = engineTarget.ExecuteImpression(AdUnit::Banner, info);
    // The task is complete without a single host frame: an empty list is answered at once.
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    DefaultImpressionTarget defaultTarget;
    auto second = defaultTarget.ExecuteImpression(AdUnit::Banner, info);
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FALSE(second.Result());
    EXPECT_EQ(hits_.load(), 0);
}

TEST_F(CrossPromoImpressionTargetTest, TheEngineTargetFiresEachUrlOnceAndCountsAnySuccess) {
    auto info = std::make_shared<TestAdInfo>();
    // A 404, a 200 and a blank URL. One success is enough for a true result, and the blank one is
    // skipped before any request, hence two hits.
    info->impressions = {server_.Url("/missing"), server_.Url("/seen?c=1"), "   "};
    LogCapture log;
    EngineWebRequestImpressionTarget target;
    auto task = target.ExecuteImpression(AdUnit::Interstitial, info);
    Finish(task);
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(hits_.load(), 2);
    EXPECT_EQ(log.Count("[CP] Impression tracking link fired -> " + server_.Url("/seen?c=1")), 1);
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "[CP] Impression tracking failed -> URL: " + server_.Url("/missing") + ", Error: "));
    EXPECT_EQ(log.Count("[CP] Skipping null, empty, or whitespace impression URL."), 1);

    // With nothing but a skipped URL there is no success to count, so the result is false and the
    // hit count stays at 2 from the first run.
    auto blankOnly = target.ExecuteImpression(info, {"   "}, false);
    Finish(blankOnly);
    EXPECT_FALSE(blankOnly.Result());
    EXPECT_EQ(hits_.load(), 2);
}

TEST_F(CrossPromoImpressionTargetTest, TheDefaultTargetSendsThroughTheNetworkHandler) {
    auto info = std::make_shared<TestAdInfo>();
    // AdWithVideo gives campaign id 7, which is the value expected in place of the macro at the
    // server.
    info->tracking = std::make_shared<TestTrackingEvents>(AdWithVideo("12", "clip.mp4"));
    DefaultImpressionTarget target;
    LogCapture log;
    // This overload has no processing flag and does process: the macro becomes 7 and the two asset
    // parameters follow.
    auto processed = target.ExecuteImpression(info, std::vector<std::string>{server_.Url("/seen?c={CAMPAIGN_ID}")});
    Finish(processed);
    EXPECT_TRUE(processed.Result());
    EXPECT_THAT(Targets(), ElementsAre("/seen?c=7&af_ad_id=12&af_ad=clip.mp4"));
    EXPECT_EQ(log.Count("[CP] Impression tracking request was success."), 1);

    // With processing off a URL made of blanks goes out as it stands; the transport refuses it, and
    // that error reaches the caller (the service ends the impression with a warning).
    auto blank = target.ExecuteImpression(info, {"   "}, false);
    Finish(blank);
    EXPECT_TRUE(blank.IsFaulted());
    // A faulted task has no result to read, so its exception is taken out and thrown again to
    // check the type.
    EXPECT_THROW(std::rethrow_exception(blank.Exception()), NetworkRequestException);
    EXPECT_TRUE(log.Contains("[CP] Sent impression at    ."));

    // The lambda builds a second description without tracking events, so the URL is sent
    // unchanged. A 404 completes the task with false, whereas the refused blank URL above faulted
    // it.
    auto missing = target.ExecuteImpression(AdUnit::Banner, [&] {
        auto other = std::make_shared<TestAdInfo>();
        other->impressions = {server_.Url("/missing")};
        return other;
    }());
    Finish(missing);
    EXPECT_FALSE(missing.Result());
    EXPECT_EQ(log.Count("[CP] Impression tracking request was failure."), 1);
}

}  // namespace CrossPromoTrackingTests
