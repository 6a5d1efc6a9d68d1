// Cross-promotion's shared records, its configuration node and the queue service's wire format.
#include "platform/runtime/Exceptions.h"
#include "platform/testing/LogCapture.h"
#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/Content.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/CrossPromoWaterfallQuery.h"
#include "sdk/crosspromo/CrossPromoWaterfallResponse.h"
#include "sdk/crosspromo/SelectorData.h"
#include "sdk/crosspromo/SignRequest.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/json/JsonParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace CrossPromoTypesTests {

using namespace Vantorin::CrossPromo;
using namespace Vantorin::CrossPromo::WaterfallSource;
using Engine::Testing::LogCapture;
using ::testing::HasSubstr;

// With withInfo false the asset has no info record at all, and the split and moreGames arguments
// are then ignored.
std::shared_ptr<Asset> MakeAsset(std::string remote, bool split = false, bool moreGames = false, bool withInfo = true) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = std::move(remote);
    if (withInfo) {
        asset->AssetInfo = std::make_shared<AssetInfo>();
        asset->AssetInfo->isSplitScreen = split;
        asset->AssetInfo->isMoreGames = moreGames;
    }
    return asset;
}

TEST(CrossPromoContentTest, ACreativeIsValidOnlyWhenTheDeviceHasSomethingToShow) {
    struct Case {
        const char* name;
        std::shared_ptr<Asset> html, video;
        bool valid;
    };
    // The rows trace one rule. An HTML page without an address fails the creative even beside a
    // good video, a page on its own is enough only when flagged split screen or more games, and in
    // the other cases a video with an address is needed.
    const Case cases[] = {
        {"neither asset", nullptr, nullptr, false},
        {"video with an address", nullptr, MakeAsset("v.mp4"), true},
        {"video without an address", nullptr, MakeAsset(""), false},
        {"split HTML without video", MakeAsset("s.html", true), nullptr, true},
        {"more-games HTML without video", MakeAsset("m.html", false, true), nullptr, true},
        {"split HTML without an address", MakeAsset("", true), nullptr, false},
        {"plain HTML without video", MakeAsset("p.html"), nullptr, false},
        {"plain HTML and video", MakeAsset("p.html"), MakeAsset("v.mp4"), true},
        {"HTML without an address and video", MakeAsset(""), MakeAsset("v.mp4"), false},
        {"HTML without info and video", MakeAsset("p.html", false, false, false), MakeAsset("v.mp4"), true},
    };
    for (const auto& c : cases) {
        // The rows share the same two expectations, so the name is what tells a failing row from
        // the others.
        SCOPED_TRACE(c.name);
        const Content content(c.html, c.video);
        EXPECT_EQ(content.IsValid(), c.valid);
        // Both slots are counted even when one or both hold null, so the size says nothing about
        // what can be shown.
        EXPECT_EQ(content.Assets().size(), 2u);
    }
}

TEST(CrossPromoContentTest, RemoteAssetsNameEveryKeyAndLeaveAMissingAssetWithoutAddress) {
    const Content videoOnly(nullptr, MakeAsset("v.mp4"));
    const auto addresses = videoOnly.RemoteAssets();
    // The map has an entry for both slots even though this creative has no page. The missing one
    // is an empty optional under its key, so at() does not throw. The keys differ in case: "Html"
    // but "video".
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_FALSE(addresses.at("Html").has_value());
    EXPECT_EQ(addresses.at("video"), "v.mp4");
    // The page is null here, so these two questions must be answerable without an HTML asset.
    EXPECT_FALSE(videoOnly.IsSplitAd());
    EXPECT_FALSE(videoOnly.IsMoreGames());
    EXPECT_TRUE(Content(MakeAsset("s.html", true), nullptr).IsSplitAd());
}

TEST(CrossPromoSelectorDataTest, TheLogFormShowsOnlyWhatDiffersAndTheTimeOut) {
    SelectorData fresh;
    // A fresh record still prints its time-out, even at 0, while the other parts are left out.
    // Each part ends with a comma and a space, the last one too, which the exact comparison keeps.
    EXPECT_EQ(fresh.ToString(), "Timeout: 0, ");
    SelectorData set;
    set.defaultPattern = "mmc";
    set.ecpmOn = true;
    set.ecpmThreshold = 0.01f;
    set.timeoutMs = 45000;
    EXPECT_EQ(set.ToString(), "D: mmc, eCPM: 0.01, Timeout: 45000, ");
}

TEST(CrossPromoAdDataTest, AnEntryWithoutCreativesGetsOneFromItsHostPageAndContentVideo) {
    // The entry has no ready-made contents. Its page comes from hostAssetUrl and its video from
    // the "video" key of contentAssetsUrl.
    WaterfallEntry entry;
    entry.hostAssetUrl = "https://h/host.html";
    entry.contentAssetsUrl = {{"video", "https://h/v.mp4"}};
    auto ad = AdData::FromWaterfallEntry(entry);
    ASSERT_TRUE(ad->CurrentContent());
    EXPECT_EQ(ad->CurrentContent()->HtmlAsset()->RemoteUri, "https://h/host.html");
    EXPECT_EQ(ad->CurrentContent()->VideoAsset()->RemoteUri, "https://h/v.mp4");
    // Nothing set above names a store, so this value is the default.
    EXPECT_EQ(ad->vendorBundleId, "com.android.vending");
    // With no page and no video address there is no current content at all, rather than a creative
    // with empty assets.
    EXPECT_FALSE(AdData::FromWaterfallEntry(WaterfallEntry{})->CurrentContent());
}

// ---- configuration ----

std::shared_ptr<CrossPromoConfigNode> NodeFrom(std::string_view json) {
    // Registration has to come before the node is read, because the configuration finds the node's
    // fields through the type registry. Repeated calls do nothing, so each test can go through
    // this helper.
    RegisterCrossPromoTypes();
    Vantorin::Config config(*Vantorin::JsonParser::ParseJsonToPropertyTree(json));
    return config.GetConfigNode<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey);
}

// A file that cannot be opened comes back as an empty string, not as an error raised here, so a
// wrong path shows up as a failed check in the caller.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path SourceDir() {
    // The environment variable wins over the path built into the binary, so the same binary can
    // read its data from another source tree.
    const char* source = std::getenv("TOLLMERE_SOURCE_DIR");
    return source ? source : TOLLMERE_SOURCE_DIR;
}

// Shared by the ways of arriving at defaults. An ASSERT in here leaves only this helper: the
// calling test goes on, with the remaining checks of this call skipped.
void ExpectDefaults(const CrossPromoConfigNode& node) {
    EXPECT_EQ(node.Key(), "CrossPromo");
    EXPECT_EQ(node.waterfallsSource, "Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallSource");
    EXPECT_TRUE(node.prepareQueuesOnInit);
    EXPECT_EQ(node.waterfallsRefreshDelayHours, 12.0f);
    EXPECT_EQ(node.maximumConcurrentDownloads, 3);
    EXPECT_EQ(node.editorEventBehaviour, EditorEventBehaviour::SendSuccessEvents);
    EXPECT_TRUE(node.additionalQueues.empty());
    EXPECT_THAT(node.iosSchemaTranslationUrl, ::testing::EndsWith("/Schemes/com.qm.translation.csv"));
    // Walks the unit values 0 to 5 as plain numbers. Unit 0 downloads two ads in advance and the
    // other five download one. A new unit needs this bound raised, and also the value 6 that the
    // service test uses as out of range.
    for (int unit = 0; unit <= 5; ++unit) {
        SCOPED_TRACE(unit);
        const auto configuration = node.GetAdUnitConfiguration(static_cast<AdUnit>(unit));
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->defaultPlacementIdentifier, "default");
        EXPECT_EQ(configuration->adsDownloadedInAdvance, unit == 0 ? 2 : 1);
    }
    ASSERT_TRUE(node.embeddedSquareConfiguration);
    EXPECT_EQ(node.embeddedSquareConfiguration->behaviourOnClick, EmbeddedSquareBehaviourOnClick::ShowNextVideo);
    EXPECT_EQ(node.embeddedSquareConfiguration->nextVideoDelay, 0.5f);
}

TEST(CrossPromoConfigNodeTest, ANodeWithoutKeysAMissingNodeAndTheShippedFileAllGiveTheDefaults) {
    {
        SCOPED_TRACE("no keys");
        ExpectDefaults(*NodeFrom(R"({"CrossPromo":{}})"));
    }
    {
        SCOPED_TRACE("no node");
        // The capture must exist before the node is read, since the fallback is logged during the
        // read.
        LogCapture log;
        ExpectDefaults(*NodeFrom("{}"));
        EXPECT_TRUE(log.Contains("Could not find property tree data under CrossPromo. Defaulting values!"));
    }
    {
        SCOPED_TRACE("shipped configuration");
        // Ties the shipped file to the defaults in code: changing a value checked by
        // ExpectDefaults in one place without the other fails here.
        ExpectDefaults(*NodeFrom(ReadFile(SourceDir() / "data/Core/config.json")));
    }
}

TEST(CrossPromoConfigNodeTest, KeysOverrideTheirDefaultAndAnEmptySourceNameIsRepaired) {
    // The nested objects are deliberately partial. The banner object names only its placement and
    // still keeps one ad in advance, and the embedded square keeps its two, so an absent key
    // inside a nested object keeps its default as well.
    auto node = NodeFrom(R"({"CrossPromo":{"waterfallsSource":"","waterfallsRefreshDelayHours":0.5,
        "additionalQueues":["level_end","shop"],"bannerConfiguration":{"defaultPlacementIdentifier":"top"},
        "embeddedSquareConfiguration":{"behaviourOnClick":2,"nextVideoDelay":1.5}}})");
    // The delay is given in hours: 0.5 times 3600 is 1800 seconds. Both factors are exact in a
    // float, so plain equality holds.
    EXPECT_EQ(node->waterfallsRefreshDelayHours * 3600.0f, 1800.0f);
    EXPECT_EQ(node->additionalQueues, (std::vector<std::string>{"level_end", "shop"}));
    EXPECT_EQ(node->bannerConfiguration->defaultPlacementIdentifier, "top");
    EXPECT_EQ(node->bannerConfiguration->adsDownloadedInAdvance, 1);
    EXPECT_EQ(node->embeddedSquareConfiguration->behaviourOnClick, EmbeddedSquareBehaviourOnClick::Hide);
    EXPECT_EQ(node->embeddedSquareConfiguration->adsDownloadedInAdvance, 2);
    // The result means that something was repaired, not that the node is valid. The first call
    // replaces the empty source name and gives true; the second finds nothing to change and gives
    // false.
    EXPECT_TRUE(node->Validate());
    EXPECT_EQ(node->waterfallsSource, CrossPromoConfigNode::DefaultCrossPromoWaterfallSourceType);
    EXPECT_FALSE(node->Validate());
}

// ---- wire format ----

class CrossPromoWireFormatTest : public ::testing::Test {
protected:
    // Some tests here write or read records directly, without Parse, which would otherwise do the
    // registration for them.
    CrossPromoWireFormatTest() { RegisterCrossPromoTypes(); }

    // Runs a stored answer through the same Parse the queue source uses. The prefix is the one the
    // log checks look for.
    std::shared_ptr<CrossPromoWaterfallResponse> Fixture(const char* name) {
        return CrossPromoWaterfallResponse::Parse(ReadFile(SourceDir() / "sdk/crosspromo/testdata" / name),
                                                  "[CPWaterfallSource]");
    }
};

TEST_F(CrossPromoWireFormatTest, AQueryIsWrittenCompactlyWithItsMembersInOrder) {
    CrossPromoWaterfallQuery query;
    query.productId = "com.vantorin.tollmere";
    query.queueName = "default";
    query.idfa = query.gaid = CrossPromoWaterfallQuery::ZeroAdvertisingId;
    query.userCountry = query.userRegion = "DE";
    query.resolution = {1080, 2400};
    query.osType = "android";
    query.osVersion = "AndroidOS 14 / API-34";
    query.supportedClickTargets = {"android", "web"};
    query.adUnits = {"banner", "interstitial"};
    query.deviceModel = "Pixel 8";
    // The whole text is compared, so a reordered member or added white space fails. Members left
    // unset are still written: idfv and userAgent as empty strings and deviceMemory as 0.
    EXPECT_EQ(
        Vantorin::Json::SerializeToString(query, false),
        R"({"productId":"com.vantorin.tollmere","queueName":"default",)"
        R"("idfa":"00000000-0000-0000-0000-000000000000","idfv":"","gaid":"00000000-0000-0000-0000-000000000000",)"
        R"("userCountry":"DE","userRegion":"DE","resolution":{"width":1080,"height":2400},"osType":"android",)"
        R"("osVersion":"AndroidOS 14 / API-34","deviceMemory":0,"userAgent":"","supportedClickTargets":["android","web"],)"
        R"("adUnits":["banner","interstitial"],"deviceModel":"Pixel 8"})");
}

TEST_F(CrossPromoWireFormatTest, AnAnswerForEveryUnitCarriesItsQueuesAndSelectorData) {
    const auto answer = Fixture("queue-all-units.json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->waterfallId, "wf-7");
    // The counts are asserted, not just expected, because the code below indexes into these lists.
    ASSERT_EQ(answer->queues.size(), 5u);
    std::vector<std::string> units;
    for (const auto& queue : answer->queues) {
        units.push_back(queue->adUnit);
        ASSERT_EQ(queue->queue.size(), 2u);
        ASSERT_TRUE(queue->selectorData);
        EXPECT_EQ(queue->selectorData->adUnit, queue->adUnit);
        EXPECT_EQ(queue->selectorData->timeoutMs, 45000);
    }
    // These are wire names in the order of the answer. They are compared exactly, including the
    // plural in "interactiveIcons", and the order is not the one in which the source fills its
    // units.
    EXPECT_EQ(units, (std::vector<std::string>{"banner", "embedded", "rewarded", "interstitial", "interactiveIcons"}));
    const auto& banner = *answer->queues[0];
    EXPECT_EQ(banner.selectorData->ToString(), "D: mmc, eCPM: 0.01, Timeout: 45000, ");
    EXPECT_EQ(banner.selectorData->openRtbBidFloor, 0.05f);
    const auto& item = *banner.queue[0];
    EXPECT_EQ(item.productName, "Harbour Run");
    ASSERT_EQ(item.assets.size(), 1u);
    EXPECT_EQ(item.assets[0]->adUnitFormat, "hdBannerFormat");
    EXPECT_EQ(item.assets[0]->size, "1280x720");
    ASSERT_TRUE(item.clickTargets->googlePlay);
    EXPECT_EQ(item.clickTargets->googlePlay->bundleId, "com.vantorin.harbourrun");
    // The click targets record exists, yet a store that the answer does not name stays null inside
    // it.
    EXPECT_FALSE(item.clickTargets->appStore);
    ASSERT_EQ(item.analytics->onImpression.size(), 1u);
    // Parsing leaves the placeholder in the address as it is; nothing is filled in at this stage.
    EXPECT_THAT(item.analytics->onImpression[0]->uri, HasSubstr("{CAMPAIGN_ID}"));
}

TEST_F(CrossPromoWireFormatTest, MissingMembersAndNullEntriesReadAsEmptyValues) {
    // An answer without a queues member is still a successful read with an empty list, which
    // callers must tell apart from the null of a failed one.
    const auto withoutQueues = Fixture("queue-without-queues.json");
    ASSERT_TRUE(withoutQueues);
    EXPECT_TRUE(withoutQueues->queues.empty());

    const auto withoutTargets = Fixture("queue-item-without-click-targets.json");
    ASSERT_TRUE(withoutTargets);
    ASSERT_EQ(withoutTargets->queues.size(), 1u);
    // Missing selector data stays null, unlike missing click targets, which Parse replaces with an
    // empty record. Users of a queue therefore have to check this pointer.
    EXPECT_FALSE(withoutTargets->queues[0]->selectorData);
    const auto& item = *withoutTargets->queues[0]->queue.at(0);
    ASSERT_TRUE(item.clickTargets);
    EXPECT_FALSE(item.clickTargets->HasAnyTarget());

    // Created only now, so the warning found below must come from the third fixture.
    LogCapture log;
    const auto withNull = Fixture("queue-null-item.json");
    ASSERT_TRUE(withNull);
    ASSERT_EQ(withNull->queues.at(0)->queue.size(), 1u);
    EXPECT_EQ(withNull->queues[0]->queue[0]->productName, "Sky Orchard");
    EXPECT_TRUE(log.Contains("[CPWaterfallSource] Skipped 1 empty entries of the queue answer."));
}

TEST_F(CrossPromoWireFormatTest, MalformedAnswerTextIsAFailureWithALogLine) {
    // None of these gets as far as the JSON reader: the first has no text, the second and the
    // array do not open with a brace, and the third is cut off after a quote, so it does not close
    // with one.
    const char* texts[] = {"", "not json", R"({"queues":[{"adUnit":"banner")", "[1,2]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A new capture for each text keeps a line logged for an earlier one from satisfying this
        // check.
        LogCapture log;
        EXPECT_FALSE(CrossPromoWaterfallResponse::Parse(text, "[CPWaterfallSource]"));
        EXPECT_TRUE(log.Contains("[CPWaterfallSource]")) << log.Text();
    }
}

TEST_F(CrossPromoWireFormatTest, SignatureRecordsUseTheirWireNames) {
    SignRequest request;
    request.promotedAppId = "com.vantorin.harbourrun";
    request.sourceAppId = "com.vantorin.tollmere";
    request.adUnit = "interstitial";
    request.fidelityType = 1;
    // The API version is not set above, so 2.1 is the record's own default and must be part of the
    // text.
    EXPECT_EQ(request.ToString(),
              R"({"promoted_app_id":"com.vantorin.harbourrun","source_app_id":"com.vantorin.tollmere",)"
              R"("ad_unit":"interstitial","api_version":"2.1","fidelity_type":1})");
    // Even an untouched record writes its whole set of members. The last name is in camel case
    // among names with underscores, and the exact text holds it to that.
    const SignResponse empty;
    EXPECT_EQ(empty.ToString(),
              R"({"promoted_app":"","source_app":"","nonce":"","signature":"","campaign_id":0,"timestamp":0,)"
              R"("adNetworkSourceIdentifier":""})");
    // Only three members are given. The wire's "source_app" is what PromotingAppId() returns: the
    // app showing the ad, not the one being advertised.
    const auto parsed =
        Vantorin::Json::DeserializeFromString<SignResponse>(R"({"signature":"s","campaign_id":7,"source_app":"src"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Signature(), "s");
    EXPECT_EQ(parsed->CampaignId(), 7);
    EXPECT_EQ(parsed->PromotingAppId(), "src");
}

// ---- selector data through the service ----

// A queue source that answers the selector-data question with what the test put there.
class ScriptedWaterfallsSource : public IWaterfallsSource {
public:
    // Null until a test fills it, which gives the case of a source that answers without having
    // data.
    std::shared_ptr<SelectorData> data;
    // Keeps the queue names in the order asked, which shows how the service resolved a default
    // name before it reached the source.
    std::vector<std::string> askedQueues;

    bool IsInitialized() const override { return true; }
    void Initialize(ControllerLookup) override {}
    void PrepareQueueByName(const std::string&, bool) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, AdUnit,
                                                                             std::uint16_t) override {
        return Engine::Tasks::FromResult(std::shared_ptr<IAdSignature>(std::make_shared<SignResponse>()));
    }
    Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit, std::string queueName,
                                                                            Engine::CancellationToken,
                                                                            std::optional<double>) override {
        askedQueues.push_back(queueName);
        // The task is already complete when returned, so a test can check the result at once
        // without running any frames.
        return Engine::Tasks::FromResult(std::shared_ptr<SelectorData>(data));
    }
};

TEST(CrossPromoServiceTest, SelectorDataComesFromTheSourceForTheUnitsDefaultQueue) {
    RegisterCrossPromoTypes();
    // Core's state is shared by the whole process, so it is cleared before and after the test to
    // keep services and configuration from crossing into others.
    Vantorin::Core::ResetForTests();
    Vantorin::Core::SetServices({});  // marked started, so the configuration below is the one read
    // Queue preparation at start is switched off, and the interstitial unit gets a default queue
    // name that differs from the usual "default", so the name reaching the source can only have
    // come from here.
    Vantorin::Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(
        R"({"CrossPromo":{"prepareQueuesOnInit":false,"interstitialConfiguration":{"defaultPlacementIdentifier":"level_end"}}})")));
    auto service = std::make_shared<CrossPromoService>();
    EXPECT_EQ(service->CachedAdvertisingId, "00000000-0000-0000-0000-000000000000");
    service->Initialize();
    // Takes away whatever source Initialize may have set, to reach the case without one.
    service->WaterfallsSource = nullptr;
    ASSERT_TRUE(service->GetAdUnitConfiguration(AdUnit::Interstitial));
    // Six is the first value past the last unit. It throws, rather than giving a null
    // configuration.
    EXPECT_THROW(service->GetAdUnitConfiguration(static_cast<AdUnit>(6)), Engine::ArgumentOutOfRangeException);

    LogCapture log;
    auto none = service->GetPatternSelectorDataAsync(AdUnit::Interstitial, {});
    // A missing source gives a completed null result and a log line, not an exception or a task
    // that never ends.
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_FALSE(none.Result());
    EXPECT_TRUE(log.Contains("[CP] Waterfall source is not initialized."));

    auto source = std::make_shared<ScriptedWaterfallsSource>();
    service->WaterfallsSource = source;
    auto empty = service->GetPatternSelectorDataAsync(AdUnit::Interstitial, {});
    ASSERT_TRUE(empty.IsCompleted());
    EXPECT_FALSE(empty.Result());
    EXPECT_TRUE(log.Contains(
        "[CP] Waterfall source returned null selector data for ad unit Interstitial and queue level_end."));

    source->data = std::make_shared<SelectorData>();
    source->data->defaultPattern = "mc";
    // An explicit queue name is passed on as it is, in place of the unit's default.
    auto named = service->GetPatternSelectorDataAsync(AdUnit::Banner, "offline", {});
    ASSERT_TRUE(named.IsCompleted());
    ASSERT_TRUE(named.Result());
    EXPECT_EQ(named.Result()->defaultPattern, "mc");
    // The call made without a source left no entry. The second call was resolved to "level_end"
    // and the third kept its own name.
    EXPECT_EQ(source->askedQueues, (std::vector<std::string>{"level_end", "offline"}));
    service->Deinitialize();
    Vantorin::Core::ResetForTests();
}

}  // namespace CrossPromoTypesTests
