/*
 * Gives ad states readable text and describes the ads contract interfaces to the engine's type
 * registry. The registration function has the foundation types registered first, then passes the
 * registry a callback that fills the unit of the contracts assembly. Inside the callback, plain
 * interfaces come before generic definitions, then the forms for the four result kinds, and last
 * the named controllers built on them. The registry is one shared instance, so the entries made
 * here outlive the call.
 */
#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin::Advertisements {

// The switch has no default label, which lets a compiler with switch warnings point out an
// enumerator added without a case. A value that matches no case falls through to its decimal
// number, so 99 would come back as "99" instead of an empty text.
std::string ToString(AdState state) {
    switch (state) {
        case AdState::PreInitialization: return "PreInitialization";
        case AdState::Preparing: return "Preparing";
        case AdState::PrepareFailed: return "PrepareFailed";
        case AdState::Ready: return "Ready";
        case AdState::WillShow: return "WillShow";
        case AdState::Showing: return "Showing";
        case AdState::ShowFailed: return "ShowFailed";
        case AdState::Clicked: return "Clicked";
        case AdState::Hidden: return "Hidden";
        case AdState::Finished: return "Finished";
        case AdState::Default: return "Default";
    }
    return std::to_string(static_cast<std::int32_t>(state));
}

void RegisterAdvertisementsContractTypes() {
    // ICoreService is named below as a base but is not registered by this function, so the
    // foundation registration runs before the contracts are described.
    RegisterFoundationTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        AdvertisementsContractsAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
            // The service is known by its contract.
            unit.Interface<IAdvertisementsService>("Vantorin.Advertisements.IAdvertisementsService")
                .Implements<ICoreService>()
                .With(ServiceIdentifyingTypeAttribute{});
            unit.Interface<IAdResult>("Vantorin.Advertisements.IAdResult");
            // The attached name is the unit's display name, the text a configuration carries as
            // adUnitName; here "Banner" goes with the result type "IBannerAdResult".
            unit.Interface<IBannerAdResult>("Vantorin.Advertisements.IBannerAdResult")
                .Implements<IAdResult>()
                .With(AdUnitNameAttribute("Banner"));
            unit.Interface<IInterstitialAdResult>("Vantorin.Advertisements.IInterstitialAdResult")
                .Implements<IAdResult>()
                .With(AdUnitNameAttribute("Interstitial"));
            unit.Interface<IRewardedAdResult>("Vantorin.Advertisements.IRewardedAdResult")
                .Implements<IAdResult>()
                .With(AdUnitNameAttribute("Rewarded"));
            unit.Interface<IAppOpenAdResult>("Vantorin.Advertisements.IAppOpenAdResult")
                .Implements<IAdResult>()
                .With(AdUnitNameAttribute("AppOpen"));

            // Provider capabilities are found by a type test on the provider classes.
            unit.Interface<IAdState>("Vantorin.Advertisements.IAdState");
            // The C++ type and its registered name are written separately. Renaming an interface
            // leaves the text as it was, so the two have to be changed together.
            unit.Interface<IMediationProvider>("Vantorin.Advertisements.IMediationProvider");
            unit.Interface<IDummyProvider>("Vantorin.Advertisements.IDummyProvider");
            unit.Interface<ICrossPromoProvider>("Vantorin.Advertisements.ICrossPromoProvider");
            unit.Interface<IBiddingProvider>("Vantorin.Advertisements.IBiddingProvider");
            unit.Interface<IPlacementAwareAdProvider>("Vantorin.Advertisements.IPlacementAwareAdProvider");
            unit.Interface<IHideableAdProvider>("Vantorin.Advertisements.IHideableAdProvider");
            unit.Interface<IDestroyableAdProvider>("Vantorin.Advertisements.IDestroyableAdProvider");
            unit.Interface<IPlacementCap>("Vantorin.Advertisements.IPlacementCap");
            unit.Interface<IMediationProviderSource>("Vantorin.Advertisements.IMediationProviderSource");
            unit.Interface<ISelectorMarker>("Vantorin.Advertisements.ISelectorMarker");
            // Declaring IAdState as a base records controllers as state holders too, so that
            // interface is not limited to providers.
            unit.Interface<IAdUnitControllerBase>("Vantorin.Advertisements.IAdUnitControllerBase")
                .Implements<IAdState>();
            // A C++ template is not itself a type, so the open generic contracts are entered by
            // name and kind, without a type argument.
            unit.GenericDefinition(AdUnitProviderTypeName, ::Engine::TypeKind::Interface);
            unit.GenericDefinition(SelectorContractTypeName, ::Engine::TypeKind::Interface);
            unit.GenericDefinition(AdUnitControllerContractTypeName, ::Engine::TypeKind::Interface);

            // One call is needed per result kind. A fifth kind would need its interface entry
            // above and a call here.
            RegisterAdUnitContractTypes<IBannerAdResult>(unit);
            RegisterAdUnitContractTypes<IInterstitialAdResult>(unit);
            RegisterAdUnitContractTypes<IRewardedAdResult>(unit);
            RegisterAdUnitContractTypes<IAppOpenAdResult>(unit);
            // These three add a named interface on top of the generic controller for their kind,
            // and follow the calls that handle the four kinds. The app open kind has no such
            // entry.
            unit.Interface<IInterstitialController>("Vantorin.Advertisements.IInterstitialController")
                .Implements<IAdUnitController<IInterstitialAdResult>>();
            unit.Interface<IRewardedController>("Vantorin.Advertisements.IRewardedController")
                .Implements<IAdUnitController<IRewardedAdResult>>();
            unit.Interface<IBannerController>("Vantorin.Advertisements.IBannerController")
                .Implements<IAdUnitController<IBannerAdResult>>();
        });
}

}  // namespace Vantorin::Advertisements
