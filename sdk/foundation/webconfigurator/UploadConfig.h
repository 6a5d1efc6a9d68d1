#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

namespace Vantorin::WebConfigurator::Testing {

// Two switches of the Firebase remote configuration for test devices: one uploads the device's
// configuration patch once, the other opens the way to the hidden test menu. For the host
// application to call once at start.
class UploadConfig {
public:
    static constexpr const char* FirebaseRemoteConfigParameterSendConfig = "SEND_CONFIG";
    static constexpr const char* FirebaseRemoteConfigParameterSecretMenu = "ENABLE_SEND_CONFIG_MENU";
    // The preference that records a done upload.
    static constexpr const char* ParameterName = "uploadConfig";
    static constexpr const char* SecretMenuObjectName = "SecretMenu";

    // Checks the switches once Core has started (now, when it already has).
    static void Initialize();
    // At most once per device, whether or not the upload succeeds.
    static void UploadConfigAutomatically();

private:
    static void CheckRemoteSwitches();
    static void OnRemoteConfigFetched(const Firebase::RemoteConfigValues& remoteConfig);

    static inline ::Engine::EventToken coreInitializedToken = 0;
};

}  // namespace Vantorin::WebConfigurator::Testing
