#pragma once

#include "sdk/crosspromo/Banner.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/EmbeddedSquare.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/crosspromo/Interstitial.h"
#include "sdk/crosspromo/MoreGames.h"
#include "sdk/crosspromo/Rewarded.h"

// The house-ad formats, one class per unit, told apart by their exact class.
namespace Vantorin::CrossPromo {

using InteractiveIcons::InteractiveIcon;

}  // namespace Vantorin::CrossPromo
