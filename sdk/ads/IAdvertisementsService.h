#pragma once

#include "platform/core/Event.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <memory>
#include <typeindex>

namespace Vantorin::Advertisements {

// The SDK's ads service: one controller per ad unit, keyed by the unit's result interface.
class IAdvertisementsService : public virtual ICoreService {
public:
    // The controller kept for the result interface; null when there is none.
    virtual std::shared_ptr<IAdUnitControllerBase> GetAdUnitControllerByType(std::type_index resultType) = 0;
    // Raised by the sources with every paid impression.
    virtual ::Engine::Event<const IAdImpressionInfo&>& AdImpression() = 0;
    // True when a fullscreen ad starts showing, false when it has finished.
    virtual ::Engine::Event<bool>& FullscreenAdShown() = 0;

    // The unit's controller as its typed contract; null when there is none or it is not one.
    template <class T>
    std::shared_ptr<IAdUnitController<T>> GetAdUnitController() {
        return std::dynamic_pointer_cast<IAdUnitController<T>>(GetAdUnitControllerByType(std::type_index(typeid(T))));
    }
    template <class T>
    std::shared_ptr<IAdUnitController<T>> GetController() {
        return GetAdUnitController<T>();
    }
};

// The typed shortcuts to the three units the game uses.
struct AdvertisementsServiceExtensions {
    static std::shared_ptr<IInterstitialController> GetInterstitialController(IAdvertisementsService& service) {
        return std::dynamic_pointer_cast<IInterstitialController>(service.GetAdUnitController<IInterstitialAdResult>());
    }
    static std::shared_ptr<IRewardedController> GetRewardedController(IAdvertisementsService& service) {
        return std::dynamic_pointer_cast<IRewardedController>(service.GetAdUnitController<IRewardedAdResult>());
    }
    static std::shared_ptr<IBannerController> GetBannerController(IAdvertisementsService& service) {
        return std::dynamic_pointer_cast<IBannerController>(service.GetAdUnitController<IBannerAdResult>());
    }
};

}  // namespace Vantorin::Advertisements
