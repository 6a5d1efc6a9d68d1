/*
 * Carries a web-view ad's impressions, tracking parameters and clicks to the cross-promotion
 * service, which is looked up through Core at each use. A click is a coroutine that StartClick
 * starts and does not wait for, so Click itself records the outcome, raises the event and turns an
 * exception into a log line.
 */
#include "sdk/crosspromo/WebViewAd.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>

namespace Vantorin::CrossPromo {

WebViewAd::WebViewAd(AdUnit adUnit, std::string identifier, std::optional<std::string> localHostAssetUrl,
                     std::optional<std::string> localContentAssetUrl, CrossPromo::DisplayedAdInfo adInfo)
    : adUnit(adUnit),
      identifier(std::move(identifier)),
      localHostAssetUrl(std::move(localHostAssetUrl)),
      localContentAssetUrl(std::move(localContentAssetUrl)),
      currentlyDisplayedAdInfo(std::move(adInfo)) {}

bool WebViewAd::CanBeUsed() const {
    if (!isDestroyed) return true;
    // Throw may just report the error and return, so the line below is reachable and callers have
    // to check the result.
    Exceptions::Throw(::Engine::InvalidOperationException(DisposedMessage));
    return false;
}

void WebViewAd::Impress() {
    if (impressionTracked) return;
    // Set before the service is called, so a report that comes again sends no second impression.
    impressionTracked = true;
    if (const auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(adUnit, DisplayedAdInfo(), true);
}

void WebViewAd::ImpressSplit(const std::vector<std::string>& impressionEndpoints) {
    // The impressionTracked flag is neither read nor set here, so split impressions and the ad's
    // own do not block each other.
    if (const auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(DisplayedAdInfo(), impressionEndpoints, true);
}

void WebViewAd::AddTrackingParam(const std::string& key, const std::string& value) {
    if (currentlyDisplayedAdInfo.trackingEvents) currentlyDisplayedAdInfo.trackingEvents->AddParameter(key, value);
}

// ---- clicks ----

void WebViewAd::StartClick(ClickStyle style) { Click(shared_from_this(), style, std::nullopt, {}).Forget(); }

void WebViewAd::StartClick(ClickStyle style, std::string appId, std::vector<std::string> clickEndpoints) {
    Click(shared_from_this(), style, std::move(appId), std::move(clickEndpoints)).Forget();
}

::Engine::Task<> WebViewAd::Click(std::shared_ptr<WebViewAd> self, ClickStyle style, std::optional<std::string> appId,
                                  std::vector<std::string> clickEndpoints) {
    std::exception_ptr error;
    try {
        const auto service = Core::GetService<CrossPromoService>();
        bool clicked = false;
        // An app id makes it a split click. Without the service clicked stays false, and the event
        // is still raised.
        if (service && appId)
            clicked = co_await service->ExecuteClickAsync(self->adUnit, self->currentlyDisplayedAdInfo.AsAdInfo(),
                                                          *appId, clickEndpoints);
        else if (service)
            clicked = co_await service->ExecuteClickAsync(self->adUnit, self->DisplayedAdInfo());
        // Handlers called here still find the previous alreadyClicked value; those called two
        // lines below find the new one.
        if (style.clickedBeforeRecording) self->Clicked.Raise();
        self->currentlyDisplayedAdInfo.alreadyClicked = clicked;
        if (!style.clickedBeforeRecording) self->Clicked.Raise();
        // Records the app even when the click came back false, but not when an exception ended the
        // block before this line.
        if (appId) self->currentlyDisplayedAdInfo.AlreadyClickedSplit().insert(*appId);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Other thrown types carry no message to read, hence the fixed text in the second handler.
        text = e.what();
    } catch (...) {
        text = "unknown error";
    }
    if (style.failureSeverity == Severity::Warning)
        Log::WarningFormat(style.failureFormat, text);
    else
        Log::ErrorFormat(style.failureFormat, text);
}

}  // namespace Vantorin::CrossPromo
