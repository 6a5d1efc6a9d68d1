#pragma once

#include "sdk/crosspromo/AdData.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// The queued ads of one placement, in delivery order: knows the current ad, finds the next one whose
// files are on the device, and asks the service's download manager for the files still missing. The
// list only grows. Main thread; the choice, the download queueing and the prewarm's size read hold the
// queue's re-entrant lock, and inside it the download manager's lock (never the other way round).
// The service (installed-app filter, download manager) is found through Core; without it every ad
// counts as showable and nothing is downloaded.
class AdQueue {
public:
    std::string placementId;

    std::int32_t Size() const { return static_cast<std::int32_t>(queue_.size()); }
    void Append(std::shared_ptr<AdData> ad) { queue_.push_back(std::move(ad)); }
    const std::vector<std::shared_ptr<AdData>>& Ads() const { return queue_; }
    std::int32_t CurrentAdIndex() const { return currentAdIndex_; }
    const std::vector<std::int32_t>& NotReadyElements() const { return notReadyElements_; }

    // The ad to show: one found not ready earlier that is ready now, else the first ready ad from the
    // current position on (which then becomes current). Positions found not ready are recorded and
    // their files queued. None when no showable ad has its files.
    std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent);
    // After an impression: rotates the current ad's creative and steps past it (the next choice wraps).
    void Advance();
    // Queues the files of the first showable ad, from the current position on, that lacks them.
    void QueueNextAdForDownload();
    void StartDownloadingAssets(std::int32_t adsDownloadedInAdvance);

private:
    bool IsAdReadyAtIndex(std::int32_t index, bool addToNotReady, bool requireHostContent, bool requireAssetContent);
    void StepCurrentIndex();

    std::vector<std::shared_ptr<AdData>> queue_;
    std::int32_t currentAdIndex_ = 0;
    std::vector<std::int32_t> notReadyElements_;
    std::recursive_mutex queueLock_;
    bool isAnyAdReady_ = false;
};

}  // namespace Vantorin::CrossPromo
