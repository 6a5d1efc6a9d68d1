/*
 * Answers content requests through one event. A file entry waits in _downloadingContent until the
 * shared data downloader reports its name, then it is turned into a record or a failure. Videos
 * skip that path and are answered inside DownloadAsset, so listeners must be attached before the
 * first request.
 */
#include "studio/fennet/ContentDownloader.h"

#include "studio/fennet/Fennet.h"
#include "studio/fennet/Logger.h"

#include <algorithm>

namespace Fennet {

using Utils::Logger;

ContentDownloader::ContentDownloader() : dataDownloader_(&Fennet::DataDownloader()) {
    OnAssetDownloadCompleted.Add([](const ContentAsset&, bool) {});
    dataDownloader_->OnDataDownloadCompleted.Add(this, &ContentDownloader::OnDataDownloadCompleted);
}

ContentDownloader::~ContentDownloader() {
    if (dataDownloader_)
        dataDownloader_->OnDataDownloadCompleted.Remove(this, &ContentDownloader::OnDataDownloadCompleted);
}

ContentAsset ContentDownloader::RecordFrom(const ContentEntry& entry, std::optional<std::vector<std::uint8_t>> bytes) {
    // Positional initialization: the order must follow the fields of ContentAsset.
    return ContentAsset{entry.Name,          entry.Type, entry.FilePath, std::move(bytes), entry.FileTimestamp,
                        entry.MetaTimestamp, entry.Url,  entry.Limit,    entry.ValidTo};
}

void ContentDownloader::DownloadAsset(const ContentEntry& entry) {
    if (entry.Type == ContentType::Video) {
        OnAssetDownloadCompleted.Raise(RecordFrom(entry, std::nullopt), true);
        return;
    }
    // Queued before the download starts, so that even an answer arriving during the call finds its
    // entry.
    _downloadingContent.push_back(entry);
    // A downloader destroyed since (a scene change) is made again, and listened to again.
    if (!dataDownloader_) {
        dataDownloader_ = &Fennet::DataDownloader();
        dataDownloader_->OnDataDownloadCompleted.Add(this, &ContentDownloader::OnDataDownloadCompleted);
    }
    dataDownloader_->Download(entry.Name, Fennet::GetUrlFromFilePath(entry.FilePath));
}

void ContentDownloader::OnDataDownloadCompleted(const EngineBehaviours::DownloadedData& data) {
    // The data downloader serves the whole SDK: results for ids this downloader never asked for are not its answers.
    const auto it = std::find_if(_downloadingContent.begin(), _downloadingContent.end(),
                                 [&](const ContentEntry& e) { return e.Name == data.DataId; });
    if (it == _downloadingContent.end()) return;
    // Copied and removed before the event is raised, because a listener may request more content
    // and change the vector.
    const ContentEntry entry = *it;
    _downloadingContent.erase(it);

    if (!data.Success) {
        Logger::Error("Failed while downloading file");
        OnAssetDownloadCompleted.Raise(ContentAsset{}, false);
        return;
    }
    const std::size_t count = data.Data ? data.Data->size() : 0;
    Logger::Info("Downloaded " + std::to_string(count) + " bytes");
    try {
        // A success without data becomes an empty byte vector, not a missing one. If a listener
        // throws, for instance while saving, the entry is reported again as failed; ContentManager
        // had not yet counted it, so its count still falls once.
        OnAssetDownloadCompleted.Raise(RecordFrom(entry, data.Data.value_or(std::vector<std::uint8_t>{})), true);
    } catch (const std::exception& e) {
        Logger::Error(std::string("Couldn't store a downloaded file: ") + e.what());
        OnAssetDownloadCompleted.Raise(ContentAsset{}, false);
    }
}

}  // namespace Fennet
