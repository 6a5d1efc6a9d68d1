#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "studio/fennet/ContentAsset.h"
#include "studio/fennet/DownloadedData.h"
#include "studio/fennet/FennetDataDownloader.h"

#include <vector>

namespace Fennet {

// Turns content entries into cache records: videos at once, without bytes; other files through
// the SDK's data downloader. Each requested entry is answered once.
class ContentDownloader {
public:
    ContentDownloader();
    ~ContentDownloader();
    ContentDownloader(const ContentDownloader&) = delete;
    ContentDownloader& operator=(const ContentDownloader&) = delete;

    void DownloadAsset(const ContentEntry& entry);

    Engine::Event<const ContentAsset&, bool> OnAssetDownloadCompleted;

    static ContentAsset RecordFrom(const ContentEntry& entry, std::optional<std::vector<std::uint8_t>> bytes);

private:
    void OnDataDownloadCompleted(const EngineBehaviours::DownloadedData& data);

    std::vector<ContentEntry> _downloadingContent;
    Engine::Ref<EngineBehaviours::FennetDataDownloader> dataDownloader_;
};

}  // namespace Fennet
