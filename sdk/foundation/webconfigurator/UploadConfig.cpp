/*
 * Waits for Core if it has to, fetches the Firebase values and acts on each switch that is on.
 * Initialize leads to CheckRemoteSwitches, whose fetch hands the values to OnRemoteConfigFetched;
 * without the Firebase service nothing is fetched. The state is static: the token of the wait for
 * Core in memory and the upload record in the preferences.
 */
#include "sdk/foundation/webconfigurator/UploadConfig.h"

#include "platform/core/SceneObject.h"
#include "platform/runtime/TextInfo.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/testmenu/SecretTestMenu.h"
#include "sdk/foundation/webconfigurator/UploadConfigDiffService.h"

namespace Vantorin::WebConfigurator::Testing {

namespace {

bool IsSwitchedOn(const Firebase::RemoteConfigValues& remoteConfig, const char* key) {
    const auto found = remoteConfig.find(key);
    // Case does not matter, so "true" and "True" both switch on; a missing key or a value such as
    // "1" does not.
    return found != remoteConfig.end() && ::Engine::TextInfo::ToUpperInvariant(found->second) == "TRUE";
}

}  // namespace

void UploadConfig::Initialize() {
    if (Core::IsInitialized()) {
        CheckRemoteSwitches();
        return;
    }
    // Dropping an earlier wait first keeps a second Initialize from checking the switches twice.
    Core::InitializationSucceeded().Remove(coreInitializedToken);
    coreInitializedToken = Core::InitializationSucceeded().Add([] {
        // The wait ends with the first success, so a later start of Core does not fetch again.
        Core::InitializationSucceeded().Remove(coreInitializedToken);
        coreInitializedToken = 0;
        CheckRemoteSwitches();
    });
}

void UploadConfig::CheckRemoteSwitches() {
    const auto firebase = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    if (!firebase) return;
    firebase->FetchRemoteConfig(&UploadConfig::OnRemoteConfigFetched, [] {});
}

void UploadConfig::OnRemoteConfigFetched(const Firebase::RemoteConfigValues& remoteConfig) {
    if (IsSwitchedOn(remoteConfig, FirebaseRemoteConfigParameterSendConfig)) UploadConfigAutomatically();
    if (IsSwitchedOn(remoteConfig, FirebaseRemoteConfigParameterSecretMenu))
        ::Engine::SceneObject::Create(SecretMenuObjectName).AddComponent<SecretTestMenu>();
}

void UploadConfig::UploadConfigAutomatically() {
    using Prefs = ::Engine::Storage::Preferences;
    // The presence of the key decides, not its value.
    if (Prefs::HasKey(ParameterName)) return;
    // Recorded before sending: a failed upload is not tried again either.
    Prefs::SetString(ParameterName, "UPLOADED");
    const auto uploadService = Core::GetService<UploadConfigDiffService>();
    if (uploadService && uploadService->IsInitialized()) uploadService->SendRequestUploadConfigDiff();
}

}  // namespace Vantorin::WebConfigurator::Testing
