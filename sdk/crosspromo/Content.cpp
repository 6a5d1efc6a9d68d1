/*
 * Keeps a creative's page and video under two fixed map keys and works out its kind, validity and
 * addresses from them on each call. The constructor enters both keys even for a null asset, so a
 * key that is found may still hold a null pointer. A missing page or missing asset info makes both
 * kind flags false.
 */
#include "sdk/crosspromo/Content.h"

#include <utility>

namespace Vantorin::CrossPromo {

namespace {
bool HasAddress(const std::shared_ptr<Asset>& asset) { return asset && !asset->RemoteUri.empty(); }
}  // namespace

Content::Content(std::shared_ptr<Asset> htmlAsset, std::shared_ptr<Asset> videoAsset) {
    assets_.emplace(HtmlAssetKey, std::move(htmlAsset));
    assets_.emplace(VideoAssetKey, std::move(videoAsset));
}

std::shared_ptr<Asset> Content::HtmlAsset() const {
    const auto found = assets_.find(HtmlAssetKey);
    return found == assets_.end() ? nullptr : found->second;
}

std::shared_ptr<Asset> Content::VideoAsset() const {
    const auto found = assets_.find(VideoAssetKey);
    return found == assets_.end() ? nullptr : found->second;
}

bool Content::IsSplitAd() const {
    const auto html = HtmlAsset();
    return html && html->AssetInfo && html->AssetInfo->isSplitScreen;
}

bool Content::IsMoreGames() const {
    const auto html = HtmlAsset();
    return html && html->AssetInfo && html->AssetInfo->isMoreGames;
}

bool Content::IsValid() const {
    if (assets_.empty()) return false;
    const auto html = HtmlAsset();
    const auto video = VideoAsset();
    // A split or more-games page carries its own media.
    if (HasAddress(html) && (IsSplitAd() || IsMoreGames())) return true;
    if (!video) return false;
    // The video is required by now, while the page is optional: absent is fine, present without an
    // address is not.
    if (!HasAddress(video) || (html && !HasAddress(html))) return false;
    return true;
}

std::map<std::string, std::optional<std::string>> Content::RemoteAssets() const {
    std::map<std::string, std::optional<std::string>> addresses;
    // An asset with an empty address gives an empty string here, not nullopt.
    for (const auto& [key, asset] : assets_)
        addresses.emplace(key, asset ? std::optional<std::string>(asset->RemoteUri) : std::nullopt);
    return addresses;
}

}  // namespace Vantorin::CrossPromo
