#pragma once

#include "sdk/ads/AdResults.h"
#include "sdk/contracts/CoreServiceContracts.h"

namespace Vantorin::BusinessLogic {

// How code outside the ads service hands a paid impression to the ad-revenue business logic, which
// reports it like the ads service's own. Reached through Core::GetService.
class IBusinessLogicService : public virtual ICoreService {
public:
    virtual void TrackCustomAdImpression(const Advertisements::IAdImpressionInfo& adImpressionInfo) = 0;
};

}  // namespace Vantorin::BusinessLogic
