#pragma once

#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/ValidationContext.h"

#include <string>
#include <vector>

namespace Vantorin::TikTokAppEvents {

// The "TikTokAppEventsConfigNode" section: the store ids and TikTok's ids. Remote config may replace
// the TikTok ids and tokens; the access tokens are secrets and stay out of every log line.
class TikTokAppEventsConfigNode : public ConfigNode, public IPreBuildValidatedAsset {
public:
    static constexpr const char* ConfigKey = "TikTokAppEventsConfigNode";

    std::string androidAppId;
    std::string androidAccessToken;
    std::string androidTiktokAppId;
    // Carried along; not read on Android.
    std::string iosAppId;
    std::string iosAccessToken;
    std::string iosTiktokAppId;
    bool enableDebugMode = false;

    std::string Key() const override { return ConfigKey; }
    std::vector<ValidationResult> ValidatePrebuild() override;
};

}  // namespace Vantorin::TikTokAppEvents
