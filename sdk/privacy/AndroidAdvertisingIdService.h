#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/privacy/AdvertisingIdService.h"

#include <memory>
#include <string>

namespace Vantorin::AdvertisingId::Android {

// Google's advertising identifier through the app's "com.vantorin.gaid.GoogleAdvertisingId".
class AndroidAdvertisingIdService : public AdvertisingIdService {
protected:
    void FetchAdvertisingIdInfo() override;
};

// The listener of one fetch: "AdvertisingIdInfoReceived" arrives on the platform thread and is handed
// to the main thread, where it reaches the Android service that Core holds (dropped when there is none).
class AndroidAdvertisingIdNativeProxy {
public:
    static constexpr const char* ListenerInterface = "com.vantorin.gaid.engineproxy.EngineProxyListener";

    AndroidAdvertisingIdNativeProxy();
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

    // The answer, on the main thread.
    static void AdvertisingIdInfoReceived(bool isLimitAdTrackingEnabled, const std::string& id,
                                          const std::string& errorMessage);

private:
    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
};

}  // namespace Vantorin::AdvertisingId::Android
