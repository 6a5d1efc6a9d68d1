#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <string>

namespace Vantorin::Firebase::Configuration {

// The "firebase" section of push messaging. The Android service reads none of its fields; they serve
// the other platforms' builds.
class FirebaseCloudMessagingConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "firebase";
    static constexpr const char* DefaultNodeFileName = "Firebase Cloud Messaging Config Node";

    bool pushManual = false;
    bool developmentForApsEnvironment = false;
    bool requestPermissionOnStart = true;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::Firebase::Configuration
