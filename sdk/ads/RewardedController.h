#pragma once

#include "sdk/ads/AdUnitController.h"

#include <memory>

namespace Vantorin::Advertisements::Rewarded {

// The rewarded unit. Its hand-over and its end tell the ads service that a fullscreen ad comes and goes.
class RewardedController final : public AdUnitController<IRewardedAdResult>, public virtual IRewardedController {
public:
    RewardedController() {
        WillShow().Add(this, &RewardedController::RaiseFullscreenAdShown);
        Finished().Add(this, &RewardedController::RaiseFullscreenAdHidden);
    }

protected:
    std::shared_ptr<IRewardedAdResult> GetDefaultResult() override {
        return std::make_shared<RewardedAdResult>(currentPlacement);
    }
};

}  // namespace Vantorin::Advertisements::Rewarded
