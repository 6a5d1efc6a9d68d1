/*
 * Gives the rewarded and banner house-ad providers the behaviour the common base lacks, and enters
 * the provider classes in the type registry. Both event overrides wrap the handler of
 * CrossPromoProviderCommon: the reward is read before it runs, a pending hide is carried out after
 * it. The banner's hideRequested flag carries a hide from Hide to the shown report. Registration
 * adds the providers and the more-games unit in one assembly.
 */
#include "sdk/crosspromo/adsprovider/CrossPromoProviders.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/Rewarded.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Advertisements::CrossPromoProvider {

void CrossPromoRewardedProvider::OnHiddenHandler() {
    // The reward goes in before the common handler, which finishes the show and lets go of
    // currentAd; afterwards there would be no ad left to ask. If the held ad is not a Rewarded,
    // the result's reward flag stays as it was.
    if (const auto rewarded = std::dynamic_pointer_cast<CrossPromo::Rewarded>(currentAd))
        CurrentResult()->SetWasRewarded(rewarded->GrantReward());
    CrossPromoProviderCommon::OnHiddenHandler();
}

void CrossPromoBannerProvider::Show(const std::string& placement) {
    CrossPromoProviderBase::Show(placement);
    CurrentResultRecord().SetWasSuccess(true);
    // Drops a hide left from an earlier show; otherwise OnAdShownHandler would hide this banner
    // once it reported shown.
    hideRequested = false;
    SetState(AdState::Showing);
}

void CrossPromoBannerProvider::Hide() {
    Log::InfoFormat("[{0}] Hiding banner (current ad exists? {1})", LogPrefix(), currentAd != nullptr);
    if (currentAd) currentAd->Hide();
    hideRequested = true;
}

void CrossPromoBannerProvider::Destroy() {
    Log::InfoFormat("[{0}] Destroying banner (current ad exists? {1})", LogPrefix(), currentAd != nullptr);
    if (currentAd) currentAd->Destroy();
}

void CrossPromoBannerProvider::OnAdShownHandler() {
    CrossPromoProviderCommon::OnAdShownHandler();
    if (hideRequested) Hide();
}

void RegisterCrossPromoProviderTypes() {
    RegisterAdvertisementsTypes();
    CrossPromo::RegisterCrossPromoTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.CrossPromoProvider", [](::Engine::TypeRegistry::Unit& unit) {
            const std::string ns = "Vantorin.Advertisements.CrossPromoProvider.";
            // The registry name stands for the non-template common class. The template between it
            // and the concrete providers has no entry, so each concrete class lists its own
            // IAdUnitProvider interface.
            unit.Class<CrossPromoProviderCommon>(ns + "CrossPromoProviderBase")
                .Base<StateEventBase>()
                .Implements<IPlacementAwareAdProvider, ICrossPromoProvider>()
                .Abstract();
            unit.Class<CrossPromoInterstitialProvider>(ns + "CrossPromoInterstitialProvider")
                .Base<CrossPromoProviderCommon>()
                .Implements<IAdUnitProvider<IInterstitialAdResult>>();
            unit.Class<CrossPromoRewardedProvider>(ns + "CrossPromoRewardedProvider")
                .Base<CrossPromoProviderCommon>()
                .Implements<IAdUnitProvider<IRewardedAdResult>>();
            unit.Class<CrossPromoBannerProvider>(ns + "CrossPromoBannerProvider")
                .Base<CrossPromoProviderCommon>()
                .Implements<IAdUnitProvider<IBannerAdResult>, IHideableAdProvider, IDestroyableAdProvider>();

            using namespace CrossPromo::AdvertisementsProvider;
            const std::string unitNamespace = "Vantorin.CrossPromo.AdvertisementsProvider.";
            unit.Interface<IMoreGamesAdResult>(unitNamespace + "IMoreGamesAdResult").Implements<IAdResult>();
            unit.Class<MoreGamesResult>(unitNamespace + "MoreGamesResult").Implements<IMoreGamesAdResult>();
            RegisterAdUnitContractTypes<IMoreGamesAdResult>(unit);
            RegisterAdUnitTypes<IMoreGamesAdResult>(unit);
            RegisterAdUnitControllerType<IMoreGamesAdResult>(unit);
            unit.Interface<ICrossPromoMoreGamesController>(unitNamespace + "ICrossPromoMoreGamesController")
                .Implements<IAdUnitController<IMoreGamesAdResult>>();
            unit.Class<MoreGames::MoreGamesController>(unitNamespace + "MoreGames.MoreGamesController")
                .Base<AdUnitController<IMoreGamesAdResult>>()
                .Implements<ICrossPromoMoreGamesController>();
            // Entered without IHideableAdProvider, unlike the banner, so a page on screen stays
            // there when an interstitial starts.
            unit.Class<CrossPromoMoreGamesProvider>(ns + "CrossPromoMoreGamesProvider")
                .Base<CrossPromoProviderCommon>()
                .Implements<IAdUnitProvider<IMoreGamesAdResult>>();
        });
}

}  // namespace Vantorin::Advertisements::CrossPromoProvider
