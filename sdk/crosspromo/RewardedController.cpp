/*
 * Routes the web view's static report callback to the one registered rewarded controller, and
 * gives the ads that callback. Initialize has to run before reports arrive; without a registered
 * controller a report is logged and dropped.
 */
#include "sdk/crosspromo/RewardedController.h"

#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

RewardedController::~RewardedController() {
    // Another instance may have registered since; clearing without this check would cut that one
    // off.
    if (controller == this) controller = nullptr;
}

void RewardedController::Deinitialize() {
    if (controller == this) controller = nullptr;
    FullscreenWebViewController::Deinitialize();
}

std::shared_ptr<FullscreenWebViewAd> RewardedController::MakeAd(std::string identifier,
                                                                std::optional<std::string> hostPath,
                                                                std::optional<std::string> contentPath,
                                                                DisplayedAdInfo adInfo) const {
    // HandleAdEvent's cast relies on the ads being made as Rewarded here.
    return std::make_shared<Rewarded>(AdUnit::Rewarded, std::move(identifier), std::move(hostPath),
                                      std::move(contentPath), std::move(adInfo));
}

void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Rewarded event received, but the controller is not set!");
        return;
    }
    if (eventId == "click") {
        controller->OnAdClicked(adId, data);
    } else if (eventId == "OnAdHidden" || eventId == "hidden") {
        const bool grant = WebViewReports::ReadsAsTrue(data);
        // The decision is captured by value and handed to the ad, which publishes it when its
        // hiding completes a frame later.
        controller->OnAdHidden(adId,
                               [grant](FullscreenWebViewAd& ad) { static_cast<Rewarded&>(ad).HideWithResult(grant); });
    } else if (eventId == "impression") {
        controller->OnAdImpress(adId, data);
    } else if (eventId == "shown") {
        controller->OnAdExecuted(adId, WebViewReports::ReadsAsTrue(data));
    } else {
        controller->LogUnrecognizedEvent(adId, eventId, data);
    }
}

// Defined here because Rewarded.h does not know the controller, whose header includes it.
AndroidAdEventReceivedDelegate Rewarded::ReportReceiver() const { return &RewardedController::HandleAdEvent; }

}  // namespace Vantorin::CrossPromo
