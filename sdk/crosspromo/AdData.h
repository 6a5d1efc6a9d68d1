#pragma once

#include "sdk/crosspromo/Content.h"
#include "sdk/crosspromo/WaterfallEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// One queued ad of a placement's queue, made from a waterfall entry. Shared by reference; the queue,
// its displayed ads and their tracking events all read the same object on the main thread.
class AdData {
public:
    static constexpr const char* AssetIdParam = "af_ad_id";
    static constexpr const char* AssetUnitFormatParam = "af_ad";
    static constexpr const char* DefaultVendorBundleId = "com.android.vending";

    std::string internalIdentifier;
    std::string name;
    std::vector<std::shared_ptr<Content>> contents;
    std::int32_t ContentIndex = 0;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    std::string bundleId;
    std::string vendorBundleId;
    std::string appStoreId;
    bool useDefaultPage = false;
    std::string storeUrl;
    std::string webUrl;
    std::string utmSource;
    std::string campaignId;
    std::string creativeId;
    std::string creativeName;
    bool ignoreWhitelist = false;
    std::string deeplink;
    std::string directClickLink;
    // Shared with everyone who reads the ad's tracking: later changes show everywhere.
    std::shared_ptr<std::vector<std::string>> impressionUrlsRaw = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> clickUrlsRaw = std::make_shared<std::vector<std::string>>();

    static std::shared_ptr<AdData> FromWaterfallEntry(const WaterfallEntry& entry);

    // The creative at ContentIndex; none when there are no creatives.
    std::shared_ptr<Content> CurrentContent() const;
    void RotateContent();

    // A file counts as present when the creative lacks it or it has no remote address to fetch.
    bool HostAssetReady() const;
    bool ContentAssetReady() const;
    bool IsSplit() const;
    bool IsMoreGames() const;

    // "&af_ad_id=<assetId>&af_ad=<originalName>" of the current video's asset info, unescaped as the
    // tracking service expects; empty without that info.
    std::string AdditionalAssetParams() const;
    // The raw lists, or copies with the asset parameters appended when the video carries asset info.
    std::vector<std::string> ClickUrls() const;
    std::vector<std::string> ImpressionUrls() const;
    std::vector<std::string> clickUrls() const { return ClickUrls(); }
    std::vector<std::string> impressionUrls() const { return ImpressionUrls(); }

    // Addresses of the current creative's files; none when the creative lacks the asset.
    std::optional<std::string> remoteHostAssetUrl() const;
    std::optional<std::string> localHostAssetUrl() const;
    std::optional<std::string> remoteContentAssetUrl() const;
    std::optional<std::string> localContentAssetUrl() const;

private:
    std::shared_ptr<Asset> CurrentHtmlAsset() const;
    std::shared_ptr<Asset> CurrentVideoAsset() const;
    std::vector<std::string> WithAssetParams(const std::vector<std::string>& urls) const;
};

}  // namespace Vantorin::CrossPromo
