#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::CrossPromo {

// The house-ad units. The numbers are stored and sent, so they never change.
enum class AdUnit : std::int32_t {
    EmbeddedSquare = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3,
    MoreGames = 4,
    InteractiveIcon = 5,
};

// The member name ("Banner"), as log lines and formats print an enum; the number for a value outside.
std::string ToString(AdUnit unit);

}  // namespace Vantorin::CrossPromo
