#pragma once

#include "sdk/crosspromo/FullscreenWebViewController.h"
#include "sdk/crosspromo/Interstitial.h"

#include <string>

namespace Vantorin::CrossPromo {

// The cross-promotion controller of the interstitial unit: wraps the next ready entry of a placement's
// queue in an `Interstitial` and turns the web view's reports into its events. The last initialised
// instance receives the reports until it is deinitialised or destroyed. Main thread only.
class InterstitialController : public FullscreenWebViewController {
public:
    ~InterstitialController() override;

    void Initialize() override { controller = this; }
    void Deinitialize() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    // None before any waterfall data arrived or when no ready entry has its page.
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
        return MakeAdForPlacement(placement, false);
    }

    // The web view's reports, on the main thread.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

protected:
    const char* KindName() const override { return "interstitial"; }
    std::shared_ptr<FullscreenWebViewAd> MakeAd(std::string identifier, std::optional<std::string> hostPath,
                                                std::optional<std::string> contentPath,
                                                DisplayedAdInfo adInfo) const override;

private:
    static inline InterstitialController* controller = nullptr;
};

}  // namespace Vantorin::CrossPromo
