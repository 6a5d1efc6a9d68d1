/*
 * Opens a full-screen ad through static calls on the Java class named by the subclass, passing the
 * ad's id, an optional host page path and a JSON text of page values. Show only asks for the
 * opening; OnAdExecuted later turns the reported outcome into an impression and Shown, or into
 * ShowFailed. Hiding ends in the subclass's CompleteHide, normally a frame after HideOneFrameLater
 * was called.
 */
#include "sdk/crosspromo/FullscreenWebViewAd.h"

#include "platform/android/AndroidBridge.h"
#include "platform/core/Application.h"
#include "platform/core/Waits.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/PageValues.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>

namespace Vantorin::CrossPromo {

namespace {

// Fills $platform_name$ in the page values; any platform besides Android and iOS gives
// "not-supported".
const char* PlatformNameForPage() {
    switch (::Engine::Application::platform()) {
        case ::Engine::DevicePlatform::Android: return "googlePlay";
        case ::Engine::DevicePlatform::iOS: return "ios";
        default: return "not-supported";
    }
}

}  // namespace

// ---- show ----

void FullscreenWebViewAd::Show() {
    try {
        ShowOnAndroid();
    } catch (const std::exception& error) {
        Log::ErrorFormat("[CP] Show of {0} {1} failed: {2}", KindName(), identifier, std::string(error.what()));
    }
}

void FullscreenWebViewAd::ShowOnAndroid() {
    if (!CanBeUsed()) return;
    const std::string json = PageValuesJson();
    Log::InfoFormat("[CP] Show {0} with id {1}. Host asset {2}. Contents:{3}.", KindName(), identifier,
                    localHostAssetUrl.value_or(""), json);
    if (currentlyDisplayedAdInfo.isMoreGames)
        Log::InfoFormat("[CP] MORE GAMES AS {0} DETECTED name = {1}",
                        std::string(KindName()) == "rewarded" ? "REWARDED" : "INTERSTITIAL",
                        currentlyDisplayedAdInfo.promotedAppName);
    ::Engine::Android::JavaClass webView(AndroidClassName());
    // A missing path is passed as a default-constructed value, which keeps it distinct from an
    // empty string.
    const ::Engine::Android::JavaValue hostPath =
        localHostAssetUrl ? ::Engine::Android::JavaValue(*localHostAssetUrl) : ::Engine::Android::JavaValue();
    // The identifier goes along because the controller finds the ad again by the id in each
    // report.
    webView.CallStatic(ShowMethodName(), {identifier, hostPath, json});
    const AndroidCallbackHandler listener(ReportReceiver());
    webView.CallStatic("SetAdEventListener", {listener.Proxy()});
}

std::string FullscreenWebViewAd::PageValuesJson() const {
    PageValues values;
    // Without local content the placeholder gets no entry at all, rather than an empty one.
    if (localContentAssetUrl) values.Add("$asset_path_0$", PageValues::FileUri(*localContentAssetUrl));
    // The creative's own pause statement is blanked: the Android side runs the video itself.
    values.Add(CrossPromoConfigNode::VideoPauseJsCallString, "\n");
    values.Add("$platform_name$", PlatformNameForPage());
    return values.ToJson();
}

void FullscreenWebViewAd::OnAdExecuted(bool success) {
    if (success) {
        // The impression comes before the event, so Shown handlers run after Impress was called.
        Impress();
        Shown.Raise();
    } else {
        ShowFailed.Raise();
    }
}

// ---- hide ----

void FullscreenWebViewAd::HideOneFrameLater() {
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    // The ad must already be owned by a shared_ptr here, or shared_from_this throws.
    auto self = std::static_pointer_cast<FullscreenWebViewAd>(shared_from_this());
    // When the host is missing or does not start the routine, the hide is completed at once so
    // that it is never left pending.
    if (!host || !host->StartCoroutine(HideDelayed(self))) self->CompleteHide();
}

::Engine::Routine FullscreenWebViewAd::HideDelayed(std::shared_ptr<FullscreenWebViewAd> self) {
    co_await ::Engine::Tasks::NextFrame();
    self->CompleteHide();
}

}  // namespace Vantorin::CrossPromo
