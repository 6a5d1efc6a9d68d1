#include "sdk/ads/AdResults.h"
#include "sdk/ads/IAdvertisementsService.h"

// The ads contracts are header-only until the ads service itself joins; this unit gives the module
// its library.
