#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Firebase {

using RemoteConfigValues = std::map<std::string, std::string>;
using RemoteConfigSuccessCallback = std::function<void(const RemoteConfigValues& remoteConfig)>;
using RemoteConfigFailCallback = std::function<void()>;

// Firebase Remote Config: fetched key/value pairs and their real-time updates. Events and callbacks
// run on the main thread. A fetch asked for while one is pending joins it; every result handed out
// is the one live map, which later fetches and updates change in place.
class IFirebaseRemoteConfigService : public virtual ICoreService {
public:
    virtual ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() = 0;
    virtual ::Engine::Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() = 0;
    virtual ::Engine::Event<>& RemoteConfigLoadingFailed() = 0;
    // The values and the keys an update changed or removed.
    virtual ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>& RemoteConfigUpdated() = 0;

    virtual bool IsRemoteConfigInitialized() const = 0;
    // The map holds at least one entry.
    virtual bool IsRemoteConfigLoaded() const = 0;
    // A fetch exists that has not completed, also while it waits for consent.
    virtual bool IsFetching() const = 0;
    virtual const RemoteConfigValues& RemoteConfig() const = 0;

    [[deprecated(
        "FetchRemoteConfig() is obsolete, please use FetchRemoteConfigAsync() or FetchRemoteConfig(successCallback, "
        "failCallback).")]] virtual void
    FetchRemoteConfig() = 0;
    // Exactly one of the callbacks runs when the fetch succeeds or fails; neither when it is cancelled.
    virtual void FetchRemoteConfig(RemoteConfigSuccessCallback successCallback,
                                   RemoteConfigFailCallback failCallback) = 0;
    // The live map on success; null when the fetch failed or was cancelled.
    virtual ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() = 0;
    // The remote key that holds the SDK configuration diff.
    virtual std::string GetCoreDiffKey() const = 0;
};

}  // namespace Vantorin::Firebase
