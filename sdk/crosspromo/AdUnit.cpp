/*
 * Names the house-ad units through a switch with no default, so a compiler can warn about a unit
 * left out.
 */
#include "sdk/crosspromo/AdUnit.h"

namespace Vantorin::CrossPromo {

std::string ToString(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
        case AdUnit::Banner: return "Banner";
        case AdUnit::Interstitial: return "Interstitial";
        case AdUnit::Rewarded: return "Rewarded";
        case AdUnit::MoreGames: return "MoreGames";
        case AdUnit::InteractiveIcon: return "InteractiveIcon";
    }
    // A value cast from 9 matches no case and gives "9".
    return std::to_string(static_cast<std::int32_t>(unit));
}

}  // namespace Vantorin::CrossPromo
