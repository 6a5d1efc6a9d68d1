/*
 * Fetches the more-games listing and hands it to a controller as a page address plus tracking data
 * per game. `QueryForMoreGames` describes the device in `lastQuery`, `Fetch` posts it or reuses
 * the text of an earlier answer, and `ProcessResponse` turns that text into `adInfos` and delivers
 * them. The controller may be attached before or after the answer arrives: whichever comes second
 * triggers the delivery.
 */
#include "sdk/crosspromo/MoreGamesWaterfallSource.h"

#include "platform/render/Screen.h"
#include "platform/core/SystemInfo.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/CrossPromoWaterfallSourceConfigNode.h"
#include "sdk/crosspromo/CrossPromoWaterfallSourceUtils.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include <exception>
#include <stdexcept>

namespace Vantorin::CrossPromo::WaterfallSource {

namespace {

// One text for the whole process, shared by every source, so a second instance is served from the
// first one's answer without a request. Empty means that nothing is cached.
std::string& CachedWaterfallsResponse() {
    static std::string text;
    return text;
}

// Keeps the order and drops null items; the result is a list even when nothing is left in it.
std::shared_ptr<std::vector<std::string>> UrisOf(const std::vector<std::shared_ptr<CrossPromoAnalyticsItem>>& items) {
    auto uris = std::make_shared<std::vector<std::string>>();
    for (const auto& item : items)
        if (item) uris->push_back(item->uri);
    return uris;
}

// The store entry to open, paired with the bundle id of the store app that goes with it.
struct StoreChoice {
    std::shared_ptr<CrossPromoAndroidTarget> target;
    std::string vendorBundleId;
};

// None when the game names no store this device can open; the caller skips it.
std::optional<StoreChoice> GetAndroidStoreTarget(const std::string& bundleId,
                                                 const std::shared_ptr<CrossPromoClickTarget>& clickTarget) {
    // The device's own store wins, with Google Play as the fallback. On "amazon", a game with both
    // stores gets the Amazon one; with Google Play alone it gets that and a log line. On
    // "samsung", a game naming only Amazon gets nothing. On "android" Google Play is the normal
    // choice, so it is not logged.
    const std::string platformId = CrossPromoWaterfallSourceUtils::GetPlatformID();
    if (clickTarget) {
        if (platformId == "amazon" && clickTarget->amazonStore)
            return StoreChoice{clickTarget->amazonStore, CrossPromoWaterfallSourceUtils::AmazonAppStoreBundleId};
        if (platformId == "samsung" && clickTarget->samsungStore)
            return StoreChoice{clickTarget->samsungStore, CrossPromoWaterfallSourceUtils::SamsungGalaxyStoreBundleId};
        if (clickTarget->googlePlay) {
            if (platformId != "android")
                Log::InfoFormat(
                    "{0} Source platform is {1}, but click targets for this platform were not included. Defaulting to "
                    "Google Play Store.",
                    std::string(MoreGamesWaterfallSource::LogPreamble), platformId);
            return StoreChoice{clickTarget->googlePlay, CrossPromoWaterfallSourceUtils::GooglePlayStoreBundleId};
        }
    }
    Log::ErrorFormat("{0} There is missing a click target. The entry will be skipped!. ProductId: {1}",
                     std::string(MoreGamesWaterfallSource::LogPreamble), bundleId);
    return std::nullopt;
}

}  // namespace

void MoreGamesWaterfallSource::ForgetCachedResponseForTests() { CachedWaterfallsResponse().clear(); }

void MoreGamesWaterfallSource::AttachController(std::shared_ptr<IMoreGamesController> newController) {
    controller = std::move(newController);
    // Serves a controller that arrives after the answer. With no answer parsed yet,
    // `ProcessResponse` makes the delivery later.
    if (response && controller) controller->SetMoreGamesData(response->htmlUrl, adInfos);
}

void MoreGamesWaterfallSource::QueryForMoreGames(const std::string& appId, const std::string& advertisingId,
                                                 const std::string& idfv) {
    const auto config = Core::Config();
    const auto node = config ? config->GetDeserializedPropertyTree<CrossPromoWaterfallSourceConfigNode>(
                                   CrossPromoWaterfallSourceConfigNode::ConfigNodeKey)
                             : nullptr;
    try {
        // Built in a local and moved into `lastQuery` at the end, so an exception halfway leaves
        // the previous query whole and nothing is sent.
        CrossPromoWaterfallQuery query;
        query.productId = appId;
        // The one advertising id goes out under both names.
        query.idfa = query.gaid = advertisingId;
        query.idfv = idfv;
        query.userCountry = query.userRegion = SystemLocaleProvider::RegionInfo().TwoLetterISORegionName();
        query.osType = CrossPromoWaterfallSourceUtils::GetPlatformID();
        query.supportedClickTargets = CrossPromoWaterfallSourceUtils::GetSupportedClickTargets();
        query.adUnits = {"moreGames"};
        query.resolution.width = ::Engine::Render::Screen::width();
        query.resolution.height = ::Engine::Render::Screen::height();
        query.deviceModel = ::Engine::SystemInfo::deviceModel();
        lastQuery = std::move(query);
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Exception occured while querying for ads (More Games). Exception: {1}.",
                         std::string(LogPreamble), std::string(error.what()));
        return;
    }
    // A missing config node does not stop the query; the address is then passed on empty.
    const std::string serverUrl = node ? node->MoreGamesServiceUrl() : std::string();
    Fetch(shared_from_this(), serverUrl, CrossPromoWaterfallSourceConfigNode::MoreGamesApiRoute).Forget();
}

::Engine::Task<> MoreGamesWaterfallSource::Fetch(std::shared_ptr<MoreGamesWaterfallSource> self, std::string serverUrl,
                                                 std::string route) {
    // The task is detached, so no caller could receive an exception; whatever is thrown, including
    // by `ProcessResponse`, is kept here and logged at the end.
    std::exception_ptr failure;
    try {
        // A cached answer replaces the request altogether; the query just built is then not sent.
        if (!CachedWaterfallsResponse().empty()) {
            self->ProcessResponse(CachedWaterfallsResponse());
            co_return;
        }
        const std::string prefix = LogPreamble;
        const std::optional<std::string> answer =
            co_await NetworkHandler::Create()->SendJsonPostAsync(serverUrl, route, self->lastQuery, prefix);
        // No answer is stored as empty text, which reads as an empty cache, so the next query goes
        // to the network again.
        CachedWaterfallsResponse() = answer.value_or(std::string());
        if (!CachedWaterfallsResponse().empty()) self->ProcessResponse(CachedWaterfallsResponse());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        Log::ErrorFormat("{0} Exception occured while querying for ads (More Games). Exception: {1}.",
                         std::string(LogPreamble), ::Engine::MessageOf(failure));
}

// Throws when a game is listed twice across answers, so the controller keeps the data it has.
void MoreGamesWaterfallSource::ProcessResponse(const std::string& text) {
    RegisterCrossPromoTypes();
    try {
        // When the parse throws, the assignment does not happen and the earlier `response` stays
        // in place.
        response = Json::DeserializeFromString<MoreGamesResponse>(text, StringNullTreatment::Default);
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Error deserializing response. Error message: {1}.", std::string(LogPreamble),
                         std::string(error.what()));
        return;
    }
    // Text can parse without error and still give no object. `response` is then null, which
    // `AttachController` also checks for.
    if (!response) {
        Log::ErrorFormat("{0} Error on parsing response. Response is null.", std::string(LogPreamble));
        return;
    }
    for (const auto& [bundleId, clickTarget] : response->clickTargets) {
        const auto analytics = response->analytics.find(bundleId);
        // A game may have no analytics entry, or a null one. It is still listed, with empty
        // tracking lists in place of null pointers.
        const bool hasAnalytics = analytics != response->analytics.end() && analytics->second;
        const auto store = GetAndroidStoreTarget(bundleId, clickTarget);
        // A skipped game stays out of `adInfos`, so if the page reports a click on it, the
        // controller finds no target and only logs that.
        if (!store) continue;
        auto info = std::make_shared<DisplayedAdInfo>();
        info->clickTrackingUrls =
            hasAnalytics ? UrisOf(analytics->second->onClick) : std::make_shared<std::vector<std::string>>();
        info->impressionTrackingUrls =
            hasAnalytics ? UrisOf(analytics->second->onImpression) : std::make_shared<std::vector<std::string>>();
        // The id comes from the chosen store and can differ from `bundleId`, the map key by which
        // the page's reports name the game.
        info->bundleId = store->target->bundleId;
        info->vendorBundleId = store->vendorBundleId;
        info->useDefaultPage = store->target->useDefaultPage;
        info->storeUrl = store->target->url;
        info->utmSource = store->target->utmSource;
        // `emplace` never overwrites, and `adInfos` is not emptied between answers. If one answer
        // listed "a.one" and a later one lists it again with a usable store, the insert fails and
        // the throw skips the delivery below.
        if (!adInfos.emplace(bundleId, std::move(info)).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " + bundleId);
    }
    // Delivered once, after the loop, so the controller never sees a half-filled list.
    // `MoreGamesController` turns down the delivery if the page address is empty.
    if (controller) controller->SetMoreGamesData(response->htmlUrl, adInfos);
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
