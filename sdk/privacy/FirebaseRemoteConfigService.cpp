/*
 * Keeps one remote config implementation for the whole process and offers it as an SDK service.
 * The wrapper hands out shared pointers to that instance; the service takes one in its constructor
 * and forwards its calls and events to it, so subscribers attach to the implementation's own
 * events. Only the core diff key is answered here, from the configuration instead of the
 * implementation.
 */
#include "sdk/privacy/FirebaseRemoteConfigService.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/privacy/SharedImplementation.h"

namespace Vantorin::Firebase {

namespace {

// Never destroyed: at exit the instance may still be subscribed to events that are gone by then.
std::shared_ptr<IFirebaseRemoteConfig>& Instance() {
    // The pointer is allocated once and not deleted, so no static destructor releases the
    // implementation. Initialising a function-local static is thread-safe, but later changes
    // through the returned reference are not synchronised.
    static auto* instance = new std::shared_ptr<IFirebaseRemoteConfig>;
    return *instance;
}

}  // namespace

// ---- the shared implementation ----

std::shared_ptr<IFirebaseRemoteConfig> FirebaseRemoteConfigWrapper::FirebaseRemoteConfig() {
    return SharedImplementation(Instance(), "No Firebase Remote Config implementation found.");
}

// Only the wrapper's reference is dropped. A service or handler made earlier keeps using the old
// instance until it is destroyed.
void FirebaseRemoteConfigWrapper::ResetForTests() { Instance().reset(); }

// ---- the service ----

FirebaseRemoteConfigService::FirebaseRemoteConfigService()
    : firebaseRemoteConfig(FirebaseRemoteConfigWrapper::FirebaseRemoteConfig()) {}

// Both calls act on the shared instance, so deinitialising the service also affects other holders
// of it.
void FirebaseRemoteConfigService::InitializeService() { firebaseRemoteConfig->Initialize(); }
void FirebaseRemoteConfigService::DeinitializeService() { firebaseRemoteConfig->Deinitialize(); }

::Engine::Event<>& FirebaseRemoteConfigService::FirebaseRemoteConfigInitializedSuccessful() {
    return firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful();
}
::Engine::Event<const RemoteConfigValues&>& FirebaseRemoteConfigService::RemoteConfigLoadingSucceeded() {
    return firebaseRemoteConfig->RemoteConfigLoadingSucceeded();
}
::Engine::Event<>& FirebaseRemoteConfigService::RemoteConfigLoadingFailed() {
    return firebaseRemoteConfig->RemoteConfigLoadingFailed();
}
::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>&
FirebaseRemoteConfigService::RemoteConfigUpdated() {
    return firebaseRemoteConfig->RemoteConfigUpdated();
}
bool FirebaseRemoteConfigService::IsRemoteConfigInitialized() const {
    return firebaseRemoteConfig->IsRemoteConfigInitialized();
}
bool FirebaseRemoteConfigService::IsRemoteConfigLoaded() const { return firebaseRemoteConfig->IsRemoteConfigLoaded(); }
bool FirebaseRemoteConfigService::IsFetching() const { return firebaseRemoteConfig->IsFetching(); }
// The reference leads to the implementation's map, which later fetches and updates change; a
// caller that needs a snapshot has to copy it.
const RemoteConfigValues& FirebaseRemoteConfigService::RemoteConfig() const {
    return firebaseRemoteConfig->RemoteConfig();
}
void FirebaseRemoteConfigService::FetchRemoteConfig() { firebaseRemoteConfig->FetchRemoteConfig(); }
void FirebaseRemoteConfigService::FetchRemoteConfig(RemoteConfigSuccessCallback successCallback,
                                                    RemoteConfigFailCallback failCallback) {
    firebaseRemoteConfig->FetchRemoteConfig(std::move(successCallback), std::move(failCallback));
}
::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FirebaseRemoteConfigService::FetchRemoteConfigAsync() {
    return firebaseRemoteConfig->FetchRemoteConfigAsync();
}

// Without a configuration or a node the default of a fresh node is returned, "CORE_CONFIG_DIFF". A
// node whose key is empty returns the empty string, not the default.
std::string FirebaseRemoteConfigService::GetCoreDiffKey() const {
    using Configuration::FirebaseRemoteConfigConfigNode;
    const auto config = Core::Config();
    const auto node =
        config ? config->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey)
               : nullptr;
    return node ? node->coreDiffKey : FirebaseRemoteConfigConfigNode().coreDiffKey;
}

}  // namespace Vantorin::Firebase
