#pragma once

#include "platform/core/Event.h"
#include "studio/fennet/ContentAsset.h"
#include "studio/fennet/ContentDownloader.h"
#include "studio/fennet/LocalContent.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Fennet {

// Keeps the configuration's content items on the device: compares the configuration with the
// cache, downloads what is missing or has a newer file, and is ready once every download answered.
class ContentManager {
public:
    explicit ContentManager(std::optional<std::vector<ContentEntry>> content);

    void Process();
    bool GetAsset(const std::string& id, ContentAsset& asset) const { return _localContent.GetAsset(id, asset); }
    std::vector<ContentAsset> GetAllAssets() const { return _localContent.GetAllAssets(); }
    bool IsReady() const { return isReady_; }

    Engine::Event<> OnContentDownloaded;

private:
    void MarkReady() { isReady_ = true; }
    void OnAssetDownloadCompleted(const ContentAsset& asset, bool success);

    std::optional<std::vector<ContentEntry>> _content;
    ContentDownloader _downloader;
    LocalContent _localContent;
    bool isReady_ = false;
    std::int32_t _assetsToDownloadCount = 0;
};

}  // namespace Fennet
