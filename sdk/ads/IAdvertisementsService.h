#pragma once

#include "platform/core/Event.h"
#include "sdk/ads/AdResults.h"
#include "sdk/foundation/CoreServiceContracts.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::Advertisements {

inline constexpr const char* DefaultPlacement = "default";

// A fullscreen ad unit as its callers drive it.
class IFullscreenController {
public:
    virtual ~IFullscreenController() = default;
    virtual bool IsReady() const = 0;
    // Shows with the default placement.
    virtual void Show() = 0;
};

class IInterstitialController : public IFullscreenController {
public:
    // The callback tells whether an ad is ready when preparing ends.
    virtual void Prepare(std::function<void(bool success)> callback) = 0;
    virtual ::Engine::Event<const IInterstitialAdResult&>& Finished() = 0;
    virtual ::Engine::Event<const IInterstitialAdResult&>& ShowFailed() = 0;
};

class IRewardedController : public IFullscreenController {
public:
    virtual ::Engine::Event<const IRewardedAdResult&>& Finished() = 0;
    virtual ::Engine::Event<const IRewardedAdResult&>& ShowFailed() = 0;
};

class IBannerController {
public:
    virtual ~IBannerController() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The SDK's ads service: one controller per ad kind (none when the kind is not configured).
class IAdvertisementsService : public virtual ICoreService {
public:
    virtual std::shared_ptr<IRewardedController> GetRewardedController() = 0;
    virtual std::shared_ptr<IInterstitialController> GetInterstitialController() = 0;
    virtual std::shared_ptr<IBannerController> GetBannerController() = 0;
    // True when a fullscreen ad starts showing, false when it stops.
    virtual ::Engine::Event<bool>& FullscreenAdShown() = 0;
};

}  // namespace Vantorin::Advertisements
