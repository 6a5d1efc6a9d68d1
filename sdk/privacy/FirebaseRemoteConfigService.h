#pragma once

#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/privacy/IFirebaseRemoteConfig.h"

#include <memory>
#include <string>

namespace Vantorin::Firebase {

// Holds the one platform implementation of remote config, made on first use from the first
// registered type that implements IFirebaseRemoteConfig and shared by the service and the
// remote-configuration handler.
class FirebaseRemoteConfigWrapper {
public:
    // Throws "No Firebase Remote Config implementation found." when no type implements it.
    static std::shared_ptr<IFirebaseRemoteConfig> FirebaseRemoteConfig();
    // For tests: the next use makes a new instance.
    static void ResetForTests();
};

// The SDK's remote config service: a thin layer over the shared implementation. Main thread.
class FirebaseRemoteConfigService : public CoreService, public virtual IFirebaseRemoteConfigService {
public:
    FirebaseRemoteConfigService();

    ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() override;
    ::Engine::Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override;
    ::Engine::Event<>& RemoteConfigLoadingFailed() override;
    ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>& RemoteConfigUpdated() override;
    bool IsRemoteConfigInitialized() const override;
    bool IsRemoteConfigLoaded() const override;
    bool IsFetching() const override;
    const RemoteConfigValues& RemoteConfig() const override;
    void FetchRemoteConfig() override;
    void FetchRemoteConfig(RemoteConfigSuccessCallback successCallback, RemoteConfigFailCallback failCallback) override;
    ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() override;
    std::string GetCoreDiffKey() const override;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    std::shared_ptr<IFirebaseRemoteConfig> firebaseRemoteConfig;
};

}  // namespace Vantorin::Firebase
