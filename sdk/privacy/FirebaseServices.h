#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/CoreServiceContracts.h"
#include "sdk/privacy/IFirebaseService.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vantorin::Privacy {

using RemoteConfigValues = std::map<std::string, std::string>;

// Firebase remote configuration. Callbacks arrive on the main thread.
class IFirebaseRemoteConfigService : public virtual ICoreService {
public:
    // Starts a fetch, or joins the running one.
    virtual void FetchRemoteConfig(std::function<void(const RemoteConfigValues&)> successCallback,
                                   std::function<void()> failCallback) = 0;
    // The remote key that holds the SDK configuration diff.
    virtual std::string GetCoreDiffKey() const = 0;
    // The values and the keys that changed.
    virtual ::Engine::Event<RemoteConfigValues, std::vector<std::string>>& RemoteConfigUpdated() = 0;
};

}  // namespace Vantorin::Privacy
