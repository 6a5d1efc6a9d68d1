/*
 * Decides whether the local override values apply, and stores the tester's choice. The
 * configuration field is the master switch: when it is false, nothing else counts. In the editor
 * the field alone decides, while on a device the stored preference must also be 1.
 */
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"

#include "platform/core/Application.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Firebase::Configuration {

std::string OverrideKeyValuePair::ToString() const { return key + ": " + value + (Enabled() ? "" : " (Disabled)"); }

bool FirebaseRemoteConfigConfigNode::UseOverrideValues() const {
    if (!useOverrideValues) return false;
    if (::Engine::Application::isEditor()) return true;
    // A missing preference reads as -1, so the overrides stay off until the switch has been stored
    // as 1.
    return ::Engine::Storage::Preferences::GetInt(ValueOverrideEnablePrefsKey, -1) == 1;
}

void FirebaseRemoteConfigConfigNode::SetUseOverrideValues(bool value) {
    ::Engine::Storage::Preferences::SetInt(ValueOverrideEnablePrefsKey, value ? 1 : 0);
    Log::InfoFormat("[FirebaseRemoteConfig] remembering override flag {0}", std::string(value ? "True" : "False"));
    if (auto status = ::Engine::Storage::Preferences::Save(); !status)
        Log::Warning("[FirebaseRemoteConfig] could not store the override flag: " + status.Error());
}

}  // namespace Vantorin::Firebase::Configuration
