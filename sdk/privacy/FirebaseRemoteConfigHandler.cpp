/*
 * Fetches remote config during start-up, applies the diff found under the core diff key, and calls
 * the completion callback. Initialize picks the moment of the fetch: after remote config has
 * initialised when Core waits for it, otherwise once Core itself has started. Both routes lead to
 * GetRemoteConfig, whose answer handlers end in Finish. The event subscriptions are dropped before
 * the fetch, on deinitialising and on destruction.
 */
#include "sdk/privacy/FirebaseRemoteConfigHandler.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ServicesFacadeConfigNode.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/privacy/FirebaseRemoteConfigService.h"
#include "sdk/privacy/FirebaseService.h"

#include <exception>
#include <stdexcept>

namespace Vantorin::Firebase {

namespace {

constexpr const char* EmptyKeyMessage =
    "Core remote config key is empty in Firebase Remote Config Config Node. Cannot download remote diff.";

// Without a configuration a default node stands in, which gives the key "CORE_CONFIG_DIFF" and no
// consent delay.
std::shared_ptr<Configuration::FirebaseRemoteConfigConfigNode> RemoteConfigNode() {
    using Node = Configuration::FirebaseRemoteConfigConfigNode;
    const auto config = Core::Config();
    return config ? config->GetDeserializedPropertyTree<Node>(Node::ConfigKey) : std::make_shared<Node>();
}

bool WaitForRemoteConfig() {
    using Node = Initialization::ServicesFacadeConfigNode;
    const auto config = Core::Config();
    return config && config->GetDeserializedPropertyTree<Node>(Node::ConfigKey)->waitForRemoteConfig;
}

}  // namespace

// alive_ is owned by this object alone, and the fetch callbacks take only weak pointers to it.
// Once the handler is destroyed their lock fails, so the raw pointer inside is not used after its
// target is gone.
FirebaseRemoteConfigHandler::FirebaseRemoteConfigHandler()
    : firebase(FirebaseWrapper::Firebase()),
      firebaseRemoteConfig(FirebaseRemoteConfigWrapper::FirebaseRemoteConfig()),
      alive_(std::make_shared<FirebaseRemoteConfigHandler*>(this)) {}

FirebaseRemoteConfigHandler::~FirebaseRemoteConfigHandler() { Unsubscribe(); }

bool FirebaseRemoteConfigHandler::IsAwaitable() const { return !RemoteConfigNode()->delayFetchUntilConsent; }

// The key and the wait flag give four cases: a key with waiting initialises remote config and
// fetches on its event, a key without waiting fetches once Core is up, no key with waiting throws,
// and no key without waiting warns and finishes at once.
void FirebaseRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    coreConfigPatchingCompletedCallback = std::move(configDownloadedCallback);
    coreDiffKey = RemoteConfigNode()->coreDiffKey;
    const bool waitForRemoteConfig = WaitForRemoteConfig();
    if (!coreDiffKey.empty() && waitForRemoteConfig) {
        Log::Info("Waiting for config.");
        firebase->Initialize();
        // Removing before adding keeps a repeated Initialize from subscribing twice. The
        // subscription comes before the Initialize call below, so an event raised within that call
        // is not missed.
        firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful().Remove(
            this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
        firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful().Add(
            this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
        firebaseRemoteConfig->Initialize();
        return;
    }
    if (!coreDiffKey.empty()) {
        // Core's success event may already have been raised, so a started Core leads straight to
        // the fetch.
        if (Core::IsInitialized()) {
            GetRemoteConfig();
        } else {
            Core::InitializationSucceeded().Remove(this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
            Core::InitializationSucceeded().Add(this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
        }
        return;
    }
    // The exception leaves before Finish, so the callback is not called in this case.
    if (waitForRemoteConfig) throw std::runtime_error(EmptyKeyMessage);
    Log::Warning(EmptyKeyMessage);
    Finish();
}

void FirebaseRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    Unsubscribe();
    if (callback) callback();
}

void FirebaseRemoteConfigHandler::Unsubscribe() {
    Core::InitializationSucceeded().Remove(this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
    firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful().Remove(
        this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
}

void FirebaseRemoteConfigHandler::GetRemoteConfig() {
    // Dropped first, so a further event does not start a second fetch for the same start.
    Unsubscribe();
    Log::Info("Fetching remote config.");
    const std::weak_ptr<FirebaseRemoteConfigHandler*> weak = alive_;
    firebaseRemoteConfig->FetchRemoteConfig(
        [weak](const RemoteConfigValues& remoteConfig) {
            if (const auto self = weak.lock()) (*self)->OnRemoteConfigLoadingSucceeded(remoteConfig);
        },
        [weak] {
            if (const auto self = weak.lock()) (*self)->OnRemoteConfigLoadingFailed();
        });
}

// A missing key, an empty diff, a diff that cannot be applied and an applied diff all reach
// Finish. An empty diff skips ApplyPatch but logs the same line as an applied one.
void FirebaseRemoteConfigHandler::OnRemoteConfigLoadingSucceeded(const RemoteConfigValues& remoteConfig) {
    const auto found = remoteConfig.find(coreDiffKey);
    if (found == remoteConfig.end()) {
        Log::WarningFormat("Cannot apply remote diff from Firebase Remote Config. No Core Config diff with key: {0}",
                           coreDiffKey);
    } else {
        try {
            if (!found->second.empty()) ConfigTools::ApplyPatch(found->second, true);
            Log::Info("Core Config patched with remote diff from Firebase Remote Config.");
        } catch (const std::exception& e) {
            // A waiting start-up must go on with the configuration it has.
            Log::ErrorFormat("Cannot apply remote diff from Firebase Remote Config under key {0}: {1}", coreDiffKey,
                             std::string(e.what()));
        }
    }
    Finish();
}

void FirebaseRemoteConfigHandler::OnRemoteConfigLoadingFailed() {
    Log::Error("Downloading Firebase Remote Config failed.");
    Finish();
}

void FirebaseRemoteConfigHandler::Finish() {
    // Moved out and cleared before the call, so it runs at most once per Initialize. A callback
    // that calls Initialize again can store a new one without losing it here.
    auto callback = std::move(coreConfigPatchingCompletedCallback);
    coreConfigPatchingCompletedCallback = nullptr;
    if (callback) callback();
}

void FirebaseRemoteConfigHandler::ApplyPatchFromRemoteConfig(const std::string& diff) {
    if (!diff.empty()) ConfigTools::ApplyPatch(diff, true);
}

}  // namespace Vantorin::Firebase
