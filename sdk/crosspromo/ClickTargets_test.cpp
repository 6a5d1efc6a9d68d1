// Click targets against a local server with redirects off and a closed port, on the simulated Android
// store opener: store links, the redirect walk and its replay cache, the order in which the Android
// target opens things; and the installed-app filter over the simulated package manager.
#include "platform/android/AndroidBridge.h"
#include "platform/android/HouseAdClasses.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/Application.h"
#include "platform/core/SystemBrowser.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/AdFilterAndroid.h"
#include "sdk/crosspromo/AndroidStore.h"
#include "sdk/crosspromo/ClickTargetAndroid.h"
#include "sdk/crosspromo/ClickTargetWeb.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/ScriptedAdInfo.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace CrossPromoClickTargetTests {

using namespace std::chrono_literals;
using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Android::SimulatedHouseAds;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::Testing::ScriptedAdInfo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The link that AndroidStore builds for com.vantorin.harbourrun is the same text, so the tests
// tell a page found by redirects from a built link by the method: OpenDeeplinkWithIntent for the
// first, Open for the second.
constexpr const char* StorePage = "https://play.google.com/store/apps/details?id=com.vantorin.harbourrun";
constexpr const char* OwnPackage = "com.vantorin.tollmere";

// What the store opener was asked, one text per opening.
std::vector<std::string> Openings() {
    std::vector<std::string> texts;
    // The vendor and its space are left out when empty, as in "OpenAppDirectly
    // com.vantorin.harbourrun". The overlay flag and own package follow for OpenDeeplinkWithIntent
    // alone, so the texts of other methods cannot show those two values.
    for (const auto& o : SimulatedHouseAds::StoreOpenings())
        texts.push_back(o.method + " " + (o.vendorBundleId.empty() ? "" : o.vendorBundleId + " ") + o.target +
                        (o.method == "OpenDeeplinkWithIntent"
                             ? std::string(o.overlayMode ? " true " : " false ") + o.ownPackageName
                             : ""));
    return texts;
}

// GoogleTest builds a new fixture for each test, so the hit counts and both targets are new. The
// core services, simulated classes and browser record are reached through static calls and outlive
// a test, so they are reset on both sides.
class CrossPromoClickTargetTest : public ::testing::Test {
protected:
    CrossPromoClickTargetTest() {
        RegisterCrossPromoTypes();
        Vantorin::Core::ResetForTests();
        Engine::Android::SimulatedClasses::Reset();
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_});
        Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
        Engine::Application::SetIdentifier(OwnPackage);
        Engine::SystemBrowser::ClearRecord();
        // One pattern takes every GET, so even an unexpected path is counted. It is registered
        // before Start, and the handler runs on a server thread, not on the test's.
        server_.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) { Answer(request, response); });
        server_.Start();
    }
    ~CrossPromoClickTargetTest() override {
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        Engine::Android::SimulatedClasses::Reset();
        Engine::SystemBrowser::ClearRecord();
        // Runs in the destructor's body, before the members are destroyed, so a handle still held
        // by android_ or web_ would count as open too.
        EXPECT_EQ(Engine::Android::JavaObject::LiveHandles(), 0) << "a bridge handle was left open";
    }

    template <class T>
    T Finish(const Engine::Task<T>& task) {
        // One host step per round moves the engine on, and the pause gives the server's thread
        // time to answer. The sleeps alone add up to 20000 times 100 microseconds, two seconds,
        // before the wait gives up.
        for (int i = 0; i < 20000 && !task.IsCompleted(); ++i) {
            host_.Step(1, 0.0f);
            std::this_thread::sleep_for(100us);
        }
        EXPECT_TRUE(task.IsCompleted());
        // A task that ran out of time is not asked for its result. T{} is false for a click, and
        // the failed expectation above keeps a test that expects false from passing by accident.
        return task.IsCompleted() ? task.Result() : T{};
    }
    // Frames until the host's replay routines have sent what they hold.
    void Settle(const ClickTarget& target) {
        // Both conditions matter: a routine may still be running with the cache already empty, or
        // requests may wait with none running. Running out of rounds reports nothing here, so the
        // caller's checks must show it.
        for (int i = 0; i < 20000 && (target.IsCacheRunning() || target.CachedClickRequests().Count() > 0); ++i) {
            host_.Step(1, 0.0f);
            std::this_thread::sleep_for(100us);
        }
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    Engine::Testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::shared_ptr<ClickTargetAndroid> android_ = std::make_shared<ClickTargetAndroid>();
    std::shared_ptr<ClickTargetWeb> web_ = std::make_shared<ClickTargetWeb>();

private:
    void Answer(const httplib::Request& request, httplib::Response& response) {
        {
            // Counted before the response is filled in, so a request whose answer has reached the
            // click is already in Hits.
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
        }
        const auto redirect = [&](int status, const std::string& location) {
            response.status = status;
            response.set_header("Location", location);
        };
        // /r1 and /r2 form a chain of two hops ending at the store page, /loop points back to
        // itself, and paths not listed here, such as /ok, answer 200.
        if (request.path == "/r1")
            redirect(302, Url("/r2"));
        else if (request.path == "/r2")
            redirect(301, StorePage);
        else if (request.path == "/temporary")
            redirect(307, StorePage);
        else if (request.path == "/relative")
            redirect(302, "/r2");
        else if (request.path == "/loop")
            redirect(302, Url("/loop"));
        else if (request.path == "/nolocation")
            response.status = 302;
        else if (request.path == "/missing")
            response.status = 404;
        else
            response.status = 200;
    }
};

TEST(CrossPromoStoreLinks, EachSupportedStoreHasItsLinkAndAnyOtherVendorIsRefused) {
    struct Case {
        const char* vendor;
        const char* utm;
        const char* link;
    };
    // A non-empty source is appended as "&utm_source=" plus the text as given, so "y z" keeps its
    // space; an empty one adds nothing to the link.
    for (const auto& c :
         {Case{"com.sec.android.app.samsungapps", "x", "samsungapps://ProductDetail/a.b&utm_source=x"},
          Case{"com.sec.android.app.samsungapps", "", "samsungapps://ProductDetail/a.b"},
          Case{"com.android.vending", "", "https://play.google.com/store/apps/details?id=a.b"},
          Case{"com.android.vending", "y z", "https://play.google.com/store/apps/details?id=a.b&utm_source=y z"},
          Case{"com.amazon.venezia", "x", "https://www.amazon.com/gp/mas/dl/android?p=a.b&utm_source=x"}}) {
        SCOPED_TRACE(std::string(c.vendor) + " / " + c.utm);
        EXPECT_EQ(AndroidStore::GetStoreLink("a.b", c.vendor, c.utm), c.link);
    }
    // The second vendor differs from a supported one in a single capital letter, so matching is
    // case-sensitive, and the empty vendor shows that there is no default store.
    for (const char* vendor : {"X", "com.Android.vending", ""}) {
        SCOPED_TRACE(vendor);
        try {
            (void)AndroidStore::GetStoreLink("a.b", vendor, "");
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Store no supported! Vendor bundle id: ") + vendor + ".");
        }
    }
    ClickTargetAndroid target;
    EXPECT_TRUE(target.MatchStoreUrl("https://play.google.com/store/apps/details?id=a"));
    EXPECT_FALSE(target.MatchStoreUrl("https://play.google.com/apps"));
    EXPECT_FALSE(ClickTargetWeb().MatchStoreUrl(StorePage));
    EXPECT_EQ(target.Priority(), 100);
    EXPECT_EQ(ClickTargetWeb().Priority(), 99);
}

TEST_F(CrossPromoClickTargetTest, TwoRedirectsToAStorePageOpenThatPageWithoutRequestingIt) {
    auto info = std::make_shared<ScriptedAdInfo>();
    // /r1 answers 302 to /r2, and /r2 answers 301 to StorePage, which MatchStoreUrl accepts, so
    // this walk ends after two requests and the next URL has its turn.
    info->clicks = {Url("/r1"), Url("/ok")};
    LogCapture log;
    EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Interstitial, info)));
    EXPECT_THAT(Openings(), ElementsAre(std::string("OpenDeeplinkWithIntent com.android.vending ") + StorePage +
                                        " false " + OwnPackage));
    EXPECT_EQ(Hits("/r1"), 1);
    EXPECT_EQ(Hits("/r2"), 1);
    // Later URLs are still fired.
    EXPECT_EQ(Hits("/ok"), 1);
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Click tracking succeeded with response code OK. Url: " + Url("/ok")));
    EXPECT_THAT(Engine::SystemBrowser::OpenedUrls(), IsEmpty());
}

TEST_F(CrossPromoClickTargetTest, WalksThatEndElsewhereYieldNoStorePage) {
    struct Case {
        const char* path;
        const char* warning;  // "" when none
        int hits;
    };
    // /temporary names StorePage in its Location, but a 307 is not followed, so the page counts as
    // not found. /loop is requested once per hop until the limit.
    for (const auto& c :
         {Case{"/temporary", "[CP] Click tracking failed with response code TemporaryRedirect. Url: ", 1},
          Case{"/missing", "[CP] Click tracking failed with response code NotFound. Url: ", 1}, Case{"/ok", "", 1},
          // Mended: a loop ends at the hop limit.
          Case{"/loop", "[CP] Click tracking stopped after 10 redirects without reaching a store page. Url: ",
               ClickTarget::MaximumRedirectHops}}) {
        SCOPED_TRACE(c.path);
        // The fixture lives through the whole loop, so openings of the previous case would
        // otherwise still be in the list compared below.
        SimulatedHouseAds::Reset();
        auto info = std::make_shared<ScriptedAdInfo>();
        info->clicks = {Url(c.path)};
        LogCapture log;
        EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Banner, info)));
        // No store page found, not installed: the store link of the game.
        EXPECT_THAT(
            Openings(),
            ElementsAre(
                "Open com.android.vending https://play.google.com/store/apps/details?id=com.vantorin.harbourrun"));
        // Counts add up over the loop, which does not disturb this check because no path appears
        // in two cases.
        EXPECT_EQ(Hits(c.path), c.hits);
        if (*c.warning) {
            EXPECT_TRUE(log.Contains(LogType::Warning, c.warning + Url(c.path)));
        }
        EXPECT_EQ(log.Count(LogType::Warning), *c.warning ? 1 : 0);
    }
}

TEST_F(CrossPromoClickTargetTest, AHopWithoutAnAnswerIsCachedAndSentAgainAfterTheNextAnswer) {
    auto info = std::make_shared<ScriptedAdInfo>();
    LogCapture log;
    // A redirect that names no target: the replay this answer starts finds nothing yet.
    info->clicks = {Url("/nolocation")};
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Cached a click tracking link: " + Url("/nolocation")));
    EXPECT_EQ(web_->CachedClickRequests().Count(), 1);

    const std::string closed = "http://127.0.0.1:" + std::to_string(Engine::Testing::UnusedLocalPort()) + "/c";
    info->clicks = {closed};
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(log.Contains(LogType::Log,
                             "[CP] Exception on httpClient.SendAsync in click tracking is likely caused by "
                             "connectivity issues. Exception: "));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Cached a click tracking link: " + closed));
    EXPECT_EQ(web_->CachedClickRequests().Count(), 2);
    // Without an answer no replay starts, so /nolocation still has its single hit.
    EXPECT_FALSE(web_->IsCacheRunning());
    EXPECT_EQ(Hits("/nolocation"), 1);

    // A relative Location is not resolved: that hop fails and is what gets cached.
    info->clicks = {Url("/relative")};
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Cached a click tracking link: /r2"));
    info->clicks = {Url("/ok")};
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Banner, info)));
    // Replays run apart from the click, so the click's task can complete while cached requests are
    // still waiting to go out.
    Settle(*web_);
    // One hit from the first click and one from its replay. The repeated 302 without a target does
    // not put the request back in the cache.
    EXPECT_EQ(Hits("/nolocation"), 2);
    // The server does have a /r2, so zero hits shows that the bare path was not completed with the
    // host, either at first or in the replay.
    EXPECT_EQ(Hits("/r2"), 0);
    // The closed port and the bare /r2 cannot be answered, yet the count reaches 0: a request
    // whose replay fails does not stay in the cache for good.
    EXPECT_EQ(web_->CachedClickRequests().Count(), 0);
    EXPECT_FALSE(web_->IsCacheRunning());
}

TEST_F(CrossPromoClickTargetTest, TheAndroidTargetOpensExactlyOneThingInItsOrder) {
    struct Case {
        const char* name;
        std::function<void(ScriptedAdInfo&)> set;
        std::vector<std::string> browser;
        std::vector<std::string> store;
    };
    // Cases follow the order of precedence. The first three also set a lower-ranked choice, which
    // must lose: the first has a deeplink, a direct link and a redirect to the store page, and
    // only the deeplink may open.
    const std::vector<Case> cases = {
        {"deeplink first",
         [&](ScriptedAdInfo& i) {
             i.deeplink = "game://x";
             i.directClickLink = "https://direct";
             i.clicks = {Url("/r1")};
         },
         {"game://x"},
         {}},
        {"then the direct link",
         [&](ScriptedAdInfo& i) {
             i.directClickLink = "https://direct";
             i.clicks = {Url("/r1")};
         },
         {"https://direct"},
         {}},
        {"then the resolved store page",
         [&](ScriptedAdInfo& i) {
             // The page found by the walk wins over storeUrl and goes to the store opener;
             // storeUrl by itself goes to the browser, as the next case shows.
             i.clicks = {Url("/r1")};
             i.storeUrl = "https://store";
         },
         {},
         {std::string("OpenDeeplinkWithIntent com.android.vending ") + StorePage + " false " + OwnPackage}},
        {"then the store URL", [](ScriptedAdInfo& i) { i.storeUrl = "https://store"; }, {"https://store"}, {}},
        {"then the store link when not installed",
         [](ScriptedAdInfo& i) { i.vendorBundleId = "com.amazon.venezia"; },
         {},
         {"Open com.amazon.venezia https://www.amazon.com/gp/mas/dl/android?p=com.vantorin.harbourrun"}},
        {"else the installed game",
         [](ScriptedAdInfo& i) { i.isInstalled = true; },
         {},
         {"OpenAppDirectly com.vantorin.harbourrun"}},
        {"clicked before: nothing fired, the store still opens",
         [&](ScriptedAdInfo& i) {
             // Walking /r1 would find StorePage and give OpenDeeplinkWithIntent; the plain Open
             // expected here shows that the walk was skipped.
             i.alreadyClicked = true;
             i.clicks = {Url("/r1")};
         },
         {},
         {"Open com.android.vending https://play.google.com/store/apps/details?id=com.vantorin.harbourrun"}},
    };
    // The server's counts run on across cases, so the clicked-before case is checked against the
    // count left by the case before it, not against 0.
    int firedBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedHouseAds::Reset();
        Engine::SystemBrowser::ClearRecord();
        auto info = std::make_shared<ScriptedAdInfo>();
        c.set(*info);
        EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Interstitial, info)));
        EXPECT_EQ(Engine::SystemBrowser::OpenedUrls(), c.browser);
        EXPECT_EQ(Openings(), c.store);
        if (info->alreadyClicked) {
            EXPECT_EQ(Hits("/r1"), firedBefore);
        }
        firedBefore = Hits("/r1");
    }
}

TEST_F(CrossPromoClickTargetTest, OffAndroidNothingOpensAndTheClickStillSucceeds) {
    // The target exists by now, so it has to read the platform at click time, not when it is
    // built.
    Engine::Application::SetPlatform(Engine::DevicePlatform::Desktop);
    auto info = std::make_shared<ScriptedAdInfo>();
    LogCapture log;
    EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(
        log.Contains(LogType::Warning,
                     "[CP] On Android platform native store would be opened. Not supported here. Platform: Desktop"));
    EXPECT_THAT(Openings(), IsEmpty());
    EXPECT_EQ(log.Count("[CP] Opening using store details com.vantorin.harbourrun"), 1);
}

TEST_F(CrossPromoClickTargetTest, AnUnsupportedStoreOrAFailingBridgeMakeTheAndroidClickFalse) {
    auto info = std::make_shared<ScriptedAdInfo>();
    // No supported store has this vendor id, so building the link throws; the Android target
    // catches that, logs it and returns false.
    info->vendorBundleId = "X";
    info->webUrl = "https://harbourrun.example";
    LogCapture log;
    EXPECT_FALSE(Finish(android_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[CP] Could not execute target on Android due to exception: Store no supported! Vendor bundle id: X."));
    // The web target, asked next, opens the web page.
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_THAT(Engine::SystemBrowser::OpenedUrls(), ElementsAre("https://harbourrun.example"));

    SimulatedHouseAds::SetFailure(SimulatedHouseAds::StoreClassName, "OpenAppDirectly", "no launcher");
    // An installed game is launched directly, so the click gets to the failing call. The vendor is
    // still "X", but no store link is built, so the error logged is the launcher's.
    info->isInstalled = true;
    EXPECT_FALSE(Finish(android_->ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[CP] Could not execute target on Android due to exception: java.lang.RuntimeException: no launcher"));
    // A null ad also ends as false here, while the web target throws std::invalid_argument for it.
    EXPECT_FALSE(Finish(android_->ExecuteClick(AdUnit::Banner, nullptr)));
}

TEST_F(CrossPromoClickTargetTest, SplitClicksOpenTheStoreOfTheClickedGameOrOnlyRaiseClickOnTheWeb) {
    std::vector<std::string> raised;
    // Click is a static event that outlives this test, and the handler refers to the local raised,
    // so it must be removed before the function ends.
    const auto token =
        ClickTarget::Click.Add([&](std::shared_ptr<IAdInfo> info) { raised.push_back(info->BundleId()); });
    auto info = std::make_shared<ScriptedAdInfo>();
    // The built link carries the bundle id passed in, not the ad's own. In the second click the
    // page found through /r1 wins over that bundle id.
    EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Interstitial, info, "com.vantorin.other", {Url("/ok")})));
    EXPECT_TRUE(Finish(android_->ExecuteClick(AdUnit::Interstitial, info, "com.vantorin.other", {Url("/r1")})));
    EXPECT_THAT(
        Openings(),
        ElementsAre("Open com.android.vending https://play.google.com/store/apps/details?id=com.vantorin.other",
                    std::string("OpenDeeplinkWithIntent com.android.vending ") + StorePage + " false " + OwnPackage));
    EXPECT_TRUE(Finish(web_->ExecuteClick(AdUnit::Interstitial, info, "com.vantorin.other", {Url("/missing")})));
    EXPECT_EQ(Hits("/missing"), 0);
    EXPECT_EQ(raised.size(), 3u);
    ClickTarget::Click.Remove(token);
}

// ---- the installed-app filter ----

class CrossPromoAdFilterTest : public ::testing::Test {
protected:
    CrossPromoAdFilterTest() { Engine::Android::SimulatedClasses::Reset(); }
    ~CrossPromoAdFilterTest() override {
        Engine::Android::SimulatedClasses::Reset();
        EXPECT_EQ(Engine::Android::JavaObject::LiveHandles(), 0) << "a bridge handle was left open";
    }
    Engine::Testing::TestHost host_;
};

TEST_F(CrossPromoAdFilterTest, ALaunchablePackageIsInstalledAndAddedGamesCountAsInstalled) {
    Engine::Android::SimulatedDevice::SetInstalledPackages({"com.vantorin.harbourrun"});
    AdFilterAndroid filter;
    EXPECT_FALSE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.harbourrun", "com.vantorin.harbourrun")));
    EXPECT_TRUE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.other", "com.vantorin.other")));
    filter.AddToFilter(AdFilterArgs("com.vantorin.other", "7", "gaid", "idfv", "Other"));
    EXPECT_FALSE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.other", "7")));
    // Both the bundle and the numeric id must match an added game: "7" was added, so "8" still
    // counts as not installed.
    EXPECT_TRUE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.other", "8")));
    filter.AddToFilter(AdFilterArgs("com.vantorin.other", "7", {}, {}, "Again"));
    EXPECT_EQ(filter.AdditionalFilter().size(), 1u);

    LocalAdFilter local;
    EXPECT_FALSE(local.CanShowAd(AdFilterArgs("com.vantorin.harbourrun", "")));
    // This is a separate filter object: the game with id "7" was added to filter and not here, so
    // its ad can be shown.
    EXPECT_TRUE(local.CanShowAd(AdFilterArgs("com.vantorin.other", "7")));
    EXPECT_EQ(local.GetIosSchema(AdFilterArgs("a", "12")), "NewPluginManager12");
}

TEST_F(CrossPromoAdFilterTest, AFailingBridgeCallLetsTheAdBeShown) {
    Engine::Android::SimulatedDevice::SetInstalledPackages({"com.vantorin.harbourrun"});
    // The package is installed, so the true below comes from the failure: when the check cannot be
    // made, the game counts as not installed.
    Engine::Android::SimulatedDevice::SetPackageManagerFailure("not allowed");
    AdFilterAndroid filter;
    LogCapture log;
    EXPECT_TRUE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.harbourrun", "x")));
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "Caught exception in AdFilterAndroid while attempting to check if an app is installed! "
                             "Exception java.lang.SecurityException: not allowed"));
    Engine::Android::SimulatedClasses::SetAbsent(Engine::Android::PlayerClassName);
    EXPECT_TRUE(filter.IsTargetAppNotInstalled(AdFilterArgs("com.vantorin.harbourrun", "x")));
}

TEST(CrossPromoAdFilterArgs, OnlyTheBundleAndNumericIdsCountForEqualityAndHash) {
    // The two share the first two fields and differ in the other three, so equality or a hash that
    // used one of those three would fail here.
    const AdFilterArgs a("a.b", "1", "gaid-1", "idfv-1", "Harbour Run");
    const AdFilterArgs b("a.b", "1", "gaid-2", "", "Other name");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(std::hash<AdFilterArgs>()(a), std::hash<AdFilterArgs>()(b));
    EXPECT_FALSE(a == AdFilterArgs("a.b", "2"));
    EXPECT_FALSE(a == AdFilterArgs("A.b", "1"));
    // An empty bundle id gives hash 0 even with a numeric id set.
    EXPECT_EQ(AdFilterArgs("", "1").GetHashCode(), 0);
}

}  // namespace CrossPromoClickTargetTests
