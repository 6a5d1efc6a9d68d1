/*
 * Turns ad callbacks, attribution data and configuration into analytics calls. The constructor
 * looks up the four services once, and every send first checks that its service exists.
 * SetConfiguration writes the click switches, first from the node and then from remote values, and
 * TrackAdClick reads them at each click. Fills, displays, failures and user properties go to
 * Firebase, clicks to the other three sinks, and the device-class event to all four. Sent ad
 * events also leave a line in the shared history.
 */
#include "sdk/ads/businesslogic/BasicAnalyticsTracking.h"

#include "platform/android/AndroidBridge.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/SystemInfo.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Number.h"
#include "platform/storage/Preferences.h"
#include "sdk/ads/businesslogic/AdImpressionTracking.h"
#include "sdk/ads/businesslogic/RemoteValues.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/IFacebookService.h"
#include "sdk/privacy/ITikTokAppEventsService.h"

#include <any>
#include <cmath>
#include <cstdint>
#include <exception>
#include <typeinfo>

namespace Vantorin::BusinessLogic {

namespace {

constexpr const char* ClassName = "BasicAnalyticsTracking";

// An any that holds a nullptr_t has a value as far as has_value is concerned, so the type is
// tested as well.
bool IsNull(const std::any& value) { return !value.has_value() || value.type() == typeid(std::nullptr_t); }

// The value when it is present and not null.
const std::any* Present(const Attribution::AttributionData& data, const char* key) {
    // The returned pointer leads into the caller's map and is valid only while that map and its
    // entry live.
    const auto found = data.find(key);
    return found == data.end() || IsNull(found->second) ? nullptr : &found->second;
}

// A value that must be text; anything else is a failure of the data.
const std::string& TextValue(const std::any& value) {
    // The throw is caught in ConversionDataReceived, which then drops the rest of that data.
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    throw std::bad_any_cast();
}

// The value as text, as a number or a flag reads.
std::string AnyText(const std::any& value) {
    // any_cast matches the exact stored type, so each accepted type needs its own test: an int64
    // 12 gives "12" and true gives "True", while a plain int matches none of them and throws.
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* flag = std::any_cast<bool>(&value)) return *flag ? "True" : "False";
    if (const auto* number = std::any_cast<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* number = std::any_cast<double>(&value)) return ::Engine::Number::ToString(*number);
    throw std::bad_any_cast();
}

}  // namespace

BasicAnalyticsTracking::BasicAnalyticsTracking(const Configuration::BusinessLogicConfigNode& configNode)
    : eventHistory(std::make_shared<EventHistory>(ClassName)),
      firebaseService(Core::GetService<Firebase::IFirebaseService>()),
      facebookService(Core::GetService<Facebook::IFacebookService>()),
      tikTokAppEventsService(Core::GetService<TikTokAppEvents::ITikTokAppEventsService>()),
      attributionService(Core::GetService<Attribution::IAttributionService>()) {
    // The body runs after all services are looked up, so the tablet query is made only when there
    // is a Firebase service to tell.
    if (firebaseService && !IsTablet()) {
        firebaseService->LogEventOnce("no_tablet");
        eventHistory->AddToHistory("firebase: no_tablet");
    }
    // With no remote values yet, this sets the node's switches and stops before the device-class
    // step.
    SetConfiguration(configNode, nullptr);
}

// Asks Android for the pixel density and combines it with the screen size in pixels to get the
// diagonal in inches. Any exception on the way ends in the catch below and gives false.
bool BasicAnalyticsTracking::IsTablet() {
    try {
        using namespace ::Engine::Android;
        const JavaClass player(PlayerClassName);
        const JavaObject activity = player.GetStaticObject("currentActivity");
        const JavaObject metrics = JavaObject::New("android.util.DisplayMetrics");
        const JavaObject windowManager = activity.CallObject("getWindowManager");
        const JavaObject display = windowManager.CallObject("getDefaultDisplay");
        // getMetrics fills the object passed to it, so the density fields can be read only after
        // this call.
        display.Call("getMetrics", {JavaValue(metrics)});
        const double xdpi = metrics.Get("xdpi").AsFloat();
        const double ydpi = metrics.Get("ydpi").AsFloat();
        // An unknown density would make any screen endless.
        if (!(xdpi > 0) || !(ydpi > 0)) {
            Log::WarningFormat("{0} :: {1} :: the display reports no density; taken as no tablet", ClassName,
                               "IsTablet");
            return false;
        }
        // Each side is divided by the density of its own axis. For example, 1200 by 1920 pixels at
        // 240 dpi is 5 by 8 inches, a diagonal of about 9.4 and so a tablet; 1080 by 2400 at 400
        // dpi is 2.7 by 6, about 6.6 and so not.
        const double height = ::Engine::Render::Screen::height() / ydpi;
        const double width = ::Engine::Render::Screen::width() / xdpi;
        return std::sqrt(height * height + width * width) >= TabletDiagonalInches;
    } catch (const std::exception& error) {
        Log::WarningFormat("{0} :: {1} :: no display metrics ({2}); taken as no tablet", ClassName, "IsTablet",
                           std::string(error.what()));
        return false;
    }
}

// ---- configuration ----

void BasicAnalyticsTracking::SetConfiguration(const Configuration::BusinessLogicConfigNode& configNode,
                                              const Firebase::RemoteConfigValues* remoteConfig) {
    // All six switches restart from the node on each call, so a remote key that was present last
    // time and is absent now falls back to the node's value instead of keeping the old one.
    facebookMediationClickedEvents = configNode.facebookMediationClickedEvents;
    mmpMediationClickedEvents = configNode.mmpMediationClickedEvents;
    tiktokMediationClickedEvents = configNode.tiktokMediationClickedEvents;
    facebookCrossPromotionClickedEvents = configNode.facebookCrossPromotionClickedEvents;
    mmpCrossPromotionClickedEvents = configNode.mmpCrossPromotionClickedEvents;
    tiktokCrossPromotionClickedEvents = configNode.tikTokCrossPromotionClickedEvents;
    // Turning the import off also skips the device-class events below, not just the click
    // switches.
    if (!remoteConfig || !configNode.importFirebaseConfig) return;
    // The table pairs each remote key with the address of its switch, so the loop writes straight
    // into the members.
    const std::pair<const char*, bool*> switches[] = {
        {"MEDIATION_CLICK_FB", &facebookMediationClickedEvents},
        {"MEDIATION_CLICK_TIKTOK", &tiktokMediationClickedEvents},
        {"MEDIATION_CLICK_MMP", &mmpMediationClickedEvents},
        {"CP_CLICK_FB", &facebookCrossPromotionClickedEvents},
        {"CP_CLICK_TIKTOK", &tiktokCrossPromotionClickedEvents},
        {"CP_CLICK_MMP", &mmpCrossPromotionClickedEvents},
    };
    // A key that is present decides the switch both ways: it can turn off what the node turned on.
    // A missing key leaves the node's value.
    for (const auto& [key, value] : switches)
        if (RemoteValues::Find(remoteConfig, key)) *value = RemoteValues::IsTrue(remoteConfig, key);
    SendHighPerformanceDeviceEvents(remoteConfig);
}

// Decides whether the device is in the high-performance class and, if so, reports it to each sink.
// The events go out on every call that gets past the checks; only the Firebase one uses the
// log-once call.
void BasicAnalyticsTracking::SendHighPerformanceDeviceEvents(const Firebase::RemoteConfigValues* remoteConfig) {
    if (const auto devices = RemoteValues::Find(remoteConfig, HighPerformanceDevicesRemoteConfigKey)) {
        // The remote value is searched as one piece of text, so the separators between models do
        // not matter but upper and lower case do.
        if (devices->find(::Engine::SystemInfo::deviceModel()) == std::string::npos) {
            isHighPerformanceDevice = false;
            return;
        }
    } else if (!isHighPerformanceDevice) {
        // With no list under the key the earlier answer stands: a device already found goes on to
        // the events, and any other stops here.
        return;
    }
    isHighPerformanceDevice = true;
    if (firebaseService) firebaseService->LogEventOnce(HighPerformanceDeviceEventName);
    // Facebook and TikTok get the event unless their key reads as false, whereas the attribution
    // service gets it only when its key reads as true.
    if (facebookService && !RemoteValues::IsFalse(remoteConfig, HighPerformanceFacebookTrackingKey))
        facebookService->LogEvent(HighPerformanceDeviceEventName);
    if (tikTokAppEventsService && !RemoteValues::IsFalse(remoteConfig, HighPerformanceTikTokTrackingKey))
        tikTokAppEventsService->TrackCustomEvent(HighPerformanceDeviceEventName);
    if (attributionService && RemoteValues::IsTrue(remoteConfig, HighPerformanceAppsFlyerTrackingKey))
        attributionService->SendEvent(HighPerformanceDeviceEventName);
}

// ---- ad events ----

void BasicAnalyticsTracking::TrackAdFill(const std::string& adType) {
    if (!firebaseService) {
        // A fill without Firebase leaves a note in the history; displays and failures return
        // without one.
        eventHistory->AddToHistory("No firebase service.");
        return;
    }
    firebaseService->LogEvent("ad_fill", Firebase::EventParameters{{"ad_type", adType}});
    eventHistory->AddToHistory("ad_fill: " + adType);
}

void BasicAnalyticsTracking::TrackAdDisplay(const std::string& adType, const std::string& placement) {
    if (!firebaseService) return;
    firebaseService->LogEvent("ad", Firebase::EventParameters{{"ad_type", adType}, {"ad_location", placement}});
    // A rewarded display sends two events, "ad" and then "ad_video", the second with the placement
    // alone. The comparison is exact, so the type must arrive in lower case. The history gets one
    // line for both.
    if (adType == "rewarded")
        firebaseService->LogEvent("ad_video", Firebase::EventParameters{{"ad_location", placement}});
    eventHistory->AddToHistory("ad: " + adType + " - " + placement);
}

void BasicAnalyticsTracking::TrackAdFail(const std::string& adType, const std::string& placement) {
    if (!firebaseService) return;
    firebaseService->LogEvent("ad_fail", Firebase::EventParameters{{"ad_type", adType}, {"ad_location", placement}});
    // Written after the send, so the history lists failures that were handed to Firebase.
    eventHistory->AddToHistory("ad_fail: " + adType + " - " + placement);
}

// Picks the event name and one set of three switches by the kind of click. Each sink then needs
// both its switch and its service: with only the attribution switch on, a mediation click sends
// "mediation_click" there and records "mmp: mediation_click".
void BasicAnalyticsTracking::TrackAdClick(bool isCrossPromotion) {
    const std::string name = isCrossPromotion ? "cp_click" : "mediation_click";
    const bool toFacebook = isCrossPromotion ? facebookCrossPromotionClickedEvents : facebookMediationClickedEvents;
    const bool toMmp = isCrossPromotion ? mmpCrossPromotionClickedEvents : mmpMediationClickedEvents;
    const bool toTikTok = isCrossPromotion ? tiktokCrossPromotionClickedEvents : tiktokMediationClickedEvents;
    if (toFacebook && facebookService) {
        facebookService->LogEvent(name);
        eventHistory->AddToHistory("facebook: " + name);
    }
    if (toMmp && attributionService) {
        attributionService->SendEvent(name);
        eventHistory->AddToHistory("mmp: " + name);
    }
    if (toTikTok && tikTokAppEventsService) {
        tikTokAppEventsService->TrackCustomEvent(name);
        eventHistory->AddToHistory("tiktok: " + name);
    }
}

// ---- conversion data ----

void BasicAnalyticsTracking::ConversionDataReceived(const Attribution::AttributionData& conversionData) {
    // One try covers all the properties, so a value of an unexpected type stops those after it,
    // while those already set stay set.
    try {
        if (const auto* status = Present(conversionData, "af_status")) {
            const auto* mediaSource = Present(conversionData, "media_source");
            // The status is read first and must be text. "Non-organic" with a media source gives
            // that source as the network; every other combination gives "organic".
            const std::string adNetwork =
                TextValue(*status) == "Non-organic" && mediaSource ? AnyText(*mediaSource) : "organic";
            // The network is stored in the preferences even when Firebase is missing, under the
            // key that AdImpressionTracking declares.
            if (firebaseService) firebaseService->SetUserPropertyString("ad_network", adNetwork);
            ::Engine::Storage::Preferences::SetString(AdImpressionTracking::AdSourcePrefsKey, adNetwork);
        }
        if (const auto* campaign = Present(conversionData, "campaign"); campaign && firebaseService)
            firebaseService->SetUserPropertyString("campaign", AnyText(*campaign));
        if (const auto* creative = Present(conversionData, "af_ad"); creative && firebaseService)
            firebaseService->SetUserPropertyString("creative", AnyText(*creative));
    } catch (const std::exception& error) {
        Log::WarningFormat("AppsFlyerProvider :: onConversionDataSuccess :: {0}", std::string(error.what()));
    }
}

// Marks the network as unknown in Firebase only; the ad source saved in the preferences by an
// earlier success is left as it was.
void BasicAnalyticsTracking::ConversionDataFail(const std::string& error) {
    Log::WarningFormat("{0} :: {1} :: Fail to received conversion data with error => {2}", ClassName,
                       "ConversionDataFail", error);
    if (firebaseService) firebaseService->SetUserPropertyString("ad_network", "unknown");
}

}  // namespace Vantorin::BusinessLogic
