#pragma once

#include "platform/runtime/StablePriorityQueue.h"
#include "sdk/crosspromo/AdData.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Assets {
class IAssetFileDownloadRequest;
}

namespace Vantorin::CrossPromo {

// One creative file asked for by queued ads (not the assets service's request of the same name).
class AssetRequest {
public:
    std::string remoteUrl;
    std::string localUrl;    // empty until downloaded
    bool isContent = false;  // a video (content) file, else an HTML (host) page
    bool isBeingDownloaded = false;
    // The ads waiting for the file, in request order; an ad may wait more than once.
    std::vector<std::shared_ptr<AdData>> elements;
};

// Fetches the creative files of queued ads through the assets service's temporary-resource cache, at
// most MaximumActiveDownloads at a time, and writes each file's local path into the current creative of
// every ad that asked for it. Requests for one address share one download; a file asked for again
// while it waits moves forward (its priority is halved). A file is fetched at most once while the
// manager lives, also when that fetch failed. Main thread: the assets service reports there, and a
// cached file reports inside the request, which is why the lock is re-entrant. A queue's lock may be
// held when this takes its own; this never takes a queue's lock. Made with std::make_shared: a download
// that ends after the manager is gone is dropped.
class AssetsDownloadManager : public std::enable_shared_from_this<AssetsDownloadManager> {
public:
    static constexpr std::uint32_t ResourceVersion = 1;

    std::int32_t MaximumActiveDownloads() const { return maximumActiveDownloads_.load(); }
    void SetMaximumActiveDownloads(std::int32_t limit) { maximumActiveDownloads_.store(limit); }

    // Registers `element` as waiting for the file and starts what the free download slots allow.
    void QueueAssetDownload(const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& element,
                            float priority);
    // Empties the waiting queue; running downloads finish. Requests are kept, so the dropped files are
    // not fetched again either.
    void StopAllDownloads();
    // A request for the address waits for a slot.
    bool IsQueued(const std::string& assetUrl);
    std::int32_t ActiveDownloads() const { return activeDownloads.load(); }
    // The priority of a waiting address; none once started or never asked for.
    std::optional<float> QueuedPriority(const std::string& assetUrl);

private:
    void ProcessNextQueueElement();
    void StartNextDownload();
    void OnDownloadSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& request);
    void OnDownloadFailed(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& request);
    static void WritePath(const AssetRequest& request, AdData& element);

    std::recursive_mutex requestLock_;
    std::map<std::string, std::shared_ptr<AssetRequest>> requests_;
    ::Engine::StablePriorityQueue<std::shared_ptr<AssetRequest>, float> queue_;
    // The priorities of the waiting requests, which the queue does not tell.
    std::map<std::string, float> waitingPriorities_;
    std::atomic<std::int32_t> activeDownloads{0};
    std::atomic<std::int32_t> maximumActiveDownloads_{3};
    // Set while the start loop runs, so a completion inside a start (a cached file) lets the loop go on
    // instead of starting downloads recursively.
    bool isStartingDownloads_ = false;
};

}  // namespace Vantorin::CrossPromo
