#pragma once

#include "platform/android/AndroidBridge.h"
#include "platform/core/Event.h"

#include <functional>
#include <mutex>
#include <string>

// What the OpenRTB web views report, as text events. The Android side calls the listeners on its own
// thread, and the events are raised there: subscribers hand their work to the main thread themselves.
namespace Vantorin::Advertisements::OpenRtb {

// The web view's listener object: implements the Android interface "com.prellix.openrtb.AdEventListener"
// and passes each OnAdEventReceived(eventType, data) to one callback, on the calling thread.
class AndroidCallbackHandler : public ::Engine::Android::JavaProxy {
public:
    static constexpr const char* InterfaceName = "com.prellix.openrtb.AdEventListener";
    static constexpr const char* MethodName = "OnAdEventReceived";
    using AndroidAdEventReceivedDelegate = std::function<void(const std::string& eventType, const std::string& data)>;

    explicit AndroidCallbackHandler(AndroidAdEventReceivedDelegate callback);
    void OnAdEventReceived(const std::string& eventType, const std::string& data) const;

private:
    AndroidAdEventReceivedDelegate callback;
};

// The banner web view's events: "shown", "click", "render_failed" (with the view's text).
class BannerAdListener {
public:
    using AdCallback = std::function<void(const std::string& type, const std::string& data)>;
    static inline ::Engine::Event<> shown;
    static inline ::Engine::Event<> clicked;
    static inline ::Engine::Event<const std::string&> renderFailed;
    static void HandleAdEvent(const std::string& type, const std::string& data);
};

// The fullscreen web view's events, each with the ad unit whose view is open; while none is, every
// event is dropped. "close" and "autoplay_blocked" end the view.
class FullscreenAdListener {
public:
    static inline ::Engine::Event<const std::string&> completed;
    static inline ::Engine::Event<const std::string&> shown;
    static inline ::Engine::Event<const std::string&> clicked;
    static inline ::Engine::Event<const std::string&> autoplayBlocked;
    static inline ::Engine::Event<const std::string&> closed;

    // Set on the main thread by a show, read and cleared on the Android side's thread.
    static std::string ActiveAdUnit();
    static void SetActiveAdUnit(const std::string& adUnit);
    static void ClearActiveAdUnit();
    static void HandleAdEvent(const std::string& type, const std::string& data);

private:
    // Clears the unit only while it is still `adUnit`: a show that started meanwhile keeps its own.
    static void ClearActiveAdUnitIf(const std::string& adUnit);
    static inline std::mutex activeAdUnitMutex;
    static inline std::string activeAdUnit;
};

// The fullscreen events without the unit check; nothing registers it with a web view.
class RewardedAdListener {
public:
    static inline ::Engine::Event<> completed;
    static inline ::Engine::Event<> shown;
    static inline ::Engine::Event<> clicked;
    static inline ::Engine::Event<> autoplayBlocked;
    static inline ::Engine::Event<> closed;
    static void HandleAdEvent(const std::string& type, const std::string& data);
};

}  // namespace Vantorin::Advertisements::OpenRtb
