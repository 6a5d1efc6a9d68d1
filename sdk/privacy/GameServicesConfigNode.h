#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <string>
#include <vector>

namespace Vantorin::GameServices {

// One name a caller passes and the platform id it stands for. An empty id counts as not configured.
struct GameServicesDataContainer {
    std::string Name;
    std::string Id;
};

// The "GameServices" section: sign-in and the achievement and leaderboard ids per platform.
class GameServicesConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "GameServices";

    // No silent sign-in at start; only LogIn signs in.
    bool manualAuthentication = false;
    // Carried for the other platforms; nothing reads it on Android.
    std::string applicationId;
    std::string webClientId;
    std::vector<GameServicesDataContainer> androidLeaderboards;
    std::vector<GameServicesDataContainer> androidAchievements;
    std::vector<GameServicesDataContainer> iosLeaderboards;
    std::vector<GameServicesDataContainer> iosAchievements;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::GameServices
