/*
 * Picks the next ad of a placement whose files are on the device and asks for the files other ads
 * still lack. A choice first retries the positions recorded as not ready, then walks on from the
 * current index, recording and queueing as it goes. Advance moves the index after an impression.
 * The index may stand at or past the end between calls, so each user of it wraps or checks it
 * first.
 */
#include "sdk/crosspromo/AdQueue.h"

#include "sdk/crosspromo/AssetsDownloadManager.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>

namespace Vantorin::CrossPromo {

namespace {

constexpr float DownloadPriority = 2.0f;

bool CanShow(const AdData& ad) {
    const auto service = Core::GetService<CrossPromoService>();
    // Only a missing service lets every ad through; otherwise the service's filter decides.
    return !service || service->CanShowAd(ad);
}

bool HasRemote(const std::shared_ptr<Asset>& asset) { return asset && !asset->RemoteUri.empty(); }

}  // namespace

bool AdQueue::IsAdReadyAtIndex(std::int32_t index, bool addToNotReady, bool requireHostContent,
                               bool requireAssetContent) {
    const auto& ad = queue_[static_cast<std::size_t>(index)];
    const auto content = ad->CurrentContent();
    if (requireHostContent && !HasRemote(content ? content->HtmlAsset() : nullptr)) return false;
    if (requireAssetContent && !HasRemote(content ? content->VideoAsset() : nullptr)) return false;
    if (!CanShow(*ad)) return false;
    // Both files must be ready even when just one was required. Only an ad that fails here is
    // recorded; one turned down by a requirement or the filter is not.
    if (ad->ContentAssetReady() && ad->HostAssetReady()) return true;
    if (addToNotReady) notReadyElements_.push_back(index);
    return false;
}

void AdQueue::StepCurrentIndex() {
    ++currentAdIndex_;
    if (currentAdIndex_ >= Size()) currentAdIndex_ = 0;
}

std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
    std::lock_guard lock(queueLock_);
    // Until some ad has been ready, a cheap scan without recording spares the download queueing.
    if (!isAnyAdReady_) {
        // The flag is never cleared, so this scan stops running after the first success.
        for (std::int32_t i = 0; i < Size() && !isAnyAdReady_; ++i)
            if (IsAdReadyAtIndex(i, false, requireHostContent, requireAssetContent)) isAnyAdReady_ = true;
        if (!isAnyAdReady_) return nullptr;
    }
    if (currentAdIndex_ >= Size()) currentAdIndex_ = 0;

    for (auto it = notReadyElements_.begin(); it != notReadyElements_.end(); ++it) {
        const std::int32_t index = *it;
        if (!IsAdReadyAtIndex(index, false, requireHostContent, requireAssetContent)) continue;
        // The index was copied before this, because erasing invalidates the iterator.
        notReadyElements_.erase(it);
        Log::InfoFormat("[CP] Next ad is ready at {0} of {1}", index + 1, Size());
        return queue_[static_cast<std::size_t>(index)];
    }

    for (std::int32_t attempt = 0; attempt < Size(); ++attempt) {
        // Recorded positions were tested just above and failed, so testing them again would only
        // add duplicates to the list.
        if (std::find(notReadyElements_.begin(), notReadyElements_.end(), currentAdIndex_) != notReadyElements_.end()) {
            StepCurrentIndex();
            continue;
        }
        if (IsAdReadyAtIndex(currentAdIndex_, true, requireHostContent, requireAssetContent))
            return queue_[static_cast<std::size_t>(currentAdIndex_)];
        StepCurrentIndex();
        // Runs after the step, so the search for files starts behind the ad just recorded. It
        // takes the queue lock again, which needs the lock to be re-entrant.
        QueueNextAdForDownload();
    }
    return nullptr;
}

bool AdQueue::IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) {
    return GetNextReadyQueueElement(requireHostContent, requireAssetContent) != nullptr;
}

void AdQueue::Advance() {
    if (currentAdIndex_ >= 0 && currentAdIndex_ < Size())
        queue_[static_cast<std::size_t>(currentAdIndex_)]->RotateContent();
    ++currentAdIndex_;
    QueueNextAdForDownload();
}

void AdQueue::QueueNextAdForDownload() {
    std::lock_guard lock(queueLock_);
    const auto service = Core::GetService<CrossPromoService>();
    const auto manager = service ? service->AssetsDownloadManager() : nullptr;
    const std::int32_t size = Size();
    for (std::int32_t i = 0; i < size; ++i) {
        // The remainder also covers an index left past the end: with 3 ads and index 3, the search
        // starts at 0.
        const auto ad = queue_[static_cast<std::size_t>((i + currentAdIndex_) % size)];
        if ((service && !service->CanShowAd(*ad)) || (ad->ContentAssetReady() && ad->HostAssetReady())) continue;
        const auto content = ad->CurrentContent();
        bool queuedVideo = false;
        if (!ad->ContentAssetReady() && content && content->VideoAsset()) {
            if (manager) manager->QueueAssetDownload(content->VideoAsset()->RemoteUri, true, ad, DownloadPriority);
            queuedVideo = true;
        }
        if (!ad->HostAssetReady() && content && content->HtmlAsset()) {
            if (manager) manager->QueueAssetDownload(content->HtmlAsset()->RemoteUri, false, ad, DownloadPriority);
            return;
        }
        // One ad per call: its video and page are queued together, then the search ends.
        if (queuedVideo) return;
    }
}

void AdQueue::StartDownloadingAssets(std::int32_t adsDownloadedInAdvance) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId);
    std::int32_t size = 0;
    {
        std::lock_guard lock(queueLock_);
        size = Size();
    }
    for (std::int32_t i = 0; i < std::min(adsDownloadedInAdvance, size); ++i) QueueNextAdForDownload();
}

}  // namespace Vantorin::CrossPromo
