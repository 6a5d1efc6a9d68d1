#pragma once

#include "platform/runtime/DateTime.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <string>

namespace Vantorin {

// The "BuildInfo" section the build tooling writes into the shipped configuration.
class BuildInfoConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "BuildInfo";
    static constexpr const char* DefaultNodeFileName = "Build Info Config Node";

    std::string infoString = "N/A";
    std::string version;
    int build = 0;
    std::string dateTimeText;
    // dateTimeText read back; not part of the configuration text.
    ::Engine::DateTime DateTime;

    std::string Key() const override { return ConfigKey; }
    bool SupportsGoogleSheets() const override { return false; }

    const std::string& InfoString() const { return infoString; }
    void SetInfoString(std::string value) { infoString = std::move(value); }

    // Reads dateTimeText with invariant rules; a text that is not a date leaves the minimum, with a warning.
    void Init();
    void UpdateBuildInfo(const std::string& productName, const std::string& buildVersion, int buildNumber,
                         const std::string& buildDate, const ::Engine::DateTime& buildDateTime);
};

// The build's facts, read once from the running configuration.
class BuildInfo {
public:
    static std::shared_ptr<BuildInfoConfigNode> ConfigNode();
    static std::string BuildVersion() { return ConfigNode()->version; }
    static int BuildNumber() { return ConfigNode()->build; }
    static ::Engine::DateTime BuildDateTime() { return ConfigNode()->DateTime; }
    static std::string InfoString() { return ConfigNode()->infoString; }

    // Tests only: forget the cached node.
    static void ResetForTests();
};

}  // namespace Vantorin
