/*
 * Opens bundled HTML ads through the Java bridge, either fullscreen in an activity of their own or
 * as a banner driven by static Java methods. Both paths install their ad listener before showing
 * anything, so early events have a receiver. No view or handle is kept on this side, so hiding and
 * destroying a banner need no object from ShowBanner.
 */
#include "sdk/ads/AndroidWebViewLauncher.h"

#include "platform/android/AndroidBridge.h"
#include "platform/android/SimulatedDevice.h"
#include "sdk/ads/OpenRtbListeners.h"

namespace Vantorin::Advertisements::OpenRtb {

namespace {

using ::Engine::Android::JavaClass;
using ::Engine::Android::JavaObject;
using ::Engine::Android::JavaValue;

// An absent bid becomes an empty JavaValue, while an empty string stays a string, so Java can tell
// them apart.
JavaValue BidValue(const std::optional<std::string>& bid) { return bid ? JavaValue(*bid) : JavaValue(); }

}  // namespace

void AndroidWebViewLauncher::OpenWebView(const std::string& fileName, const std::optional<std::string>& bid,
                                         bool debug) {
    const std::string path = std::string(AndroidAssetsPrefix) + fileName;
    JavaClass webView(NativeWebViewClassName);
    webView.CallStatic("setAdListener",
                       {std::make_shared<AndroidCallbackHandler>(&FullscreenAdListener::HandleAdEvent)});
    JavaClass player(::Engine::Android::PlayerClassName);
    JavaObject activity = player.GetStaticObject("currentActivity");
    JavaObject intent = JavaObject::New("android.content.Intent");
    intent.Call("setClass", {activity, webView.ClassObject()});
    intent.Call("putExtra", {"html_path", "file://" + path});
    intent.Call("putExtra", {"bid", BidValue(bid)});
    // The extra is left out when debug is off; ShowBanner passes the flag either way.
    if (debug) intent.Call("putExtra", {"debug", true});
    activity.Call("startActivity", {intent});
}

void AndroidWebViewLauncher::ShowBanner(const std::string& fileName, const std::optional<std::string>& bid,
                                        std::int32_t widthDp, std::int32_t heightDp, bool debug) {
    const std::string url = "file://" + std::string(AndroidAssetsPrefix) + fileName;
    JavaClass banner(NativeBannerClassName);
    banner.CallStatic("setAdListener", {std::make_shared<AndroidCallbackHandler>(&BannerAdListener::HandleAdEvent)});
    // Arguments are matched by position, and the sizes are in dp, not pixels.
    banner.CallStatic("showBanner", {url, BidValue(bid), widthDp, heightDp, debug});
}

void AndroidWebViewLauncher::HideBanner() { JavaClass(NativeBannerClassName).CallStatic("hideBanner"); }

void AndroidWebViewLauncher::DestroyBanner() { JavaClass(NativeBannerClassName).CallStatic("destroyBanner"); }

}  // namespace Vantorin::Advertisements::OpenRtb
