#pragma once

#include "studio/common/Asset.h"

namespace Tollmere {

// Pacing of interstitial ads. The start-up reads the first cooldown; the ad gates own the rest.
class InterstitialsSettings : public VorlGames::Common::Asset {
public:
    // Real seconds after start-up before the first interstitial may show.
    float InitialCooldownInterstitials = 30.0f;
};

}  // namespace Tollmere
