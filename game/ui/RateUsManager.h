#pragma once

#include "studio/common/Singleton.h"

namespace Tollmere {

// Decides when the rate-us popup appears. Until its screens exist it never shows the popup.
class RateUsManager final : public VorlGames::Common::Singleton<RateUsManager> {
public:
    // True when the popup was shown for this many parcels delivered so far.
    bool TryShowRateUs(int currentDeliveries) {
        (void)currentDeliveries;
        return false;
    }
};

}  // namespace Tollmere
