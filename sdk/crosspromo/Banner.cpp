/*
 * Drives the banner web view through static calls to its Java class and turns what it reports into
 * the ad's events. Making the first banner sets the class up; Show then hands over the page and
 * its values, and the later "shown" report comes back through BannerController into
 * OnBannerExecuted. The set-up flag and the listener are static, so every banner shares them.
 * Hiding and unloading pass no banner id to the Java side.
 */
#include "sdk/crosspromo/Banner.h"

#include "platform/android/AndroidBridge.h"
#include "sdk/crosspromo/BannerController.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/PageValues.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaValue;

Banner::Banner(std::string identifier, std::optional<std::string> localHostAssetUrl,
               std::optional<std::string> localContentAssetUrl, CrossPromo::DisplayedAdInfo adInfo)
    : WebViewAd(AdUnit::Banner, std::move(identifier), std::move(localHostAssetUrl), std::move(localContentAssetUrl),
                std::move(adInfo)) {
    InitializeAndroidClassOnce();
}

void Banner::InitializeAndroidClassOnce() {
    if (androidClassInitialized) return;
    // Set before the call, so a set-up that throws is logged once and not tried again by later
    // banners until ResetBridgeState clears the flag.
    androidClassInitialized = true;
    try {
        JavaClass(AndroidClass).CallStatic("Initialize");
    } catch (const std::exception& error) {
        Log::ErrorFormat("[CP] Could not initialize the banner web view: {0}", std::string(error.what()));
    }
}

void Banner::ResetBridgeState() {
    androidClassInitialized = false;
    callbackHandler.reset();
}

// ---- commands ----

void Banner::Show() {
    if (!CanBeUsed()) return;
    const auto service = Core::GetService<CrossPromoService>();
    if (service && service->IsFullscreenAdCurrentlyDisplayed()) {
        Log::Warning(
            "[CP] Attempted to show a banner on top of a fullscreen ad. Cannot show a banner over the fullscreen ad.");
        // Raised inside Show itself, so a handler has to be subscribed before Show is called to
        // hear of this refusal.
        ShowFailed.Raise();
        return;
    }
    PageValues values;
    values.Add("$asset_path_0$", "file://" + localContentAssetUrl.value_or(""));
    const std::string json = values.ToJson();
    Log::InfoFormat("[CP] Show banner with id {0}. Host asset {1}. Contents:{2}.", identifier,
                    localHostAssetUrl.value_or(""), json);
    ZqmShowBannerWithData(identifier, localHostAssetUrl, json);
}

void Banner::Click() {
    Log::Info("CP Banner has been clicked.");
    StartClick({false, Severity::Error, "[CP] Exception during click: {0}."});
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    ZqmHideBanner();
    Hidden.Raise();
}

void Banner::Destroy() {
    // Set before the bridge call, so the banner counts as destroyed even when that call throws.
    isDestroyed = true;
    ZqmUnloadBanner();
}

void Banner::OnBannerExecuted(bool success) {
    if (success) {
        Impress();
        Shown.Raise();
        return;
    }
    // Raised before Destroy, so handlers run before this path marks the banner destroyed and
    // unloads it.
    ShowFailed.Raise();
    Destroy();
}

// ---- the Android class ----

void Banner::ZqmShowBannerWithData(const std::string& bannerId, const std::optional<std::string>& htmlContentPath,
                                   const std::string& displayContent) {
    JavaClass webView(AndroidClass);
    // The first show registers the listener and later shows reuse it. One is enough because
    // HandleAdEvent is static and finds the banner by the id in each report.
    if (!callbackHandler) {
        callbackHandler = std::make_unique<AndroidCallbackHandler>(&BannerController::HandleAdEvent);
        webView.CallStatic("SetAdEventListener", {callbackHandler->Proxy()});
    }
    // A missing host page is passed as a default JavaValue, which keeps it distinct from an empty
    // path.
    webView.CallStatic("ShowBanner",
                       {bannerId, htmlContentPath ? JavaValue(*htmlContentPath) : JavaValue(), displayContent});
}

void Banner::ZqmHideBanner() { JavaClass(AndroidClass).CallStatic("HideBanner"); }

void Banner::ZqmUnloadBanner() { JavaClass(AndroidClass).CallStatic("UnloadBanner"); }

}  // namespace Vantorin::CrossPromo
