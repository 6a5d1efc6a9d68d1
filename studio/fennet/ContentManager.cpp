/*
 * Brings the local cache in line with the configured entries and signals when that is finished.
 * Process compares timestamps, updates metadata in place or queues downloads, and each answer
 * lowers a counter whose end raises OnContentDownloaded. Failed downloads count too, so ready does
 * not mean that every item is cached.
 */
#include "studio/fennet/ContentManager.h"

#include "studio/fennet/Logger.h"

namespace Fennet {

ContentManager::ContentManager(std::optional<std::vector<ContentEntry>> content) : _content(std::move(content)) {
    OnContentDownloaded.Add([] {});
    OnContentDownloaded.Add(this, &ContentManager::MarkReady);
}

void ContentManager::Process() {
    _localContent.UpdateAssetsExistance(_content);
    if (!_content) {
        OnContentDownloaded.Raise();
        return;
    }
    std::vector<ContentEntry> toDownload;
    for (const ContentEntry& entry : *_content) {
        try {
            const ContentAsset* cached = _localContent.Find(entry.Name);
            if (!cached || cached->FileTimestamp < entry.FileTimestamp)
                toDownload.push_back(entry);
            else if (cached->MetaTimestamp < entry.MetaTimestamp)
                _localContent.UpdateAssetMetadata(entry);
        } catch (const std::exception&) {
            // An entry whose cache lookup or metadata update throws is fetched afresh.
            toDownload.push_back(entry);
        }
    }
    if (toDownload.empty()) {
        OnContentDownloaded.Raise();
        return;
    }
    // Set before the first request, since videos are answered inside DownloadAsset.
    _assetsToDownloadCount = static_cast<std::int32_t>(toDownload.size());
    Utils::Logger::Info("Downloading " + std::to_string(toDownload.size()));
    _downloader.OnAssetDownloadCompleted.Add(this, &ContentManager::OnAssetDownloadCompleted);
    for (const ContentEntry& entry : toDownload) _downloader.DownloadAsset(entry);
}

void ContentManager::OnAssetDownloadCompleted(const ContentAsset& asset, bool success) {
    if (success) _localContent.SaveAsset(asset);
    // Tests the value before the decrement, so the last outstanding answer raises the event.
    if (_assetsToDownloadCount-- == 1) OnContentDownloaded.Raise();
}

}  // namespace Fennet
