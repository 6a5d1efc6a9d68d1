/*
 * Tells the engine's type registry about the ad interfaces and the one network class that
 * implements them, under their full type names.
 */
#include "platform/runtime/TypeRegistry.h"
#include "studio/fennet/AdsNetworkApplovinMaxSdk.h"
#include "studio/fennet/IAdsNetwork.h"

namespace Fennet::Ads {

void RegisterAdsNetworkTypes() {
    // The initialiser of a local static runs once, even with concurrent first callers, so later
    // calls register nothing again.
    static const bool registered = [] {
        Engine::TypeRegistry::Instance().RegisterAssembly("Fennet", [](Engine::TypeRegistry::Unit& unit) {
            unit.Interface<IAdsNetwork>("Fennet.Ads.IAdsNetwork");
            unit.Interface<IHasInterstitial>("Fennet.Ads.IHasInterstitial");
            unit.Interface<IHasRewardedVideo>("Fennet.Ads.IHasRewardedVideo");
            unit.Interface<IHasBanner>("Fennet.Ads.IHasBanner");
            unit.Class<AdsNetworkApplovinMaxSdk>(AdsNetworkApplovinMaxSdk::FullTypeName)
                .Implements<IAdsNetwork, IHasInterstitial, IHasRewardedVideo, IHasBanner>();
        });
        return true;
    }();
    (void)registered;
}

}  // namespace Fennet::Ads
