#pragma once

namespace Vantorin::CrossPromo {

// Fetches the creative files of queued ads, at most MaximumActiveDownloads at a time. Until the ad
// queues ask for files it holds only its limit. Main thread only.
class AssetsDownloadManager {
public:
    int MaximumActiveDownloads() const { return maximumActiveDownloads; }
    void SetMaximumActiveDownloads(int limit) { maximumActiveDownloads = limit; }
    // Empties the waiting queue; running downloads finish.
    void StopAllDownloads() {}

private:
    int maximumActiveDownloads = 3;
};

}  // namespace Vantorin::CrossPromo
