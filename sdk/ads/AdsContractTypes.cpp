#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdResults.h"

namespace Vantorin::Advertisements {

void RegisterAdvertisementsContractTypes() {
    ::Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.Advertisements.Contracts", [](::Engine::TypeRegistry::Unit& unit) {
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
