// OpenRTB bidding: the wire records against golden files and the size rules, the bidding client
// against a local proxy, the providers through a controller and the simulated web views, and the
// web-view launcher's calls.
#include "platform/android/AndroidBridge.h"
#include "platform/android/OpenRtbWebViewClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/render/Screen.h"
#include "platform/ui/PanelInput.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Decimal.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/ads/AndroidWebViewLauncher.h"
#include "sdk/ads/FirstReadySelector.h"
#include "sdk/ads/InterstitialController.h"
#include "sdk/ads/OpenRtbListeners.h"
#include "sdk/ads/OpenRtbProviders.h"
#include "sdk/ads/OpenRtbRequests.h"
#include "sdk/ads/OpenRtbService.h"
#include "sdk/ads/OpenRtbTesterGUIFoldout.h"
#include "sdk/ads/OpenRtbTypes.h"
#include "sdk/ads/PatternSelector.h"
#include "sdk/ads/PatternSelectorBase.h"
#include "sdk/ads/RewardedController.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AdvertisingIdService.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace Ads = Vantorin::Advertisements;
namespace Rtb = Vantorin::Advertisements::OpenRtb;
namespace Android = Engine::Android;
using Ads::AdState;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using Vantorin::Core;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace OpenRtbTests {

// Both values are written into the golden request files, so changing either one means regenerating
// those files.
constexpr const char* RequestId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* Ifa = "38400000-8cf0-11bd-b23e-10b96e40000d";

// Opens in binary mode so that line endings are not translated, which a byte-for-byte comparison
// needs. A missing file reads as an empty string, so the comparison that uses the text fails, not
// the read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the path from the source directory the build passes in, so the fixtures do not depend on
// the working directory of the test run.
std::string TestData(const std::string& name) {
    return std::string(TOLLMERE_SOURCE_DIR) + "/sdk/ads/testdata/openrtb/" + name;
}

// What the local proxy received, and what it answers next.
struct Proxy {
    // Guards the members below: the server's handler writes them on its own thread while the test
    // thread sets answers and reads what arrived.
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes, versions;
    int status = 200;
    std::string body;
    // While held, requests wait for their answer; `answered` counts the answers given.
    bool held = false;
    // Raised just before the handler returns, so a count of 2 means two answers are on their way,
    // not that the client has handled them.
    std::size_t answered = 0;

    // Status and body are read by a handler only after its wait ends, so an answer set after Hold
    // still applies to requests that are already waiting.
    void Answer(int code, std::string text) {
        std::lock_guard lock(mutex);
        status = code;
        body = std::move(text);
    }
    // Returns a copy made under the lock, so the caller can look through it while further requests
    // come in.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex);
        return bodies;
    }
    void Hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    // Clears the flag under the lock and notifies after the inner block has released it, so a
    // woken handler does not run straight into a locked mutex. Calling it when nothing is held has
    // no effect, which lets TearDown call it without asking.
    void Release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    std::size_t Answered() {
        std::lock_guard lock(mutex);
        return answered;
    }
};

// `seatbids` is the inside of the JSON array: one object, or several separated by commas. An empty
// string gives a response with an empty list.
std::string BidResponseWith(const std::string& seatbids) {
    return R"({"id":"r1","cur":"USD","seatbid":[)" + seatbids + "]}";
}
// One seat bid holding one bid. The price macro is left standing in both notice URLs, so a test
// can see where it is filled in and where it is not. The stream prints the price in its shortest
// form: 1.5f becomes 1.5 and 1.0f becomes 1.
std::string OneBid(float price = 1.5f, int w = 320, int h = 50,
                   const std::string& nurl = "https://win.example/n?p=${AUCTION_PRICE}") {
    std::ostringstream text;
    text << R"({"bid":[{"id":"b1","impid":"1","price":)" << price << R"(,"adm":"<div>ad</div>","nurl":")" << nurl
         << R"(","burl":"https://bill.example/${AUCTION_PRICE}","adomain":"brand.example","crid":"c1","w":)" << w
         << R"(,"h":)" << h << R"(}],"seat":"s1"})";
    return text.str();
}

// A phone of the golden files: 1080 x 2400 pixels at 420 dpi, Android, English; the SDK marked
// started with a configuration; the web views scripted by the test.
class OpenRtbTest : public ::testing::Test {
protected:
    // Most of what is set here is static and shared by the whole test process, so each test starts
    // by putting it into a known state instead of relying on the one before it.
    void SetUp() override {
        Rtb::RegisterOpenRtbTypes();
        Android::SimulatedClasses::Reset();
        // With automatic events off, a web view reports nothing except what the test queues
        // through Event.
        Android::SimulatedOpenRtbWebViews::SetAutomaticEvents(false);
        Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
        Engine::Application::SetIdentifier("com.tollmere.delivery");
        Engine::Application::SetProductName("Tollmere");
        Engine::Render::Screen::SetResolution(1080, 2400);
        Engine::Render::Screen::SetDpi(420);
        Vantorin::SystemLocaleProvider::SetCultureInfo(Engine::CultureInfo::GetCultureInfo("en-US"));
        // Declares the test's own thread to be the main thread, which is where the client, the
        // service and the panel expect to be called.
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        Ads::Selectors::Patterns::PatternSelectorBase::ResetForTests();
        Rtb::FullscreenAdListener::ClearActiveAdUnit();
    }
    void TearDown() override {
        proxy_.Release();  // a test that stopped early must not leave the server's handler waiting
        // Work still queued on the platform thread and the frames after it run out before the
        // static state below is reset; otherwise a late event of this test could reach the next
        // one.
        Android::PlatformThread::Flush();
        host_.Step(2);
        Rtb::FullscreenAdListener::ClearActiveAdUnit();
        Ads::Selectors::Patterns::PatternSelectorBase::ResetForTests();
        Engine::Render::Screen::Reset();
        Vantorin::SystemLocaleProvider::ResetForTests();
        Android::SimulatedClasses::Reset();
    }

    // The proxy at /rtb (and /rtb-test for staging) as the only partner.
    void StartProxy() {
        // Runs on a server thread. It records the request before it waits, so a test that holds
        // the answers can still see that the body has arrived.
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(proxy_.mutex);
            proxy_.bodies.push_back(request.body);
            proxy_.contentTypes.push_back(request.get_header_value("Content-Type"));
            proxy_.versions.push_back(request.get_header_value("x-openrtb-version"));
            // The wait gives the mutex back while it sleeps. Without that, a second request could
            // not be recorded and Release could not clear the flag.
            proxy_.released.wait(lock, [this] { return !proxy_.held; });
            response.status = proxy_.status;
            // An empty body sets no content at all, as the 204 and empty-body cases need.
            if (!proxy_.body.empty()) response.set_content(proxy_.body, "application/json");
            ++proxy_.answered;
        };
        // Both paths share one handler, so the recorded bodies do not tell live from staging; the
        // staging test reads the address from the log.
        server_.server().Post("/rtb", handler);
        server_.server().Post("/rtb-test", handler);
        server_.Start();
        // The partner id has to equal the one given to RegisterClient. With a different id in the
        // configuration the client ends up with no partner, as the error test shows.
        environment_.UseConfiguration(
            R"({"OpenRtbConfigNode": {"partners": [{"id": "brightfin", "name": "Brightfin", "endpoint": ")" +
            server_.Url("/rtb") + R"(", "stagingEndpoint": ")" + server_.Url("/rtb-test") + R"("}]}})");
    }
    // True while at least one of the three units waits for an answer. The cast is needed because
    // IsBidding belongs to the concrete client and not to the interface; units without a client
    // are skipped.
    bool Bidding() const {
        for (const char* unit : {"bidding_banner", "bidding_interstitial", "bidding_rewarded"}) {
            std::shared_ptr<Rtb::IBiddingClient> client;
            if (!service_->TryGetClient(unit, client)) continue;
            if (const auto base = std::dynamic_pointer_cast<Rtb::BaseBiddingClient>(client); base && base->IsBidding())
                return true;
        }
        return false;
    }
    // Frames until the proxy got `count` requests in all and every answer was handled; the exchange
    // runs on a real thread, so the frames wait for it a little.
    void AwaitAnswers(std::size_t count) {
        // Both conditions are needed: the count is reached when the request arrives, before its
        // answer is handled, and the auction may begin only some frames after the call that asked
        // for it. `count` is the total since the fixture began, not the number of new requests.
        // The loop is bounded: 50000 rounds of at least 100 microseconds are five seconds or more.
        for (int i = 0; i < 50000 && (proxy_.Bodies().size() < count || Bidding()); ++i) {
            host_.Step(1, 0.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_FALSE(Bidding()) << log_.Text();
        // A few more frames for whatever the handled answer set off, such as state changes and
        // controller callbacks.
        host_.Step(3);
    }
    // Delivers the scripted web view events and what they handed to the main thread.
    void Deliver() {
        // Two rounds, because one step can cause the next: the flush runs the web view's events,
        // the frame runs what they passed to the main thread, and that may queue new platform work
        // for the second round.
        Android::PlatformThread::Flush();
        host_.Step();
        Android::PlatformThread::Flush();
        host_.Step();
    }
    // Only queues the event. Nothing reaches a listener before Deliver, so several events can be
    // lined up in order and delivered together.
    static void Event(const char* className, const char* type, const char* data = "") {
        Android::SimulatedOpenRtbWebViews::QueueEvent(className, type, data);
    }

    // Declared first and therefore destroyed last: the engine host is still there while the
    // members below are torn down.
    TestHost host_;
    LogCapture log_;
    Ads::Testing::AdsTestEnvironment environment_;
    Engine::Testing::LocalHttpServer server_;
    Proxy proxy_;
    // Created here but not yet known to Core. Each test passes the services it needs to
    // Core::SetServices.
    std::shared_ptr<Rtb::OpenRtbService> service_ = std::make_shared<Rtb::OpenRtbService>();
    std::shared_ptr<Ads::Testing::ScriptedAdsService> ads_ = std::make_shared<Ads::Testing::ScriptedAdsService>();
};

// ---- requests ----

TEST_F(OpenRtbTest, TheThreeRequestsOfAFixedDeviceMatchTheirGoldenFilesByteForByte) {
    // One golden file and the request that has to reproduce it.
    struct Case {
        const char* file;
        std::shared_ptr<Rtb::BidRequest> request;
    };
    // The arguments are chosen so the files cover different values: no floor for the banner, 0.25
    // in USD for the interstitial and 0.5 in EUR for the rewarded ad, the only one made with the
    // rewarded flag.
    const std::vector<Case> cases{
        {"banner_request.json", Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0.0f, "", 0)},
        {"interstitial_request.json",
         Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_interstitial", 0.25f, "USD", 0,
                                                  "interstitial", false)},
        {"rewarded_request.json", Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_rewarded",
                                                                           0.5f, "EUR", 0, "rewarded", true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string written = Vantorin::Json::SerializeToString(*c.request);
        // With TOLLMERE_UPDATE_GOLDEN set to any value, the file is rewritten before it is
        // compared, so such a run passes by construction and the change has to be judged in the
        // diff. The stream is a temporary that closes at the end of the statement, so the read
        // below sees the full text.
        if (std::getenv("TOLLMERE_UPDATE_GOLDEN")) std::ofstream(TestData(c.file), std::ios::binary) << written;
        EXPECT_EQ(written, ReadFile(TestData(c.file)));
    }
}

TEST_F(OpenRtbTest, SizesFollowTheScreenTheDensityAndTheOptions) {
    // One screen and one set of options, with the banner size, the format list and the fullscreen
    // size they must lead to.
    struct Case {
        const char* rule;
        int width, height;
        float dpi;
        std::string options;  // the "options" member; empty: defaults
        Rtb::BannerAdSize banner;
        std::vector<Rtb::BannerFormatInfo> formats;
        int fullscreenW, fullscreenH;
    };
    // These two sizes follow the configured formats. One that is configured already is not added
    // twice: 728 x 90 in the configuration gives 728 x 90, 320 x 50.
    const std::vector<Rtb::BannerFormatInfo> standard{{320, 50}, {728, 90}};
    // Sizes in dips are pixels * 160 / dpi, cut to whole numbers: 1080 * 160 / 420 = 411.4 gives
    // 411, and 2400 gives 914. At 160 dpi both units agree, so 1536 stays 1536. A density of zero
    // or below leaves the pixels as they are. With an empty format list the logical width picks
    // the banner: 411 takes 320 x 50, while 1536, or 1080 without a density, takes 728 x 90.
    const std::vector<Case> cases{
        {"a phone in dips", 1080, 2400, 420, "", {320, 50}, standard, 411, 914},
        {"a configured format comes first",
         1080,
         2400,
         420,
         R"({"bannerFormats": [{"w": 300, "h": 250}]})",
         {300, 250},
         {{300, 250}, {320, 50}, {728, 90}},
         411,
         914},
        {"unusable formats are skipped",
         1080,
         2400,
         420,
         R"({"bannerFormats": [{"w": 0, "h": 50}, {"w": 728, "h": 90}]})",
         {728, 90},
         {{728, 90}, {320, 50}},
         411,
         914},
        {"pixels", 1080, 2400, 420, R"({"screenDims": 1})", {320, 50}, standard, 1080, 2400},
        {"overridden", 1080, 2400, 420, R"({"overrideDims": true})", {320, 50}, standard, 320, 480},
        {"no density: pixels", 1080, 2400, 0, "", {320, 50}, standard, 1080, 2400},
        {"a negative density: pixels, never a negative size", 1080, 2400, -1, "", {320, 50}, standard, 1080, 2400},
        {"without formats a wide logical screen takes the leaderboard",
         1536,
         2048,
         160,
         R"({"bannerFormats": []})",
         {728, 90},
         standard,
         1536,
         2048},
        {"without formats a phone takes the small banner",
         1080,
         2400,
         420,
         R"({"bannerFormats": []})",
         {320, 50},
         standard,
         411,
         914},
        {"without formats and density the pixels decide",
         1080,
         2400,
         -1,
         R"({"bannerFormats": []})",
         {728, 90},
         standard,
         1080,
         2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Engine::Render::Screen::SetResolution(c.width, c.height);
        Engine::Render::Screen::SetDpi(c.dpi);
        // An empty configuration makes the node fall back to its defaults, which differs from an
        // explicit empty "bannerFormats" list: the defaults already bring formats along.
        environment_.UseConfiguration(c.options.empty() ? "{}"
                                                        : R"({"OpenRtbConfigNode": {"options": )" + c.options + "}}");
        // Built anew in each round, after screen and configuration are set, because the request
        // takes its sizes from them when it is created.
        const auto request = Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0, "", 0);
        const auto& banner = *request->imp->front()->banner;
        EXPECT_EQ((Rtb::BannerAdSize{banner.w, banner.h}), c.banner);
        EXPECT_EQ(*banner.format, c.formats);
        EXPECT_EQ(Rtb::FullscreenAdSizeResolver::GetWidth(), c.fullscreenW);
        EXPECT_EQ(Rtb::FullscreenAdSizeResolver::GetHeight(), c.fullscreenH);
    }

    environment_.UseConfiguration(
        R"({"OpenRtbConfigNode": {"options": {"bannerMimes": ["", "  "], "rewardedMimes": ["VIDEO/MP4", "video/webm"]}}})");
    // Blank entries do not count as types. When none is left, the member is absent instead of
    // being an empty list.
    EXPECT_FALSE(Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0, "", 0)->imp->front()->banner->mimes);
    const auto rewarded =
        Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_rewarded", 0, "", 0, "rewarded", true);
    // Configured types come first and keep their spelling, upper case included;
    // application/x-mpegURL follows although it was not configured.
    EXPECT_THAT(*rewarded->imp->front()->video->mimes, ElementsAre("VIDEO/MP4", "video/webm", "application/x-mpegURL"));

    // In OpenRTB, 5 is a tablet and 4 is a phone. The long side is 1.78 times the short one in the
    // first call and 2.22 times in the second.
    EXPECT_EQ(Rtb::DeviceInfo::DeviceTypeOf(1920, 1080), 5);
    EXPECT_EQ(Rtb::DeviceInfo::DeviceTypeOf(2400, 1080), 4);
}

// One request is made without the tracking permission and the other with it, so the assertions
// below see both values of each flag that depends on it.
TEST_F(OpenRtbTest, RequestsCarryTheUnitsKindTheTrackingChoiceAndTheLanguage) {
    const auto rewarded =
        Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, false, "bidding_rewarded", 0, "", 0, "rewarded", true);
    const auto interstitial = Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_interstitial", 0,
                                                                       "", 0, "interstitial", false);
    const auto& r = *rewarded->imp->front();
    const auto& i = *interstitial->imp->front();
    // The two kinds are told apart in several places at once: a rewarded ad has `instl` 0, an
    // `ext` with `rwdd` 1 and its own video type; an interstitial has `instl` 1 and no `ext` at
    // all.
    EXPECT_EQ(r.instl, 0);
    ASSERT_TRUE(r.ext);
    EXPECT_EQ(r.ext->rwdd, 1);
    EXPECT_EQ(r.video->ext->videotype, "rewarded");
    EXPECT_EQ(i.instl, 1);
    EXPECT_FALSE(i.ext);
    EXPECT_EQ(i.video->ext->videotype, "interstitial");
    // The request was made with an empty currency, which becomes USD.
    EXPECT_EQ(*r.bidfloorcur, "USD");

    // These two flags are the reverse of the permission: it was refused, so both are 1. The `gdpr`
    // value below runs the same way as the permission: 0 when refused, 1 when given.
    EXPECT_EQ(rewarded->device->dnt, 1);
    EXPECT_EQ(rewarded->device->lmt, 1);
    EXPECT_EQ(rewarded->regs->ext->gdpr, 0);
    EXPECT_EQ(interstitial->regs->ext->gdpr, 1);
    // The language is the three-letter code of the SDK's culture, read whenever device data is
    // gathered: after the switch to German the next call gives "deu".
    EXPECT_EQ(*interstitial->device->language, "eng");
    EXPECT_EQ(*interstitial->app->storeurl, "https://play.google.com/store/apps/details?id=com.tollmere.delivery");
    Vantorin::SystemLocaleProvider::SetCultureInfo(Engine::CultureInfo::GetCultureInfo("de-DE"));
    EXPECT_EQ(*Rtb::DeviceInfo::GatherDeviceData(Ifa, true)->language, "deu");
}

// ---- responses ----

TEST_F(OpenRtbTest, AResponseIsReadWholeOrRejected) {
    // `error` is compared in full. Failures while reading carry the exception's name in front,
    // while a response that reads well but holds no bid has a plain sentence.
    struct Case {
        const char* fixture;
        std::string error;  // empty: read, with the bid id below
        const char* bidId;
    };
    // One bad bid rejects the whole response: a missing "w" or a price given as text leaves
    // nothing to use. An empty first seat is no error, since the search for the winner goes on to
    // the next one.
    const std::vector<Case> cases{
        {"response_one_seat.json", "", "bid-1"},
        {"response_empty_first_seat.json", "", "bid-2"},
        {"response_no_w.json", "BidResponseFormatException: Bid has no number \"w\".", ""},
        {"response_price_text.json", "BidResponseFormatException: Bid member \"price\" is not a number: cheap", ""},
        {"response_no_seatbid.json", "BidResponseFormatException: The response has no \"seatbid\" list.", ""},
        {"response_no_bids.json", "Response does not contain a winning bid.", ""},
        {"response_double_macro.json", "", "bid-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto read = Rtb::BaseBiddingClient::TryDeserializeBidResponse(ReadFile(TestData(c.fixture)));
        EXPECT_EQ(read.error, c.error);
        if (c.error.empty()) {
            ASSERT_TRUE(read.response);
            EXPECT_EQ(*Rtb::BaseBiddingClient::TryGetWinningBid(read.response)->id, c.bidId);
        }
    }
    const auto twoSeats =
        Rtb::BaseBiddingClient::TryDeserializeBidResponse(ReadFile(TestData("response_empty_first_seat.json")))
            .response;
    // The winning bid's own size, 300 x 250, goes before the requested 320 x 50; the requested
    // size is used when there is no response.
    EXPECT_EQ(Rtb::BannerAdSizeResolver::GetDisplaySize(twoSeats, {320, 50}), (Rtb::BannerAdSize{300, 250}));
    EXPECT_EQ(Rtb::BannerAdSizeResolver::GetDisplaySize(nullptr, {320, 50}), (Rtb::BannerAdSize{320, 50}));

    // The text breaks off inside the list, so it is refused as a whole instead of being read as a
    // response without bids.
    EXPECT_EQ(Rtb::BaseBiddingClient::TryDeserializeBidResponse(R"({"seatbid": [)").error,
              "InvalidJsonFormatException: The response is not one complete JSON object.");
    // Written back in the shape it is read.
    const auto again = Rtb::BaseBiddingClient::TryDeserializeBidResponse(Vantorin::Json::SerializeToString(*twoSeats));
    ASSERT_TRUE(again.response) << again.error;
    EXPECT_EQ(*Rtb::BaseBiddingClient::TryGetWinningBid(again.response)->id, "bid-2");
}

// ---- the client against the proxy ----

TEST_F(OpenRtbTest, TheClientPostsToItsPartnerAndTurnsEachAnswerIntoAFillOrANoFill) {
    // The proxy has to be configured before RegisterClient, because a client gets its partner when
    // it is registered.
    StartProxy();
    Core::SetServices({service_});
    service_->RegisterClient("bidding_interstitial", "brightfin");
    std::vector<Rtb::BiddingResult> results;
    // Runs one auction to its end. The log is cleared first, so a line found afterwards belongs to
    // this auction, and the request count is taken before the start, so the wait is for exactly
    // one more. The callback refers to the local `results`, which is why each auction is finished
    // before the next begins.
    const auto auction = [&](const std::string& answer, int status) {
        proxy_.Answer(status, answer);
        const std::size_t before = proxy_.Bodies().size();
        log_.Clear();
        service_->StartAuction("bidding_interstitial",
                               Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_interstitial", 0,
                                                                        "", 0, "interstitial", false),
                               [&](const Rtb::BiddingResult& result) { results.push_back(result); });
        AwaitAnswers(before + 1);
    };

    // The first seat bid is empty and the second wins. Its win notice holds the macro twice, to
    // show that both places are filled and not just the first.
    auction(BidResponseWith(R"({"bid":[]},)" +
                            OneBid(1.5f, 320, 50, "https://win.example/?a=${AUCTION_PRICE}&b=${AUCTION_PRICE}")),
            200);
    // The second seat bid won: the first had none.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isFilled);
    EXPECT_FLOAT_EQ(results[0].winPrice, 1.5f);
    EXPECT_EQ(*results[0].nurl, "https://win.example/?a=1.5&b=1.5");
    EXPECT_EQ(*results[0].burl, "https://bill.example/1.5");
    EXPECT_EQ(proxy_.contentTypes.back(), "application/json");
    EXPECT_EQ(proxy_.versions.back(), "2.5");
    // The client keeps the request it sent: writing it out again gives the very body the proxy
    // received.
    EXPECT_EQ(proxy_.Bodies().back(),
              Vantorin::Json::SerializeToString(*service_->GetClient("bidding_interstitial")->LastRequest()));
    EXPECT_TRUE(log_.Contains("OpenRtbService :: Sending bid request to " + server_.Url("/rtb") + "."));
    EXPECT_TRUE(log_.Contains("OpenRtbService :: Got status 200."));

    struct NoFill {
        const char* rule;
        int status;
        std::string body;
        std::string warning;
    };
    // A gateway's error page with different line breaks and a long body, so that the preview has
    // something to flatten and to cut.
    const std::string html =
        "<html>\n<head><title>Bad gateway</title></head>\r\n<body>" + std::string(150, 'x') + "</body></html>";
    // The warnings are parts of log lines, not whole lines. In the preview the leading blanks are
    // gone and each line-break character has become one space: "\n" leaves one, "\r\n" leaves two.
    // The text is cut so that a long page cannot flood the log.
    const std::vector<NoFill> noFills{
        {"204", 204, "", "OpenRtbService :: No bid."},
        {"an empty body", 200, "", "OpenRtbService :: Invalid bid response. Response body is empty."},
        {"html", 200, "  " + html,
         "OpenRtbService :: Invalid bid response. Response body is not a JSON object. Preview: <html> <head><title>Bad "
         "gateway</title></head>  <body>" +
             std::string(120 - 57, 'x')},
        {"a bid without w", 200, ReadFile(TestData("response_no_w.json")),
         "Invalid bid response. BidResponseFormatException"},
        {"an error status", 500, "{}", "OpenRtbService :: Got status 500."},
    };
    for (const auto& c : noFills) {
        SCOPED_TRACE(c.rule);
        // Cleared for each case, so the size of 1 below shows that a no-fill calls back exactly
        // once, and without notice URLs.
        results.clear();
        auction(c.body, c.status);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].isFilled);
        EXPECT_FALSE(results[0].nurl);
        EXPECT_TRUE(log_.Contains(c.warning)) << log_.Text();
        // The last fill stays: the unit can still show it.
        EXPECT_TRUE(service_->IsAdReady("bidding_interstitial"));
    }

    // A decimal comma on the device does not reach the price macro.
    Engine::CultureInfo::SetCurrentCulture(Engine::CultureInfo::GetCultureInfo("de-DE"));
    EXPECT_EQ(*Rtb::BaseBiddingClient::FillPrice("p=${AUCTION_PRICE}", 1.5f), "p=1.5");
    // Put back at once, since the current culture also affects the formatting done by the rest of
    // the test.
    Engine::CultureInfo::SetCurrentCulture(Engine::CultureInfo::InvariantCulture());

    // Staging goes to the staging address.
    environment_.UseConfiguration(
        R"({"OpenRtbConfigNode": {"useStaging": true, "partners": [{"id": "brightfin", "endpoint": ")" +
        server_.Url("/rtb") + R"(", "stagingEndpoint": ")" + server_.Url("/rtb-test") + R"("}]}})");
    // Registered again because the configuration was replaced: the new registration is what brings
    // the staging address into use.
    service_->RegisterClient("bidding_interstitial", "brightfin");
    results.clear();
    auction(BidResponseWith(OneBid()), 200);
    EXPECT_TRUE(log_.Contains("OpenRtbService :: Sending bid request to " + server_.Url("/rtb-test") + "."));
}

// In these cases the callback is never called, so a caller cannot count on an answer to every
// StartAuction. The log line is the only sign that no auction took place.
TEST_F(OpenRtbTest, AuctionsWithoutClientPartnerOrEndpointEndWithAnErrorAndNoAnswer) {
    Core::SetServices({service_});
    int answers = 0;
    const auto count = [&](const Rtb::BiddingResult&) { ++answers; };
    const auto request = Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0, "", 0);

    // No client exists for the unit yet. Starting an auction logs the error, and asking for
    // readiness answers false instead of throwing.
    service_->StartAuction("bidding_banner", request, count);
    EXPECT_TRUE(log_.Contains("OpenRtbService :: No client registered for ad unit bidding_banner."));
    EXPECT_FALSE(service_->IsAdReady("bidding_banner"));

    environment_.UseConfiguration(
        R"({"OpenRtbConfigNode": {"partners": [{"id": "other", "endpoint": "https://127.0.0.1:1/rtb"}]}})");
    // The configured partner is called "other", so the lookup for "brightfin" finds nothing and
    // the client has no partner to ask.
    service_->RegisterClient("bidding_banner", "brightfin");
    service_->StartAuction("bidding_banner", request, count);
    EXPECT_TRUE(log_.Contains("OpenRtbService :: No partners registered."));
    // The request is remembered even though it could not be sent, so LastRequest does not prove
    // that anything left the device.
    EXPECT_EQ(service_->GetClient("bidding_banner")->LastRequest(), request);

    environment_.UseConfiguration(R"({"OpenRtbConfigNode": {"partners": [{"id": "brightfin", "endpoint": ""}]}})");
    // Now the partner is found, but its address is empty, which is reported separately from a
    // missing partner.
    service_->RegisterClient("bidding_banner", "brightfin");
    service_->StartAuction("bidding_banner", request, count);
    EXPECT_TRUE(log_.Contains("OpenRtbService :: Invalid endpoint registered for partner brightfin."));
    // Without a filled response there is nothing to display; the call logs that and returns.
    service_->DisplayBanner("bidding_banner", 320, 50);
    EXPECT_TRUE(log_.Contains("OpenRtbService :: No fill."));
    // A few frames give a delayed callback the chance to show up before the count is checked.
    host_.Step(3);
    EXPECT_EQ(answers, 0);
    // GetClient throws for an unknown unit, while TryGetClient, which the panel uses, returns
    // false.
    EXPECT_THROW(service_->GetClient("bidding_rewarded"), std::out_of_range);

    // The shipped node reads as the defaults: one partner on the proxy's paths, live.
    environment_.UseConfiguration(ReadFile(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json"));
    const auto shipped = service_->ConfigNode();
    EXPECT_FALSE(shipped->useStaging);
    ASSERT_EQ(shipped->partners.size(), 1u);
    EXPECT_EQ(shipped->partners[0]->endpoint, Rtb::OpenRtbConfigNode::DefaultPartner()->endpoint);
    EXPECT_EQ(shipped->partners[0]->stagingEndpoint, Rtb::OpenRtbConfigNode::DefaultPartner()->stagingEndpoint);
    EXPECT_EQ(shipped->options->bannerFormats.size(), 2u);
    // A node built without any configuration already has a working partner. The scheme and the end
    // of each path are checked, while the host stays free to change.
    const Rtb::OpenRtbConfigNode defaults;
    ASSERT_EQ(defaults.partners.size(), 1u);
    EXPECT_EQ(defaults.partners[0]->id, "brightfin");
    EXPECT_THAT(defaults.partners[0]->endpoint, HasSubstr("https://"));
    EXPECT_THAT(defaults.partners[0]->endpoint, ::testing::EndsWith("/api/runtime/open-rtb-proxy"));
    EXPECT_THAT(defaults.partners[0]->stagingEndpoint, ::testing::EndsWith("/api/runtime/open-rtb-proxy-test"));
}

// ---- the launcher ----

TEST_F(OpenRtbTest, TheLauncherRegistersANewListenerThenStartsTheActivityOrShowsTheBanner) {
    // Used directly, without service or client, so the recorded Java calls come from the launcher
    // alone.
    Rtb::AndroidWebViewLauncher launcher;
    const std::string bid = R"({"adm":"<div/>"})";
    Android::SimulatedClasses::ClearCalls();
    launcher.OpenWebView("adcontainer.html", bid, false);
    launcher.OpenWebView("adcontainer.html", bid, true);

    const auto listeners =
        Android::SimulatedClasses::CallsTo(Android::SimulatedOpenRtbWebViews::ActivityClassName, "setAdListener");
    // Two openings must register two different listener objects; one shared listener would let
    // events of an earlier web view reach a later show.
    ASSERT_EQ(listeners.size(), 2u);
    EXPECT_NE(listeners[0].args[0].AsObject(), listeners[1].args[0].AsObject());
    EXPECT_EQ(listeners[0].args[0].AsObject()->className, "com.prellix.openrtb.AdEventListener");
    const auto starts = Android::SimulatedClasses::CallsTo("android.app.Activity", "startActivity");
    ASSERT_EQ(starts.size(), 2u);
    // Turns the extras of a started intent into "key=value" lines in the order they were put, and
    // checks the target activity on the way.
    const auto extrasOf = [](const Android::JavaCall& start) {
        std::vector<std::string> extras;
        const auto intent = std::dynamic_pointer_cast<Android::SimulatedIntent>(start.args[0].AsObject());
        EXPECT_EQ(intent->TargetClass(), "com.prellix.openrtb.WebViewActivity");
        for (const auto& [key, value] : intent->Extras()) extras.push_back(key + "=" + value.Describe());
        return extras;
    };
    // Without debug the extra is left out completely, not sent as false. The banner call further
    // down does pass the flag each time, as its last argument.
    EXPECT_THAT(extrasOf(starts[0]), ElementsAre("html_path=String \"file:///android_asset/adcontainer.html\"",
                                                 "bid=String \"" + bid + "\""));
    EXPECT_THAT(extrasOf(starts[1]), ElementsAre("html_path=String \"file:///android_asset/adcontainer.html\"",
                                                 "bid=String \"" + bid + "\"", "debug=boolean true"));
    // The listener set before the start; every handle released.
    const auto calls = Android::SimulatedClasses::Calls();
    // Gives the position of the first call with that name. A name that was never called gives the
    // length of the list, so a missing setAdListener fails the comparison as well.
    const auto at = [&](const std::string& member) {
        return std::find_if(calls.begin(), calls.end(), [&](const auto& call) { return call.member == member; }) -
               calls.begin();
    };
    // The order matters: a listener set after the start could miss the first events of the
    // activity.
    EXPECT_LT(at("setAdListener"), at("startActivity"));

    Android::SimulatedClasses::ClearCalls();
    // The number of open Java handles before the banner calls. A handle that showing, hiding or
    // destroying leaves open makes the count at the end higher.
    const int handles = Android::JavaObject::LiveHandles();
    launcher.ShowBanner("bannercontainer.html", bid, 320, 50, false);
    launcher.HideBanner();
    launcher.DestroyBanner();
    // The listener is a new object for each call, so a fixed text stands in for it. For the other
    // calls the class name and the dot after it are cut off, leaving the member and its arguments.
    std::vector<std::string> banner;
    for (const auto& call : Android::SimulatedClasses::CallsTo(Android::SimulatedOpenRtbWebViews::BannerClassName))
        banner.push_back(call.member == "setAdListener" ? "setAdListener(listener)"
                                                        : call.ToString().substr(call.className.size() + 1));
    EXPECT_THAT(banner, ElementsAre("setAdListener(listener)",
                                    "showBanner(String \"file:///android_asset/bannercontainer.html\", String \"" +
                                        bid + "\", int 320, int 50, boolean false)",
                                    "hideBanner()", "destroyBanner()"));
    EXPECT_EQ(Android::JavaObject::LiveHandles(), handles);

    // A bridge failure reaches the caller.
    Android::SimulatedOpenRtbWebViews::SetFailure(Android::SimulatedOpenRtbWebViews::BannerClassName, "showBanner",
                                                  "no view");
    EXPECT_THROW(launcher.ShowBanner("bannercontainer.html", bid, 320, 50, false), Android::JavaException);
}

// Checks the exact text that crosses over to Java, including the order of the members and the
// nulls for members the response did not have.
TEST_F(OpenRtbTest, TheDisplayedBidIsTheWinnerAsOneFlatObjectOfThirteenFields) {
    StartProxy();
    Core::SetServices({service_});
    service_->RegisterClient("bidding_interstitial", "brightfin");
    proxy_.Answer(200, BidResponseWith(OneBid()));
    // The null callback is allowed: the answer is still kept by the client, and DisplayAd works
    // from there. The kind of the request does not matter to the unit, so a banner request serves
    // here.
    service_->StartAuction("bidding_interstitial", Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0, "", 0),
                           nullptr);
    AwaitAnswers(1);
    Android::SimulatedClasses::ClearCalls();
    service_->DisplayAd("bidding_interstitial");
    const auto starts = Android::SimulatedClasses::CallsTo("android.app.Activity", "startActivity");
    ASSERT_EQ(starts.size(), 1u);
    const auto intent = std::dynamic_pointer_cast<Android::SimulatedIntent>(starts[0].args[0].AsObject());
    // Extra 0 is the page and extra 1 is the bid. The macros are still unfilled in this JSON
    // although "price" is 1.5: the filled URLs go to the bidding callback, not to the web view.
    EXPECT_EQ(
        intent->Extras().at(1).second.AsString(),
        R"({"adm":"<div>ad</div>","nurl":"https://win.example/n?p=${AUCTION_PRICE}","burl":"https://bill.example/${AUCTION_PRICE}",)"
        R"("lurl":null,"adomain":"brand.example","cat":null,"cid":null,"crid":"c1","h":50,"w":320,"id":"b1","impid":"1","price":1.5})");
}

// ---- providers ----

// A provider on a controller, the client on the proxy, the web views scripted.
class OpenRtbProviderTest : public OpenRtbTest {
protected:
    // The base setup runs first, then the proxy and its configuration, and only then the services,
    // so a provider made by a test finds all of them in place.
    void SetUp() override {
        OpenRtbTest::SetUp();
        StartProxy();
        Core::SetServices({service_, ads_});
        // Writes each impression as one line: mediation, network, format, unit, placement,
        // revenue. std::to_string prints six decimals, so 2.5 per thousand reads "0.002500".
        ads_->AdImpression().Add([this](const Ads::IAdImpressionInfo& info) {
            impressions_.push_back(info.Mediation() + " " + info.AdNetwork() + " " + info.AdFormat() + " " +
                                   info.AdUnitId() + " " + info.Placement() + " " + std::to_string(info.Revenue()));
        });
        Vantorin::CoreModuleInfo::ResetForTests();
    }
    // The controllers are stopped while services and engine state still exist, and before the base
    // class resets them. Only some tests create one, hence the checks for null.
    void TearDown() override {
        if (rewardedController_) rewardedController_->Deinitialize();
        if (interstitialController_) interstitialController_->Deinitialize();
        Vantorin::CoreModuleInfo::ResetForTests();
        OpenRtbTest::TearDown();
    }
    template <class P>
    std::shared_ptr<P> Made() {
        // Returns a provider that is ready to prepare. A test that gives it to a fixture
        // controller leaves the clean-up to TearDown; the others call Deinitialize on it
        // themselves.
        auto provider = std::make_shared<P>();
        provider->Initialize();
        return provider;
    }

    std::vector<std::string> impressions_;
    std::shared_ptr<Ads::Rewarded::RewardedController> rewardedController_;
    std::shared_ptr<Ads::InterstitialController> interstitialController_;
};

// Follows one rewarded ad through all its stages: prepare, auction, ready, show, web view events,
// result. State is checked between the stages because a wrong order would still give the same end
// result.
TEST_F(OpenRtbProviderTest, ARewardedAdIsOneAuctionThenAWebViewWhoseEventsFinishTheShow) {
    auto provider = Made<Rtb::BiddingRewardedAdProvider>();
    rewardedController_ = std::make_shared<Ads::Rewarded::RewardedController>();
    rewardedController_->Initialize({provider},
                                    std::make_shared<Ads::Selectors::FirstReadySelector<Ads::IRewardedAdResult>>());
    std::vector<std::string> seen;
    // Notes what the provider says at the moment of the event. The first entry has to show it
    // ready and with its revenue, so a handler may rely on both when Ready is raised.
    rewardedController_->Ready().Add([&] {
        seen.push_back("Ready " + std::to_string(provider->IsReady()) + " " +
                       std::to_string(provider->ExpectedRevenue()));
    });

    proxy_.Answer(200, BidResponseWith(OneBid(2.5f)));
    rewardedController_->Prepare("default");
    host_.Step();
    // A second Prepare while the first one is still under way. It must join the running auction,
    // which the single request body below confirms.
    provider->Prepare("default");
    EXPECT_EQ(provider->State(), AdState::Preparing);
    AwaitAnswers(1);
    EXPECT_EQ(proxy_.Bodies().size(), 1u);
    EXPECT_TRUE(provider->IsReady());
    // OpenRTB prices are per thousand impressions, so a bid of 2.5 is worth 0.0025 for the one
    // impression.
    EXPECT_DOUBLE_EQ(provider->ExpectedRevenue(), 2.5f / 1000.0f);

    std::optional<bool> success, rewarded;
    rewardedController_->Show(
        [&](const Ads::IRewardedAdResult& result) {
            success = result.WasSuccess();
            rewarded = result.WasRewarded();
        },
        "level_end");
    host_.Step(2);
    // The web view's events name no unit, so the listener remembers which one is on screen. The
    // name is set by the show and is empty again after the close, as checked at the end.
    EXPECT_EQ(Rtb::FullscreenAdListener::ActiveAdUnit(), "bidding_rewarded");
    ASSERT_EQ(Android::SimulatedClasses::CallsTo("android.app.Activity", "startActivity").size(), 1u);
    // "shown" counts the impression, "reward_earned" grants the reward, and "close" ends the show
    // and brings the result.
    for (const char* type : {"shown", "reward_earned", "close"})
        Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, type);
    Deliver();
    EXPECT_EQ(success, true);
    EXPECT_EQ(rewarded, true);
    EXPECT_THAT(impressions_,
                ElementsAre("AlMAX brightfin rewarded_video openrtb level_end " + std::to_string(2.5f / 1000.0f)));
    EXPECT_EQ(provider->State(), AdState::Finished);
    EXPECT_FALSE(provider->IsReady());
    EXPECT_TRUE(log_.Contains("Open RTB video ad completed."));
    EXPECT_EQ(Rtb::FullscreenAdListener::ActiveAdUnit(), "");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "Ready 1 " + std::to_string(2.5f / 1000.0f));
}

// The impression names the mediation after the installed modules. With the module list replaced
// the name is "LevelPlay", where the test above sees "AlMAX".
TEST_F(OpenRtbProviderTest, TheMediationNameFollowsTheInstalledModules) {
    Engine::Testing::TempFolder resources{"sdk-openrtb-modules"};
    // Remembered so that the last lines can put it back; the resource root is shared by all tests
    // in the process.
    const auto shipped = Engine::Storage::Resources::Root();
    resources.Write(
        "Core/CoreModuleVersions.json",
        R"([{"id": "ironsource", "version": "8.0.0", "displayName": "LevelPlay", "subscriptionStream": "public"}])");
    Engine::Storage::Resources::SetRoot(resources.path());
    // Comes after the new root is set, so that the module list is read again from the temporary
    // folder and not taken from an earlier read.
    Vantorin::CoreModuleInfo::ResetForTests();
    auto provider = Made<Rtb::BiddingInterstitialAdProvider>();
    proxy_.Answer(200, BidResponseWith(OneBid()));
    provider->Prepare("default");
    AwaitAnswers(1);
    provider->Show("menu");
    // No "close" is sent: the impression is already counted once the ad is on screen.
    Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, "shown");
    Deliver();
    EXPECT_THAT(impressions_, ElementsAre(HasSubstr("LevelPlay brightfin interstitial openrtb menu")));
    Engine::Storage::Resources::SetRoot(shipped);
    provider->Deinitialize();
}

TEST_F(OpenRtbProviderTest, BlockedAutoplayFailsTheShowAndEventsOfOtherUnitsOrClosedViewsAreIgnored) {
    // Not ready: fails at once.
    auto idle = Made<Rtb::BiddingInterstitialAdProvider>();
    // No Prepare came before, so the show fails within the call itself, without any frame or web
    // view event.
    idle->Show("x");
    EXPECT_EQ(idle->State(), AdState::ShowFailed);
    EXPECT_EQ(idle->CurrentResult()->ErrorDescription(), "Interstitial ad was not ready");
    idle->Deinitialize();

    auto interstitial = Made<Rtb::BiddingInterstitialAdProvider>();
    auto rewarded = Made<Rtb::BiddingRewardedAdProvider>();
    // Both units get the same answer, one after the other. The argument of AwaitAnswers is a
    // running total, so the second wait asks for 2.
    proxy_.Answer(200, BidResponseWith(OneBid()));
    interstitial->Prepare("default");
    AwaitAnswers(1);
    rewarded->Prepare("default");
    AwaitAnswers(2);

    interstitial->Show("x");
    // Both providers are ready and listen to the same activity class. The event must move just the
    // unit that started the show.
    Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, "shown");
    Deliver();
    EXPECT_EQ(interstitial->State(), AdState::Showing);
    EXPECT_EQ(rewarded->State(), AdState::Ready);  // the other unit's event
    // The block is reported after "shown", so a show that has already begun can still fail. The
    // fill is used up by then, and the provider is no longer ready.
    Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, "autoplay_blocked");
    Deliver();
    EXPECT_EQ(interstitial->State(), AdState::ShowFailed);
    EXPECT_EQ(interstitial->CurrentResult()->ErrorDescription(), "Autoplay blocked");
    EXPECT_FALSE(interstitial->CurrentResult()->WasSuccess());
    EXPECT_FALSE(interstitial->IsReady());
    // A late "close" must not turn the failed show into a finished one.
    Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, "close");
    Deliver();
    EXPECT_EQ(interstitial->State(), AdState::ShowFailed);
    // The impression from "shown" remains counted, although the show failed afterwards.
    EXPECT_EQ(impressions_.size(), 1u);

    // A bid floor reaches the next request.
    rewarded->SetBidFloor(Engine::Decimal::Parse("0.5"), "");
    // The unit was already ready, and preparing it still sends a third request, because a new
    // floor takes effect only in a new auction. The empty currency is sent as USD.
    rewarded->Prepare("default");
    AwaitAnswers(3);
    EXPECT_THAT(proxy_.Bodies().back(), HasSubstr(R"("bidfloor":0.5,"bidfloorcur":"USD")"));
    interstitial->Deinitialize();
    rewarded->Deinitialize();
}

// The rule under test is one impression per fill, not per call of Show. What is shown again is the
// bid last handed to the display, even if a newer one has been won since.
TEST_F(OpenRtbProviderTest, ABannerCountsAnImpressionPerFillAndShowsAgainWhatWasOnScreen) {
    auto banner = Made<Rtb::BiddingBannerAdProvider>();
    // Wins a bid with the given price and id. The id replaces the four characters "b1" including
    // their quotes, so the tests below can tell from the displayed JSON which fill is on screen.
    const auto fill = [&](float price, const std::string& id) {
        std::string bid = OneBid(price);
        bid.replace(bid.find("\"b1\""), 4, "\"" + id + "\"");
        proxy_.Answer(200, BidResponseWith(bid));
        banner->Prepare("default");
        AwaitAnswers(proxy_.Bodies().size() + 1);
    };
    // The bid JSON of the latest showBanner call, which is its second argument after the page, or
    // an empty string when no banner was shown.
    const auto shownBid = [] {
        const auto shows =
            Android::SimulatedClasses::CallsTo(Android::SimulatedOpenRtbWebViews::BannerClassName, "showBanner");
        return shows.empty() ? std::string() : shows.back().args[1].AsString();
    };

    fill(1.0f, "A");
    EXPECT_EQ(banner->State(), AdState::Ready);
    banner->Show("default");
    // Showing uses up the fill: the provider is no longer ready although its banner is on screen.
    EXPECT_FALSE(banner->IsReady());
    Event(Android::SimulatedOpenRtbWebViews::BannerClassName, "shown");
    Deliver();
    EXPECT_EQ(impressions_.size(), 1u);
    EXPECT_THAT(shownBid(), HasSubstr(R"("id":"A")"));

    banner->Hide();
    EXPECT_EQ(banner->State(), AdState::Hidden);
    // No new auction took place, so this shows the same bid once more, and the number of
    // impressions stays at 1 in spite of another "shown" event.
    banner->Show("default");
    Event(Android::SimulatedOpenRtbWebViews::BannerClassName, "shown");
    Deliver();
    EXPECT_EQ(impressions_.size(), 1u);

    fill(2.0f, "B");
    // A new fill, so its "shown" event does count, with the new price: 2.0 / 1000.
    banner->Show("default");
    Event(Android::SimulatedOpenRtbWebViews::BannerClassName, "shown");
    Deliver();
    ASSERT_EQ(impressions_.size(), 2u);
    EXPECT_THAT(impressions_[1], HasSubstr(std::to_string(2.0f / 1000.0f)));

    // A newer fill never shown, then a no-fill: showing again shows what was on screen, at its revenue.
    fill(3.0f, "C");
    // Status 204 means no bid, so preparing fails. The fill "C" before it was won but never handed
    // to the display.
    proxy_.Answer(204, "");
    banner->Prepare("default");
    AwaitAnswers(proxy_.Bodies().size() + 1);
    EXPECT_EQ(banner->State(), AdState::PrepareFailed);
    banner->Show("default");
    // "B" was the last bid on screen, so "B" comes back and not the newer "C". The revenue has to
    // match what is shown, hence 0.002 and not 0.003.
    EXPECT_THAT(shownBid(), HasSubstr(R"("id":"B")"));
    EXPECT_DOUBLE_EQ(banner->ExpectedRevenue(), 2.0f / 1000.0f);

    // A banner that could not be rendered is destroyed and forgotten. The next Show therefore has
    // nothing to repeat and fails as not ready, where after a mere no-fill it could still fall
    // back to the old bid.
    Event(Android::SimulatedOpenRtbWebViews::BannerClassName, "render_failed", "");
    Deliver();
    EXPECT_EQ(banner->State(), AdState::ShowFailed);
    EXPECT_EQ(banner->CurrentResult()->ErrorDescription(), "Banner render failed");
    EXPECT_FALSE(banner->HasActiveBannerContent());
    EXPECT_EQ(
        Android::SimulatedClasses::CallsTo(Android::SimulatedOpenRtbWebViews::BannerClassName, "destroyBanner").size(),
        1u);
    banner->Show("default");
    EXPECT_EQ(banner->CurrentResult()->ErrorDescription(), "Banner was not ready");
    banner->Deinitialize();
}

// ---- stopping while waiting ----

// An identifier service whose platform never answers by itself.
class SilentAdvertisingIdService : public Vantorin::AdvertisingId::AdvertisingIdService {
public:
    // Counts how often the platform was asked. As no answer is ever delivered, everything that
    // waits for the identifier stays waiting until it is cancelled.
    int asks = 0;

protected:
    void FetchAdvertisingIdInfo() override { ++asks; }
};

// Stops the SDK at its most awkward moment, with the identifier and two auctions still open, and
// checks through weak pointers that no wait keeps its object alive.
TEST_F(OpenRtbProviderTest, StoppingWhileTheIdentifierAndTheAuctionsWaitFreesEverythingAndReachesNoProvider) {
    auto identifiers = std::make_shared<SilentAdvertisingIdService>();
    identifiers->Initialize();
    service_->Initialize();
    Core::SetServices({service_, ads_, identifiers});
    // Held before the first Prepare, so neither auction can finish before the stop.
    proxy_.Hold();
    proxy_.Answer(200, BidResponseWith(OneBid()));
    auto kept = Made<Rtb::BiddingInterstitialAdProvider>();
    auto dropped = Made<Rtb::BiddingRewardedAdProvider>();
    EXPECT_EQ(identifiers->asks, 1);  // the second joins the first request
    // The auctions go out even though the identifier never arrives: both bodies reach the proxy
    // below.
    kept->Prepare("default");
    dropped->Prepare("default");
    // No frames are needed here: the exchange runs on a real thread, so the test simply sleeps
    // until both requests have arrived.
    for (int i = 0; i < 50000 && proxy_.Bodies().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(proxy_.Bodies().size(), 2u);
    std::shared_ptr<Rtb::IBiddingClient> client;
    ASSERT_TRUE(service_->TryGetClient("bidding_interstitial", client));
    // A weak pointer, with the strong one given up right after, since the test's own reference
    // would otherwise keep the client alive and hide whether the service let it go.
    const std::weak_ptr<Rtb::IBiddingClient> weakClient = client;
    client.reset();

    // A provider let go while both its waits are open is gone at once.
    const std::weak_ptr<Rtb::BiddingRewardedAdProvider> weakDropped = dropped;
    // Deinitialize alone would not prove much; that the object is gone after the last outside
    // reference shows that neither the identifier's wait nor the auction's callback owns it.
    dropped->Deinitialize();
    dropped.reset();
    EXPECT_TRUE(weakDropped.expired());

    // The stop, in the SDK's order: bidding lets its clients go, which aborts their auctions, then the
    // identifier service cancels its request.
    service_->Deinitialize();
    EXPECT_TRUE(weakClient.expired());
    identifiers->Deinitialize();
    host_.Step(2);

    // Answers that come after the stop reach nobody.
    proxy_.Release();
    // First waits until both handlers have given their answers; the frames after it, spread over
    // at least 200 milliseconds, give those answers time to arrive and be dispatched if anything
    // still listened.
    for (int i = 0; i < 50000 && proxy_.Answered() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    for (int i = 0; i < 200; ++i) {
        host_.Step(1, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Still preparing, neither ready nor failed: an auction cut off by the stop reports nothing to
    // its provider.
    EXPECT_EQ(kept->State(), AdState::Preparing);
    EXPECT_FALSE(kept->IsReady());

    // The identifier was never answered; nothing that waited for it keeps the service alive once the SDK
    // lets it go.
    const std::weak_ptr<SilentAdvertisingIdService> weakIdentifiers = identifiers;
    // Core holds a reference of its own, so the service list has to be replaced before the local
    // pointer is dropped; otherwise the weak pointer could not expire.
    Core::SetServices({service_, ads_});
    identifiers.reset();
    host_.Step(2);
    EXPECT_TRUE(weakIdentifiers.expired());
    kept->Deinitialize();
}

// ---- in the ads service ----

// The interstitial unit's discovery with a mediation source, and a pattern that asks for bidding.
class MaxStandIn
    : public Ads::Testing::ScriptedMediationProvider<Ads::IInterstitialAdResult, Ads::InterstitialAdResult> {};
class MaxSource : public Ads::IMediationProviderSource {
public:
    // Names a provider for interstitial results only. Null for other result types means that this
    // source has no mediation provider for them.
    const Engine::TypeInfo* GetProviderType(const Engine::TypeInfo* adResultType) override {
        return adResultType == Ads::TypeOf<Ads::IInterstitialAdResult>() ? Ads::TypeOf<MaxStandIn>() : nullptr;
    }
};

// The registered names differ from the C++ names on purpose: the configuration finds the source by
// its registered name, and the provider list below shows the registered class name. The registry
// is one instance for the whole process, so the types stay known after the test.
void RegisterMaxStandIn() {
    Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.Tests.OpenRtb", [](Engine::TypeRegistry::Unit& unit) {
            unit.Class<MaxStandIn>("Vantorin.Advertisements.Tests.AlMaxInterstitialAdProvider")
                .Base<Ads::StateEventBase>()
                .Implements<Ads::IAdUnitProvider<Ads::IInterstitialAdResult>, Ads::IMediationProvider>();
            unit.Class<MaxSource>("Vantorin.Advertisements.Tests.AlMaxProviderSource")
                .Implements<Ads::IMediationProviderSource>();
        });
}

TEST_F(OpenRtbProviderTest,
       TheInterstitialUnitHoldsTheMediationAndTheBiddingProviderAndABiddingPatternShowsThroughTheWebView) {
    RegisterMaxStandIn();
    // One JSON member without outer braces, so that both configurations in this test can include
    // it beside their own nodes.
    const std::string proxyPartner =
        R"("OpenRtbConfigNode": {"partners": [{"id": "brightfin", "endpoint": ")" + server_.Url("/rtb") + R"("}]})";
    // The source is given by its full registered name. Automatic preparing is off, so the unit
    // sends no request of its own while its providers are being listed.
    environment_.UseConfiguration(
        "{" + proxyPartner +
        R"(, "AdvertisementsConfigNode": {"mediationProviderSource": "Vantorin.Advertisements.Tests.AlMaxProviderSource",
        "adUnitConfigs": [{"adUnitResultType": "IInterstitialAdResult", "autoPrepare": false}]}})");
    auto unit = std::make_shared<Ads::InterstitialController>();
    auto adsService = std::make_shared<Ads::AdvertisementsService>();
    Core::SetServices({service_, adsService});
    // Called without arguments, so the unit collects its providers through the type registry. The
    // second half of the test hands its provider over directly.
    unit->Initialize();
    std::vector<std::string> names;
    for (const auto& provider : unit->Providers()) names.push_back(Ads::ClassNameOf(provider.get()));
    // The order in which the providers are found is not part of the rule, so it is not checked.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("AlMaxInterstitialAdProvider", "BiddingInterstitialAdProvider"));
    unit->Deinitialize();

    // Pattern "b" with remote loading off: the bidding provider serves the show.
    environment_.UseConfiguration("{" + proxyPartner +
                                  R"(, "PatternSelectorConfigNode": {"loadRemoteSelectorConfiguration": false,
        "selectorConfigManual": {"defaultPattern": "b", "timeoutMs": 45000, "useOpenRtbInNoFill": true}},
        "AdvertisementsConfigNode": {"adUnitConfigs": [{"adUnitResultType": "IInterstitialAdResult", "autoPrepare": false}]}})");
    // Back to the scripted ads service, whose impression event the fixture listens to; the real
    // one was needed only for the discovery above.
    Core::SetServices({service_, ads_});
    // Stored in the fixture, so that TearDown stops it even if a check below ends the test early.
    interstitialController_ = std::make_shared<Ads::InterstitialController>();
    interstitialController_->Initialize(
        {Made<Rtb::BiddingInterstitialAdProvider>()},
        std::make_shared<Ads::Selectors::PatternSelector<Ads::IInterstitialAdResult>>());
    proxy_.Answer(200, BidResponseWith(OneBid()));
    std::optional<bool> success;
    // Nothing was prepared before, so the show itself has to start the auction, wait for the fill
    // and then open the web view.
    interstitialController_->Show([&](const Ads::IInterstitialAdResult& result) { success = result.WasSuccess(); },
                                  "default");
    AwaitAnswers(1);
    EXPECT_THAT(proxy_.Bodies().back(), HasSubstr(R"("tagid":"bidding_interstitial")"));
    // Gives the controller a few more frames to go from the finished auction to the started
    // activity.
    host_.Step(3);
    ASSERT_EQ(Android::SimulatedClasses::CallsTo("android.app.Activity", "startActivity").size(), 1u);
    for (const char* type : {"shown", "close"}) Event(Android::SimulatedOpenRtbWebViews::ActivityClassName, type);
    Deliver();
    EXPECT_EQ(success, true);
    EXPECT_EQ(impressions_.size(), 1u);
}

// ---- tester panel ----

// The panel's lines for the service as it stands, and the factory that holds its buttons.
std::vector<std::string> PanelLines(Vantorin::TesterGUI::RecordingElementFactory& factory) {
    // The panel is gone when this returns, yet the buttons in the caller's factory still work,
    // because they hold the request and the response themselves and nothing of the panel.
    Rtb::OpenRtbTesterGUIFoldout panel;
    panel.FillContent(factory);
    return factory.Lines();
}

// Clicks the first button with exactly this text and skips all other elements. A missing button
// fails the test by name instead of passing unnoticed.
void PressButton(Vantorin::TesterGUI::RecordingElementFactory& factory, const std::string& text) {
    for (const auto& element : factory.elements)
        if (auto* button = dynamic_cast<Engine::UI::ButtonElement*>(element.get()); button && button->text == text) {
            Engine::UI::PanelInput::Click(*button);
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

TEST_F(OpenRtbTest, TheTesterPanelShowsEachUnitsNewestRequestWithTheResponseItStillHoldsAndCopiesThemAsSent) {
    StartProxy();
    Core::SetServices({service_});
    {
        Vantorin::TesterGUI::RecordingElementFactory factory;
        // No unit has a client at this point, so the sections end at the client lookup. The second
        // check below gets one step further: clients exist, but no request has been recorded.
        EXPECT_TRUE(PanelLines(factory).empty()) << "no section before the first auction";
    }
    // The interstitial unit gets no client, and so the expected lines go straight from the
    // rewarded section to the banner section.
    service_->RegisterClient("bidding_banner", "brightfin");
    service_->RegisterClient("bidding_rewarded", "brightfin");
    {
        Vantorin::TesterGUI::RecordingElementFactory factory;
        EXPECT_TRUE(PanelLines(factory).empty()) << "clients without a request";
    }
    // Waits for each auction to finish before returning, so the panel is filled from settled
    // clients and the last body at the proxy belongs to this call.
    const auto auction = [&](const std::string& unit, std::shared_ptr<Rtb::BidRequest> request,
                             const std::string& answer, int status) {
        proxy_.Answer(status, answer);
        const std::size_t before = proxy_.Bodies().size();
        service_->StartAuction(unit, std::move(request), [](const Rtb::BiddingResult&) {});
        AwaitAnswers(before + 1);
    };
    auction("bidding_rewarded",
            Rtb::FullscreenBidRequestFactory::Create(RequestId, Ifa, true, "bidding_rewarded", 0.5f, "USD", 0,
                                                     "rewarded", true),
            BidResponseWith(OneBid(2.25f, 480, 320)), 200);
    auction("bidding_banner", Rtb::BannerBidRequestFactory::Create(RequestId, Ifa, true, 0.0f, "", 0),
            BidResponseWith(OneBid(1.5f, 320, 50)), 200);
    // A no-fill after the fill: the newest request beside the older response.
    auction("bidding_banner", Rtb::BannerBidRequestFactory::Create("second", Ifa, true, 0.75f, "", 0), "", 204);
    // Taken from the proxy and not from the client, so the copy button is measured against what
    // was really sent.
    const std::string sentBanner = proxy_.Bodies().back();

    Vantorin::TesterGUI::RecordingElementFactory factory;
    const auto lines = PanelLines(factory);
    // This pointer keeps the request alive after the client has moved on, which the last check
    // needs: a later auction replaces the client's own reference.
    const auto rewarded = service_->GetClient("bidding_rewarded")->LastRequest();
    const auto& video = *rewarded->imp->front()->video;
    // The banner section mixes two auctions: the floor of 0.75 comes from the request that got no
    // bid, the bid of 1.5 from the fill before it. Sizes are listed width first for the request,
    // but height first for the bid.
    const std::vector<std::string> expected{"Label: Rewarded",
                                            "Value: ID = 1",
                                            "Value: Bid Floor = 0.5",
                                            "Value: Video width = " + std::to_string(video.w),
                                            "Value: Video height = " + std::to_string(video.h),
                                            "Button: Copy rewarded request body",
                                            "Value: Bid = 2.25",
                                            "Value: Ad ID = b1",
                                            "Value: Height = 320",
                                            "Value: Width = 480",
                                            "Button: Copy rewarded response body",
                                            "Label: Banner",
                                            "Value: ID = 1",
                                            "Value: Bid Floor = 0.75",
                                            "Value: Banner width = 320",
                                            "Value: Banner height = 50",
                                            "Button: Copy banner request body",
                                            "Value: Bid = 1.5",
                                            "Value: Ad ID = b1",
                                            "Value: Height = 50",
                                            "Value: Width = 320",
                                            "Button: Copy banner response body"};
    EXPECT_EQ(lines, expected);

    PressButton(factory, "Copy banner request body");
    EXPECT_EQ(Engine::Clipboard::GetText(), sentBanner);
    PressButton(factory, "Copy rewarded response body");
    EXPECT_EQ(Engine::Clipboard::GetText(),
              Vantorin::Json::SerializeToString(*service_->GetClient("bidding_rewarded")->LastResponse()));

    // The buttons copy what the panel was filled with, not a later auction's.
    auction("bidding_rewarded",
            Rtb::FullscreenBidRequestFactory::Create("third", Ifa, true, "bidding_rewarded", 0.9f, "USD", 0, "rewarded",
                                                     true),
            "", 204);
    // The button was made before the "third" request, so it must still give the JSON of the
    // earlier one, held by the pointer taken above.
    PressButton(factory, "Copy rewarded request body");
    EXPECT_EQ(Engine::Clipboard::GetText(), Vantorin::Json::SerializeToString(*rewarded));
}

}  // namespace OpenRtbTests
