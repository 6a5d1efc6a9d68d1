#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo {

// The queue service's description of one creative file; the field names are its JSON keys.
struct AssetInfo {
    std::string adUnitFormat;
    std::string assetId;
    std::string originalName;
    std::string size;  // text on the wire, not a number
    bool isSplitScreen = false;
    bool isMoreGames = false;
};

// One creative file: where to fetch it, where it lies once downloaded (empty until then), and what
// the queue service said about it (absent for a container page made on the device).
struct Asset {
    std::string LocalUri;
    std::string RemoteUri;
    std::shared_ptr<::Vantorin::CrossPromo::AssetInfo> AssetInfo;
};

// One creative of a queued ad: an HTML page and a video, either possibly absent. The map always holds
// both keys, with no asset under a key the creative lacks. Shared by reference once made.
class Content {
public:
    static constexpr const char* HtmlAssetKey = "Html";
    static constexpr const char* VideoAssetKey = "video";

    Content(std::shared_ptr<Asset> htmlAsset, std::shared_ptr<Asset> videoAsset);

    const std::map<std::string, std::shared_ptr<Asset>>& Assets() const { return assets_; }
    std::shared_ptr<Asset> HtmlAsset() const;
    std::shared_ptr<Asset> VideoAsset() const;
    // The HTML page shows several games side by side / is a more-games page.
    bool IsSplitAd() const;
    bool IsMoreGames() const;
    // Whether the device can show this creative at all; the queue source drops those that fail.
    bool IsValid() const;
    // Each key with its asset's address; no address under a key without an asset.
    std::map<std::string, std::optional<std::string>> RemoteAssets() const;

private:
    std::map<std::string, std::shared_ptr<Asset>> assets_;
};

}  // namespace Vantorin::CrossPromo
