#pragma once

#include "sdk/crosspromo/FullscreenWebViewController.h"
#include "sdk/crosspromo/Rewarded.h"

#include <string>

namespace Vantorin::CrossPromo {

// The cross-promotion controller of the rewarded unit: as the interstitial's, with the reward decision
// carried by the "hidden" (or "OnAdHidden") report. Main thread only.
class RewardedController : public FullscreenWebViewController {
public:
    ~RewardedController() override;

    void Initialize() override { controller = this; }
    void Deinitialize() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    // Logs the queue's size and an empty answer.
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
        return MakeAdForPlacement(placement, true);
    }

    // The web view's reports, on the main thread.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

protected:
    const char* KindName() const override { return "rewarded"; }
    std::shared_ptr<FullscreenWebViewAd> MakeAd(std::string identifier, std::optional<std::string> hostPath,
                                                std::optional<std::string> contentPath,
                                                DisplayedAdInfo adInfo) const override;

private:
    static inline RewardedController* controller = nullptr;
};

}  // namespace Vantorin::CrossPromo
