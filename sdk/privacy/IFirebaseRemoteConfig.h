#pragma once

#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Firebase {

// The platform side behind the remote config service, made once and shared with the
// remote-configuration handler. Main thread.
class IFirebaseRemoteConfig {
public:
    virtual ~IFirebaseRemoteConfig() = default;
    virtual ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() = 0;
    virtual ::Engine::Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() = 0;
    virtual ::Engine::Event<>& RemoteConfigLoadingFailed() = 0;
    virtual ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>& RemoteConfigUpdated() = 0;
    virtual bool IsRemoteConfigInitialized() const = 0;
    virtual bool IsRemoteConfigLoaded() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsFetching() const = 0;
    virtual const RemoteConfigValues& RemoteConfig() const = 0;
    virtual void FetchRemoteConfig() = 0;
    virtual void FetchRemoteConfig(RemoteConfigSuccessCallback successCallback,
                                   RemoteConfigFailCallback failCallback) = 0;
    virtual ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// What the platform's listener calls back, on the main thread.
template <class TFetchData>
class IFirebaseFetchCallbacksHandler {
public:
    virtual ~IFirebaseFetchCallbacksHandler() = default;
    virtual void OnInitializeSucceeded() = 0;
    virtual void OnFetchSucceeded(TFetchData fetchData) = 0;
    virtual void OnFetchFailed(std::string error) = 0;
    virtual void OnValuesUpdated(TFetchData fetchData) = 0;
};

// The platform's listener, told which handler to call. It may outlive the handler (the platform
// holds it), so it keeps the handler weakly.
template <class TFetchData>
class INativeProxy {
public:
    virtual ~INativeProxy() = default;
    virtual void Build(std::weak_ptr<IFirebaseFetchCallbacksHandler<TFetchData>> handler) = 0;
};

}  // namespace Vantorin::Firebase
