// The ad queues and their queued ads, displayed-ad descriptions, the creative download manager (on a
// scripted assets service and on the real one against a local server), the unit controller base and
// the hand-over of the house-ad web views' reports to the main thread.
#include "platform/android/AndroidBridge.h"
#include "platform/android/HouseAdClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/runtime/Exceptions.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/AdQueue.h"
#include "sdk/crosspromo/AndroidCallbackHandler.h"
#include "sdk/crosspromo/AssetsDownloadManager.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/crosspromo/IdleWaterfallSource.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/ScriptedAdFilter.h"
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

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AdQueuesTests {

using namespace Vantorin::CrossPromo;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Vantorin::CrossPromo::Testing::IdleWaterfallSource;
using Vantorin::CrossPromo::Testing::ScriptedAdFilter;
using Vantorin::CrossPromo::Testing::ScriptedAssetsService;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// ---- doubles and content ----

void RegisterTestTypes() {
    // The test configuration names its waterfall source by text, so the types are registered
    // before the service is initialised.
    RegisterCrossPromoTypes();
    IdleWaterfallSource::RegisterType();
}

// A file of a creative: its address, and where it lies when already on the device.
struct File {
    std::string remote;
    std::string local;
};

// No file gives a null asset, while a file with an empty address gives a real asset without a
// remote address. The required-files test depends on that difference.
std::shared_ptr<Asset> MakeAsset(const std::optional<File>& file, std::shared_ptr<AssetInfo> info = nullptr) {
    if (!file) return nullptr;
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = file->remote;
    asset->LocalUri = file->local;
    asset->AssetInfo = std::move(info);
    return asset;
}

// One id serves as internal id and bundle id, so a test can name the same text in the filter's
// installed set. Note the order: video comes first here, but Content takes the page first.
WaterfallEntry Entry(std::string id, std::string placement, std::optional<File> video,
                     std::optional<File> html = std::nullopt) {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.bundleId = id;
    entry.displayName = "Game " + id;
    entry.targetPlacement = std::move(placement);
    entry.contents.push_back(std::make_shared<Content>(MakeAsset(html), MakeAsset(video)));
    return entry;
}

// An empty local path marks a file that still has to be downloaded; Present fills the path in, so
// the ad is ready without any request.
std::optional<File> Missing(std::string remote) { return File{std::move(remote), ""}; }
std::optional<File> Present(std::string remote) { return File{remote, "Temp/" + remote}; }

// Builds the queue without a controller, so nothing is prewarmed and the first download comes from
// the call under test.
std::shared_ptr<AdQueue> QueueOf(const std::vector<WaterfallEntry>& entries) {
    auto queue = std::make_shared<AdQueue>();
    queue->placementId = "default";
    for (const auto& entry : entries) queue->Append(AdData::FromWaterfallEntry(entry));
    return queue;
}

// Keeps two states apart: "(none)" when the ad reports no local address at all, and an empty text
// when it has a video whose file has not arrived.
std::string LocalVideoOf(const std::shared_ptr<AdData>& ad) { return ad->localContentAssetUrl().value_or("(none)"); }

// ---- fixture ----

// The service initialised without queues, the scripted assets service and filter found through Core.
class AdQueuesRun : public ::testing::Test {
protected:
    AdQueuesRun() {
        RegisterTestTypes();
        Vantorin::Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        Engine::Android::SimulatedClasses::Reset();
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService_->Initialize();
        // The services are registered and the configuration set before Initialize, and the
        // scripted filter is assigned after it, so it replaces any filter chosen during
        // initialisation.
        Vantorin::Core::SetServices({hostService_, assets_, service_});
        UseConfiguration(
            R"({"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false})");
        service_->Initialize();
        service_->AdFilter = filter_;
    }
    // Takes things down in the reverse order of the constructor. The offline flag, the simulated
    // classes and Core are global, so a value left behind would leak into the next test.
    ~AdQueuesRun() override {
        service_->Deinitialize();
        hostService_->Deinitialize();
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        NetworkHandler::SetOffline(false);
        Engine::Android::SimulatedClasses::Reset();
    }
    // Wraps the members in a CrossPromo section and replaces the whole configuration, so nothing
    // from an earlier call is kept.
    void UseConfiguration(const std::string& crossPromoMembers) {
        const std::string json = R"({"CrossPromo": )" + crossPromoMembers + "}";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    }
    AssetsDownloadManager& Manager() { return *service_->AssetsDownloadManager(); }
    std::shared_ptr<AdUnitControllerBase> Interstitials() {
        return std::dynamic_pointer_cast<AdUnitControllerBase>(service_->GetAdUnitController(AdUnit::Interstitial));
    }

    // Declared first, so the host is built before the services and destroyed after them.
    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<ScriptedAssetsService> assets_ = std::make_shared<ScriptedAssetsService>();
    std::shared_ptr<CrossPromoService> service_ = std::make_shared<CrossPromoService>();
    std::shared_ptr<ScriptedAdFilter> filter_ = std::make_shared<ScriptedAdFilter>();
};

// ---- queued ads and their descriptions ----

TEST_F(AdQueuesRun, QueuedAdsFromEntriesGetAFallbackCreativeTheStoreDefaultAndAssetTrackingParameters) {
    // An entry with bare addresses and no contents still ends up with one creative, made from the
    // host address and the "video" item of the map. The store was left out as well, so the default
    // must appear.
    WaterfallEntry mapped;
    mapped.hostAssetUrl = "https://cdn.test/host.html";
    mapped.contentAssetsUrl = {{"video", "https://cdn.test/clip.mp4"}};
    const auto fromMap = AdData::FromWaterfallEntry(mapped);
    ASSERT_EQ(fromMap->contents.size(), 1u);
    EXPECT_EQ(fromMap->remoteHostAssetUrl(), "https://cdn.test/host.html");
    EXPECT_EQ(fromMap->remoteContentAssetUrl(), "https://cdn.test/clip.mp4");
    EXPECT_EQ(fromMap->vendorBundleId, "com.android.vending");

    // With neither contents nor addresses there is no creative at all. The queue must then answer
    // with no ad for either requirement instead of reading through a null creative.
    WaterfallEntry bare;
    bare.vendorBundleId = "com.amazon.venezia";
    const auto empty = AdData::FromWaterfallEntry(bare);
    EXPECT_FALSE(empty->CurrentContent());
    EXPECT_EQ(empty->vendorBundleId, "com.amazon.venezia");
    auto queue = std::make_shared<AdQueue>();
    queue->Append(empty);
    EXPECT_FALSE(queue->GetNextReadyQueueElement(true, false));
    EXPECT_FALSE(queue->GetNextReadyQueueElement(false, true));

    auto tracked = Entry("com.vantorin.docks", "default", Present("v.mp4"));
    tracked.clickUrls = {"https://t.test/c?x=1", "https://t.test/c2"};
    tracked.impressionUrls = {"https://t.test/i"};
    // The tracking parameters come from the video's asset info: its second value goes to af_ad_id
    // and its third to af_ad, on click and impression addresses alike.
    tracked.contents[0]->VideoAsset()->AssetInfo =
        std::make_shared<AssetInfo>(AssetInfo{"video", "a 1", "clip&1.mp4", "9", false, false});
    const auto withInfo = AdData::FromWaterfallEntry(tracked);
    EXPECT_THAT(withInfo->ClickUrls(), ElementsAre("https://t.test/c?x=1&af_ad_id=a 1&af_ad=clip&1.mp4",
                                                   "https://t.test/c2&af_ad_id=a 1&af_ad=clip&1.mp4"));
    EXPECT_THAT(withInfo->ImpressionUrls(), ElementsAre("https://t.test/i&af_ad_id=a 1&af_ad=clip&1.mp4"));
    // MakeAsset leaves the asset info null by default, so this creative has nothing to add and the
    // click addresses must come through unchanged.
    tracked.contents = {std::make_shared<Content>(nullptr, MakeAsset(Present("v.mp4")))};
    EXPECT_THAT(AdData::FromWaterfallEntry(tracked)->ClickUrls(),
                ElementsAre("https://t.test/c?x=1", "https://t.test/c2"));
}

// Guards which parts of a copy are its own and which are shared. Two copies are taken from one
// description and only the first is changed, so whatever the second shows afterwards must be
// shared.
TEST_F(AdQueuesRun, DisplayedAdInfoCopiesKeepTheirFlagsButShareListsAndTheClickedSplitSet) {
    auto entry = Entry("com.vantorin.docks", "default", Present("v.mp4"));
    entry.clickUrls = {"https://t.test/c"};
    const auto ad = AdData::FromWaterfallEntry(entry);
    const auto info = DisplayedAdInfo::FromAdData(ad, "level-end");
    EXPECT_EQ(info.placementIdentifier, "level-end");
    EXPECT_EQ(info.promotedAppId, "com.vantorin.docks");
    EXPECT_EQ(info.adData, ad);
    EXPECT_TRUE(std::dynamic_pointer_cast<TrackingEventsAndroid>(info.trackingEvents));

    const auto first = info.AsAdInfo();
    const auto second = info.AsAdInfo();
    // The clicked flag is a plain value and stays with the first copy. The split set is one object
    // behind both copies, so the insertion is visible through the second.
    first->SetAlreadyClicked(true);
    first->AlreadyClickedSplit().insert("com.vantorin.harbourrun");
    EXPECT_FALSE(second->AlreadyClicked());
    EXPECT_THAT(second->AlreadyClickedSplit(), ElementsAre("com.vantorin.harbourrun"));
    EXPECT_EQ(first->TrackingEvents(), second->TrackingEvents());

    // The text comes from the original description, not from a copy: its own flag is still False
    // although the first copy was clicked, yet the inserted split id shows up because the set is
    // shared. Absent values print as (null).
    const std::string text = info.ToString();
    for (const char* part : {"placementIdentifier: level-end, ", "clickTrackingUrls [ https://t.test/c], ",
                             "alreadyClicked: False, ", "alreadyClickedSplit [ com.vantorin.harbourrun], ",
                             "additionalAssetParams: (null), ", "schemaUri: (null), ", "isMoreGames: False, "}) {
        SCOPED_TRACE(part);
        EXPECT_THAT(text, HasSubstr(part));
    }
    // Compares positions instead of the full text, so the field order is checked without fixing
    // every field's content.
    EXPECT_LT(text.find("placementIdentifier"), text.find("creationId"));
    EXPECT_LT(text.find("isMoreGames"), text.find("adData"));
}

// ---- choice and stepping ----

TEST_F(AdQueuesRun, TheChoiceSkipsAdsWithoutFilesQueuesTheirDownloadsAndTakesThemOnceReady) {
    const auto queue = QueueOf({Entry("a0", "default", Missing("https://cdn.test/v0.mp4")),
                                Entry("a1", "default", Missing("https://cdn.test/v1.mp4")),
                                Entry("a2", "default", Present("v2.mp4"))});
    LogCapture log;
    // The walk starts at 0, records it, steps to 1 and queues v1; then it records 1, steps to 2
    // and, finding a2 complete, wraps round to queue v0. The downloads therefore start as v1, v0,
    // which is why their order is not compared.
    EXPECT_EQ(queue->GetNextReadyQueueElement(false, true), queue->Ads()[2]);
    EXPECT_THAT(queue->NotReadyElements(), ElementsAre(0, 1));
    EXPECT_THAT(assets_->started, UnorderedElementsAre("https://cdn.test/v0.mp4", "https://cdn.test/v1.mp4"));
    EXPECT_EQ(queue->GetNextReadyQueueElement(false, true), queue->Ads()[2])
        << "the same ad until one recorded turns ready";

    // Once v0 has arrived, position 0 passes the retry of recorded positions, which comes before
    // the walk. It wins over a2 although a2 is current and ready, and it leaves the recorded list.
    // The log counts from one, hence 1 of 3.
    ASSERT_TRUE(assets_->Succeed("https://cdn.test/v0.mp4"));
    EXPECT_EQ(LocalVideoOf(queue->Ads()[0]), "Temp/v0.mp4");
    EXPECT_EQ(queue->GetNextReadyQueueElement(false, true), queue->Ads()[0]);
    EXPECT_TRUE(log.Contains(LogType::Log, "[CP] Next ad is ready at 1 of 3"));
    EXPECT_THAT(queue->NotReadyElements(), ElementsAre(1));
    EXPECT_EQ(queue->CurrentAdIndex(), 2) << "an ad from the not-ready list leaves the position alone";
}

// Each round chooses and then advances, as after an impression. The first ad has two creatives, so
// its rotation can be seen; the other two have one each.
TEST_F(AdQueuesRun, AdvanceRotatesTheCurrentCreativeAndStepsPastTheEndUntilTheNextChoiceWraps) {
    auto twoCreatives = Entry("a0", "default", Present("v0.mp4"));
    twoCreatives.contents.push_back(std::make_shared<Content>(nullptr, MakeAsset(Present("v0b.mp4"))));
    const auto queue =
        QueueOf({twoCreatives, Entry("a1", "default", Present("v1.mp4")), Entry("a2", "default", Present("v2.mp4"))});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queue->GetNextReadyQueueElement(false, true), queue->Ads()[static_cast<std::size_t>(i)]);
        queue->Advance();
        EXPECT_EQ(queue->CurrentAdIndex(), i + 1);
    }
    EXPECT_EQ(queue->Ads()[0]->ContentIndex, 1);
    EXPECT_EQ(queue->Ads()[0]->remoteContentAssetUrl(), "v0b.mp4");
    // Three advances leave the index at 3, equal to the size, because Advance itself does not
    // wrap. The next choice sets it to 0 and returns the first ad, now on its second creative.
    EXPECT_EQ(queue->CurrentAdIndex(), queue->Size());
    EXPECT_EQ(queue->GetNextReadyQueueElement(false, true), queue->Ads()[0]);
    EXPECT_EQ(queue->CurrentAdIndex(), 0);
}

// The choice and the download search each ask the filter on their own, so both are tested, once
// with the ad filtered and once with it ignoring the filter.
TEST_F(AdQueuesRun, AnInstalledGameIsSkippedByTheChoiceAndTheDownloadsUnlessItsAdIgnoresTheFilter) {
    filter_->installed = {"com.installed"};
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoreWhitelist" : "filtered");
        auto installedReady = Entry("com.installed", "default", Present("vi.mp4"));
        installedReady.ignoreWhitelist = ignore;
        const auto chosen = QueueOf({installedReady, Entry("a1", "default", Present("v1.mp4"))});
        EXPECT_EQ(chosen->GetNextReadyQueueElement(false, true), chosen->Ads()[ignore ? 0 : 1]);

        // The addresses carry the round's number because the download manager lives through both
        // rounds and does not fetch an address twice. Reusing one could hide a request the second
        // round should make.
        auto installedMissing =
            Entry("com.installed", "default", Missing(std::string("https://cdn.test/vi-") + (ignore ? "1" : "0")));
        installedMissing.ignoreWhitelist = ignore;
        assets_->started.clear();
        QueueOf({installedMissing, Entry("a1", "default", Missing("https://cdn.test/v1-" + std::to_string(ignore)))})
            ->QueueNextAdForDownload();
        // One call queues files for one ad, so exactly one address shows which ad the search
        // settled on: v1-0 when the installed game is skipped, vi-1 when it is not.
        ASSERT_EQ(assets_->started.size(), 1u);
        EXPECT_EQ(assets_->started[0], ignore ? "https://cdn.test/vi-1" : "https://cdn.test/v1-0");
    }
}

TEST_F(AdQueuesRun, TheChoiceAsksForTheRequiredFilesAndCountsAFileWithoutAnAddressAsPresent) {
    struct Case {
        const char* name;
        std::optional<File> html;
        std::optional<File> video;
        bool requireHost;
        bool requireAsset;
        bool found;
    };
    // A requirement looks at the remote address, readiness at the file. A video without an address
    // therefore counts as ready but cannot meet a content requirement. In the last case the video
    // meets the requirement, yet the ad is refused because its page, though not required, is still
    // missing.
    const std::vector<Case> cases = {
        {"both files, both required", Present("h.html"), Present("v.mp4"), true, true, true},
        {"page only, both required", Present("h.html"), std::nullopt, true, true, false},
        {"page only, page required", Present("h.html"), std::nullopt, true, false, true},
        {"page only, content required", Present("h.html"), std::nullopt, false, true, false},
        {"video only, content required", std::nullopt, Present("v.mp4"), false, true, true},
        {"video only, page required", std::nullopt, Present("v.mp4"), true, false, false},
        {"video without address, page required", Present("h.html"), File{"", ""}, true, false, true},
        {"video without address, content required", Present("h.html"), File{"", ""}, false, true, false},
        {"page still missing, content required", Missing("https://cdn.test/h.html"), Present("v.mp4"), false, true,
         false},
    };
    // Every case gets a new queue, since a queue remembers that some ad was once ready and which
    // positions were not. A lone ad that is not ready ends in the first scan, so no case starts a
    // download.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaterfallEntry entry = Entry("a0", "default", std::nullopt);
        entry.contents = {std::make_shared<Content>(MakeAsset(c.html), MakeAsset(c.video))};
        EXPECT_EQ(QueueOf({entry})->GetNextReadyQueueElement(c.requireHost, c.requireAsset) != nullptr, c.found);
    }
}

// ---- download manager ----

std::shared_ptr<AdData> VideoAd(const std::string& url) {
    // Returns a new ad on every call, so asking twice for one address stands for two ads that
    // share a file.
    return AdData::FromWaterfallEntry(Entry("g", "default", Missing(url)));
}

// Follows the slots and the order of the waiting queue. Five files are asked for with the same
// priority: three take the free slots and f4 and f5 wait.
TEST_F(AdQueuesRun, ThreeFilesDownloadAtOnceAndAFileAskedForAgainWhileWaitingMovesForward) {
    std::vector<std::shared_ptr<AdData>> ads;
    for (const char* url : {"f1", "f2", "f3", "f4", "f5"}) ads.push_back(VideoAd(url));
    for (std::size_t i = 0; i < 5; ++i)
        Manager().QueueAssetDownload(ads[i]->remoteContentAssetUrl().value(), true, ads[i], 2);
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2", "f3"));
    EXPECT_TRUE(Manager().IsQueued("f4"));
    EXPECT_EQ(Manager().QueuedPriority("f5"), 2.0f);
    // Each repeated request halves the waiting file's priority value, from 2 to 1 to 0.5, and a
    // lower value is served sooner.
    for (const float expected : {1.0f, 0.5f}) {
        Manager().QueueAssetDownload("f5", true, VideoAd("f5"), 2);
        EXPECT_EQ(Manager().QueuedPriority("f5"), expected);
    }
    Manager().QueueAssetDownload("f1", true, VideoAd("f1"), 2);
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2", "f3")) << "a running file is not asked for again";

    // The finished f2 frees one slot. It goes to f5 at 0.5 and not to f4, which was asked for
    // earlier but still stands at 2.
    ASSERT_TRUE(assets_->Succeed("f2"));
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2", "f3", "f5"));
    EXPECT_EQ(LocalVideoOf(ads[1]), "Temp/f2");
    EXPECT_TRUE(Manager().IsQueued("f4"));
}

// The scripted service finishes a cached file while the request is still running, so the ad must
// have its path as soon as QueueAssetDownload returns, with no slot left in use.
TEST_F(AdQueuesRun, ACachedOrDownloadedFileReachesTheAdInsideTheRequest) {
    assets_->cached = {"cached"};
    const auto first = VideoAd("cached");
    Manager().QueueAssetDownload("cached", true, first, 2);
    EXPECT_EQ(LocalVideoOf(first), "Temp/cached");
    EXPECT_EQ(Manager().ActiveDownloads(), 0);

    // A second ad asks for a file the manager already has. It must get the path at once, and the
    // single entry in the started list shows that the service was not asked again.
    const auto later = VideoAd("cached");
    Manager().QueueAssetDownload("cached", true, later, 2);
    EXPECT_EQ(LocalVideoOf(later), "Temp/cached");
    EXPECT_THAT(assets_->started, ElementsAre("cached")) << "no second download";
}

// One slot is held by a slow file while 3000 cached files pile up behind it. Each of them
// completes inside its own start, so starting the next file from within a completion would nest
// thousands of calls deep.
TEST_F(AdQueuesRun, ManyCachedFilesWaitingBehindADownloadStartInRequestOrderWithoutRecursing) {
    Manager().SetMaximumActiveDownloads(1);
    Manager().QueueAssetDownload("slow", true, VideoAd("slow"), 2);
    std::vector<std::shared_ptr<AdData>> ads;
    for (int i = 0; i < 3000; ++i) {
        const std::string url = "c" + std::to_string(i);
        assets_->cached.insert(url);
        ads.push_back(VideoAd(url));
        Manager().QueueAssetDownload(url, true, ads.back(), 2);
    }
    ASSERT_EQ(assets_->started.size(), 1u);
    ASSERT_TRUE(assets_->Succeed("slow"));
    // The slow file plus 3000 cached ones make 3001. All of them wait at priority 2, so equal
    // priorities must keep the order of the requests.
    ASSERT_EQ(assets_->started.size(), 3001u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(assets_->started[static_cast<std::size_t>(i) + 1], "c" + std::to_string(i));
    for (const auto& ad : ads) ASSERT_NE(LocalVideoOf(ad), "");
}

// A failure is final for the address, not just for the ad that asked: a second ad asking for f1
// starts nothing and leaves nothing waiting.
TEST_F(AdQueuesRun, AFailedFileIsLoggedAndNeverFetchedAgain) {
    LogCapture log;
    const auto ad = VideoAd("f1");
    Manager().QueueAssetDownload("f1", true, ad, 2);
    ASSERT_TRUE(assets_->Fail("f1", "Not Found", 404));
    EXPECT_TRUE(log.Contains(LogType::Error, "[CP] Could not download asset f1 with error Not Found status code 404"));
    EXPECT_EQ(Manager().ActiveDownloads(), 0);
    Manager().QueueAssetDownload("f1", true, VideoAd("f1"), 2);
    EXPECT_THAT(assets_->started, ElementsAre("f1"));
    EXPECT_FALSE(Manager().IsQueued("f1"));
    EXPECT_EQ(LocalVideoOf(ad), "");
}

// With two slots, f1 and f2 run while f3 and f4 wait. Being offline changes two things about a
// failure: it is not logged as an error, and the freed slot is not handed to a waiting file.
TEST_F(AdQueuesRun, AFailureWhileOfflineIsSilentAndTheWaitingFilesStartWithTheNextRequest) {
    Manager().SetMaximumActiveDownloads(2);
    for (const char* url : {"f1", "f2", "f3", "f4"}) Manager().QueueAssetDownload(url, true, VideoAd(url), 2);
    NetworkHandler::SetOffline(true);
    LogCapture log;
    ASSERT_TRUE(assets_->Fail("f1", "No connection", 0));
    ASSERT_TRUE(assets_->Fail("f2", "No connection", 0));
    EXPECT_EQ(log.Count(LogType::Error), 0);
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2"));
    EXPECT_EQ(Manager().ActiveDownloads(), 0);

    // Going online starts nothing by itself; the next request does. Asking for f5 fills both slots
    // with f3 and f4, which have waited longer at the same priority, so f5 itself has to wait.
    NetworkHandler::SetOffline(false);
    Manager().QueueAssetDownload("f5", true, VideoAd("f5"), 2);
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2", "f3", "f4"));
    EXPECT_TRUE(Manager().IsQueued("f5"));
}

// The download of f1 ends with an address nobody asked for. It cannot be matched to an ad, so f1's
// ad stays without a file, but the slot has to be released or f2 would wait for ever.
TEST_F(AdQueuesRun, ASuccessForAnUnknownAddressWarnsAndStillFreesItsSlot) {
    Manager().SetMaximumActiveDownloads(1);
    const auto ad = VideoAd("f1");
    Manager().QueueAssetDownload("f1", true, ad, 2);
    Manager().QueueAssetDownload("f2", true, VideoAd("f2"), 2);
    LogCapture log;
    ASSERT_TRUE(assets_->Succeed("f1", "https://elsewhere.test/f9"));
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[CP] Could not find matching request for url https://elsewhere.test/f9"));
    EXPECT_EQ(LocalVideoOf(ad), "");
    EXPECT_THAT(assets_->started, ElementsAre("f1", "f2"));
}

// Stopping touches only the files that wait. The running f1 keeps its link to the ad and still
// delivers its path.
TEST_F(AdQueuesRun, StoppingEmptiesTheWaitingQueueAndLetsRunningDownloadsFinish) {
    Manager().SetMaximumActiveDownloads(1);
    const auto running = VideoAd("f1");
    Manager().QueueAssetDownload("f1", true, running, 2);
    Manager().QueueAssetDownload("f2", true, VideoAd("f2"), 2);
    Manager().StopAllDownloads();
    EXPECT_FALSE(Manager().IsQueued("f2"));
    ASSERT_TRUE(assets_->Succeed("f1"));
    EXPECT_EQ(LocalVideoOf(running), "Temp/f1");
    // The only slot is free by now, so f2 stays out because it was dropped, not for lack of room.
    Manager().QueueAssetDownload("f2", true, VideoAd("f2"), 2);
    EXPECT_THAT(assets_->started, ElementsAre("f1")) << "a dropped file is not fetched later either";
}

// ---- controller base ----

TEST_F(AdQueuesRun, ADeliveryFillsThePlacementsQueuesAndPrewarmsEveryQueueOfTheUnit) {
    // No slot: every queueing call stays in the waiting queue, and each repeat halves the priority.
    Manager().SetMaximumActiveDownloads(0);
    const auto controller = Interstitials();
    EXPECT_FALSE(controller->IsAvailable());
    // Two ads go to the default placement and five to the offline one, so one delivery has to
    // build two queues.
    std::vector<WaterfallEntry> entries = {Entry("d0", "default", Missing("d0")),
                                           Entry("d1", "default", Missing("d1"))};
    for (int i = 0; i < 5; ++i)
        entries.push_back(Entry("o" + std::to_string(i), "offline", Missing("o" + std::to_string(i))));
    controller->SetWaterfallsData(entries);
    EXPECT_TRUE(controller->IsAvailable());
    ASSERT_EQ(controller->Queues().size(), 2u);
    EXPECT_EQ(controller->Queues().at("offline")->Size(), 5);
    // Prewarming does not move the queue's position, so all five calls land on o0: the first
    // queues it at 2 and the other four halve it to 2/16 = 0.125. That is also why o1 is never
    // asked for.
    EXPECT_EQ(Manager().QueuedPriority("o0"), 2.0f / 16) << "five calls for the offline queue";
    EXPECT_EQ(Manager().QueuedPriority("d0"), 2.0f) << "adsDownloadedInAdvance (1) for the default queue";
    EXPECT_FALSE(Manager().IsQueued("o1"));

    LogCapture log;
    // Delivers the same entries again. They are appended without a check for duplicates, so the
    // default queue goes from 2 to 4 and d0 appears once more at index 2.
    controller->SetWaterfallsData(entries);
    EXPECT_EQ(controller->Queues().at("default")->Size(), 4) << "queues only grow";
    EXPECT_EQ(controller->Queues().at("default")->Ads()[2]->internalIdentifier, "d0");
    controller->SetWaterfallsData({});
    // The log was opened after the first delivery. The two lines per placement belong to the
    // repeated and the empty delivery, so even a delivery without entries prewarms the existing
    // queues.
    EXPECT_EQ(log.Count("[CP] Starting assets prewarm for placement offline"), 2);
    EXPECT_EQ(log.Count("[CP] Starting assets prewarm for placement default"), 2);

    // IsAvailable tells that a delivery has arrived, not that there is an ad to show: an empty one
    // is enough.
    InterstitialController fresh;
    fresh.SetWaterfallsData({});
    EXPECT_TRUE(fresh.IsAvailable());
}

// A placement without a queue of its own borrows the default one. Once it has its own, that queue
// alone decides, even when it has nothing ready and the default has.
TEST_F(AdQueuesRun, AvailabilityFallsBackToTheDefaultPlacementsQueue) {
    InterstitialController controller;
    EXPECT_FALSE(controller.IsAdAvailableForPlacement("default")) << "nothing delivered yet";
    controller.SetWaterfallsData({Entry("d0", "default", Present("d0.mp4"))});
    EXPECT_TRUE(controller.IsAdAvailableForPlacement("never-delivered"));
    controller.SetWaterfallsData({Entry("l0", "level-end", Missing("https://cdn.test/l0.mp4"))});
    EXPECT_FALSE(controller.IsAdAvailableForPlacement("level-end")) << "its own queue, not the default's";
}

// An empty placement is a caller's mistake and is handled according to the diagnostics setting:
// raised by default, or only logged when throwExceptions is off. The queue must stay where it is
// in both cases.
TEST_F(AdQueuesRun, AdvancingWithoutAPlacementIsAMisuseThatMovesNoQueue) {
    InterstitialController controller;
    controller.SetWaterfallsData(
        {Entry("d0", "default", Present("d0.mp4")), Entry("d1", "default", Present("d1.mp4"))});
    try {
        controller.AdvanceQueue("");
        ADD_FAILURE() << "raised while throwExceptions is on";
    } catch (const Engine::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "placement");
    }
    // The setting is given as the text "false", not as a JSON boolean, and must still switch
    // raising off.
    const auto diagnostics = Vantorin::JsonParser::ParseJsonToPropertyTree(R"({"throwExceptions": "false"})");
    Vantorin::Exceptions::Initialize(diagnostics.get());
    LogCapture log;
    controller.AdvanceQueue("");
    EXPECT_TRUE(log.Contains(LogType::Error, "Exception has not been thrown! "));
    EXPECT_TRUE(log.Contains(LogType::Error, "Value cannot be null. (Parameter 'placement')"));
    // Still 0 after both calls with an empty placement. A named but unknown placement is no
    // misuse: it falls back to the default queue, which moves to 1.
    EXPECT_EQ(controller.Queues().at("default")->CurrentAdIndex(), 0);
    controller.AdvanceQueue("level-end");
    EXPECT_EQ(controller.Queues().at("default")->CurrentAdIndex(), 1) << "an unknown placement steps the default queue";
}

// ---- Android reports ----

TEST_F(AdQueuesRun, AWebViewReportReachesTheCallbackOnTheMainThreadInTheNextFrame) {
    using Engine::Android::SimulatedHouseAds;
    // Automatic reports are switched off, so the one queued below is the only report the callback
    // can receive.
    SimulatedHouseAds::SetAutomaticReports(false);
    struct Report {
        std::string adId, eventId, data;
        bool onMainThread;
    };
    // Shared with the callback, which holds its own reference and so can still write to the list
    // after the handler object is gone.
    auto received = std::make_shared<std::vector<Report>>();
    {
        // The handler object goes before the report arrives: the Android side still holds the proxy.
        AndroidCallbackHandler handler(
            [received](const std::string& adId, const std::string& eventId, const std::string& data) {
                received->push_back({adId, eventId, data, Vantorin::Utility::ThreadUtility::IsMainThread()});
            });
        Engine::Android::JavaClass(SimulatedHouseAds::InterstitialClassName)
            .CallStatic("SetAdEventListener", {handler.Proxy()});
    }
    SimulatedHouseAds::QueueReport(SimulatedHouseAds::InterstitialClassName, "ad-7", "impression", R"({"data":[]})");
    // Flushing lets the platform thread deliver the report, yet the callback must not have run: it
    // is held until the next frame, which Step then plays on the main thread.
    Engine::Android::PlatformThread::Flush();
    EXPECT_THAT(*received, IsEmpty());
    host_.Step();
    ASSERT_EQ(received->size(), 1u);
    EXPECT_EQ((*received)[0].adId, "ad-7");
    EXPECT_EQ((*received)[0].eventId, "impression");
    EXPECT_EQ((*received)[0].data, R"({"data":[]})");
    EXPECT_TRUE((*received)[0].onMainThread);
}

// ---- on the real assets service and a local server ----

// The real assets service downloading from 127.0.0.1; "/v/…" serves a file and counts its fetches,
// "/missing/…" answers 404.
class AdQueuesOnALocalServer : public ::testing::Test {
protected:
    AdQueuesOnALocalServer() {
        // The routes are added before the server starts. Their handlers run on the server's own
        // threads, so the hit counter needs the lock, which is released before the answer is
        // written.
        server_.server().Get(R"(/v/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(hitsMutex_);
                ++hits_[request.path];
            }
            response.set_content("clip " + request.path, "video/mp4");
        });
        server_.server().Get(R"(/missing/(.*))",
                             [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        server_.Start();
        RegisterTestTypes();
        // The SDK's file paths follow this test's persistent folder.
        Vantorin::Engine::Application::CacheRuntimeValues();
        Vantorin::Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        Engine::Android::SimulatedClasses::Reset();
        Engine::Android::SimulatedHouseAds::SetAutomaticReports(false);
        NetworkHandler::SetOffline(false);
        Vantorin::Exceptions::Initialize(nullptr);
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_, assets_, service_});
        const std::string json =
            R"({"CoreAssets": {"timeout": 5000}, "CrossPromo": {"waterfallsSource": "Tests.CrossPromo.IdleWaterfallSource", "prepareQueuesOnInit": false}})";
        Vantorin::Core::SetConfig(
            std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
        // The assets service is initialised before the cross-promo service that downloads through
        // it; the destructor takes them down the other way round.
        assets_->Initialize();
        service_->Initialize();
        // These tests are about downloads, so the installed-app filter is left out.
        service_->AdFilter = nullptr;
    }
    ~AdQueuesOnALocalServer() override {
        // The platform thread is reset first, so that no queued report reaches a service that is
        // already being taken down.
        Engine::Android::PlatformThread::Reset();
        service_->Deinitialize();
        assets_->Deinitialize();
        hostService_->Deinitialize();
        // Has to happen before the members go: the route handlers use the mutex and the counter,
        // which are declared after the server and so destroyed before it.
        server_.Stop();
        Vantorin::Core::ResetForTests();
        Vantorin::Exceptions::Deinitialize();
        NetworkHandler::SetOffline(false);
        Engine::Android::SimulatedClasses::Reset();
    }
    // Downloads run on worker threads and end on the network's time, so this waits in real time too.
    bool WaitFor(const std::function<bool()>& done, const std::function<void()>& eachFrame = {}) {
        // Gives up after 10000 frames; with a sleep of at least 1 ms in each unfinished one, that
        // is 10 seconds or more. The condition is tested up to twice per frame and once more at
        // the end, so it must bear being repeated.
        for (int i = 0; i < 10000 && !done(); ++i) {
            host_.Step();
            if (eachFrame) eachFrame();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Returns a copy made under the lock, so the caller can walk through it while the server may
    // still be counting.
    std::map<std::string, int> Hits() {
        std::lock_guard lock(hitsMutex_);
        return hits_;
    }
    std::shared_ptr<AdUnitControllerBase> Interstitials() {
        return std::dynamic_pointer_cast<AdUnitControllerBase>(service_->GetAdUnitController(AdUnit::Interstitial));
    }

    Engine::Testing::LocalHttpServer server_;
    std::mutex hitsMutex_;
    std::map<std::string, int> hits_;
    Engine::Testing::TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    std::shared_ptr<Vantorin::Assets::AssetsService> assets_ = std::make_shared<Vantorin::Assets::AssetsService>();
    std::shared_ptr<CrossPromoService> service_ = std::make_shared<CrossPromoService>();
};

// Covers both outcomes of a real download: a file that arrives for the default placement and a 404
// for the offline one.
TEST_F(AdQueuesOnALocalServer, ADeliveredInterstitialBecomesAvailableOnceItsFileArrivesAndOfflineAsksTheOfflineQueue) {
    LogCapture log;
    const std::string missing = server_.Url("/missing/clip.mp4");
    Interstitials()->SetWaterfallsData({Entry("com.vantorin.docks", "default", Missing(server_.Url("/v/docks.mp4"))),
                                        Entry("com.vantorin.quay", "offline", Missing(missing))});
    EXPECT_FALSE(service_->IsAdAvailable(AdUnit::Interstitial));
    ASSERT_TRUE(WaitFor([&] { return service_->IsAdAvailable(AdUnit::Interstitial); })) << log.Text();
    // Waits for the failure to be logged before the offline switch, because a failure while
    // offline is silent and the line would never come. The text is compared only up to the error,
    // whose wording is left open.
    ASSERT_TRUE(WaitFor(
        [&] { return log.Contains(LogType::Error, "[CP] Could not download asset " + missing + " with error "); }));
    // Availability and delivery ask for different things: the video alone makes the unit
    // available, but getting the ad also requires a page, which this entry does not have.
    EXPECT_FALSE(service_->GetAd(AdUnit::Interstitial)) << "an interstitial needs its HTML page";

    // Being offline moves the question to the offline placement's queue. The default queue still
    // has a ready ad, so the answer false shows that it is no longer the one asked.
    NetworkHandler::SetOffline(true);
    EXPECT_FALSE(service_->IsAdAvailable(AdUnit::Interstitial)) << "the offline queue's only file failed";
}

// A stress test: worker threads finish downloads while the frame loop and 300 platform reports
// both choose and advance on the same queue. In the end each ad must have its file and no file may
// have been fetched twice.
TEST_F(AdQueuesOnALocalServer, CompletionsChoicesAndPlatformReportsInterleaveAndEveryAdGetsItsFileOnce) {
    constexpr int Files = 20, Ads = 40, Reports = 300;
    std::vector<WaterfallEntry> entries;
    for (int i = 0; i < Ads; ++i)
        entries.push_back(Entry("g" + std::to_string(i), "default",
                                Missing(server_.Url("/v/" + std::to_string(i % Files) + ".mp4"))));
    const auto controller = Interstitials();
    controller->SetWaterfallsData(entries);

    const auto reports = std::make_shared<std::atomic<int>>(0);
    // The callback holds the controller weakly, so a report arriving late would not keep it alive.
    const std::weak_ptr<AdUnitControllerBase> weak = controller;
    AndroidCallbackHandler handler([weak, reports](const std::string&, const std::string&, const std::string&) {
        // A report on the wrong thread is not counted. The total would then stay below 300 and the
        // wait would fail, which makes this line part of the test.
        if (!Vantorin::Utility::ThreadUtility::IsMainThread()) return;
        if (const auto target = weak.lock()) {
            target->IsAdAvailableForPlacement("default");
            target->AdvanceQueue("default");
        }
        ++*reports;
    });
    using Engine::Android::SimulatedHouseAds;
    Engine::Android::JavaClass(SimulatedHouseAds::InterstitialClassName)
        .CallStatic("SetAdEventListener", {handler.Proxy()});
    for (int i = 0; i < Reports; ++i)
        SimulatedHouseAds::QueueReport(SimulatedHouseAds::InterstitialClassName, "ad", "impression", "{}", i % 40);

    // An empty local path means the file has not arrived yet. The queue gets no further delivery
    // here, so its list can be walked while downloads finish.
    const auto allHaveFiles = [&] {
        for (const auto& ad : controller->Queues().at("default")->Ads())
            if (LocalVideoOf(ad).empty()) return false;
        return true;
    };
    ASSERT_TRUE(WaitFor([&] { return allHaveFiles() && reports->load() == Reports; },
                        [&] {
                            // Does the same work as the reports, once per frame. Each advance also
                            // queues files for an ad that lacks them, so downloads go on after the
                            // last report has been handled.
                            controller->IsAdAvailableForPlacement("default");
                            controller->AdvanceQueue("default");
                        }));
    const auto fetched = Hits();
    // Twenty paths with one hit each: the second ad asking for a file was served without another
    // fetch.
    EXPECT_EQ(fetched.size(), static_cast<std::size_t>(Files));
    for (const auto& [path, count] : fetched) EXPECT_EQ(count, 1) << path;
    const auto& ads = controller->Queues().at("default")->Ads();
    // Ads that share a file must end with the same local path: g27 is compared with g7, while the
    // first twenty are compared with themselves.
    for (int i = 0; i < Ads; ++i)
        EXPECT_EQ(LocalVideoOf(ads[static_cast<std::size_t>(i)]),
                  LocalVideoOf(ads[static_cast<std::size_t>(i % Files)]));
}

}  // namespace AdQueuesTests
