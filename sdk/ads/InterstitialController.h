#pragma once

#include "sdk/ads/AdUnitController.h"

#include <memory>

namespace Vantorin::Advertisements {

// The interstitial unit. Its hand-over and its end tell the ads service that a fullscreen ad comes and goes.
class InterstitialController final : public AdUnitController<IInterstitialAdResult>,
                                     public virtual IInterstitialController {
public:
    InterstitialController() {
        WillShow().Add(this, &InterstitialController::RaiseFullscreenAdShown);
        Finished().Add(this, &InterstitialController::RaiseFullscreenAdHidden);
    }

protected:
    std::shared_ptr<IInterstitialAdResult> GetDefaultResult() override {
        return std::make_shared<InterstitialAdResult>(currentPlacement);
    }
};

}  // namespace Vantorin::Advertisements
