/*
 * Routes the interstitial web view's reports to the one live controller and builds the ads that
 * produce them. An ad from `MakeAd` names `HandleAdEvent` as its report receiver; that static
 * function finds its instance through the shared `controller` pointer, so `Initialize` must have
 * run before a report can reach an ad.
 */
#include "sdk/crosspromo/InterstitialController.h"

#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

InterstitialController::~InterstitialController() {
    if (controller == this) controller = nullptr;
}

// Clears the pointer only while it still names this instance, so ending an older controller leaves
// a newer one receiving.
void InterstitialController::Deinitialize() {
    if (controller == this) controller = nullptr;
    FullscreenWebViewController::Deinitialize();
}

std::shared_ptr<FullscreenWebViewAd> InterstitialController::MakeAd(std::string identifier,
                                                                    std::optional<std::string> hostPath,
                                                                    std::optional<std::string> contentPath,
                                                                    DisplayedAdInfo adInfo) const {
    return std::make_shared<Interstitial>(AdUnit::Interstitial, std::move(identifier), std::move(hostPath),
                                          std::move(contentPath), std::move(adInfo));
}

void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Interstitial event received, but the controller is not set!");
        return;
    }
    if (eventId == "click")
        controller->OnAdClicked(adId, data);
    else if (eventId == "hidden")
        controller->OnAdHidden(adId, [](FullscreenWebViewAd& ad) { ad.Hide(); });
    else if (eventId == "impression")
        controller->OnAdImpress(adId, data);
    else if (eventId == "shown")
        controller->OnAdExecuted(adId, WebViewReports::ReadsAsTrue(data));
    else
        controller->LogUnrecognizedEvent(adId, eventId, data);
}

// Defined here because it needs the controller's class, whose header already includes the ad's
// header.
AndroidAdEventReceivedDelegate Interstitial::ReportReceiver() const { return &InterstitialController::HandleAdEvent; }

}  // namespace Vantorin::CrossPromo
