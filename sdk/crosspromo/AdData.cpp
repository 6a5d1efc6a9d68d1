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
        if (const auto found = entry.contentAssetsUrl.find(Content::VideoAssetKey); found != entry.contentAssetsUrl.end()) {
            video = std::make_shared<Asset>();
            video->RemoteUri = found->second;
        }
        ad->contents.push_back(std::make_shared<Content>(std::move(html), std::move(video)));
    }
    return ad;
}

std::shared_ptr<Content> AdData::CurrentContent() const {
    if (contents.empty() || ContentIndex < 0 || static_cast<std::size_t>(ContentIndex) >= contents.size()) return nullptr;
    return contents[static_cast<std::size_t>(ContentIndex)];
}

void AdData::RotateContent() {
    if (contents.empty()) return;
    ContentIndex = static_cast<std::int32_t>((static_cast<std::size_t>(ContentIndex) + 1) % contents.size());
}

}  // namespace Vantorin::CrossPromo
