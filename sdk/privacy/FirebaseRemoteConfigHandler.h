#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/privacy/IFirebase.h"
#include "sdk/privacy/IFirebaseRemoteConfig.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Vantorin::Firebase {

// Patches the SDK configuration, once per start, with the diff stored under the core diff key of
// Firebase Remote Config, then tells Core it has finished, whatever the outcome. It works on the shared
// platform implementations, since it starts before Core has made its services. Main thread.
class FirebaseRemoteConfigHandler : public Initialization::IRemoteConfigHandler {
public:
    FirebaseRemoteConfigHandler();
    ~FirebaseRemoteConfigHandler() override;

    // Core may wait for it only when the fetch does not wait for consent.
    bool IsAwaitable() const override;
    // Throws when Core waits for remote config but no diff key is configured.
    void Initialize(std::function<void()> configDownloadedCallback) override;
    void Deinitialize(std::function<void()> callback) override;

    static void ApplyPatchFromRemoteConfig(const std::string& diff);

private:
    void GetRemoteConfig();
    void OnRemoteConfigLoadingSucceeded(const RemoteConfigValues& remoteConfig);
    void OnRemoteConfigLoadingFailed();
    void Unsubscribe();
    void Finish();

    std::string coreDiffKey;
    std::function<void()> coreConfigPatchingCompletedCallback;
    std::shared_ptr<IFirebase> firebase;
    std::shared_ptr<IFirebaseRemoteConfig> firebaseRemoteConfig;
    // Lets late fetch answers know whether this handler still exists.
    std::shared_ptr<FirebaseRemoteConfigHandler*> alive_;
};

// Nothing creates or reads it.
struct FirebaseRemoteConfigResponse {
    std::map<std::string, std::string> entries;
};

}  // namespace Vantorin::Firebase
