/*
 * Downloads ad files by priority, a limited number at a time, and writes each local path into the
 * ads that asked for it. requests_ keeps one request per URL, while queue_ and waitingPriorities_
 * hold just those still waiting. A call to QueueAssetDownload leads to ProcessNextQueueElement,
 * which starts downloads; each completion frees its slot and, unless a failure came while offline,
 * asks for the next. requestLock_ guards the containers and is taken again by the same thread
 * along this path, so it must be recursive.
 */
#include "sdk/crosspromo/AssetsDownloadManager.h"

#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/assets/IAssetsService.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

// ---- requests ----

void AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const std::shared_ptr<AdData>& element, float priority) {
    std::lock_guard lock(requestLock_);
    if (const auto found = requests_.find(remoteUrl); found != requests_.end()) {
        const auto& request = found->second;
        // Added whatever state the request is in, so one download serves every ad that names the
        // URL.
        request->elements.push_back(element);
        if (request->localUrl.empty()) {
            // Asked for again while waiting: it moves forward, ahead of files asked for once.
            if (!request->isBeingDownloaded && queue_.Contains(request)) {
                float& waiting = waitingPriorities_[remoteUrl];
                // A lower number starts earlier. Waiting at 8 and asked for again with 6, the file
                // moves to min(4, 3) = 3; a further request with 6 gives min(1.5, 3) = 1.5.
                waiting = std::min(waiting * 0.5f, priority * 0.5f);
                queue_.UpdatePriority(request, waiting);
            }
        } else if (element) {
            // The file is already here and no further completion will come for it, so the path is
            // written at once.
            WritePath(*request, *element);
        }
    } else {
        auto request = std::make_shared<AssetRequest>();
        request->remoteUrl = remoteUrl;
        request->isContent = isContent;
        request->elements.push_back(element);
        requests_.emplace(remoteUrl, request);
        // Mirrors the priority held in queue_; the two have to change together, or the next
        // halving starts from a stale number.
        waitingPriorities_[remoteUrl] = priority;
        queue_.Enqueue(std::move(request), priority);
    }
    ProcessNextQueueElement();
}

// Drops just the files still waiting. Started downloads run on, and requests_ is kept so that
// their completions still find the ads to write to.
void AssetsDownloadManager::StopAllDownloads() {
    std::lock_guard lock(requestLock_);
    queue_.Clear();
    waitingPriorities_.clear();
}

bool AssetsDownloadManager::IsQueued(const std::string& assetUrl) {
    std::lock_guard lock(requestLock_);
    const auto found = requests_.find(assetUrl);
    // A request stays in requests_ after it has started, so being known is not enough: it must
    // also still be in the queue.
    return found != requests_.end() && queue_.Contains(found->second);
}

std::optional<float> AssetsDownloadManager::QueuedPriority(const std::string& assetUrl) {
    std::lock_guard lock(requestLock_);
    const auto found = waitingPriorities_.find(assetUrl);
    return found == waitingPriorities_.end() ? std::nullopt : std::optional<float>(found->second);
}

// ---- starting ----

// Fills the free slots. Starting a cached file completes inside the start, and that completion asks to
// start again: the loop below then takes the next one, in the order a recursive start would, without
// the stack growing with the number of cached files.
void AssetsDownloadManager::ProcessNextQueueElement() {
    std::lock_guard lock(requestLock_);
    // Reached when a completion runs inside a start. The outer loop is still active and picks up
    // the slot just freed.
    if (isStartingDownloads_) return;
    isStartingDownloads_ = true;
    try {
        while (activeDownloads.load() < maximumActiveDownloads_.load() && !queue_.Empty()) {
            // Without the assets service the queue stays as it is, and a later call tries again.
            if (!Core::GetService<Assets::IAssetsService>()) break;
            StartNextDownload();
        }
    } catch (...) {
        // Left set, the flag would make every later call return early and nothing would start
        // again.
        isStartingDownloads_ = false;
        throw;
    }
    isStartingDownloads_ = false;
}

void AssetsDownloadManager::StartNextDownload() {
    const auto assets = Core::GetService<Assets::IAssetsService>();
    // Counted before the download call because a cached file completes inside it and lowers the
    // count again; counting afterwards would let it drop below zero meanwhile.
    ++activeDownloads;
    const auto request = queue_.Dequeue();
    waitingPriorities_.erase(request->remoteUrl);
    request->isBeingDownloaded = true;
    // The callbacks hold no strong reference, so a pending download does not keep the manager
    // alive, and a late completion does nothing.
    const std::weak_ptr<AssetsDownloadManager> weak = weak_from_this();
    assets->DownloadTemporaryResource(
        request->remoteUrl, ResourceVersion, {},
        [weak](std::shared_ptr<Assets::IAssetFileDownloadRequest> done) {
            if (const auto self = weak.lock()) self->OnDownloadSucceeded(done);
        },
        [weak](std::shared_ptr<Assets::IAssetFileDownloadRequest> done) {
            if (const auto self = weak.lock()) self->OnDownloadFailed(done);
        });
}

// ---- completions ----

void AssetsDownloadManager::WritePath(const AssetRequest& request, AdData& element) {
    // The path goes to the content that is current at this moment; an ad without content, or
    // without the matching asset, is skipped.
    const auto content = element.CurrentContent();
    if (!content) return;
    const auto asset = request.isContent ? content->VideoAsset() : content->HtmlAsset();
    if (asset) asset->LocalUri = request.localUrl;
}

void AssetsDownloadManager::OnDownloadSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& done) {
    const std::string url = done ? done->FileUrl() : std::string();
    const std::string path = done ? done->DestinationPath().value_or(std::string()) : std::string();
    Log::InfoFormat("[CP] Received asset {0} {1}", url, path);
    {
        // The paths are written before the slot is freed and the next download starts.
        std::lock_guard lock(requestLock_);
        if (const auto found = requests_.find(url); found != requests_.end()) {
            auto& request = *found->second;
            request.localUrl = path;
            for (const auto& element : request.elements)
                if (element) WritePath(request, *element);
        } else {
            Log::WarningFormat("[CP] Could not find matching request for url {0}", url);
        }
    }
    --activeDownloads;
    ProcessNextQueueElement();
}

void AssetsDownloadManager::OnDownloadFailed(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& done) {
    // Comes before the offline return, so a failed download gives its slot back in either case.
    --activeDownloads;
    // Offline, every waiting file would fail the same way; they start with the next request.
    if (NetworkHandler::Offline()) return;
    Log::ErrorFormat("[CP] Could not download asset {0} with error {1} status code {2}",
                     done ? done->FileUrl() : std::string(), done ? done->Error() : std::string(),
                     done ? done->StatusCode() : 0);
    ProcessNextQueueElement();
}

}  // namespace Vantorin::CrossPromo
