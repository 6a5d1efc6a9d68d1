#pragma once

#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::WebConfigurator::Fallback {

// Lets a Firebase remote-config value switch the web configurator's diff request off.
class ConfigHandlerFirebaseFallback : public std::enable_shared_from_this<ConfigHandlerFirebaseFallback> {
public:
    static constexpr const char* FirebaseRemoteConfigParameterName = "ENABLE_PRELLIX_REMOTE_CONFIG";

    explicit ConfigHandlerFirebaseFallback(
        std::shared_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService)
        : firebaseRemoteConfigService(std::move(firebaseRemoteConfigService)) {}

    // Sends the request when the switch allows it; otherwise calls `requestNotSent` with the reason,
    // so the waiting download ends instead of staying open.
    void Initialize(std::function<void()> sendRequest, std::function<void(std::string reason)> requestNotSent);
    void GetConfiguration(const Firebase::RemoteConfigValues& remoteConfig);

private:
    void NotSent(const std::string& reason);

    std::weak_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService;
    std::function<void()> sendGetDiffRequestAction;
    std::function<void(std::string)> requestNotSentAction_;
    // Tells this attempt's answers apart from a previous attempt's.
    int attempt_ = 0;
};

}  // namespace Vantorin::WebConfigurator::Fallback
