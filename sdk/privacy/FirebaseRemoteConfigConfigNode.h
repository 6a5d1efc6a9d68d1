#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::Firebase::Configuration {

// What fetching does inside the engine's editor; no effect on a device.
enum class RemoteConfigEditorMode : std::int32_t {
    Disabled = 0,
    UseAndroidConfiguration = 1,
    UseWebglConfiguration = 2,
    UseIosConfiguration = 3,
};

// A local value written over the fetched one for testing.
struct OverrideKeyValuePair {
    std::string key;
    std::string value;
    bool enabled = true;

    bool Enabled() const { return enabled && !key.empty(); }
    // "key: value", with " (Disabled)" after it when the entry does not apply.
    std::string ToString() const;
};

// The "core_firebaseRemoteConfig" section.
class FirebaseRemoteConfigConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "core_firebaseRemoteConfig";
    static constexpr const char* DefaultConfigName = "Firebase Remote Config Config Node";
    static constexpr const char* ValueOverrideEnablePrefsKey = "firebaseRemoteConfig_override_enable";

    bool delayFetchUntilConsent = false;
    bool forceFetchAfterApplicationUpdate = false;
    RemoteConfigEditorMode remoteConfigEditorMode = RemoteConfigEditorMode::Disabled;
    std::string appId;
    std::string apiKey;
    std::string projectId;
    std::string coreDiffKey = "CORE_CONFIG_DIFF";
    bool useOverrideValues = true;
    std::vector<OverrideKeyValuePair> overrideValues;

    std::string Key() const override { return ConfigKey; }

    // On a device the overrides also need the tester's stored switch at 1; the field alone is not enough.
    bool UseOverrideValues() const;
    // Stores the switch (the field stays as it is) and flushes the preferences.
    void SetUseOverrideValues(bool value);
};

}  // namespace Vantorin::Firebase::Configuration
