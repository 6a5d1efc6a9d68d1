// The web-view house ads (interstitial, rewarded, banner) and the more-games page: what they hand the
// simulated Android web views, how the views' reports become the ads' events, tracking and flags, and
// a desktop run against a local server.
#include "platform/android/AndroidBridge.h"
#include "platform/android/HouseAdClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/core/Application.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Guid.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTesterGUIFoldout.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"
#include "platform/ui/PanelInput.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/HouseAdReports.h"
#include "sdk/crosspromo/IdleWaterfallSource.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/ScriptedAdFilter.h"
#include "sdk/crosspromo/ScriptedAdInfo.h"
#include "sdk/crosspromo/ScriptedAssetsService.h"
#include "sdk/foundation/assets/AssetsService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace WebViewAdsTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Android::JavaCall;
using Engine::Android::SimulatedClasses;
using Engine::Android::SimulatedHouseAds;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::Testing::IdleWaterfallSource;
using Vantorin::CrossPromo::Testing::ScriptedAdFilter;
using Vantorin::CrossPromo::Testing::ScriptedAdInfo;
using Vantorin::CrossPromo::Testing::ScriptedAssetsService;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using CallLog = std::shared_ptr<std::vector<std::string>>;

// ---- doubles ----

// Records each click as "click <unit> [<app> <first endpoint>]" and answers as set.
class RecordingClickTarget : public IClickTarget {
public:
    explicit RecordingClickTarget(CallLog log) : log(std::move(log)) {}
    // Both recording targets have the same priority. RecordingCrossPromoService creates no others,
    // so there is nothing for them to compete with.
    int Priority() const override { return 10; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo>) override {
        return Answer("click " + ToString(adUnit));
    }
    Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo>, std::string appId,
                                    std::vector<std::string> endpoints) override {
        // Of the endpoints only the first is written down, and "-" stands for an empty list, so an
        // entry always has the same number of parts.
        return Answer("click " + ToString(adUnit) + " " + appId + " " + (endpoints.empty() ? "-" : endpoints.front()));
    }

    CallLog log;
    // The answer of a click that does not fail. If fail is set as well, fail wins and succeed is
    // not looked at.
    bool succeed = true;
    bool fail = false;

private:
    Engine::Task<bool> Answer(std::string entry) {
        // Logged before the failure is decided, so a failing click still leaves its entry.
        log->push_back(std::move(entry));
        // The exception travels inside the returned task and is not thrown by the call, so the
        // caller meets it when it awaits the result.
        if (fail) return Engine::Tasks::FromException<bool>(std::make_exception_ptr(std::runtime_error("store broke")));
        return Engine::Tasks::FromResult(succeed);
    }
};

// Records "impress <unit> <placement>" for an ad's own impression and "impress <first endpoint>
// processed|raw" for a promoted app's.
class RecordingImpressionTarget : public IImpressionTarget {
public:
    explicit RecordingImpressionTarget(CallLog log) : log(std::move(log)) {}
    int Priority() const override { return 10; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> info) override {
        // The placement comes from the description the service passes on, which lets a test see
        // whose impression it was. A null description is written as "-".
        log->push_back("impress " + ToString(adUnit) + " " + (info ? info->PlacementIdentifier() : "-"));
        return Engine::Tasks::FromResult(true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> endpoints) override {
        // The short form counts as processed and ends in the overload below, so both forms write
        // the same kind of line.
        return ExecuteImpression(std::move(info), std::move(endpoints), true);
    }
    Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo>, std::vector<std::string> endpoints,
                                         bool processUrls) override {
        // The last word repeats the flag the caller passed. Nothing is rewritten here, so the
        // endpoint appears exactly as it was handed over.
        log->push_back("impress " + (endpoints.empty() ? std::string("-") : endpoints.front()) +
                       (processUrls ? " processed" : " raw"));
        return Engine::Tasks::FromResult(true);
    }
    CallLog log;
};

// The real service with its two target factories replaced, so clicks and impressions end in one
// shared log, in the order they happen. The targets are made together with the service and kept as
// members, so a test can change how clicks are answered while the service is running.
class RecordingCrossPromoService : public CrossPromoService {
public:
    explicit RecordingCrossPromoService(CallLog log)
        : clickTarget(std::make_shared<RecordingClickTarget>(log)),
          impressionTarget(std::make_shared<RecordingImpressionTarget>(log)) {}
    std::shared_ptr<RecordingClickTarget> clickTarget;
    std::shared_ptr<RecordingImpressionTarget> impressionTarget;

protected:
    std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets() override { return {clickTarget}; }
    std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets() override { return {impressionTarget}; }
};

void RegisterTestTypes() {
    RegisterCrossPromoTypes();
    // The configuration of both fixtures names this source as text, so its type has to be
    // registered before a service is initialised with that configuration.
    IdleWaterfallSource::RegisterType();
}

// ---- content ----

std::shared_ptr<Asset> MakeAsset(std::string remote, std::string local) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = std::move(remote);
    // An empty local path marks a file that is still to be fetched. WaitingEntry and the local
    // server test both depend on this.
    asset->LocalUri = std::move(local);
    return asset;
}

// A creative whose page and video are on the device (or lack a video, given none).
std::shared_ptr<Content> Creative(const std::string& name, std::optional<std::string> video) {
    // Without a video name the content holds a null video, not an asset with empty addresses. The
    // local paths are mere text for the simulated views; no such files are written.
    return std::make_shared<Content>(MakeAsset("https://cdn.test/" + name + ".html", "/data/cp/" + name + ".html"),
                                     video ? MakeAsset("https://cdn.test/" + *video, "/data/cp/" + *video) : nullptr);
}

// The id serves as internal id, as bundle id and as the stem of the page's file name, so one
// string is enough to recognise an entry in the URLs, the calls and the installed list. The
// default video is an mp4 file, which banner queues reject, so banner tests have to name a
// picture.
WaterfallEntry Entry(const std::string& id, const std::string& placement,
                     std::optional<std::string> video = "clip.mp4") {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.bundleId = id;
    entry.displayName = "Game " + id;
    entry.targetPlacement = placement;
    entry.impressionUrls = {"https://t.test/imp/" + id};
    entry.clickUrls = {"https://t.test/click/" + id};
    entry.contents.push_back(Creative(id, std::move(video)));
    return entry;
}

// An entry whose video is still to be fetched.
WaterfallEntry WaitingEntry(const std::string& id, const std::string& placement) {
    auto entry = Entry(id, placement);
    // Keeps the ids and URLs made by Entry and replaces its finished creative. The page has a
    // local path and the video has none, so exactly one download is outstanding.
    entry.contents = {
        std::make_shared<Content>(MakeAsset("https://cdn.test/" + id + ".html", "/data/cp/" + id + ".html"),
                                  MakeAsset("https://cdn.test/" + id + ".mp4", ""))};
    return entry;
}

// Makes the arguments of a bridge call comparable as text. Objects are all written as
// "(listener)", since they have no text of their own to compare; a test that cares which object it
// was looks at the argument itself.
std::vector<std::string> TextArgs(const JavaCall& call) {
    std::vector<std::string> texts;
    for (const auto& arg : call.args)
        texts.push_back(arg.IsNull()                                      ? "(null)"
                        : arg.Kind() == Engine::Android::JavaKind::Object ? "(listener)"
                                                                          : arg.AsString());
    return texts;
}

// ---- fixture ----

// The service with recording click and impression targets, a scripted filter and assets service, the
// web views' automatic reports off and the exception routine throwing.
class WebViewAdsRun : public ::testing::Test {
protected:
    WebViewAdsRun() {
        RegisterTestTypes();
        Vantorin::Core::ResetForTests();
        // Declares the test's own thread the main thread, on which the SDK's events are expected.
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        // The simulated Java classes, the report switch and the banner's bridge state belong to
        // the process and not to a test. They are set afresh here so that recorded calls, and the
        // first banner's Initialize call, belong to the running test.
        SimulatedClasses::Reset();
        SimulatedHouseAds::SetAutomaticReports(false);
        Banner::ResetBridgeState();
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_, assets_, service_});
        // Names the idle source registered above and asks for no downloads in advance for the two
        // fullscreen formats. The tests then hand over their entries themselves through
        // SetWaterfallsData, once the service is up.
        const std::string json =
            R"({"CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false,
            "interstitialConfiguration": {"adsDownloadedInAdvance": 0}, "rewardedConfiguration": {"adsDownloadedInAdvance": 0}}})";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        service_->Initialize();
        // Assigned after Initialize, so this filter is the one in force whatever was set there. It
        // starts with no game installed, and tests add bundle ids to it.
        service_->AdFilter = filter_;
    }
    ~WebViewAdsRun() override {
        // Taking down starts with the platform thread, where the reports come from, and goes on to
        // the services that receive them.
        Engine::Android::PlatformThread::Reset();
        service_->Deinitialize();
        hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        // Some tests switch to Android. The platform is a process-wide setting, so it is put back
        // for whatever runs next.
        Engine::Application::SetPlatform(Engine::DevicePlatform::Desktop);
        Banner::ResetBridgeState();
        SimulatedClasses::Reset();
        // Counted at the very end, when the ads held by the test body are gone and the resets have
        // run, so a remaining handle is one that nobody closed.
        EXPECT_EQ(Engine::Android::JavaObject::LiveHandles(), 0) << "a bridge handle was left open";
    }

    // Gives null when the unit's controller is of another type. Most callers use the result
    // unchecked, so the unit and the template argument have to belong together.
    template <class Controller>
    std::shared_ptr<Controller> ControllerOf(AdUnit unit) {
        return std::dynamic_pointer_cast<Controller>(service_->GetAdUnitController(unit));
    }
    void Report(const char* className, const std::string& adId, const std::string& eventId,
                const std::string& data = "") {
        // The report's direct effects can be checked as soon as this returns. Tests that need to
        // look between two frames queue the report and step the host themselves instead.
        Vantorin::CrossPromo::Testing::DeliverReport(host_, className, adId, eventId, data);
    }
    // A plain show of a fresh ad, whose listener then receives the reports.
    template <class Ad>
    std::shared_ptr<Ad> ShownAd(AdUnit unit, const std::string& placement = "default") {
        // Null when the placement has no ad ready, and then nothing is shown. A successful show
        // raises no event yet, because automatic reports are off and the test has to deliver
        // "shown" itself.
        auto ad = std::dynamic_pointer_cast<Ad>(service_->GetAd(unit, placement));
        if (ad) ad->Show();
        return ad;
    }
    // Flattens the calls into one list: the method name, then that call's arguments, call after
    // call. Two ShowBanner calls with three arguments each therefore give eight entries.
    std::vector<std::string> Calls(const char* className, const char* method) {
        std::vector<std::string> texts;
        for (const auto& call : SimulatedClasses::CallsTo(className, method)) {
            texts.push_back(method);
            for (const auto& text : TextArgs(call)) texts.push_back(text);
        }
        return texts;
    }
    // Counts raised events of an ad into `events`.
    void Count(IAd& ad) {
        // The handlers hold the fixture and not the ad, so counting an ad's events does not keep
        // the ad alive.
        ad.Shown.Add([this] { events_.push_back("shown"); });
        ad.ShowFailed.Add([this] { events_.push_back("show failed"); });
        ad.Hidden.Add([this] { events_.push_back("hidden"); });
        ad.Clicked.Add([this] { events_.push_back("clicked"); });
    }

    Engine::Testing::TestHost host_;
    // Has to stay above service_: members are initialised in the order of declaration, and the
    // service's recording targets take their share of this list when it is made.
    CallLog log_ = std::make_shared<std::vector<std::string>>();
    std::vector<std::string> events_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<ScriptedAssetsService> assets_ = std::make_shared<ScriptedAssetsService>();
    std::shared_ptr<RecordingCrossPromoService> service_ = std::make_shared<RecordingCrossPromoService>(log_);
    std::shared_ptr<ScriptedAdFilter> filter_ = std::make_shared<ScriptedAdFilter>();
};

// ---- interstitial ----

TEST_F(WebViewAdsRun, AnInterstitialComesFromThePlacementsQueueOrTheDefaultOneAndKeepsTheAskedPlacement) {
    const auto controller = ControllerOf<InterstitialController>(AdUnit::Interstitial);
    EXPECT_FALSE(service_->GetAd(AdUnit::Interstitial, "default")) << "no waterfall data yet";
    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default")});

    LogCapture capture;
    // There is no queue called "level-end", so the entry comes from "default", and the description
    // still names the placement that was asked for.
    const auto ad = std::dynamic_pointer_cast<Interstitial>(service_->GetAd(AdUnit::Interstitial, "level-end"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->DisplayedAdInfo()->PlacementIdentifier(), "level-end");
    EXPECT_EQ(ad->LocalHostAssetUrl(), "/data/cp/com.vantorin.docks.html");
    // 36 characters are 32 hexadecimal digits and 4 hyphens. Reading the text and printing it
    // again gives the same text only if it was in the printed form already.
    EXPECT_EQ(ad->Identifier().size(), 36u);
    EXPECT_EQ(ad->Identifier(), Engine::Guid::Parse(ad->Identifier()).ToString()) << "lower-case 8-4-4-4-12 text";
    // Registered by GetAd and not by Show, so the controller knows the id before the first report
    // can arrive.
    EXPECT_EQ(controller->ActiveAds().count(ad->Identifier()), 1u);
    // The entry has one creative, and it is called 1 out of 1, so the index in this line counts
    // from 1.
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Created interstitial ad with content at index 1 out of 1."));

    const auto first = ad->DisplayedAdInfo();
    // Sets the flag on the copy alone. The next call to DisplayedAdInfo copies the ad's own
    // description, where the flag is still off.
    first->SetAlreadyClicked(true);
    EXPECT_NE(first, ad->DisplayedAdInfo());
    EXPECT_FALSE(ad->DisplayedAdInfo()->AlreadyClicked()) << "each call hands out a new copy";
}

TEST_F(WebViewAdsRun, ShowingAnInterstitialHandsTheViewItsIdPageAndValuesAndANewListenerEachTime) {
    Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
    // The blank in the file name shows that an interstitial's video path is escaped: "a b.mp4" has
    // to reach the view as "a%20b.mp4".
    ControllerOf<InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default", "a b.mp4")});
    const auto ad = ShownAd<Interstitial>(AdUnit::Interstitial);
    ASSERT_TRUE(ad);
    ad->Show();

    // The view receives its values as one JSON text, which is compared as a whole, so the order of
    // the keys counts. In a raw string the \n stays two characters, which is how JSON writes a
    // line break.
    const std::string values =
        R"({"$asset_path_0$":"file:///data/cp/a%20b.mp4","document.getElementById('main_video').pause();":"\n","$platform_name$":"googlePlay"})";
    const auto calls = SimulatedClasses::CallsTo(Interstitial::AndroidClass);
    // Two shows make four calls: each ShowInterstitial is followed by the registration of its
    // listener.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].member, "ShowInterstitial");
    EXPECT_THAT(TextArgs(calls[0]), ElementsAre(ad->Identifier(), "/data/cp/com.vantorin.docks.html", values));
    EXPECT_EQ(calls[1].member, "SetAdEventListener");
    EXPECT_EQ(calls[2].member, "ShowInterstitial");
    EXPECT_EQ(calls[3].member, "SetAdEventListener");
    EXPECT_NE(calls[1].args[0].AsObject(), calls[3].args[0].AsObject()) << "every show registers a listener of its own";
    EXPECT_TRUE(events_.empty());

    struct Case {
        Engine::DevicePlatform platform;
        std::optional<std::string> video;
        std::string values;
    };
    // The first case changes the platform, and its name becomes "not-supported". The second has no
    // video, and the asset path is then missing from the values instead of being empty.
    const Case cases[] = {
        {Engine::DevicePlatform::Desktop, "v.mp4",
         R"({"$asset_path_0$":"file:///data/cp/v.mp4","document.getElementById('main_video').pause();":"\n","$platform_name$":"not-supported"})"},
        {Engine::DevicePlatform::Android, std::nullopt,
         R"({"document.getElementById('main_video').pause();":"\n","$platform_name$":"googlePlay"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        Engine::Application::SetPlatform(c.platform);
        // The first ten characters of the values differ between the two cases, {"$asset_p against
        // {"document, so each case gets a queue of its own and cannot be served the other's entry.
        const std::string placement = "other-" + c.values.substr(0, 10);
        ControllerOf<InterstitialController>(AdUnit::Interstitial)
            ->SetWaterfallsData({Entry("com.vantorin.quay", placement, c.video)});
        // Forgets the calls of the shows before this one, so exactly one show is expected below.
        SimulatedClasses::ClearCalls();
        ASSERT_TRUE(ShownAd<Interstitial>(AdUnit::Interstitial, placement));
        const auto shows = SimulatedClasses::CallsTo(Interstitial::AndroidClass, "ShowInterstitial");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(TextArgs(shows[0])[2], c.values);
    }
}

TEST_F(WebViewAdsRun, TheShownReportRaisesShownWithOneImpressionOrShowFailedAndTurnsTheFullscreenFlagOnEitherWay) {
    const auto controller = ControllerOf<InterstitialController>(AdUnit::Interstitial);
    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default"), Entry("com.vantorin.quay", "default")});
    struct Case {
        std::vector<std::string> reports;
        std::vector<std::string> events;
        int impressions;
    };
    // Blanks around the word and its case do not matter, so " TRUE " is a success, while
    // unreadable text counts as a failure. In the second case Shown is raised for both reports,
    // but the ad's impression flag lets just the first one through.
    const Case cases[] = {
        {{" TRUE "}, {"shown"}, 1},
        {{"true", "true"}, {"shown", "shown"}, 1},
        {{"false"}, {"show failed"}, 0},
        {{"maybe"}, {"show failed"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports.front());
        events_.clear();
        log_->clear();
        const auto ad = ShownAd<Interstitial>(AdUnit::Interstitial);
        ASSERT_TRUE(ad);
        Count(*ad);
        const auto queue = controller->Queues().at("default");
        // Read after the show and before the first report, so a change of position can only come
        // from the reports.
        const int position = queue->CurrentAdIndex();
        for (const auto& data : c.reports) Report(Interstitial::AndroidClass, ad->Identifier(), "shown", data);
        EXPECT_EQ(events_, c.events);
        EXPECT_EQ(static_cast<int>(log_->size()), c.impressions);
        EXPECT_EQ(queue->CurrentAdIndex(), position + c.impressions) << "one impression moves the queue once";
        EXPECT_TRUE(controller->IsCurrentlyDisplayingFullscreenAd());
        EXPECT_TRUE(service_->IsFullscreenAdCurrentlyDisplayed());
        // Frees the screen again. The extra frame runs the delayed end of the ad, so the next
        // round does not start with anything left over from this one.
        Report(Interstitial::AndroidClass, ad->Identifier(), "hidden");
        host_.Step();
    }
}

TEST_F(WebViewAdsRun, ABannerIsRefusedWhileAFailedInterstitialStillHoldsTheScreen) {
    ControllerOf<InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    // The creative names a picture, because a banner queue would drop the default mp4 and leave no
    // banner to show.
    ControllerOf<BannerController>(AdUnit::Banner)
        ->SetWaterfallsData({Entry("com.vantorin.quay", "default", "banner.png")});
    const auto interstitial = ShownAd<Interstitial>(AdUnit::Interstitial);
    Report(Interstitial::AndroidClass, interstitial->Identifier(), "shown", "false");

    LogCapture capture;
    const auto banner = std::dynamic_pointer_cast<Banner>(service_->GetAd(AdUnit::Banner, "default"));
    ASSERT_TRUE(banner);
    Count(*banner);
    banner->Show();
    // Events are counted for the banner and not for the interstitial, so this one entry is the
    // banner's own ShowFailed, raised during its Show.
    EXPECT_THAT(events_, ElementsAre("show failed"));
    EXPECT_TRUE(capture.Contains(
        LogType::Warning,
        "[CP] Attempted to show a banner on top of a fullscreen ad. Cannot show a banner over the fullscreen ad."));
    EXPECT_THAT(SimulatedClasses::CallsTo(Banner::AndroidClass, "ShowBanner"), IsEmpty());

    // The hidden report, and not the failed show, is what gives the screen back.
    Report(Interstitial::AndroidClass, interstitial->Identifier(), "hidden");
    // The same banner object is used again: a refused show does not destroy it, unlike a "shown"
    // report that reads as false.
    banner->Show();
    EXPECT_EQ(SimulatedClasses::CallsTo(Banner::AndroidClass, "ShowBanner").size(), 1u)
        << "the screen is free once hidden";
}

TEST_F(WebViewAdsRun, HiddenUnregistersAtOnceRaisesHiddenOneFrameLaterAndQueuesEveryQueuesNextDownload) {
    const auto controller = ControllerOf<InterstitialController>(AdUnit::Interstitial);
    // The waiting entry sits in another queue than the ad on screen. Its download can therefore
    // show that the hidden report serves the queues of the whole controller and not just the ad's
    // own.
    controller->SetWaterfallsData(
        {Entry("com.vantorin.docks", "default"), WaitingEntry("com.vantorin.late", "level-end")});
    const auto ad = ShownAd<Interstitial>(AdUnit::Interstitial);
    ASSERT_TRUE(ad);
    Count(*ad);
    Report(Interstitial::AndroidClass, ad->Identifier(), "shown", "true");
    // Forgets downloads started so far, so the list checked below holds just what the hidden
    // report sets off.
    assets_->started.clear();

    // Starts as true, so the check below also fails if the handler does not run at all.
    bool destroyedInHandler = true;
    ad->Hidden.Add([&] { destroyedInHandler = ad->IsDestroyed(); });
    // Delivered by hand to be able to stop between two frames. Flush lets the platform thread pass
    // the report on, the first step handles it and frees the screen, and the second raises Hidden
    // and then destroys the ad.
    SimulatedHouseAds::QueueReport(Interstitial::AndroidClass, ad->Identifier(), "hidden", "");
    Engine::Android::PlatformThread::Flush();
    host_.Step();
    EXPECT_TRUE(controller->ActiveAds().empty());
    EXPECT_FALSE(controller->IsCurrentlyDisplayingFullscreenAd());
    EXPECT_THAT(assets_->started, ElementsAre("https://cdn.test/com.vantorin.late.mp4"));
    EXPECT_THAT(events_, ElementsAre("shown")) << "Hidden waits a frame";
    host_.Step();
    EXPECT_THAT(events_, ElementsAre("shown", "hidden"));
    EXPECT_FALSE(destroyedInHandler) << "handlers run before the ad is destroyed";
    EXPECT_TRUE(ad->IsDestroyed());

    // Shown again once destroyed: the misuse error, raised inside the show and logged at its edge, or
    // only reported when the routine does not throw.
    LogCapture capture;
    ad->Show();
    EXPECT_TRUE(capture.Contains(LogType::Error, Interstitial::DisposedMessage));
    // With the exception routine switched off, CanBeUsed reports the error and returns false where
    // it threw before. The show must still stop at that point, which the call count below
    // confirms.
    Vantorin::Exceptions::Deinitialize();
    std::vector<std::string> reported;
    // WouldThrow receives the error in place of the throw, so the test can read the message that
    // would have been thrown.
    const auto token =
        Vantorin::Exceptions::WouldThrow.Add([&](const std::exception& error) { reported.push_back(error.what()); });
    ad->Show();
    Vantorin::Exceptions::WouldThrow.Remove(token);
    EXPECT_THAT(reported, ElementsAre(Interstitial::DisposedMessage));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 std::string("Exception has not been thrown! ") + Interstitial::DisposedMessage));
    // The single call is the very first show; neither attempt on the destroyed ad reached the
    // view.
    EXPECT_EQ(SimulatedClasses::CallsTo(Interstitial::AndroidClass, "ShowInterstitial").size(), 1u);

    // A second waiting entry in a queue of its own is needed, because the download of the first
    // one has been started already.
    controller->SetWaterfallsData({WaitingEntry("com.vantorin.later", "menu")});
    assets_->started.clear();
    // No ad has this id. That ends in a warning, but the step that queues the next downloads runs
    // all the same.
    Report(Interstitial::AndroidClass, "gone", "hidden");
    EXPECT_TRUE(
        capture.Contains(LogType::Warning, "Received a 'hidden' event for interstitial which is no longer available."));
    EXPECT_THAT(assets_->started, ElementsAre("https://cdn.test/com.vantorin.later.mp4"))
        << "still queued for an ad that is gone";
}

TEST_F(WebViewAdsRun, ReportsThatCannotBeHandledAreLoggedAndDropped) {
    const auto controller = ControllerOf<InterstitialController>(AdUnit::Interstitial);
    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    const auto ad = ShownAd<Interstitial>(AdUnit::Interstitial);
    Count(*ad);
    LogCapture capture;
    // An event name the handler does not know. The error has to name both the event and the ad, so
    // the log shows where it came from.
    Report(Interstitial::AndroidClass, ad->Identifier(), "expanded", "x");
    EXPECT_TRUE(capture.Contains(LogType::Error, "expanded"));
    EXPECT_TRUE(capture.Contains(LogType::Error, ad->Identifier()));
    // The first two texts are broken JSON. The last two are valid, an array and a null, but not
    // the object that the click and impression data have to be.
    for (const char* data : {"{not json", R"({"data":[)", "[]", "null"}) {
        SCOPED_TRACE(data);
        Report(Interstitial::AndroidClass, ad->Identifier(), "impression", data);
        Report(Interstitial::AndroidClass, ad->Identifier(), "click", data);
    }
    for (const char* kind : {"click", "impression"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(capture.Contains(LogType::Error, "[CP] Could not read the " + std::string(kind) +
                                                         " data of interstitial " + ad->Identifier() + ": {not json"));
        EXPECT_TRUE(capture.Contains(LogType::Error, "[CP] Could not read the " + std::string(kind) +
                                                         " data of interstitial " + ad->Identifier() + ": null"));
    }
    EXPECT_TRUE(events_.empty());
    // Unreadable data must not fall back to a plain click, although a click report with no JSON at
    // all is one, as the next test shows.
    EXPECT_THAT(*log_, IsEmpty()) << "no click and no impression reached the ad";

    controller->Deinitialize();
    // The view can still report after the controller is gone. The report finds no controller, so
    // it is logged and the ad's Shown stays silent.
    Report(Interstitial::AndroidClass, ad->Identifier(), "shown", "true");
    EXPECT_TRUE(capture.Contains(LogType::Error, "[CP] Interstitial event received, but the controller is not set!"));
    EXPECT_TRUE(events_.empty());
    // Brought back up so that the fixture's teardown, which goes through the service, finds the
    // controller as it expects it.
    controller->Initialize();
}

TEST_F(WebViewAdsRun, AClickReportIsAPlainClickOrForJsonDataASplitClickOfOneApp) {
    ControllerOf<InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    const auto ad = ShownAd<Interstitial>(AdUnit::Interstitial);
    Count(*ad);
    // Empty data and the bare word both mean a click on the ad as a whole.
    for (const char* data : {"", "click"}) Report(Interstitial::AndroidClass, ad->Identifier(), "click", data);
    // Here platformId is the promoted app and links are that app's click URLs. The endpoint may
    // reach the target with parameters appended, so just the beginning of the log entry is
    // compared.
    Report(Interstitial::AndroidClass, ad->Identifier(), "click",
           R"({"links":["https://t.test/c/quay"],"platformId":"com.vantorin.quay"})");
    EXPECT_THAT(*log_, ElementsAre("click Interstitial", "click Interstitial",
                                   StartsWith("click Interstitial com.vantorin.quay https://t.test/c/quay")));
    EXPECT_THAT(events_, ElementsAre("clicked", "clicked", "clicked"));
    EXPECT_TRUE(ad->DisplayedAdInfo()->AlreadyClicked());
    // The two plain clicks add nothing to this set. It is visible in a new copy of the description
    // because the copies share the ad's set.
    EXPECT_THAT(ad->DisplayedAdInfo()->AlreadyClickedSplit(), ElementsAre("com.vantorin.quay"));

    // Cleared so that the comparison below covers just the impressions of the promoted apps.
    log_->clear();
    Report(
        Interstitial::AndroidClass, ad->Identifier(), "impression",
        R"({"data":[{"links":["https://t.test/i/quay"],"platformId":"com.vantorin.quay"},{"links":[],"platformId":"x"}]})");
    // One entry for each element of the data, in its order. The app with no links still reaches
    // the target with an empty list, written as "-". The ad's own impression is not among them,
    // since "shown" was not reported.
    EXPECT_THAT(*log_, ElementsAre("impress https://t.test/i/quay processed", "impress - processed"));

    // The target now answers with an exception inside its task. The service turns that into an
    // unsuccessful click, so the ad's own error path is not taken and Clicked is raised a fourth
    // time.
    service_->clickTarget->fail = true;
    Report(Interstitial::AndroidClass, ad->Identifier(), "click", "click");
    EXPECT_THAT(events_, ElementsAre("clicked", "clicked", "clicked", "clicked"))
        << "no target succeeding is a failed click, not an error";
}

TEST_F(WebViewAdsRun, TrackingParametersAddedBeforeTheShowReachItsImpressionUrls) {
    auto entry = Entry("com.vantorin.docks", "default");
    entry.impressionUrls = {"https://t.test/imp?x=1"};
    ControllerOf<InterstitialController>(AdUnit::Interstitial)->SetWaterfallsData({entry});
    const auto ad = service_->GetAd(AdUnit::Interstitial, "default");
    // Added to the ad and read back through a new copy of its description. That works because the
    // copies share one tracking events object with the ad.
    ad->AddTrackingParam("af_sub3", "pattern-fill");
    EXPECT_THAT(ad->DisplayedAdInfo()->Impressions(), ElementsAre(HasSubstr("af_sub3=pattern-fill")));
}

// ---- rewarded ----

TEST_F(WebViewAdsRun, TheRewardIsGrantedOnlyWhenTheHiddenReportReadsAsTrue) {
    const auto controller = ControllerOf<RewardedController>(AdUnit::Rewarded);
    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    struct Case {
        const char* eventId;
        std::optional<std::string> data;
        bool granted;
    };
    // Both event names stand for the same report. "True" and " true " are accepted, so case and
    // surrounding blanks do not matter, while "1" and "yes" are not read as true. A case without
    // data is delivered with empty text.
    const Case cases[] = {{"hidden", "True", true}, {"OnAdHidden", " true ", true},
                          {"hidden", "1", false},   {"OnAdHidden", "yes", false},
                          {"hidden", "", false},    {"hidden", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.eventId) + " " + c.data.value_or("(none)"));
        const auto ad = ShownAd<Rewarded>(AdUnit::Rewarded);
        ASSERT_TRUE(ad);
        // Puts the ad on screen, without which the later check that the fullscreen flag has gone
        // off would prove nothing.
        Report(Rewarded::AndroidClass, ad->Identifier(), "shown", "true");
        std::vector<std::string> order;
        // These handlers refer to variables of this round of the loop, so both events have to be
        // raised before the round ends. The second step below takes care of that.
        ad->HiddenWithResult.Add(
            [&](bool grant) { order.push_back("with result " + std::string(grant ? "true" : "false")); });
        ad->Hidden.Add(
            [&] { order.push_back(std::string("hidden, granted ") + (ad->GrantReward() ? "true" : "false")); });
        // Queued by hand, as the checks between the two steps need the state after the report is
        // handled and before the events are raised.
        SimulatedHouseAds::QueueReport(Rewarded::AndroidClass, ad->Identifier(), c.eventId, c.data.value_or(""));
        Engine::Android::PlatformThread::Flush();
        host_.Step();
        EXPECT_FALSE(ad->GrantReward()) << "not before the next frame";
        EXPECT_TRUE(order.empty());
        // The screen is free one frame before the events, so a handler of Hidden can show the next
        // ad at once.
        EXPECT_FALSE(controller->IsCurrentlyDisplayingFullscreenAd());
        host_.Step();
        const std::string granted = c.granted ? "true" : "false";
        // HiddenWithResult comes first, and by the time Hidden is raised GrantReward already gives
        // the final answer, so a handler of either event can rely on it.
        EXPECT_THAT(order, ElementsAre("with result " + granted, "hidden, granted " + granted));
        EXPECT_EQ(ad->GrantReward(), c.granted);
        EXPECT_TRUE(ad->IsDestroyed());
    }

    const auto hiddenByCaller = ShownAd<Rewarded>(AdUnit::Rewarded);
    // Hidden by the caller and not by a report of the view, so there is no data that could read as
    // true and no reward is granted.
    hiddenByCaller->Hide();
    host_.Step();
    EXPECT_FALSE(hiddenByCaller->GrantReward());
    LogCapture capture;
    Report(Rewarded::AndroidClass, "gone", "hidden", "true");
    EXPECT_TRUE(
        capture.Contains(LogType::Warning, "Received a 'hidden' event for rewarded which is no longer available."));
}

TEST_F(WebViewAdsRun, ARewardedSplitClickIsOneClickAndAnEmptyQueueIsLogged) {
    const auto controller = ControllerOf<RewardedController>(AdUnit::Rewarded);
    LogCapture capture;
    EXPECT_FALSE(service_->GetAd(AdUnit::Rewarded, "default"));
    EXPECT_FALSE(capture.Contains("[CP] Queue size")) << "nothing is logged before the first data";

    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    const auto ad = ShownAd<Rewarded>(AdUnit::Rewarded);
    ASSERT_TRUE(ad);
    Count(*ad);
    Report(Rewarded::AndroidClass, ad->Identifier(), "click",
           R"({"links":["https://t.test/c/quay"],"platformId":"com.vantorin.quay"})");
    EXPECT_THAT(*log_, ElementsAre(StartsWith("click Rewarded com.vantorin.quay https://t.test/c/quay")));
    EXPECT_THAT(events_, ElementsAre("clicked"));

    // The entry's game now counts as installed, so the only ad is passed over. The queue size is
    // still logged as 1, which shows that the filter works when an ad is picked and does not
    // remove entries.
    filter_->installed.insert("com.vantorin.docks");
    EXPECT_FALSE(service_->GetAd(AdUnit::Rewarded, "default"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Queue size for default is 1."));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] GetNextReadyQueueElement returned null, placement = default."));
}

// ---- banner ----

TEST_F(WebViewAdsRun, BannerQueuesKeepOnlyCreativesWhoseVideoIsNoMp4File) {
    // Loses its mp4 creative and keeps the picture, so the entry stays with one content out of
    // two.
    auto mixed = Entry("com.vantorin.mixed", "default", "clip.mp4");
    mixed.contents.push_back(Creative("mixed-b", "banner.png"));
    // Its only creative is an mp4 file, so nothing is left and the whole entry goes.
    const auto onlyVideo = Entry("com.vantorin.video", "default", "clip.mp4");
    // Keeps both creatives. ".MP4" differs from ".mp4" in case, and the extension of
    // "clip.mp4?x=1" is read together with its query, so neither equals ".mp4".
    auto upperCase = Entry("com.vantorin.upper", "default", "CLIP.MP4");
    upperCase.contents.push_back(Creative("upper-b", "clip.mp4?x=1"));
    WaterfallEntry mapped;
    mapped.internalId = "com.vantorin.mapped";
    mapped.targetPlacement = "default";
    // An entry without creatives whose file comes from the map by kind. The ".gif" belongs to a
    // folder; the last segment ends in ".mp4", so this entry is dropped as well.
    mapped.contentAssetsUrl = {{"video", "https://cdn.test/path.gif/clip.mp4"}};

    const auto controller = ControllerOf<BannerController>(AdUnit::Banner);
    controller->SetWaterfallsData({mixed, onlyVideo, upperCase, mapped});
    const auto& ads = controller->Queues().at("default")->Ads();
    // Four entries were handed in; the purely mp4 ones are gone and the other two keep their
    // order.
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0]->internalIdentifier, "com.vantorin.mixed");
    ASSERT_EQ(ads[0]->contents.size(), 1u);
    EXPECT_EQ(ads[0]->remoteContentAssetUrl(), "https://cdn.test/banner.png");
    EXPECT_EQ(ads[1]->internalIdentifier, "com.vantorin.upper");
    EXPECT_EQ(ads[1]->contents.size(), 2u) << "the match is exact, on the last segment's extension";
    EXPECT_EQ(BannerController::GetSupportedBannerSize(), (std::pair<float, float>{320.0f, 50.0f}));
}

TEST_F(WebViewAdsRun, BannersShareOneListenerAndAreShownHiddenAndUnloadedOnCommand) {
    const auto controller = ControllerOf<BannerController>(AdUnit::Banner);
    controller->SetWaterfallsData({Entry("com.vantorin.docks", "default", "a b.png")});
    LogCapture capture;
    const auto first = std::dynamic_pointer_cast<Banner>(service_->GetAd(AdUnit::Banner, "default"));
    // Both banners are made from the same single entry, yet each has an id of its own, by which
    // the view and the controller tell them apart.
    const auto second = std::dynamic_pointer_cast<Banner>(service_->GetAd(AdUnit::Banner, "default"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Add banner id to banners. Id: " + first->Identifier() + "."));
    Count(*first);
    first->Show();
    second->Show();
    EXPECT_THAT(Calls(Banner::AndroidClass, "Initialize"), ElementsAre("Initialize"));
    // One listener serves all banners, so it is the id in a report that leads to the right one. An
    // interstitial registers a listener with each show instead.
    EXPECT_EQ(SimulatedClasses::CallsTo(Banner::AndroidClass, "SetAdEventListener").size(), 1u);
    // A banner's values hold the asset path alone, without the pause call and the platform name of
    // an interstitial, and here the blank in the file name is not escaped.
    EXPECT_THAT(Calls(Banner::AndroidClass, "ShowBanner"),
                ElementsAre("ShowBanner", first->Identifier(), "/data/cp/com.vantorin.docks.html",
                            R"({"$asset_path_0$":"file:///data/cp/a b.png"})", "ShowBanner", second->Identifier(),
                            "/data/cp/com.vantorin.docks.html", R"({"$asset_path_0$":"file:///data/cp/a b.png"})"));

    Report(Banner::AndroidClass, first->Identifier(), "shown", "true");
    Report(Banner::AndroidClass, first->Identifier(), "shown", "true");
    EXPECT_THAT(*log_, ElementsAre("impress Banner default")) << "one impression per banner";
    first->Hide();
    EXPECT_THAT(events_, ElementsAre("shown", "shown", "hidden")) << "Hide raises Hidden at once";
    // The view confirms a hide that the caller has already been told about, so the event must not
    // be raised a second time.
    Report(Banner::AndroidClass, first->Identifier(), "hidden");
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Banner with id " + first->Identifier() + " hidden."));
    EXPECT_EQ(events_.size(), 3u) << "the report only logs";
    Report(Banner::AndroidClass, first->Identifier(), "click");
    EXPECT_THAT(*log_, ElementsAre("impress Banner default", "click Banner"));

    // This report marks the banner as destroyed without sending an unload command to the view. The
    // banner also stays in the controller's map, which just the "unloaded" report clears.
    Report(Banner::AndroidClass, first->Identifier(), "override");
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(controller->Banners().count(first->Identifier()), 1u);
    EXPECT_THAT(SimulatedClasses::CallsTo(Banner::AndroidClass, "UnloadBanner"), IsEmpty());
    // A banner lets the misuse error out of Show, where an interstitial catches it and writes it
    // to the log.
    EXPECT_THROW(first->Show(), Engine::InvalidOperationException);

    // Destroying a banner from the caller's side does send the unload command. The map entry goes
    // only when the view answers with "unloaded", two lines below.
    second->Destroy();
    EXPECT_EQ(SimulatedClasses::CallsTo(Banner::AndroidClass, "UnloadBanner").size(), 1u);
    Report(Banner::AndroidClass, second->Identifier(), "unloaded");
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CP] Remove banner from banners. Id: " + second->Identifier() + "."));
    EXPECT_EQ(controller->Banners().count(second->Identifier()), 0u);

    struct Case {
        const char* eventId;
        LogType type;
        const char* line;
    };
    // Reports for an id that no banner has. A click or a show that matches nothing is an error,
    // while a late override or unload is just a warning. An unknown event name is an error of its
    // own and repeats the data.
    const Case unknown[] = {
        {"click", LogType::Error, "[CP] Couldn't match banner on click event! Id: nobody."},
        {"override", LogType::Warning, "[CP] Couldn't match banner on overriden event! Id: nobody."},
        {"unloaded", LogType::Warning, "[CP] Couldn't match banner on unload event! Id: nobody."},
        {"shown", LogType::Error, "[CP] Couldn't match banner on shown event! Id: nobody."},
        {"resized", LogType::Error, "[CP] Unrecognized ad event resized for banner with id nobody and data: 1."}};
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.eventId);
        Report(Banner::AndroidClass, "nobody", c.eventId, "1");
        EXPECT_TRUE(capture.Contains(c.type, c.line));
    }
}

TEST_F(WebViewAdsRun, AFailedBannerShowRaisesShowFailedAndUnloadsIt) {
    ControllerOf<BannerController>(AdUnit::Banner)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default", "b.png")});
    const auto banner = std::dynamic_pointer_cast<Banner>(service_->GetAd(AdUnit::Banner, "default"));
    Count(*banner);
    banner->Show();
    // Text that does not read as true is a failed show. The banner is then destroyed and unloaded
    // straight away and sends no impression, whereas a failed interstitial holds the screen until
    // its hidden report.
    Report(Banner::AndroidClass, banner->Identifier(), "shown", "nope");
    EXPECT_THAT(events_, ElementsAre("show failed"));
    EXPECT_TRUE(banner->IsDestroyed());
    EXPECT_EQ(SimulatedClasses::CallsTo(Banner::AndroidClass, "UnloadBanner").size(), 1u);
    EXPECT_THAT(*log_, IsEmpty());
}

// ---- more-games page ----

class MoreGamesRun : public WebViewAdsRun {
protected:
    MoreGamesRun() {
        for (const char* id : {"com.vantorin.alpha", "com.vantorin.bravo", "com.vantorin.charlie"}) {
            auto info = std::make_shared<ScriptedAdInfo>();
            info->bundleId = id;
            info->impressions = {std::string("https://t.test/imp/") + id};
            // The fixture keeps the concrete objects, so a test can look at the flags the
            // controller has set on them.
            infos_[id] = info;
        }
        // The controller takes a map of the interface type, so the pointers are copied into one.
        // Both maps point to the same descriptions.
        const std::map<std::string, std::shared_ptr<IAdInfo>> tracking(infos_.begin(), infos_.end());
        // Works in a constructor because the base fixture has run by now, and the service with its
        // controllers is already initialised.
        Controller()->SetMoreGamesData(pageUrl_, tracking);
    }
    std::shared_ptr<MoreGamesController> Controller() { return ControllerOf<MoreGamesController>(AdUnit::MoreGames); }
    // The page shown and reported on screen.
    std::shared_ptr<MoreGames> ShowPage() {
        // Null when no page is available. The callers check for that before they go on.
        const auto ad = std::dynamic_pointer_cast<MoreGames>(service_->GetAd(AdUnit::MoreGames, "default"));
        if (!ad) return nullptr;
        Count(*ad);
        ad->Show();
        // Show only starts the download. The page opens once the download has succeeded under
        // exactly this address and a frame has run.
        assets_->Succeed("https://pages.test/more-games.html?from=https://cdn.test");
        host_.Step();
        return ad;
    }

    // Both addresses in this text begin with plain HTTP, the page's own and the one in its query.
    // The tests expect both to be turned into HTTPS before the download.
    const std::string pageUrl_ = "http://pages.test/more-games.html?from=http://cdn.test";
    std::map<std::string, std::shared_ptr<ScriptedAdInfo>> infos_;
};

TEST_F(MoreGamesRun, ThePageIsFetchedOverHttpsAndOpenedWithTheInstalledGamesNamed) {
    // Set before the page is shown, because the installed games are written into the values the
    // page is opened with.
    filter_->installed = {"com.vantorin.alpha", "com.vantorin.charlie"};
    const auto ad = ShowPage();
    ASSERT_TRUE(ad);
    EXPECT_THAT(assets_->started, ElementsAre("https://pages.test/more-games.html?from=https://cdn.test"));
    const auto opened = Calls(MoreGamesController::AndroidClass, "ShowMoreGames");
    // The installed ids are joined by a comma and a blank under a single key. The game "bravo" is
    // known to the controller but not installed, so it is missing from the text.
    EXPECT_THAT(opened, ElementsAre("ShowMoreGames", ad->Uid(), "Temp/cdn.test",
                                    R"({"$whitelist_0$":"com.vantorin.alpha, com.vantorin.charlie"})"));
    EXPECT_EQ(SimulatedClasses::CallsTo(MoreGamesController::AndroidClass, "SetAdEventListener").size(), 1u);
    EXPECT_TRUE(ad->IsDownloaded());

    LogCapture capture;
    // The page is still open, so this call changes nothing; the number of downloads below stays at
    // 1.
    ad->Show();
    EXPECT_TRUE(
        capture.Contains(LogType::Warning,
                         "[MoreGamesController]  The More Games ad is already being displayed. Calling ShowMoreGames "
                         "method while it is displayed won't do anything."));
    EXPECT_EQ(assets_->started.size(), 1u);

    // Unreadable data is an error here and leaves the fullscreen flag off, and no event is raised.
    // For an interstitial the same text counts as a failed show.
    Report(MoreGamesController::AndroidClass, ad->Uid(), "shown", "maybe");
    EXPECT_TRUE(capture.Contains(LogType::Error, "[MoreGamesController]  Shown error parsing parameter maybe."));
    EXPECT_FALSE(Controller()->IsCurrentlyDisplayingFullscreenAd());
    Report(MoreGamesController::AndroidClass, ad->Uid(), "shown", "True");
    EXPECT_TRUE(service_->IsFullscreenAdCurrentlyDisplayed());
    EXPECT_EQ(service_->GetAd(AdUnit::MoreGames, "default"), ad) << "the same ad until it is hidden";

    Report(MoreGamesController::AndroidClass, ad->Uid(), "hidden");
    EXPECT_THAT(events_, ElementsAre("shown", "hidden"));
    EXPECT_TRUE(ad->IsDestroyed());
    EXPECT_FALSE(service_->IsFullscreenAdCurrentlyDisplayed());
    // The hidden report ended the first ad, so the next request makes a new one with its own id,
    // and the old one cannot be shown again.
    const auto next = std::dynamic_pointer_cast<MoreGames>(service_->GetAd(AdUnit::MoreGames, "default"));
    ASSERT_TRUE(next);
    EXPECT_NE(next, ad);
    EXPECT_NE(next->Uid(), ad->Uid());

    filter_->installed.clear();
    EXPECT_EQ(Controller()->CheckLocalFilter(), "");
    ad->Show();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "More Games ad is already destroyed, cannot reuse"));
    // The more-games page has no description of its own: the placement comes back empty, and both
    // this call and the tracking parameter are answered with a warning.
    EXPECT_EQ(next->DisplayedAdInfo()->PlacementIdentifier(), "");
    next->AddTrackingParam("af_sub3", "x");
    EXPECT_TRUE(capture.Contains(LogType::Warning, "More Games do not support DisplayedAdInfo."));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "More Games do not support additional parameters."));
}

TEST_F(MoreGamesRun, AShowWithoutAPageInFiveSecondsOrWithAFailedDownloadFailsAndMayBeTriedAgain) {
    // Takes the assets service out, so no download can answer and the time-out is the only way for
    // the show to end.
    Vantorin::Core::SetServices({hostService_, service_});
    LogCapture capture;
    const auto ad = std::dynamic_pointer_cast<MoreGames>(service_->GetAd(AdUnit::MoreGames, "default"));
    Count(*ad);
    ad->Show();
    // 4.9 seconds stay just below the limit of 5; the next 0.2 make it 5.1, and the show fails.
    host_.StepSeconds(4.9f);
    EXPECT_TRUE(events_.empty());
    host_.StepSeconds(0.2f);
    EXPECT_THAT(events_, ElementsAre("show failed"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[MoreGamesController]  Download timed out after 5s"));

    // Puts the assets service back, so the second attempt ends through the download's own failure
    // and not through time.
    Vantorin::Core::SetServices({hostService_, assets_, service_});
    ad->Show();
    // Doubles as proof that the second Show really started a new download, as there has to be one
    // under this address to fail.
    ASSERT_TRUE(assets_->Fail("https://pages.test/more-games.html?from=https://cdn.test", "Not Found", 404));
    host_.Step();
    EXPECT_THAT(events_, ElementsAre("show failed", "show failed"));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[MoreGamesController]  Download error: Download failed: Not Found (HTTP 404)"));
    EXPECT_THAT(SimulatedClasses::CallsTo(MoreGamesController::AndroidClass, "ShowMoreGames"), IsEmpty());
    // Unlike the hidden report, a failed show does not use up the ad, so the caller may try once
    // more with the same object.
    EXPECT_FALSE(ad->IsDestroyed());
}

TEST_F(MoreGamesRun, EachGamesImpressionIsSentOnceUnprocessedAndEveryReadClickRaisesClickedFirst) {
    const auto ad = ShowPage();
    ASSERT_TRUE(ad);
    LogCapture capture;
    // The order differs from the alphabetical one of the map, and "zulu" is not in the
    // controller's data. The impressions have to follow the order in this report and leave out the
    // unknown game.
    const std::string seen =
        R"({"type":"impression","platformIds":["com.vantorin.bravo","com.vantorin.zulu","com.vantorin.alpha"]})";
    Report(MoreGamesController::AndroidClass, ad->Uid(), "impression", seen);
    // The same report again sends nothing, because each game's description has been marked as
    // impressed.
    Report(MoreGamesController::AndroidClass, ad->Uid(), "impression", seen);
    // An empty list and a missing one both mean that no game was seen. The last text is no JSON
    // and leads to the error checked below.
    for (const char* empty : {R"({"type":"impression","platformIds":[]})", R"({"type":"impression"})", "not json"})
        Report(MoreGamesController::AndroidClass, ad->Uid(), "impression", empty);
    // The word "raw" shows that these URLs are sent with processing turned off, so they go out as
    // they were delivered.
    EXPECT_THAT(*log_, ElementsAre("impress https://t.test/imp/com.vantorin.bravo raw",
                                   "impress https://t.test/imp/com.vantorin.alpha raw"));
    EXPECT_TRUE(infos_["com.vantorin.bravo"]->alreadyImpressed);
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[MoreGamesController]  Could not find analytics data for com.vantorin.zulu."));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[MoreGamesController]  Encountered error deserializing callback data not json."));

    log_->clear();
    filter_->installed = {"com.vantorin.charlie"};
    std::vector<std::string> order;
    // Writes down how many clicks the log held when the handler ran. The first entry reads 1,
    // since the click on "charlie" is recorded by then. The click on "zulu" finds no target and
    // adds none, so the second reads 1 as well.
    ad->Clicked.Add([&] { order.push_back("clicked with " + std::to_string(log_->size()) + " clicks"); });
    Report(MoreGamesController::AndroidClass, ad->Uid(), "click",
           R"({"type":"click","platformId":"com.vantorin.charlie"})");
    Report(MoreGamesController::AndroidClass, ad->Uid(), "click",
           R"({"type":"click","platformId":"com.vantorin.zulu"})");
    // Broken data names no game, so there is neither a click nor an event, and the order list
    // stays at two entries.
    Report(MoreGamesController::AndroidClass, ad->Uid(), "click", "{broken");
    EXPECT_THAT(*log_, ElementsAre("click MoreGames"));
    EXPECT_THAT(order, ElementsAre("clicked with 1 clicks", "clicked with 1 clicks"));
    // The click refreshes this flag from the filter, in which "charlie" was entered after the page
    // had been opened.
    EXPECT_TRUE(infos_["com.vantorin.charlie"]->isInstalled);
    EXPECT_TRUE(infos_["com.vantorin.charlie"]->alreadyClicked);
    EXPECT_TRUE(
        capture.Contains(LogType::Error, "[MoreGamesController]  Could not find click target for com.vantorin.zulu."));
    EXPECT_TRUE(capture.Contains(LogType::Error, "[MoreGamesController]  error deserializing callback data {broken."));

    // Without a filter nothing says a game is installed.
    service_->AdFilter = nullptr;
    // Set to true beforehand to show that the click overwrites the flag with false, and does not
    // merely leave it alone.
    infos_["com.vantorin.alpha"]->isInstalled = true;
    Report(MoreGamesController::AndroidClass, ad->Uid(), "click",
           R"({"type":"click","platformId":"com.vantorin.alpha"})");
    EXPECT_FALSE(infos_["com.vantorin.alpha"]->isInstalled);
}

// ---- a desktop run against a local server ----

std::string TestData(const std::string& name) {
    // Opened as binary, so the text equals the served and the downloaded page byte for byte. A
    // file that cannot be opened gives an empty string, not an error.
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/sdk/crosspromo/testdata/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The real assets service and impression targets against an HTTPS server on 127.0.0.1 whose test
// authority is trusted: "/page.html" is the house ad's host page, "/more-games.html" the more-games
// page, "/imp" counts impressions; anything else is 404. The web views behave as on the desktop.
class WebViewAdsOnALocalServer : public ::testing::Test {
protected:
    WebViewAdsOnALocalServer() {
        // Has to come before the first request, because the server's certificate is issued by this
        // test authority and would otherwise be refused.
        Engine::Net::HttpTransport::SetAdditionalTrustedCertificates(authority_.Pem());
        for (const char* name : {"/page.html", "/more-games.html"}) {
            const std::string body =
                TestData(std::string(name).substr(1) == "page.html" ? "house-ad.html" : "more-games.html");
            // The page's text is read beforehand and copied into the handler, which then needs
            // neither the file nor a variable of this constructor when a request arrives.
            server_.server().Get(name, [body](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "text/html");
            });
        }
        server_.server().Get("/imp", [this](const httplib::Request& request, httplib::Response& response) {
            // Requests arrive on the server's threads while the test reads the list, so both sides
            // take the lock.
            std::lock_guard lock(hitsMutex_);
            // Keeps just the two values that the macros fill in, so a hit such as
            // "/imp?c7,cr-com.vantorin.docks" shows at a glance which ad it came from.
            hits_.push_back(request.path + "?" + request.get_param_value("campaign") + "," +
                            request.get_param_value("creative"));
            response.status = 200;
        });
        // The routes are registered before the server starts, so no request can come in ahead of
        // them.
        server_.Start();
        RegisterTestTypes();
        // The SDK's file paths follow this test's persistent folder.
        Vantorin::Engine::Application::CacheRuntimeValues();
        Vantorin::Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        // The automatic reports are not switched off here as in the other fixture, so a shown view
        // reports "shown" and "hidden" without help from the test.
        SimulatedClasses::Reset();
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_, assets_, service_});
        const std::string json = R"({"CoreAssets": {"timeout": 5000},
            "CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false}})";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        // The assets service comes up before the service that downloads through it, and the
        // destructor takes them down the other way round.
        assets_->Initialize();
        service_->Initialize();
        // With no filter in place no entry is held back as an installed game.
        service_->AdFilter = nullptr;
    }
    ~WebViewAdsOnALocalServer() override {
        Engine::Android::PlatformThread::Reset();
        service_->Deinitialize();
        assets_->Deinitialize();
        hostService_->Deinitialize();
        // Stopped after the services, so the server is there for as long as one of them may still
        // send a request.
        server_.Stop();
        // The trust set in the constructor holds for the whole process, so it is taken back here.
        Engine::Net::HttpTransport::SetAdditionalTrustedCertificates("");
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        SimulatedClasses::Reset();
    }
    std::vector<std::string> Hits() {
        // Returns a copy made under the lock, so the caller can compare it while further requests
        // come in.
        std::lock_guard lock(hitsMutex_);
        return hits_;
    }
    // Requests go over the network's time, so this waits in real time too, with frames short enough
    // that the page's 5 s time-out on the engine clock outlasts a slow handshake.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            // One millisecond of engine time per round goes with a sleep of at least one real
            // millisecond, so the engine clock does not run ahead of the network. At most 20000
            // rounds make 20 seconds of engine time.
            host_.Step(1, 0.001f);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more at the end, so a condition met in the very last round still counts.
        return done();
    }
    // The address as the queue service may write it, with plain HTTP.
    std::string PlainUrl(const std::string& path) {
        // Swaps just the scheme and keeps host, port and path. The server speaks HTTPS, so a
        // download from this address can succeed only if the controller rewrites it first.
        const std::string secure = server_.Url(path);
        return "http://" + secure.substr(std::string("https://").size());
    }

    // The order of these three members matters: the authority issues the certificate, and the
    // server is built from that certificate.
    Engine::Testing::TestCertificateAuthority authority_;
    std::unique_ptr<Engine::Testing::TestCertificate> certificate_ = authority_.Issue({"127.0.0.1"});
    Engine::Testing::LocalHttpServer server_{*certificate_};
    std::mutex hitsMutex_;
    std::vector<std::string> hits_;
    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<Vantorin::Assets::AssetsService> assets_ = std::make_shared<Vantorin::Assets::AssetsService>();
    std::shared_ptr<CrossPromoService> service_ = std::make_shared<CrossPromoService>();
};

TEST_F(WebViewAdsOnALocalServer, AShownInterstitialReportsOnItsOwnSendsItsImpressionAndMovesTheQueueOn) {
    std::vector<WaterfallEntry> entries;
    // Two entries, so that the queue has a next ad to move on to after the impression.
    for (const char* id : {"com.vantorin.docks", "com.vantorin.quay"}) {
        WaterfallEntry entry;
        entry.internalId = entry.bundleId = id;
        entry.targetPlacement = "default";
        entry.campaignId = "c7";
        entry.creativeId = std::string("cr-") + id;
        // The macros stand in the query, which is the condition for being filled in. The creative
        // id contains the game's id, so the hit tells which of the two ads was shown.
        entry.impressionUrls = {server_.Url("/imp?campaign={CAMPAIGN_ID}&creative={CREATIVE_ID}")};
        // The page has no local path yet and there is no video, so the entry becomes ready as soon
        // as this one file has been fetched.
        entry.contents.push_back(std::make_shared<Content>(MakeAsset(server_.Url("/page.html"), ""), nullptr));
        entries.push_back(entry);
    }
    const auto controller =
        std::dynamic_pointer_cast<InterstitialController>(service_->GetAdUnitController(AdUnit::Interstitial));
    controller->SetWaterfallsData(entries);

    LogCapture capture;
    // The queue's entry and this one share the same asset object, so the local path set by the
    // download can be watched from here.
    const auto page = entries[0].contents[0]->HtmlAsset();
    ASSERT_TRUE(WaitFor([&] { return !page->LocalUri.empty(); })) << capture.Text();
    const auto ad = service_->GetAd(AdUnit::Interstitial, "default");
    ASSERT_TRUE(ad);
    std::vector<std::string> events;
    // Adds a remark when the handler runs on another thread. The plain comparison of the events
    // below then checks the thread as well.
    ad->Shown.Add([&] {
        events.push_back(std::string("shown") + (Vantorin::Utility::ThreadUtility::IsMainThread() ? "" : " off main"));
    });
    ad->Hidden.Add([&] { events.push_back("hidden"); });
    ad->Show();
    // Until the impression's answer is back too, so nothing it holds is still under way at the end.
    ASSERT_TRUE(WaitFor([&] {
        return capture.Contains("[CP] Impression tracking link fired -> ") && events.size() == 2;
    })) << capture.Text();
    EXPECT_THAT(events, ElementsAre("shown", "hidden"));
    // A single hit, from the first entry. The macros have become "c7" and that entry's creative
    // id.
    EXPECT_THAT(Hits(), ElementsAre("/imp?c7,cr-com.vantorin.docks"));
    EXPECT_EQ(capture.Count(LogType::Error), 0) << capture.Text();
    EXPECT_TRUE(controller->ActiveAds().empty());
    EXPECT_EQ(controller->Queues().at("default")->CurrentAdIndex(), 1) << "the next ad is up";
}

TEST_F(WebViewAdsOnALocalServer, TheMoreGamesPageIsFetchedOverHttpsAndAMissingPageFailsTheShow) {
    const auto controller =
        std::dynamic_pointer_cast<MoreGamesController>(service_->GetAdUnitController(AdUnit::MoreGames));
    controller->SetMoreGamesData(PlainUrl("/more-games.html"),
                                 {{"com.vantorin.alpha", std::make_shared<ScriptedAdInfo>()}});
    LogCapture capture;
    std::vector<std::string> events;
    // This fixture has no Count of its own. The lambda is used for both ads of the test, and both
    // write into the same list.
    const auto count = [&events](IAd& ad) {
        ad.Shown.Add([&events] { events.push_back("shown"); });
        ad.ShowFailed.Add([&events] { events.push_back("show failed"); });
        ad.Hidden.Add([&events] { events.push_back("hidden"); });
    };
    const auto ad = service_->GetAd(AdUnit::MoreGames, "default");
    count(*ad);
    ad->Show();
    // Both events come from the simulated view by itself; the test delivers no report.
    ASSERT_TRUE(WaitFor([&] { return events.size() == 2; })) << capture.Text();
    EXPECT_THAT(events, ElementsAre("shown", "hidden")) << "the desktop page closes by itself";
    const auto opened = SimulatedClasses::CallsTo(MoreGamesController::AndroidClass, "ShowMoreGames");
    ASSERT_EQ(opened.size(), 1u);
    // The second argument of the call is the local path of the page. Its content has to equal the
    // served file, so the download arrived whole.
    std::ifstream page(opened[0].args[1].AsString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()),
              TestData("more-games.html"));
    EXPECT_EQ(capture.Count(LogType::Error), 0) << capture.Text();

    // The server has no route for this path. The first page was hidden and its ad is used up, so
    // the request below yields a new ad for the new address.
    controller->SetMoreGamesData(PlainUrl("/gone.html"), {});
    const auto next = service_->GetAd(AdUnit::MoreGames, "default");
    ASSERT_NE(next, ad);
    // The list still holds the first page's two events and is emptied, so that waiting for an
    // entry means waiting for the second ad.
    events.clear();
    count(*next);
    next->Show();
    // Waits for whichever event comes first. A wrong one then shows up in the comparison below and
    // not as a time-out.
    ASSERT_TRUE(WaitFor([&] { return !events.empty(); })) << capture.Text();
    EXPECT_THAT(events, ElementsAre("show failed"));
    // The request's code is the assets service's own: a refused web request.
    EXPECT_TRUE(capture.Contains(LogType::Error, "[MoreGamesController]  Download error: Download failed: "))
        << capture.Text();
    EXPECT_TRUE(capture.Contains(LogType::Error, "404 (HTTP 400)")) << capture.Text();
}

// ---- the tester panel ----

class CrossPromoPanelRun : public WebViewAdsRun {
protected:
    void Press(const std::string& text) {
        // Takes the first button whose text matches exactly and leaves at once, so a second button
        // of the same name would not be pressed.
        for (auto* button : factory_.Content()->FindAll<Engine::UI::ButtonElement>())
            if (button->text == text) {
                Engine::UI::PanelInput::Click(*button);
                return;
            }
        // Marks the test as failed but lets it run on, so the later checks still report what they
        // find.
        ADD_FAILURE() << "no button " << text;
    }
    std::vector<std::string> Lines() const {
        return Vantorin::TesterGUI::RecordingElementFactory::LinesOf(*factory_.Content());
    }
    bool Says(const std::string& line) const {
        const auto lines = Lines();
        // The recording writes a label as "Label: " followed by its text. The whole line has to be
        // equal, so a part of a label or the text of a button does not count.
        return std::find(lines.begin(), lines.end(), "Label: " + line) != lines.end();
    }

    Vantorin::TesterGUI::RecordingElementFactory factory_;
    CrossPromoTesterGUIFoldout panel_;
};

TEST_F(CrossPromoPanelRun, ThePlacementListOffersTheQueuesAndTheShowButtonsAskForTheChosenOne) {
    const std::string json =
        R"({"CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false,
        "additionalQueues": ["level-end"], "interstitialConfiguration": {"adsDownloadedInAdvance": 0}}})";
    // Put in place before the panel is filled, so its placement list can include the additional
    // queue. The service itself was initialised with the fixture's configuration and is not
    // restarted.
    Vantorin::Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    EXPECT_EQ(panel_.Name(), "Cross-Promotion");
    panel_.FillContent(factory_);
    const auto dropdowns = factory_.Content()->FindAll<Engine::UI::DropdownElement>();
    ASSERT_EQ(dropdowns.size(), 1u);
    // The first two placements are offered without being configured here; "level-end" comes from
    // the additional queues in the JSON.
    EXPECT_EQ(dropdowns[0]->choices, (std::vector<std::string>{"default", "offline", "level-end"}));
    EXPECT_EQ(dropdowns[0]->value(), "default");

    LogCapture capture;
    // No waterfall data has been set at this point, so the request finds no ad, and the panel says
    // so both on a label and in the log.
    Press("Show Interstitial");
    EXPECT_TRUE(Says("Interstitial: no ad"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "Interstitial: no ad"));

    ControllerOf<InterstitialController>(AdUnit::Interstitial)
        ->SetWaterfallsData({Entry("com.vantorin.docks", "default")});
    // This placement has no data of its own, so the ad will come from the "default" queue. Its
    // description still has to name the placement chosen in the list.
    dropdowns[0]->SetValue("offline");
    EXPECT_EQ(panel_.Placement(), "offline");
    Press("Show Interstitial");
    const auto& active = ControllerOf<InterstitialController>(AdUnit::Interstitial)->ActiveAds();
    ASSERT_EQ(active.size(), 1u);
    // The panel requested the ad itself, so the test gets hold of it through the controller, which
    // lists it under its id.
    const auto ad = active.begin()->second;
    EXPECT_EQ(ad->DisplayedAdInfo()->PlacementIdentifier(), "offline");
    // The panel's line for Shown depends on this report, as the fixture keeps the view from
    // sending one by itself.
    Report("com.prellix.crosspromotion.WebViewInterstitial", ad->Identifier(), "shown", "true");
    EXPECT_TRUE(Says("[CrossPromoTesterGUI] Interstitial Shown")) << ::testing::PrintToString(Lines());
    EXPECT_TRUE(capture.Contains(LogType::Log, "[CrossPromoTesterGUI] Interstitial Shown"));

    // No rewarded data has been set in this test, so the answer is "False", written with a capital
    // letter.
    Press("Check Rewarded Availability");
    EXPECT_TRUE(Says("[CrossPromo] Rewarded available? False"));
    // The lines for hiding and for showing without a banner differ in the case of one letter, and
    // Says compares exactly.
    Press("Hide Banner");
    EXPECT_TRUE(Says("No Banner"));
    Press("Show Banner");
    EXPECT_TRUE(Says("No banner"));
}

TEST_F(CrossPromoPanelRun, WithoutTheServiceEveryShowSaysThereIsNoAd) {
    // Installs the services again without cross-promotion. The fixture's own service object stays
    // alive and initialised, so its teardown works as usual.
    Vantorin::Core::SetServices({hostService_, assets_});
    panel_.FillContent(factory_);
    Press("Show Rewarded");
    Press("Show More Games");
    Press("Show Banner");
    // Asking for availability without the service is answered with "False" like an empty queue, so
    // the panel needs no separate message for it.
    Press("Check Banner Availability");
    EXPECT_TRUE(Says("Rewarded: no ad"));
    EXPECT_TRUE(Says("More Games: no ad"));
    EXPECT_TRUE(Says("No banner"));
    EXPECT_TRUE(Says("[CrossPromo] Banner available? False"));
}

}  // namespace WebViewAdsTests
