#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"
#include "sdk/crosspromo/BannerController.h"
#include "sdk/crosspromo/InteractiveIconsController.h"
#include "sdk/crosspromo/InterstitialController.h"
#include "sdk/crosspromo/MoreGamesController.h"
#include "sdk/crosspromo/RewardedController.h"

// The unit controllers of the banner, interstitial, rewarded, embedded square and interactive icon
// units. Each makes its unit's ads once its format exists; until then they answer as the base does.
namespace Vantorin::CrossPromo {

class EmbeddedSquareController : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
};

}  // namespace Vantorin::CrossPromo
