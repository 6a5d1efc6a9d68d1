#pragma once

#include "studio/common/Asset.h"

#include <memory>
#include <string_view>

namespace Tollmere {

// Pacing of interstitial ads, read by the start-up and the ad gates of GameManager.
class InterstitialsSettings : public VorlGames::Common::Asset {
public:
    // Real seconds from a completed interstitial to the next one.
    float CooldownBetweenInterstitials = 120.0f;
    // Real seconds after the save load at start-up before the first interstitial may show.
    float InitialCooldownInterstitials = 30.0f;
    // Delivered plus picked-up parcels needed before customers trigger interstitials.
    int DeliveriesAndPickupsToShowInterstitials = 3;

    // The asset of that resource name (a JSON data file), loaded once per run and shared; null, with an
    // error line, when it is missing or malformed.
    static std::shared_ptr<InterstitialsSettings> Load(std::string_view resource);
};

}  // namespace Tollmere
