#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"
#include "sdk/crosspromo/BannerController.h"
#include "sdk/crosspromo/EmbeddedSquareController.h"
#include "sdk/crosspromo/InteractiveIconsController.h"
#include "sdk/crosspromo/InterstitialController.h"
#include "sdk/crosspromo/MoreGamesController.h"
#include "sdk/crosspromo/RewardedController.h"

// The unit controllers of the banner, interstitial, rewarded, embedded square, interactive icon and
// more-games units.
