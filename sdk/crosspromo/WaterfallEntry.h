#pragma once

#include "sdk/crosspromo/AdUnit.h"
#include "sdk/crosspromo/Content.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// One queued ad as the queue source hands it to a unit controller.
struct WaterfallEntry {
    std::string internalId;                               // package name of the promoted game
    std::string targetPlacement;                          // the queue it came from; the controller files it there
    std::string hostAssetUrl;                             // HTML host page, used when the entry has no creatives
    std::map<std::string, std::string> contentAssetsUrl;  // content files by kind ("video")
    std::vector<std::shared_ptr<Content>> contents;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string appStoreId;
    std::string alternativeClickUrl;
    std::string bundleId;
    std::string vendorBundleId;
    bool useDefaultPage = false;
    std::string storeUrl;
    std::string webUrl;
    std::string utmSource;
    std::vector<std::string> impressionUrls;
    std::vector<std::string> clickUrls;
    AdUnit adUnit = AdUnit::EmbeddedSquare;
    std::string campaignId;
    std::string creativeId;
    std::string creativeName;
    bool ignoreWhitelist = false;
    std::string directClickLink;
    std::string deeplink;
};

}  // namespace Vantorin::CrossPromo
