/*
 * Builds the tracking URLs of an ad from the raw lists delivered with it. Clicks and Impressions
 * pass their list to ProcessUrls, which fills in macros and appends the stored parameters. The
 * macro table comes from the virtual BuildReplaceMap, so a platform subclass extends the base
 * table and its entries pass through the same replacement loop. Macros and parameters are both
 * ordered lists written through Set, which keeps one entry per key.
 */
#include "sdk/crosspromo/TrackingEvents.h"

#include "platform/core/SystemInfo.h"
#include "platform/runtime/UrlEscape.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include <algorithm>

namespace Vantorin::CrossPromo {

namespace {

void ReplaceAll(std::string& text, const std::string& key, const std::string& value) {
    // An empty key matches at every position, so the loop below would not end.
    if (key.empty()) return;
    // The search resumes behind the inserted value, so a value that contains the key is not
    // expanded again.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

std::optional<std::string> InfoValue(const std::shared_ptr<Asset>& asset, std::string AssetInfo::*field) {
    // A missing info gives nullopt and an empty field gives an empty string; both end as "key=" in
    // the URL.
    if (!asset || !asset->AssetInfo) return std::nullopt;
    return (*asset->AssetInfo).*field;
}

}  // namespace

TrackingEvents::TrackingEvents(std::shared_ptr<AdData> ad) : adData(std::move(ad)) {
    // Without an ad both list pointers stay null, and Clicks and Impressions then return empty
    // lists.
    if (!adData) return;
    clickUrlsRaw = adData->clickUrlsRaw;
    impressionUrlsRaw = adData->impressionUrlsRaw;
    const auto content = adData->CurrentContent();
    // Without a video the two asset parameters are left out altogether, not written with empty
    // values.
    if (const auto video = content ? content->VideoAsset() : nullptr) {
        AddParameter(AssetIdParam, InfoValue(video, &AssetInfo::assetId));
        AddParameter(AssetUnitFormatParam, InfoValue(video, &AssetInfo::originalName));
    }
}

TrackingEvents::TrackingEvents(std::optional<std::string> assetId, std::optional<std::string> fileName) {
    AddParameter(AssetIdParam, assetId);
    AddParameter(AssetUnitFormatParam, fileName);
}

void TrackingEvents::Set(Entries& entries, const std::string& key, std::optional<std::string> value) {
    // Order matters in both uses of Entries, so the vector is searched linearly; a sorted map
    // would lose it.
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&key](const auto& entry) { return entry.first == key; });
    if (found != entries.end())
        found->second = std::move(value);
    else
        entries.emplace_back(key, std::move(value));
}

void TrackingEvents::AddParameter(const std::string& key, const std::optional<std::string>& value) {
    Set(additionalAssetParams, key, value);
}

std::vector<std::string> TrackingEvents::Clicks() {
    return clickUrlsRaw ? ProcessUrls(*clickUrlsRaw) : std::vector<std::string>();
}
std::vector<std::string> TrackingEvents::Impressions() {
    return impressionUrlsRaw ? ProcessUrls(*impressionUrlsRaw) : std::vector<std::string>();
}

TrackingEvents::Entries TrackingEvents::BuildReplaceMap() {
    Entries macros;
    const auto metadata = Core::GetService<IApplicationMetadataService>();
    Set(macros, "{SOURCE_APP_ID}",
        metadata ? std::optional<std::string>(metadata->StoreApplicationIdentifier()) : std::nullopt);
    Set(macros, "{CAMPAIGN_ID}", adData ? std::optional<std::string>(adData->campaignId) : std::nullopt);
    Set(macros, "{CREATIVE_ID}", adData ? std::optional<std::string>(adData->creativeId) : std::nullopt);
    Set(macros, "{DEVICE_MODEL}", ::Engine::SystemInfo::deviceModel());
    Set(macros, "{REGION}", SystemLocaleProvider::RegionInfo().TwoLetterISORegionName());
    Set(macros, "{CREATIVE_NAME}", adData ? std::optional<std::string>(adData->creativeName) : std::nullopt);
    return macros;
}

std::string TrackingEvents::ReplaceMapKeys(std::string url) {
    // The table is built anew for each URL, and text inserted for an early macro is also searched
    // for the later ones.
    for (const auto& [macro, value] : BuildReplaceMap()) ReplaceAll(url, macro, value.value_or(std::string()));
    return url;
}

std::string TrackingEvents::BuildAdditionalAssetParams() const {
    // Each pair starts with an ampersand, the first one too, so the text can follow a query: id 12
    // and name "a b" give "&af_ad_id=12&af_ad=a%20b".
    std::string parameters;
    for (const auto& [key, value] : additionalAssetParams)
        parameters += "&" + ::Engine::UrlEscape::EscapeDataString(key) + "=" +
                      ::Engine::UrlEscape::EscapeDataString(value.value_or(std::string()));
    return parameters;
}

std::vector<std::string> TrackingEvents::ProcessUrls(const std::vector<std::string>& urls) {
    std::vector<std::string> processed;
    processed.reserve(urls.size());
    for (const auto& url : urls) {
        // Dropped URLs make the result shorter than the input, so positions in the two lists need
        // not match.
        if (url.empty()) continue;
        // Macros live in the query; a URL without one goes out as it was delivered, plus the parameters.
        if (url.find('?') != std::string::npos)
            processed.push_back(ReplaceMapKeys(url) + BuildAdditionalAssetParams());
        else
            processed.push_back(url + "?" + BuildAdditionalAssetParams());
    }
    return processed;
}

// ---- Android ----

TrackingEvents::Entries TrackingEventsAndroid::BuildReplaceMap() {
    Entries macros = TrackingEvents::BuildReplaceMap();
    const auto service = Core::GetService<CrossPromoService>();
    Set(macros, GaidKey, service ? std::optional<std::string>(service->CachedAdvertisingId) : std::nullopt);
    Set(macros, OsVersionKey, SanitizeOS(::Engine::SystemInfo::operatingSystem()));
    return macros;
}

std::string TrackingEventsAndroid::SanitizeOS(std::string osName) {
    // A slash in first place is no cut point, as nothing would be left: "AndroidOS 14/xyz" ends as
    // " 14", "/AndroidOS 9" as "/ 9".
    if (const auto slash = osName.find('/'); slash != std::string::npos && slash >= 1) osName.resize(slash);
    ReplaceAll(osName, "AndroidOS", "");
    return osName;
}

}  // namespace Vantorin::CrossPromo
