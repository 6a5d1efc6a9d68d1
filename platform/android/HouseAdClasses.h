#pragma once

#include "platform/android/AndroidBridge.h"

#include <string>
#include <vector>

// The app's house-ad bridge classes in "com.prellix.crosspromotion", simulated: the four web views
// (interstitial, rewarded, more-games page, banner), the store opener and the listener interface the
// web views report through. Static methods of the web views:
//   WebViewInterstitial "ShowInterstitial"(String adId, String pagePath, String pageValuesJson)
//   WebViewRewarded     "ShowRewarded"(the same)
//   WebViewMoreGames    "ShowMoreGames"(String pageId, String pagePath, String pageValuesJson)
//   WebViewBanner       "Initialize"(), "ShowBanner"(adId, pagePath, pageValuesJson), "HideBanner"(), "UnloadBanner"()
//   each web view       "SetAdEventListener"(listener implementing WebViewAdEventListener)
// and of Store: "Open"(String vendorBundleId, String storeLink), "OpenDeeplinkWithIntent"(String
// vendorBundleId, String deeplink, boolean overlayMode, String ownPackageName), "OpenAppDirectly"(String
// bundleId). Arguments of the wrong kinds are an IllegalArgumentException.
//
// Reports reach the listener a class holds at delivery time, as "OnAdEventReceived"(adId, eventId,
// data) on the platform thread (PlatformThread.h). On the desktop a full-screen view that is shown
// reports "shown" "true" and an "impression" naming no app ({"data":[]}; the more-games page
// {"type":"impression","platformIds":[]}) in the next frames and "hidden" a few seconds later (the
// rewarded view "hidden" "true"); a page file that does not exist fails the show: "shown" "false",
// then "hidden" (rewarded: "false"). A banner reports "shown" "true" (or "false"), and "unloaded" when
// unloaded. Tests switch these automatic reports off and queue their own.
namespace Engine::Android {

class SimulatedHouseAds {
public:
    static constexpr const char* InterstitialClassName = "com.prellix.crosspromotion.WebViewInterstitial";
    static constexpr const char* RewardedClassName = "com.prellix.crosspromotion.WebViewRewarded";
    static constexpr const char* MoreGamesClassName = "com.prellix.crosspromotion.WebViewMoreGames";
    static constexpr const char* BannerClassName = "com.prellix.crosspromotion.WebViewBanner";
    static constexpr const char* StoreClassName = "com.prellix.crosspromotion.Store";
    static constexpr const char* ListenerInterfaceName = "com.prellix.crosspromotion.WebViewAdEventListener";
    static constexpr const char* ListenerMethod = "OnAdEventReceived";
    // Frames between a full-screen show and its automatic "hidden": three seconds at 60 frames a second.
    static constexpr int HiddenAfterFrames = 180;

    // What the store opener was asked to open, in order.
    struct StoreOpening {
        std::string method;  // "Open", "OpenDeeplinkWithIntent" or "OpenAppDirectly"
        std::string vendorBundleId;
        std::string target;  // the store link, the deeplink or the bundle id
        bool overlayMode = false;
        std::string ownPackageName;
    };

    // Every later call of that static method throws a java.lang.RuntimeException with the message.
    static void SetFailure(const std::string& className, const std::string& method, std::string message);
    static void ClearFailures();
    // On by default; Reset turns them on again.
    static void SetAutomaticReports(bool enabled);
    // A report to the listener the web view class holds when it is delivered, `afterFrames` frames from
    // now; dropped when the class holds none then.
    static void QueueReport(const std::string& className, std::string adId, std::string eventId, std::string data,
                            int afterFrames = 0);
    static std::vector<StoreOpening> StoreOpenings();
    static void Reset();
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallHouseAdClasses();
}  // namespace detail

}  // namespace Engine::Android
