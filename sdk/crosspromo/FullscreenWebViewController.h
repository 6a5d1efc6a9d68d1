#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"
#include "sdk/crosspromo/FullscreenWebViewAd.h"

#include <map>
#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// What the interstitial and rewarded controllers share: the ads handed out and not yet reported
// hidden, the full-screen flag (on from a "shown" report, failed or not, until "hidden" or
// Deinitialize) and the handling of the web view's reports. Report data that is not the JSON the
// report needs is logged with the ad id and dropped. Main thread only.
class FullscreenWebViewController : public AdUnitControllerBase, public IFullscreenAdController {
public:
    bool IsCurrentlyDisplayingFullscreenAd() const override { return isCurrentlyDisplayingFullscreenAd_; }
    void Deinitialize() override { isCurrentlyDisplayingFullscreenAd_ = false; }
    const std::map<std::string, std::shared_ptr<FullscreenWebViewAd>>& ActiveAds() const { return activeAds; }

protected:
    // "interstitial" or "rewarded", for the log lines.
    virtual const char* KindName() const = 0;
    // Makes the unit's ad of a queued entry.
    virtual std::shared_ptr<FullscreenWebViewAd> MakeAd(std::string identifier, std::optional<std::string> hostPath,
                                                        std::optional<std::string> contentPath,
                                                        DisplayedAdInfo adInfo) const = 0;

    // The next ready entry of the placement's queue (else the default placement's) as a new registered
    // ad, for the placement as asked; `verbose` logs the queue's size and an empty answer.
    std::shared_ptr<IAd> MakeAdForPlacement(const std::string& placement, bool verbose);

    void OnAdClicked(const std::string& adId, const std::string& rawData);
    void OnAdImpress(const std::string& adId, const std::string& rawData);
    void OnAdExecuted(const std::string& adId, bool success);
    // The ad, when registered, is unregistered and handed to `hide`; every queue then queues its next
    // download, also for an ad that is gone.
    template <class Hide>
    void OnAdHidden(const std::string& adId, Hide hide) {
        if (const auto found = activeAds.find(adId); found != activeAds.end()) {
            const auto ad = found->second;
            activeAds.erase(found);
            isCurrentlyDisplayingFullscreenAd_ = false;
            hide(*ad);
        } else {
            WarnNoLongerAvailable("a 'hidden'");
        }
        for (const auto& [name, queue] : queues_) queue->QueueNextAdForDownload();
    }
    void LogUnrecognizedEvent(const std::string& adId, const std::string& eventId, const std::string& data) const;

    std::map<std::string, std::shared_ptr<FullscreenWebViewAd>> activeAds;
    bool isCurrentlyDisplayingFullscreenAd_ = false;

private:
    std::shared_ptr<FullscreenWebViewAd> Registered(const std::string& adId) const;
    void WarnNoLongerAvailable(const char* event) const;
};

}  // namespace Vantorin::CrossPromo
