/*
 * Builds an ad from a waterfall entry and answers questions about the creative it currently points
 * at. The readiness checks, type flags, file addresses and tracking URLs look up that creative on
 * every call, so RotateContent changes all their answers at once and nothing has to be refreshed.
 * Tracking URLs are stored raw and get their asset parameters only when read, which keeps them
 * matched to the current video.
 */
#include "sdk/crosspromo/AdData.h"

namespace Vantorin::CrossPromo {

std::shared_ptr<AdData> AdData::FromWaterfallEntry(const WaterfallEntry& entry) {
    auto ad = std::make_shared<AdData>();
    ad->internalIdentifier = entry.internalId;
    ad->name = entry.displayName;
    ad->contents = entry.contents;
    ad->creationId = entry.creationId;
    ad->mediaType = entry.mediaType;
    ad->appStoreProductPageId = entry.appStoreProductPageId;
    ad->alternativeClickUrl = entry.alternativeClickUrl;
    ad->bundleId = entry.bundleId;
    // An entry that names no vendor falls back to the Google Play package.
    ad->vendorBundleId = entry.vendorBundleId.empty() ? DefaultVendorBundleId : entry.vendorBundleId;
    ad->appStoreId = entry.appStoreId;
    ad->useDefaultPage = entry.useDefaultPage;
    ad->storeUrl = entry.storeUrl;
    ad->webUrl = entry.webUrl;
    ad->utmSource = entry.utmSource;
    ad->campaignId = entry.campaignId;
    ad->creativeId = entry.creativeId;
    ad->creativeName = entry.creativeName;
    ad->ignoreWhitelist = entry.ignoreWhitelist;
    ad->deeplink = entry.deeplink;
    ad->directClickLink = entry.directClickLink;
    *ad->impressionUrlsRaw = entry.impressionUrls;
    *ad->clickUrlsRaw = entry.clickUrls;
    // An entry without creatives still shows its host page and content video.
    if (ad->contents.empty() && !entry.contentAssetsUrl.empty()) {
        auto html = std::make_shared<Asset>();
        html->RemoteUri = entry.hostAssetUrl;
        std::shared_ptr<Asset> video;
        if (const auto found = entry.contentAssetsUrl.find(Content::VideoAssetKey);
            found != entry.contentAssetsUrl.end()) {
            video = std::make_shared<Asset>();
            video->RemoteUri = found->second;
        }
        // Only the ad's own list grows, the entry keeps its empty one. The video stays null when
        // the entry has no asset under VideoAssetKey.
        ad->contents.push_back(std::make_shared<Content>(std::move(html), std::move(video)));
    }
    return ad;
}

std::shared_ptr<Content> AdData::CurrentContent() const {
    // ContentIndex is a public field, so both ends of its range are checked here and an index
    // outside the list gives null.
    if (contents.empty() || ContentIndex < 0 || static_cast<std::size_t>(ContentIndex) >= contents.size())
        return nullptr;
    return contents[static_cast<std::size_t>(ContentIndex)];
}

void AdData::RotateContent() {
    // Also keeps the modulo below from dividing by zero.
    if (contents.empty()) return;
    // Wraps after the last creative: with three of them the index goes 0, 1, 2, 0.
    ContentIndex = static_cast<std::int32_t>((static_cast<std::size_t>(ContentIndex) + 1) % contents.size());
}

namespace {

bool AssetPresent(const std::shared_ptr<Asset>& asset) {
    // False only while a file has a remote address but no local one yet.
    return !asset || asset->RemoteUri.empty() || !asset->LocalUri.empty();
}

// Null asset gives nullopt; an asset with no address gives an empty string, so callers can tell
// the two apart.
std::optional<std::string> Remote(const std::shared_ptr<Asset>& asset) {
    return asset ? std::optional<std::string>(asset->RemoteUri) : std::nullopt;
}
std::optional<std::string> Local(const std::shared_ptr<Asset>& asset) {
    return asset ? std::optional<std::string>(asset->LocalUri) : std::nullopt;
}

}  // namespace

std::shared_ptr<Asset> AdData::CurrentHtmlAsset() const {
    const auto content = CurrentContent();
    return content ? content->HtmlAsset() : nullptr;
}

std::shared_ptr<Asset> AdData::CurrentVideoAsset() const {
    const auto content = CurrentContent();
    return content ? content->VideoAsset() : nullptr;
}

// With no current creative the asset is null, so both readiness checks return true.
bool AdData::HostAssetReady() const { return AssetPresent(CurrentHtmlAsset()); }
bool AdData::ContentAssetReady() const { return AssetPresent(CurrentVideoAsset()); }

bool AdData::IsSplit() const {
    const auto content = CurrentContent();
    return content && content->IsSplitAd();
}

bool AdData::IsMoreGames() const {
    const auto content = CurrentContent();
    return content && content->IsMoreGames();
}

std::string AdData::AdditionalAssetParams() const {
    const auto video = CurrentVideoAsset();
    if (!video || !video->AssetInfo) return {};
    // Starts with "&" because it continues a query string the URL already has: id 7 and name intro
    // give "&af_ad_id=7&af_ad=intro".
    return std::string("&") + AssetIdParam + "=" + video->AssetInfo->assetId + "&" + AssetUnitFormatParam + "=" +
           video->AssetInfo->originalName;
}

std::vector<std::string> AdData::WithAssetParams(const std::vector<std::string>& urls) const {
    const auto video = CurrentVideoAsset();
    if (!video || !video->AssetInfo) return urls;
    const std::string parameters = AdditionalAssetParams();
    std::vector<std::string> extended;
    extended.reserve(urls.size());
    for (const auto& url : urls) extended.push_back(url + parameters);
    return extended;
}

// Returns a new list on each call, so editing the result leaves the shared raw list unchanged. The
// raw pointer must not be null.
std::vector<std::string> AdData::ClickUrls() const { return WithAssetParams(*clickUrlsRaw); }
std::vector<std::string> AdData::ImpressionUrls() const { return WithAssetParams(*impressionUrlsRaw); }

std::optional<std::string> AdData::remoteHostAssetUrl() const { return Remote(CurrentHtmlAsset()); }
std::optional<std::string> AdData::localHostAssetUrl() const { return Local(CurrentHtmlAsset()); }
std::optional<std::string> AdData::remoteContentAssetUrl() const { return Remote(CurrentVideoAsset()); }
std::optional<std::string> AdData::localContentAssetUrl() const { return Local(CurrentVideoAsset()); }

}  // namespace Vantorin::CrossPromo
