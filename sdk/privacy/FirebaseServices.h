#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/foundation/CoreServiceContracts.h"
#include "sdk/privacy/IFirebaseService.h"

#include <functional>
#include <map>
#include <memory>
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
    // Starts a fetch, or joins the running one: the fetched values, or none when the fetch failed or was
    // cancelled. Resumes on the main thread.
    virtual ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() = 0;
    // The remote key that holds the SDK configuration diff.
    virtual std::string GetCoreDiffKey() const = 0;
    // The values and the keys that changed.
    virtual ::Engine::Event<RemoteConfigValues, std::vector<std::string>>& RemoteConfigUpdated() = 0;
};

}  // namespace Vantorin::Privacy
