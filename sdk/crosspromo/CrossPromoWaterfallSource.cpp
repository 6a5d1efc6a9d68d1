/*
 * Asks the queue service for cross-promotion ads and hands the converted entries to the controller
 * of each ad unit. A queue name passes the consent and configuration checks, becomes a query, is
 * posted, and its answer is parsed, stored in lastResponses and split by unit. Names asked for
 * while consent is unknown wait in pendingQueues until a status arrives. Selector data is not
 * requested separately: its callers wait for the queue's entry in lastResponses. Initialize has to
 * come first, and Deinitialize clears the state that requests still under way check when they
 * resume.
 */
#include "sdk/crosspromo/CrossPromoWaterfallSource.h"

#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Waits.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoWaterfallSourceUtils.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/crosspromo/SignRequest.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <exception>
#include <utility>

namespace Vantorin::CrossPromo::WaterfallSource {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Utils = CrossPromoWaterfallSourceUtils;

namespace {

const std::string Prefix = CrossPromoWaterfallSource::LogPrefix;

// Answer texts by queue name, shared by all sources in the process. Deinitialize leaves them
// alone; only the test hook below empties the map. An empty optional records a request that
// brought no text.
std::map<std::string, std::optional<std::string>>& CachedWaterfallsResponsesDict() {
    static std::map<std::string, std::optional<std::string>> texts;
    return texts;
}

// Gives null when Core has no configuration, so users of configNode have to check it.
std::shared_ptr<CrossPromoWaterfallSourceConfigNode> ReadConfigNode() {
    const auto config = Core::Config();
    return config ? config->GetDeserializedPropertyTree<CrossPromoWaterfallSourceConfigNode>(
                        CrossPromoWaterfallSourceConfigNode::ConfigNodeKey)
                  : nullptr;
}

// Only the first entry counts. An empty list reads as Unknown, which makes the source hold its
// requests back rather than assume an answer.
ConsentStatus FirstAdvertisingIdentifierStatus(const Privacy::IConsentService& consent) {
    const auto consents = consent.GetConsents(ConsentType::AdvertisingIdentifier);
    return consents.empty() ? ConsentStatus::Unknown : consents.front().Status();
}

// A square screen has no shape to go by: the orientation setting decides, or, while it rotates
// freely, how the device is held.
bool IsLandscape() {
    using ::Engine::Render::Screen;
    if (Screen::width() != Screen::height()) return Screen::width() > Screen::height();
    const auto setting = Screen::orientation();
    if (setting == ::Engine::Render::ScreenOrientation::AutoRotation) {
        // Any held position other than the two landscape ones counts as portrait here.
        const auto held = Screen::deviceOrientation();
        return held == ::Engine::Render::DeviceOrientation::LandscapeLeft ||
               held == ::Engine::Render::DeviceOrientation::LandscapeRight;
    }
    return setting == ::Engine::Render::ScreenOrientation::LandscapeLeft ||
           setting == ::Engine::Render::ScreenOrientation::LandscapeRight;
}

// Keeps the order of the answer, which FullscreenContents depends on when it pairs by position.
// Formats are compared exactly, and null assets are left out, so callers may dereference the
// results.
std::vector<std::shared_ptr<QueueAsset>> OfFormat(const std::vector<std::shared_ptr<QueueAsset>>& assets,
                                                  const char* format) {
    std::vector<std::shared_ptr<QueueAsset>> found;
    for (const auto& asset : assets)
        if (asset && asset->adUnitFormat == format) found.push_back(asset);
    return found;
}

// The result comes wholly from one format, never from a mix. With one landscape page and two
// ordinary ones, a landscape screen gets just the landscape page; the ordinary ones are used only
// if there is no landscape page at all.
std::vector<std::shared_ptr<QueueAsset>> OfFormatPreferring(const std::vector<std::shared_ptr<QueueAsset>>& assets,
                                                            bool preferFirst, const char* first, const char* fallback) {
    if (preferFirst) {
        auto found = OfFormat(assets, first);
        if (!found.empty()) return found;
    }
    return OfFormat(assets, fallback);
}

// Without a node, or with an empty container setting, the address stays empty. Content then
// reports the creative as invalid and the conversion drops the entry.
std::shared_ptr<Asset> ContainerAsset(const std::shared_ptr<CrossPromoWaterfallSourceConfigNode>& node) {
    auto asset = std::make_shared<Asset>();
    if (node) asset->RemoteUri = node->bannerHtmlContainer;
    return asset;
}

// Filled by position in ConvertToWaterfallEntry, where the first four members are all plain
// strings, so reordering them here would swap formats without a compile error.
struct FullscreenFormats {
    const char* htmlLandscape;
    const char* html;
    const char* videoLandscape;
    const char* video;
    // True for interstitials and false for rewarded ads, which do not get the separate more-games
    // pages.
    bool withMoreGames;
};

// Pairs HTML with video by position, then adds the split-screen and more-games pages on their own.
std::vector<std::shared_ptr<Content>> FullscreenContents(const std::vector<std::shared_ptr<QueueAsset>>& assets,
                                                         const FullscreenFormats& formats) {
    // Read once, so pages and videos are chosen for the same orientation.
    const bool landscape = IsLandscape();
    const auto htmls = OfFormatPreferring(assets, landscape, formats.htmlLandscape, formats.html);
    const auto videos = OfFormatPreferring(assets, landscape, formats.videoLandscape, formats.video);
    std::vector<std::shared_ptr<Content>> contents;
    // The shorter list sets the number of pairs: three pages and two videos give two creatives,
    // and the third page is used only if one of the flags below applies to it.
    for (std::size_t i = 0; i < htmls.size() && i < videos.size(); ++i)
        contents.push_back(
            std::make_shared<Content>(Utils::CreateFromQueueModel(*htmls[i]), Utils::CreateFromQueueModel(*videos[i])));
    // A split-screen page that was already paired is added again without video, so one such page
    // and one video give two creatives.
    for (const auto& html : htmls)
        if (html->isSplitScreen)
            contents.push_back(std::make_shared<Content>(Utils::CreateFromQueueModel(*html), nullptr));
    if (formats.withMoreGames)
        for (const auto& html : htmls)
            if (html->isMoreGames)
                contents.push_back(std::make_shared<Content>(Utils::CreateFromQueueModel(*html), nullptr));
    return contents;
}

// Makes one creative per media file, each with its own container asset as the page. Interactive
// icons come through here too, so the second slot of the content, the video one, may hold an
// image.
std::vector<std::shared_ptr<Content>> ContainerContents(
    const std::vector<std::shared_ptr<QueueAsset>>& media,
    const std::shared_ptr<CrossPromoWaterfallSourceConfigNode>& node) {
    std::vector<std::shared_ptr<Content>> contents;
    for (const auto& asset : media)
        contents.push_back(std::make_shared<Content>(ContainerAsset(node), Utils::CreateFromQueueModel(*asset)));
    return contents;
}

struct UnitSwitch {
    AdUnit unit;
    const char* label;
    // A pointer to the configuration's switch for this unit, so one loop can test a different flag
    // for each row.
    bool CrossPromoWaterfallSourceConfigNode::*enabled;
};

// The order in which an answer fills the units.
constexpr UnitSwitch ProcessingOrder[] = {
    {AdUnit::Banner, "Banner", &CrossPromoWaterfallSourceConfigNode::queryForBanners},
    {AdUnit::EmbeddedSquare, "EmbeddedSquare", &CrossPromoWaterfallSourceConfigNode::queryForEmbeddedSquare},
    {AdUnit::InteractiveIcon, "InteractiveIcon", &CrossPromoWaterfallSourceConfigNode::queryForInteractiveIcons},
    {AdUnit::Interstitial, "Interstitial", &CrossPromoWaterfallSourceConfigNode::queryForInterstitials},
    {AdUnit::Rewarded, "Rewarded", &CrossPromoWaterfallSourceConfigNode::queryForRewarded},
};

}  // namespace

// Writing and reading back both go through this name. The queue "shop" gives
// "cross-promo-shop-cached-response.json", so queues do not overwrite each other.
std::string CrossPromoWaterfallSource::CacheFileName(const std::string& queueName) {
    return "cross-promo-" + queueName + "-cached-response.json";
}

void CrossPromoWaterfallSource::ForgetCachedResponsesForTests() {
    CachedWaterfallsResponsesDict().clear();
    MoreGamesWaterfallSource::ForgetCachedResponseForTests();
}

// ---- start and consent ----

void CrossPromoWaterfallSource::Initialize(ControllerLookup getAdController) {
    // A new helper is made at each start, so a controller attached to the earlier one has to be
    // attached again.
    moreGamesWaterfallSource = std::make_shared<MoreGamesWaterfallSource>();
    GetAdController = std::move(getAdController);
    configNode = ReadConfigNode();
    if (const auto metadata = Core::GetService<IApplicationMetadataService>())
        appId = metadata->StoreApplicationIdentifier();
    // Covers both a missing metadata service and one without an identifier. If this is empty too,
    // QueryServiceForAds declines to send anything.
    if (appId.empty()) appId = ::Engine::Application::identifier();
    idfv.clear();
    // Lets the first status through even when it equals the one left from before a restart;
    // otherwise ProcessConsentStatus would take it for a repeat and start no query.
    isFirstConsentCallback = true;

    const auto consent = Core::GetService<Privacy::IConsentService>();
    const auto advertisingIdService = Core::GetService<AdvertisingId::IAdvertisingIdService>();
    if (!consent || !advertisingIdService) {
        Log::WarningFormat(
            "{0} Consent Service implementation is not available in project. App might be liable for using IDFA w/o "
            "consent.",
            Prefix);
        // With one of the two services missing there is no consent change to wait for, so requests
        // are released at once and the subscription below is never made.
        shouldDeferNonOfflineQueueRequests = false;
        FetchIdAndQuery();
        return;
    }
    // Starts the lookup early without waiting for it. The result is not used here; AwaitIdAndQuery
    // asks for the id itself.
    advertisingIdService->GetAdvertisingIdInfoAsync().Forget();
    // Handles the status already known. The subscription below only brings later changes, so
    // without this call a decision made earlier would start nothing.
    ProcessConsentStatus(FirstAdvertisingIdentifierStatus(*consent));
    // The handler holds the source weakly; Deinitialize removes it, as the service makes a new source
    // at every start.
    std::weak_ptr<CrossPromoWaterfallSource> weak = weak_from_this();
    consentService = consent;
    consentSubscription_ = consent->ConsentChanged().Add([weak](ConsentType type) {
        if (const auto self = weak.lock()) self->OnConsentChanged(type);
    });
}

// The event carries only the type, so the status is read again from the service. Changes to other
// kinds of consent are ignored.
void CrossPromoWaterfallSource::OnConsentChanged(ConsentType type) {
    if (type != ConsentType::AdvertisingIdentifier) return;
    const auto consent = consentService.lock();
    if (!consent) return;
    ProcessConsentStatus(FirstAdvertisingIdentifierStatus(*consent));
}

void CrossPromoWaterfallSource::ProcessConsentStatus(ConsentStatus status) {
    // A repeated status must not start another round of queries.
    if (status == lastConsentStatus && !isFirstConsentCallback) {
        Log::InfoFormat("{0} consent status not actually changed", Prefix);
        return;
    }
    isFirstConsentCallback = false;
    lastConsentStatus = status;
    // Has to be set before any query starts: RequestQueueWhenAllowed reads it, and with the old
    // value it would put the names straight back among the pending ones.
    shouldDeferNonOfflineQueueRequests = status == ConsentStatus::Unknown;
    Log::InfoFormat("{0} Processing consent status change, new status is {1}.", Prefix, Privacy::ToString(status));
    switch (status) {
        case ConsentStatus::Unknown:
            Log::InfoFormat(
                "{0} Ads will not be initialized yet. Waiting for advertising identifier consent resolution...",
                Prefix);
            return;
        // Returns because the query must wait for the id; AwaitIdAndQuery starts it once the id is
        // there. Denied and Unavailable leave the switch instead and query at once with the zero
        // id.
        case ConsentStatus::Granted: FetchIdAndQuery(); return;
        case ConsentStatus::Unavailable:
            Log::WarningFormat(
                "{0} Advertising identifier consent is unavailable. Ads will be initialized without advertising "
                "identifier.",
                Prefix);
            break;
        case ConsentStatus::Denied: break;
    }
    advertisingId = CrossPromoWaterfallQuery::ZeroAdvertisingId;
    QueryServiceForAds();
}

// The coroutine receives an owning pointer, so the source stays alive while the id is being
// fetched. This needs the source to be held by a shared_ptr.
void CrossPromoWaterfallSource::FetchIdAndQuery() { AwaitIdAndQuery(shared_from_this()).Forget(); }

::Engine::Task<> CrossPromoWaterfallSource::AwaitIdAndQuery(std::shared_ptr<CrossPromoWaterfallSource> self) {
    std::exception_ptr failure;
    std::optional<std::string> id;
    try {
        const auto service = Core::GetService<CrossPromoService>();
        if (!service) throw std::runtime_error("CrossPromoService is not available.");
        id = co_await service->GetAdvertisingId();
    } catch (...) {
        failure = std::current_exception();
    }
    // Without an id no round of queries starts here, and the names gathered so far stay in
    // pendingQueues.
    if (failure) {
        Log::ErrorFormat("{0} Error fetching Advertising Identifier. {1}.", Prefix, ::Engine::MessageOf(failure));
        co_return;
    }
    self->advertisingId = *id;
    self->QueryServiceForAds();
}

// ---- query cycles ----

void CrossPromoWaterfallSource::QueryServiceForAds() {
    Log::InfoFormat("{0} Querying service for ads ", Prefix);
    // Checked before the snapshot is taken, so the pending names are not lost when there is no app
    // id to ask with.
    if (appId.empty()) {
        Log::WarningFormat("{0} App Id is not set . Won't query service for ads.", Prefix);
        return;
    }
    // The pending set must be emptied before the loop, since RequestQueueWhenAllowed turns away
    // names that are still in it. The names form a set, so "default" goes out once even if it was
    // also pending.
    auto names = TakePendingQueuesSnapshotAndClear();
    if (configNode && configNode->AnyAdUnitEnabled()) names.insert(DefaultQueueName);
    for (const auto& name : names) RequestQueueWhenAllowed(name, false);
    if (configNode && configNode->queryForMoreGames && moreGamesWaterfallSource)
        moreGamesWaterfallSource->QueryForMoreGames(appId, advertisingId, idfv);
}

// Taking and emptying happen under one lock, so a name added from another thread lands either in
// this snapshot or in the fresh set, never in neither.
std::set<std::string> CrossPromoWaterfallSource::TakePendingQueuesSnapshotAndClear() {
    std::lock_guard lock(pendingQueuesLock);
    return std::exchange(pendingQueues, {});
}

bool CrossPromoWaterfallSource::IsPending(const std::string& queueName) {
    std::lock_guard lock(pendingQueuesLock);
    return pendingQueues.count(queueName) > 0;
}

bool CrossPromoWaterfallSource::IsRequested(const std::string& queueName) {
    std::lock_guard lock(requestedQueuesLock);
    return requestedQueues.count(queueName) > 0;
}

// A missing configuration does not count as disabled. Such requests go on to GetQuery, which
// refuses them with a warning.
bool CrossPromoWaterfallSource::AreAllAdUnitsDisabled() const { return configNode && !configNode->AnyAdUnitEnabled(); }

void CrossPromoWaterfallSource::PrepareQueueByName(const std::string& queueName, bool cache) {
    RequestQueueWhenAllowed(queueName, cache);
}

void CrossPromoWaterfallSource::RequestQueueWhenAllowed(const std::string& queueName, bool cache) {
    if (queueName.empty()) return;
    // The offline queue skips the disabled, consent and pending checks and goes straight to
    // building a query.
    if (queueName != OfflineQueueName) {
        if (AreAllAdUnitsDisabled()) return;
        if (shouldDeferNonOfflineQueueRequests) {
            bool added = false;
            {
                // The lock covers only the insertion and is released before logging. insert
                // reports true just for a new name, so asking for "shop" three times while
                // deferred logs one line.
                std::lock_guard lock(pendingQueuesLock);
                added = pendingQueues.insert(queueName).second;
            }
            if (added)
                Log::InfoFormat("{0} Deferring queue {1} request until advertising identifier consent is resolved.",
                                Prefix, queueName);
            return;
        }
        // Consent may be settled while the id is still being fetched. A name still pending will be
        // sent by QueryServiceForAds, so sending it here as well would ask for it twice.
        if (IsPending(queueName)) return;
    }
    std::optional<CrossPromoWaterfallQuery> query;
    // A misconfigured store emulation fails this queue only; the caller's start goes on.
    try {
        query = GetQuery(queueName);
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Exception occured while querying for ads. Exception: {1}.", Prefix,
                         std::string(error.what()));
        return;
    }
    // An empty result has already been logged by GetQuery.
    if (!query) return;
    QueryForAdUnitsQueue(shared_from_this(), std::move(*query), cache).Forget();
}

std::optional<CrossPromoWaterfallQuery> CrossPromoWaterfallSource::GetQuery(const std::string& queueName) const {
    // A query without units would ask for nothing, so it is refused here, as is one built after
    // the configuration has been dropped.
    if (!configNode || configNode->GetSupportedAdUnits().empty()) {
        Log::WarningFormat("{0} No ad units are supported. Please check the configuration.", Prefix);
        return std::nullopt;
    }
    // deviceMemory and userAgent are not set below and go out with their defaults, 0 and an empty
    // string.
    CrossPromoWaterfallQuery query;
    query.productId = appId;
    query.queueName = queueName;
    query.idfa = query.gaid = advertisingId;
    query.idfv = idfv;
    query.userCountry = query.userRegion = SystemLocaleProvider::RegionInfo().TwoLetterISORegionName();
    query.resolution.width = ::Engine::Render::Screen::width();
    query.resolution.height = ::Engine::Render::Screen::height();
    query.osType = Utils::GetPlatformID();
    query.osVersion = ::Engine::SystemInfo::operatingSystem();
    query.supportedClickTargets = Utils::GetSupportedClickTargets();
    query.adUnits = configNode->GetSupportedAdUnits();
    query.deviceModel = ::Engine::SystemInfo::deviceModel();
    return query;
}

::Engine::Task<> CrossPromoWaterfallSource::QueryForAdUnitsQueue(std::shared_ptr<CrossPromoWaterfallSource> self,
                                                                 CrossPromoWaterfallQuery query, bool cache) {
    // Kept as its own copy because the name is still needed after the request has returned.
    const std::string queueName = query.queueName;
    std::exception_ptr failure;
    try {
        {
            // Marked before the wait below, so a call for selector data arriving in the meantime
            // does not send the same queue again. The inner block releases the lock before the
            // coroutine suspends.
            std::lock_guard lock(self->requestedQueuesLock);
            self->requestedQueues.insert(queueName);
        }
        Log::InfoFormat("{0} Querying for ad units, queueName: {1}.", Prefix, queueName);
        const std::string serverUrl = self->configNode ? self->configNode->ServiceUrl() : std::string();
        const std::string route = CrossPromoWaterfallSourceConfigNode::QueueApiRoute;
        const std::string prefix = Prefix;
        const std::optional<std::string> answer =
            co_await NetworkHandler::Create()->SendJsonPostAsync(serverUrl, route, query, prefix, cache);
        auto& texts = CachedWaterfallsResponsesDict();
        // Stored even without an answer, which overwrites the text of an earlier request for this
        // queue.
        texts[queueName] = answer;
        const std::string file = CacheFileName(queueName);
        // An empty text counts as no answer. The stored file is used only when the caller asked
        // for caching; otherwise nothing reaches lastResponses, and calls waiting for selector
        // data run on to their time-out.
        if (answer && !answer->empty()) {
            // Written before processing, so a fault in the answer's content still leaves the text kept.
            if (cache) Utility::FileUtility::WriteTextFile(file, *answer, Utility::TargetDirectory::PersistentDataPath);
            self->ProcessQueueResponse(queueName, *answer);
        } else if (cache && Utility::FileUtility::FileExists(file, Utility::TargetDirectory::PersistentDataPath)) {
            // The stored text takes the place of the missing answer and is then handled just like
            // a fresh one.
            texts[queueName] = Utility::FileUtility::ReadTextFile(file, Utility::TargetDirectory::PersistentDataPath);
            if (const auto& stored = texts[queueName]; stored && !stored->empty())
                self->ProcessQueueResponse(queueName, *stored);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The task is forgotten by its starter, so nobody else would see the exception; it ends in
    // this log line.
    if (failure)
        Log::ErrorFormat("{0} Exception occured while querying for ads. Exception: {1}.", Prefix,
                         ::Engine::MessageOf(failure));
}

// ---- answers ----

void CrossPromoWaterfallSource::ProcessQueueResponse(const std::string& queueName, const std::string& text) {
    const auto response = CrossPromoWaterfallResponse::Parse(text, Prefix);
    // Stored even when null. A null entry tells AwaitSelectorData that the answer came but could
    // not be read, so it stops waiting at once.
    lastResponses[queueName] = response;
    if (!response) {
        Log::InfoFormat("{0} Queue response was successful, but the response body is null!", Prefix);
        return;
    }
    // A different app id is only reported; the answer is still used.
    if (response->productId != appId)
        Log::WarningFormat("{0} Queue response has a different app id than queried!. Queried: `{1}` Got: `{2}`", Prefix,
                           appId, response->productId);
    // Deinitialize drops the node while a request may be under way, and the loop below
    // dereferences it.
    if (!configNode) {
        Log::WarningFormat(
            "{0} Service has been de-initialized before the response has arrived from the server, therefore it cannot "
            "be processed.",
            Prefix);
        return;
    }
    for (const auto& unit : ProcessingOrder) {
        // Units switched off are passed over silently; the No Fill warning is for enabled units
        // that got no queue or an empty one.
        if (!(*configNode.*unit.enabled)) continue;
        const auto queue = Utils::GetQueueForAdUnit(*response, unit.unit);
        if (queue && !queue->queue.empty())
            ProcessResponse(*queue, unit.unit, response->waterfallId, queueName);
        else
            Log::WarningFormat("{0} No Fill. Response for {1} was successful, but the queue is empty.", Prefix,
                               std::string(unit.label));
    }
    // Set after any readable answer that gets this far, even when no unit received an ad.
    isInitialized_ = true;
}

void CrossPromoWaterfallSource::ProcessResponse(const CrossPromoQueue& queue, AdUnit adUnit,
                                                const std::string& campaignId, const std::string& queueName) {
    const std::string unitName = ToString(adUnit);
    const int itemCount = static_cast<int>(queue.queue.size());
    Log::InfoFormat("{0} processing {1} response {2} count.", Prefix, unitName, itemCount);
    // The lookup function is empty after Deinitialize and may also find no controller for this
    // unit; both end in the error below.
    const auto controller = GetAdController ? GetAdController(adUnit) : nullptr;
    if (!controller) {
        Log::ErrorFormat("{0} Could not communicate with Ad Controller to set waterfalls data", Prefix);
        return;
    }
    std::vector<WaterfallEntry> entries;
    // Each item has its own try block, so a malformed one costs only itself and the rest of the
    // queue still reaches the controller.
    for (const auto& item : queue.queue) {
        try {
            if (auto entry = ConvertToWaterfallEntry(item, adUnit, campaignId, queueName))
                entries.push_back(std::move(*entry));
        } catch (const std::exception& error) {
            Log::WarningFormat("{0} Malformed ad metadata. The ad will be skipped. Error: {1}", Prefix,
                               std::string(error.what()));
        }
    }
    Log::InfoFormat("{0} {1} processing queue of items {2} found {3} waterfall items.", Prefix, unitName, itemCount,
                    static_cast<int>(entries.size()));
    // Called even when every item was turned away, so the controller may receive an empty list.
    controller->SetWaterfallsData(entries);
}

// An empty result means skip this item, and each such path logs its reason except the banner case
// without configuration. The checks run from cheap to specific: assets first, then creatives, then
// the store target. The entry itself is built only after its creatives have passed.
std::optional<WaterfallEntry> CrossPromoWaterfallSource::ConvertToWaterfallEntry(const std::shared_ptr<QueueItem>& item,
                                                                                 AdUnit adUnit,
                                                                                 const std::string& campaignId,
                                                                                 const std::string& queueName) {
    if (!item) {
        Log::WarningFormat("{0} Malformed ad during processing. Queue returned missing element.", Prefix);
        return std::nullopt;
    }
    if (item->assets.empty()) {
        Log::WarningFormat(
            "{0} Malformed ad during processing id: {1}. The ad does not contain assets, therefore it cannot be "
            "displayed and will be skipped.",
            Prefix, item->productId);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Content>> contents;
    std::string creationId;
    switch (adUnit) {
        case AdUnit::EmbeddedSquare:
            // Makes one creative per video, without a page.
            for (const auto& asset : OfFormat(item->assets, EmbeddedVideoFormat))
                contents.push_back(std::make_shared<Content>(nullptr, Utils::CreateFromQueueModel(*asset)));
            break;
        case AdUnit::Banner: {
            // A banner needs the container address from the configuration, so the node is read
            // again if it is gone.
            if (!configNode) configNode = ReadConfigNode();
            if (!configNode) return std::nullopt;
            // The container address also serves as the banner's creation id. For the other units
            // creationId stays empty.
            creationId = configNode->bannerHtmlContainer;
            auto videos = OfFormat(item->assets, HdBannerFormat);
            // SD files are used only when there is no HD file at all; the two are not mixed.
            if (videos.empty()) videos = OfFormat(item->assets, SdBannerFormat);
            contents = ContainerContents(videos, configNode);
            break;
        }
        case AdUnit::InteractiveIcon: {
            // The formats are tried in order: GIF, then big, then small. The first one with any
            // file supplies all the creatives.
            auto images = OfFormat(item->assets, GifInteractiveIconsFormat);
            if (images.empty()) images = OfFormat(item->assets, BigInteractiveIconsFormat);
            if (images.empty()) images = OfFormat(item->assets, SmallInteractiveIconsFormat);
            contents = ContainerContents(images, configNode);
            break;
        }
        case AdUnit::Interstitial:
            contents =
                FullscreenContents(item->assets, {HtmlInterstitialFormatLandscape, HtmlInterstitialFormat,
                                                  VideoInterstitialFormatLandscape, VideoInterstitialFormat, true});
            break;
        case AdUnit::Rewarded:
            contents = FullscreenContents(item->assets, {HtmlRewardedFormatLandscape, HtmlRewardedFormat,
                                                         VideoRewardedFormatLandscape, VideoRewardedFormat, false});
            break;
        // Other units produce no creatives and are dropped by the check that follows.
        default: break;
    }
    if (contents.empty()) {
        Log::WarningFormat(
            "{0} The entry does not have video content! The entry will be skipped. ProductName: {1}. ProductId: {2} ",
            Prefix, item->productName, item->productId);
        return std::nullopt;
    }
    // One invalid creative rejects the whole entry, even if the others could be shown.
    for (const auto& content : contents) {
        if (!content->IsValid()) {
            Log::WarningFormat(
                "{0} The entry has malformed data. The entry will be skipped. ProductName: {1}. ProductId: {2}", Prefix,
                item->productName, item->productId);
            return std::nullopt;
        }
    }

    WaterfallEntry entry;
    if (const auto& analytics = item->analytics) {
        for (const auto& impression : analytics->onImpression)
            if (impression) entry.impressionUrls.push_back(impression->uri);
        for (const auto& click : analytics->onClick) {
            if (!click) continue;
            // Background clicks are collected, while only the first foreground one becomes the
            // direct link. With A in the background and B and C in the foreground, clickUrls holds
            // A, directClickLink is B, and C is not used.
            if (!click->openInForeground)
                entry.clickUrls.push_back(click->uri);
            else if (entry.directClickLink.empty())
                entry.directClickLink = click->uri;
        }
    }

    // The two branches make this a temporary copy, kept alive by the reference until the method
    // ends. An item without targets gets an empty record, so the checks below need no extra test
    // for null.
    const auto& targets = item->clickTargets ? *item->clickTargets : CrossPromoClickTarget{};
    const std::string platformId = Utils::GetPlatformID();
    std::shared_ptr<CrossPromoAndroidTarget> store;
    // A store is taken only if the platform matches and the item has a target for it. On "samsung"
    // with only a Google Play target, the last branch chooses Google Play, and the vendor id
    // changes with it so that the two agree.
    if (platformId == "amazon" && targets.amazonStore) {
        store = targets.amazonStore;
        entry.vendorBundleId = Utils::AmazonAppStoreBundleId;
    } else if (platformId == "samsung" && targets.samsungStore) {
        store = targets.samsungStore;
        entry.vendorBundleId = Utils::SamsungGalaxyStoreBundleId;
    } else {
        if (platformId != "android")
            Log::InfoFormat(
                "{0} Source platform is {1}, but click targets for this platform were not included. Defaulting to "
                "Google Play Store.",
                Prefix, platformId);
        store = targets.googlePlay;
        entry.vendorBundleId = Utils::GooglePlayStoreBundleId;
    }
    // From here on store is not null, which the assignments below rely on.
    if (!store) {
        Log::ErrorFormat(
            "{0} There is missing a click target. The entry will be skipped! ProductName: {1}. ProductId: {2}", Prefix,
            item->productName, item->productId);
        return std::nullopt;
    }

    // Both ids are the promoted app's bundle in the chosen store, so the same product can carry
    // different ids on different platforms.
    entry.internalId = entry.bundleId = store->bundleId;
    entry.targetPlacement = queueName;
    entry.displayName = item->productName;
    entry.creationId = creationId;
    entry.mediaType = "app";
    // Moved, not copied, so contents is empty from here on.
    entry.contents = std::move(contents);
    // The App Store page and the web address are carried along whichever store was chosen above.
    if (targets.appStore) entry.appStoreProductPageId = targets.appStore->productPageId;
    if (targets.web) entry.webUrl = targets.web->url;
    entry.useDefaultPage = store->useDefaultPage;
    entry.storeUrl = store->url;
    entry.ignoreWhitelist = store->ignoreWhitelist;
    entry.utmSource = store->utmSource.empty() ? std::string(DefaultUtmSource) : store->utmSource;
    entry.adUnit = adUnit;
    entry.campaignId = campaignId;
    entry.creativeId = item->creativeId;
    entry.creativeName = item->creativeName;
    entry.deeplink = item->deeplink;
    return entry;
}

// ---- selector data, signatures, more games ----

::Engine::Task<std::shared_ptr<IAdSignature>> CrossPromoWaterfallSource::GetSkAdNetworkSignatureAsync(std::string,
                                                                                                      AdUnit,
                                                                                                      std::uint16_t) {
    // Ignores its arguments and gives an empty signature record at once, never null.
    co_return std::make_shared<SignResponse>();
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoWaterfallSource::GetPatternSelectorDataAsync(
    AdUnit adUnit, std::string queueName, ::Engine::CancellationToken cancellationToken,
    std::optional<double> timeoutSeconds) {
    // The coroutine owns the source while it waits. A caller that names no time-out gets the
    // default.
    return AwaitSelectorData(shared_from_this(), adUnit, std::move(queueName), std::move(cancellationToken),
                             timeoutSeconds.value_or(DefaultSelectorDataTimeoutSeconds));
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoWaterfallSource::AwaitSelectorData(
    std::shared_ptr<CrossPromoWaterfallSource> self, AdUnit adUnit, std::string queueName,
    ::Engine::CancellationToken token, double timeoutSeconds) {
    if (queueName.empty()) {
        Log::InfoFormat("{0} Selector data requested for ad unit {1}, but queue name was empty.", Prefix,
                        ToString(adUnit));
        co_return nullptr;
    }
    if (self->AreAllAdUnitsDisabled()) {
        Log::InfoFormat("{0} Selector data requested for ad unit {1}, but all ad units are disabled in config.", Prefix,
                        ToString(adUnit));
        co_return nullptr;
    }
    // Sends the queue only if no request for it was made since the last start. The request is
    // still subject to consent, so the time-out may pass while the queue is merely deferred.
    if (!self->IsRequested(queueName)) self->RequestQueueWhenAllowed(queueName, false);

    ::Engine::CancellationTokenSource timeout;
    timeout.CancelAfter(timeoutSeconds, true);
    // The linked token fires on whichever comes first, the caller's cancellation or the time-out.
    const auto combined = ::Engine::CancellationTokenSource::CreateLinkedTokenSource(token, timeout.Token());
    bool cancelled = false;
    while (true) {
        // The answer is looked up before cancellation is checked, so one that is already there is
        // returned even if the token has been cancelled. The iterator lives only inside this if,
        // because the map can change during the wait below.
        if (const auto found = self->lastResponses.find(queueName); found != self->lastResponses.end()) {
            if (!found->second) co_return nullptr;
            const auto queue = Utils::GetQueueForAdUnit(*found->second, adUnit);
            // An answer without a queue for this unit gives null at once instead of waiting for
            // another.
            co_return queue ? queue->selectorData : nullptr;
        }
        if (combined.IsCancellationRequested()) {
            cancelled = true;
            break;
        }
        try {
            // Looks again about every 0.1 seconds, so a time-out of 2 seconds allows some twenty
            // looks. Cancellation ends the pause early with an exception, which becomes the flag
            // that leaves the loop.
            co_await ::Engine::Tasks::Delay(0.1, true, combined.Token());
        } catch (const ::Engine::OperationCanceledException&) {
            cancelled = true;
        }
        if (cancelled) break;
    }
    // The time-out source is asked directly, because the linked token does not tell which side
    // fired. If both did, the line says time-out.
    if (timeout.IsCancellationRequested())
        Log::InfoFormat("{0} Timeout waiting for selector data for queue {1}", Prefix, queueName);
    else
        Log::InfoFormat("{0} Cancellation requested, stopping waiting for selector data.", Prefix);
    co_return nullptr;
}

void CrossPromoWaterfallSource::AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) {
    // Before Initialize there is no helper to take the controller, and the call then does nothing.
    if (moreGamesWaterfallSource) moreGamesWaterfallSource->AttachController(std::move(controller));
}

// ---- end ----

void CrossPromoWaterfallSource::Deinitialize() {
    // Requests under way are not stopped here. They find these two empty when they resume and give
    // up before filling any unit.
    GetAdController = nullptr;
    configNode = nullptr;
    lastResponses.clear();
    {
        std::lock_guard lock(requestedQueuesLock);
        requestedQueues.clear();
    }
    {
        std::lock_guard lock(pendingQueuesLock);
        pendingQueues.clear();
    }
    // Back to holding requests, so a restart waits for a consent status again.
    shouldDeferNonOfflineQueueRequests = true;
    if (consentSubscription_) {
        // The consent service may already be gone, and then only the subscription token is
        // dropped.
        if (const auto consent = consentService.lock()) consent->ConsentChanged().Remove(*consentSubscription_);
        consentSubscription_.reset();
    }
}

// The quoted names are what the configuration file and the JSON use, so renaming one changes the
// format even if the C++ member keeps its name. A new field is read only once it is listed here.
void RegisterWaterfallSourceTypes(::Engine::TypeRegistry::Unit& unit) {
    unit.Enum<EmulatedStore>("Vantorin.CrossPromo.WaterfallSource.EmulatedStore")
        .Value("GooglePlay", EmulatedStore::GooglePlay)
        .Value("AmazonApps", EmulatedStore::AmazonApps)
        .Value("SamsungGalaxy", EmulatedStore::SamsungGalaxy);
    unit.Class<CrossPromoWaterfallSourceConfigNode>(
            "Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallSourceConfigNode")
        .Base<ConfigNode>()
        .Field("useProductionServer", &CrossPromoWaterfallSourceConfigNode::useProductionServer)
        .Field("customServerUrl", &CrossPromoWaterfallSourceConfigNode::customServerUrl)
        .Field("queryForBanners", &CrossPromoWaterfallSourceConfigNode::queryForBanners)
        .Field("queryForEmbeddedSquare", &CrossPromoWaterfallSourceConfigNode::queryForEmbeddedSquare)
        .Field("queryForInterstitials", &CrossPromoWaterfallSourceConfigNode::queryForInterstitials)
        .Field("queryForRewarded", &CrossPromoWaterfallSourceConfigNode::queryForRewarded)
        .Field("queryForMoreGames", &CrossPromoWaterfallSourceConfigNode::queryForMoreGames)
        .Field("queryForInteractiveIcons", &CrossPromoWaterfallSourceConfigNode::queryForInteractiveIcons)
        .Field("useDifferentAppIdInEditor", &CrossPromoWaterfallSourceConfigNode::useDifferentAppIdInEditor)
        .Field("applicationIdentifier", &CrossPromoWaterfallSourceConfigNode::applicationIdentifier)
        .Field("editorIdfa", &CrossPromoWaterfallSourceConfigNode::editorIdfa)
        .Field("productionServerUrl", &CrossPromoWaterfallSourceConfigNode::productionServerUrl)
        .Field("bannerHtmlContainer", &CrossPromoWaterfallSourceConfigNode::bannerHtmlContainer)
        .Field("emulateTargetStore", &CrossPromoWaterfallSourceConfigNode::emulateTargetStore)
        .Field("emulatedTargetStore", &CrossPromoWaterfallSourceConfigNode::emulatedTargetStore);
    unit.Class<MoreGamesResponse>("Vantorin.CrossPromo.MoreGamesResponse")
        .Field("htmlUrl", &MoreGamesResponse::htmlUrl)
        .Field("clickTargets", &MoreGamesResponse::clickTargets)
        .Field("analytics", &MoreGamesResponse::analytics);
    // This name is also the default of waterfallsSource in the CrossPromo node, so the two must
    // stay the same.
    unit.Class<CrossPromoWaterfallSource>("Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallSource")
        .Implements<IWaterfallsSource>()
        .Implements<IMoreGamesWaterfallSource>();
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
