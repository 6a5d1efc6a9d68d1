#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"
#include "sdk/crosspromo/InteractiveIconsController.h"

// The unit controllers of the banner, interstitial, rewarded, embedded square and interactive icon
// units. Each makes its unit's ads once its format exists; until then they answer as the base does.
namespace Vantorin::CrossPromo {

class BannerController : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
};

class InterstitialController : public AdUnitControllerBase, public IFullscreenAdController {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    bool IsCurrentlyDisplayingFullscreenAd() const override { return false; }
};

class RewardedController : public AdUnitControllerBase, public IFullscreenAdController {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    bool IsCurrentlyDisplayingFullscreenAd() const override { return false; }
};

class EmbeddedSquareController : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
};

// The more-games page's controller, which keeps its own page rather than queues. Until the page exists
// it keeps the click target it is given and has no ad.
class MoreGamesController : public IAdUnitController, public IFullscreenAdController, public IMoreGamesController {
public:
    bool IsAvailable() const override { return isAvailable; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>&) override {}
    bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}
    bool IsCurrentlyDisplayingFullscreenAd() const override { return false; }
    void SetMoreGamesData(const std::string&, const std::map<std::string, std::shared_ptr<IAdInfo>>&) override { isAvailable = true; }
    void SetClickTarget(std::shared_ptr<IClickTarget> target) override { clickTarget = std::move(target); }
    const std::shared_ptr<IClickTarget>& GetClickTarget() const { return clickTarget; }

private:
    bool isAvailable = false;
    std::shared_ptr<IClickTarget> clickTarget;
};

}  // namespace Vantorin::CrossPromo
