#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/FoundationTypes.h"
#include "sdk/foundation/ServiceAttributes.h"

namespace Vantorin::Advertisements {

void RegisterAdvertisementsContractTypes() {
    RegisterFoundationTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.Advertisements.Contracts", [](::Engine::TypeRegistry::Unit& unit) {
        // The service is known by its contract.
        unit.Interface<IAdvertisementsService>("Vantorin.Advertisements.IAdvertisementsService")
            .Implements<ICoreService>()
            .With(ServiceIdentifyingTypeAttribute{});
        unit.Interface<IAdResult>("Vantorin.Advertisements.IAdResult");
        unit.Interface<IBannerAdResult>("Vantorin.Advertisements.IBannerAdResult").Implements<IAdResult>().With(AdUnitNameAttribute("Banner"));
        unit.Interface<IInterstitialAdResult>("Vantorin.Advertisements.IInterstitialAdResult")
            .Implements<IAdResult>()
            .With(AdUnitNameAttribute("Interstitial"));
        unit.Interface<IRewardedAdResult>("Vantorin.Advertisements.IRewardedAdResult")
            .Implements<IAdResult>()
            .With(AdUnitNameAttribute("Rewarded"));
        unit.Interface<IAppOpenAdResult>("Vantorin.Advertisements.IAppOpenAdResult").Implements<IAdResult>().With(AdUnitNameAttribute("AppOpen"));
    });
}

}  // namespace Vantorin::Advertisements
