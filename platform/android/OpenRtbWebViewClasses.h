#pragma once

#include "platform/android/AndroidBridge.h"

#include <string>

// The app's OpenRTB web views in "com.prellix.openrtb", simulated: the fullscreen activity
// WebViewActivity (static setAdListener(listener); started through an intent whose extras carry
// "html_path" and "bid") and the banner view WebViewBanner (static setAdListener(listener),
// showBanner(String url, String bid, int widthDp, int heightDp, boolean debug), hideBanner(),
// destroyBanner()). Listeners implement "com.prellix.openrtb.AdEventListener" and get
// OnAdEventReceived(eventType, data) on the platform thread (PlatformThread.h), at delivery time from
// whichever listener the class holds then.
//
// On the desktop a started activity reports "shown" in the next frame and "reward_earned" and "close"
// a few seconds later; a shown banner reports "shown". Tests switch these off and queue their own
// events ("shown", "click", "reward_earned", "autoplay_blocked", "close", "render_failed").
namespace Engine::Android {

class SimulatedOpenRtbWebViews {
public:
    static constexpr const char* ActivityClassName = "com.prellix.openrtb.WebViewActivity";
    static constexpr const char* BannerClassName = "com.prellix.openrtb.WebViewBanner";
    static constexpr const char* ListenerInterfaceName = "com.prellix.openrtb.AdEventListener";
    static constexpr const char* ListenerMethod = "OnAdEventReceived";
    // Frames between a started activity and its automatic "reward_earned" and "close".
    static constexpr int CloseAfterFrames = 180;

    // On by default; Reset turns them on again.
    static void SetAutomaticEvents(bool enabled);
    // Every later call of that static method (or, for the activity, its start) throws a
    // java.lang.RuntimeException with the message.
    static void SetFailure(const std::string& className, const std::string& method, std::string message);
    // An event for the listener the class holds when it is delivered, `afterFrames` frames from now;
    // dropped when it holds none then.
    static void QueueEvent(const std::string& className, std::string eventType, std::string data = {},
                           int afterFrames = 0);
    static void Reset();
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallOpenRtbWebViewClasses();
}  // namespace detail

}  // namespace Engine::Android
