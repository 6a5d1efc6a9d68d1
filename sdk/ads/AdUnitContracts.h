#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Decimal;
}

// The contracts between an ad unit's controller, its ad sources (providers) and its selector. An ad
// unit is named by its result interface T.
namespace Vantorin::Advertisements {

inline constexpr const char* DefaultPlacement = "default";

// One ad source of one ad unit. Progress of a prepare or show is reported only through StateChanged.
template <class T>
class IAdUnitProvider : public virtual IAdState {
public:
    // The record of the current or last show.
    virtual std::shared_ptr<T> CurrentResult() = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void Prepare(const std::string& placement) = 0;
    virtual void Show(const std::string& placement) = 0;
    virtual void Show(const std::string& placement, const std::string& customData) = 0;
    virtual bool IsReady() const = 0;
    // Announced revenue of the loaded ad; 0 until a load succeeded.
    virtual double ExpectedRevenue() const = 0;
};

// Capabilities a source may have besides its contract, found by a type test.
class IProviderCapability {
public:
    virtual ~IProviderCapability() = default;
};
class IMediationProvider : public virtual IProviderCapability {};
class IDummyProvider : public virtual IProviderCapability {};
class ICrossPromoProvider : public virtual IProviderCapability {
public:
    virtual void AddTrackingParameter(const std::string& key, const std::string& value) = 0;
    virtual bool IsOfflineFill() const = 0;
};
class IBiddingProvider : public virtual IProviderCapability {
public:
    virtual void SetBidFloor(const ::Engine::Decimal& bidFloor, const std::string& bidCurrency) = 0;
};
class IPlacementAwareAdProvider : public virtual IProviderCapability {
public:
    virtual bool RequiresPreparationCompletion() const = 0;
    virtual void UpdatePlacement(const std::string& placement) = 0;
};
class IHideableAdProvider : public virtual IProviderCapability {
public:
    virtual void Hide() = 0;
};
class IDestroyableAdProvider : public virtual IProviderCapability {
public:
    virtual void Destroy() = 0;
};
class IPlacementCap : public virtual IProviderCapability {
public:
    virtual bool IsCapped(const std::string& placement) = 0;
};

// Names the source class one mediation offers for a result kind; null when it offers none.
class IMediationProviderSource {
public:
    virtual ~IMediationProviderSource() = default;
    virtual const ::Engine::TypeInfo* GetProviderType(const ::Engine::TypeInfo* adResultType) = 0;
};

class ISelectorMarker {
public:
    virtual ~ISelectorMarker() = default;
};

// Picks the source an ad unit uses.
template <class T>
class ISelector : public virtual ISelectorMarker {
public:
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;
    // May prepare sources on the way; `immediate` when the caller shows at once. Null: none usable.
    virtual ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement,
                                                    bool immediate, ::Engine::CancellationToken cancellationToken) = 0;
    // Told every finished show.
    virtual void OnFinished(const T& result) = 0;
};

// An ad unit's controller as the ads service keeps it, whatever its kind.
class IAdUnitControllerBase : public virtual IAdState {
public:
    virtual bool IsReady() const = 0;
    virtual bool IsShowing() const = 0;
    // Raised with each prepare outcome.
    virtual ::Engine::Event<bool>& AvailabilityChanged() = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void Prepare(const std::string& placement) = 0;
    virtual void Show(const std::string& placement) = 0;
    virtual void Show(const std::string& placement, const std::string& customData) = 0;
    // With the default placement.
    virtual void Prepare() = 0;
    virtual void Show() = 0;
};

template <class T>
class IAdStateChangeEvents {
public:
    virtual ~IAdStateChangeEvents() = default;
    virtual ::Engine::Event<>& Ready() = 0;
    virtual ::Engine::Event<>& PrepareFailed() = 0;
    virtual ::Engine::Event<>& WillShow() = 0;
    virtual ::Engine::Event<>& Showing() = 0;
    virtual ::Engine::Event<>& ShowFailed() = 0;
    virtual ::Engine::Event<>& Clicked() = 0;
    virtual ::Engine::Event<const T&>& Finished() = 0;
};

template <class T>
class IAdUnitController : public IAdUnitControllerBase, public IAdStateChangeEvents<T> {
public:
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;
    using PrepareCallback = std::function<void(bool success)>;
    using ResultCallback = std::function<void(const T& result)>;

    using IAdUnitControllerBase::Initialize;
    using IAdUnitControllerBase::Prepare;
    using IAdUnitControllerBase::Show;

    virtual Provider CurrentProvider() const = 0;
    virtual void Prepare(PrepareCallback prepareCallback, const std::string& placement) = 0;
    virtual void Show(ResultCallback resultCallback, const std::string& placement) = 0;
    virtual void Show(ResultCallback resultCallback, const std::string& placement, const std::string& customData) = 0;
    // With the default placement.
    virtual void Prepare(PrepareCallback prepareCallback) = 0;
    virtual void Show(ResultCallback resultCallback) = 0;
    virtual const std::vector<Provider>& Providers() const = 0;
    virtual void Initialize(std::vector<Provider> suppliedProviders, std::shared_ptr<ISelector<T>> selector) = 0;
};

class IInterstitialController : public virtual IAdUnitController<IInterstitialAdResult> {};
class IRewardedController : public virtual IAdUnitController<IRewardedAdResult> {};
class IBannerController : public virtual IAdUnitController<IBannerAdResult> {
public:
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

}  // namespace Vantorin::Advertisements
