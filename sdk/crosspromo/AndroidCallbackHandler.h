#pragma once

#include "platform/android/AndroidBridge.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

using AndroidAdEventReceivedDelegate =
    std::function<void(const std::string& adId, const std::string& eventId, const std::string& data)>;

// Our side of the house-ad web views' listener "com.prellix.crosspromotion.WebViewAdEventListener".
// Reports arrive on the platform thread and reach the callback on the main thread, in arrival order
// (at once when already there). The proxy handed to the Android side owns the callback, and the
// Android side owns the proxy for as long as it may report through it, so a report never reaches a
// handler that is gone, however long this object lives.
class AndroidCallbackHandler {
public:
    static constexpr const char* InterfaceName = "com.prellix.crosspromotion.WebViewAdEventListener";
    static constexpr const char* MethodName = "OnAdEventReceived";

    explicit AndroidCallbackHandler(AndroidAdEventReceivedDelegate callback);

    // What the Android side calls; any thread. Without a callback the report is ignored.
    void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) const;
    // The listener object to pass to "SetAdEventListener".
    const std::shared_ptr<::Engine::Android::JavaProxy>& Proxy() const { return proxy_; }

private:
    static void HandOver(const std::shared_ptr<const AndroidAdEventReceivedDelegate>& callback, std::string adId,
                         std::string eventId, std::string data);

    std::shared_ptr<const AndroidAdEventReceivedDelegate> callback;
    std::shared_ptr<::Engine::Android::JavaProxy> proxy_;
};

}  // namespace Vantorin::CrossPromo
