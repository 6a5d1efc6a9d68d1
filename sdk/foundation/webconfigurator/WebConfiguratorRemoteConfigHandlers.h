/*
 * Declares two start-up handlers that fetch remote configuration in the background and call the
 * waiting callbacks once they are done. Each keeps tokens for its event subscriptions, so that
 * Deinitialize can end them, and reaches the services through weak pointers. The first tracks its
 * progress in static flags, while the second records per object which of its two sources has
 * finished. In the second, the diff that gets applied is built from the web diff in the cache and
 * the Firebase diff in preferences.
 */
#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::WebConfigurator {

class WebConfiguratorService;

// Downloads the web configurator's diff once Core has started and applies it; offline it applies the
// cached one. Never holds up start-up. Its state is shared by every handler object.
class WebConfiguratorRemoteConfigHandler : public Initialization::IRemoteConfigHandler,
                                           public std::enable_shared_from_this<WebConfiguratorRemoteConfigHandler> {
public:
    ~WebConfiguratorRemoteConfigHandler() override;

    bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> configDownloadedCallback) override;
    void Deinitialize(std::function<void()> callback) override;
    void StartConfigDownloadOnCoreInitialization();
    void FinishInitialization();

    static bool IsLoadingRemoteConfig() { return isLoadingRemoteConfig; }
    static bool IsRemoteConfigLoaded() { return isRemoteConfigLoaded; }
    // Static state outlives the handler objects, so a test that imitates a fresh start has to call
    // this.
    static void ResetForTests();

private:
    void OnConfigDiffDownloaded(const std::string& diff);
    void OnDownloadCompleted(bool success);
    void Unsubscribe();

    static inline bool isLoadingRemoteConfig = false;
    // Turns true when an attempt has ended, even if the server was unreachable and the cached diff
    // was applied instead; it does not mean that a download succeeded.
    static inline bool isRemoteConfigLoaded = false;
    static inline std::vector<std::function<void()>> initializationCallback;

    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken diffDownloadedToken_ = 0;
    std::weak_ptr<WebConfiguratorService> service_;
};

// The web configurator's diff with a diff from a Firebase remote-config value laid over it: where both
// set a value the Firebase one wins. Never holds up start-up.
class WebConfiguratorAndFirebaseRemoteConfigHandler
    : public Initialization::IRemoteConfigHandler,
      public std::enable_shared_from_this<WebConfiguratorAndFirebaseRemoteConfigHandler> {
public:
    static constexpr const char* FirebaseDiffCacheKey = "firebaseConfigDiffHandlerCache";

    ~WebConfiguratorAndFirebaseRemoteConfigHandler() override;

    bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> configDownloadedCallback) override;
    void Deinitialize(std::function<void()> callback) override;

    std::string LastDownloadedFirebaseConfigDiff();
    void SetLastDownloadedFirebaseConfigDiff(const std::string& value);
    // With {"a":"1","b":"2"} from the web and {"b":"3"} from Firebase the result holds a as 1 and
    // b as 3. A malformed Firebase text is logged and the web diff is returned alone.
    std::string GetMergedConfigDiff();

    static void ResetForTests() { initializationCallback.clear(); }

private:
    void CoreOnInitializationSucceeded();
    void OnFirebaseFetched(const Firebase::RemoteConfigValues& remoteConfig);
    void OnFirebaseFailed();
    void OnRemoteConfigUpdated(const Firebase::RemoteConfigValues& remoteConfig);
    void OnWebCompleted(bool success);
    void OnConfigDiffDownloaded();
    void ApplyFirebaseConfigDiffCache(const Firebase::RemoteConfigValues& remoteConfig);
    void PatchWithMergedDiff();
    void ApplyMergedThroughService();
    void InitializationFinished();
    void Unsubscribe();

    static inline std::vector<std::function<void()>> initializationCallback;

    bool webConfigDownloadedFinished = false;
    // Callbacks wait for both flags; without a Firebase service the web side alone decides.
    bool firebaseConfigDownloadedFinished = false;
    std::string firebaseDiffKey;
    bool wasInitialized = false;
    std::optional<std::string> lastFirebaseConfigDiff;

    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken diffDownloadedToken_ = 0;
    ::Engine::EventToken remoteConfigUpdatedToken_ = 0;
    std::weak_ptr<WebConfiguratorService> service_;
    std::weak_ptr<Firebase::IFirebaseRemoteConfigService> firebase_;
};

}  // namespace Vantorin::WebConfigurator
