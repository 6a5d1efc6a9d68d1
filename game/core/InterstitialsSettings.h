#pragma once

#include "studio/common/Asset.h"

#include <memory>
#include <string_view>

namespace Tollmere {

// Pacing of interstitial ads. The start-up reads the first cooldown; the ad gates own the rest.
class InterstitialsSettings : public VorlGames::Common::Asset {
public:
    // Real seconds after start-up before the first interstitial may show.
    float InitialCooldownInterstitials = 30.0f;

    // The asset of that resource name (a JSON data file), loaded once per run and shared; null, with an
    // error line, when it is missing or malformed.
    static std::shared_ptr<InterstitialsSettings> Load(std::string_view resource);
};

}  // namespace Tollmere
