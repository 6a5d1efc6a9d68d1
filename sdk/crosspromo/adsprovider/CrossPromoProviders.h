#pragma once

#include "sdk/ads/AdResults.h"
#include "sdk/crosspromo/adsprovider/CrossPromoProviderBase.h"
#include "sdk/crosspromo/adsprovider/MoreGamesAdUnit.h"

// The cross-promotion providers of the ads service's interstitial, rewarded, banner and more-games units, found
// by the unit controllers through the type registry (RegisterCrossPromoProviderTypes).
namespace Vantorin::Advertisements::CrossPromoProvider {

class CrossPromoInterstitialProvider final
    : public CrossPromoProviderBase<IInterstitialAdResult, InterstitialAdResult> {
public:
    CrossPromo::AdUnit AdUnit() const override { return CrossPromo::AdUnit::Interstitial; }
    const char* LogPrefix() const override { return "CrossPromoInterstitialProvider"; }
};

// The reward is what the house ad decided when it was hidden.
class CrossPromoRewardedProvider final : public CrossPromoProviderBase<IRewardedAdResult, RewardedAdResult> {
public:
    CrossPromo::AdUnit AdUnit() const override { return CrossPromo::AdUnit::Rewarded; }
    const char* LogPrefix() const override { return "CrossPromoRewardedProvider"; }

protected:
    void OnHiddenHandler() override;
};

// A hide asked for while the banner is being shown wins once it reports shown.
class CrossPromoBannerProvider final : public CrossPromoProviderBase<IBannerAdResult, BannerAdResult>,
                                       public IHideableAdProvider,
                                       public IDestroyableAdProvider {
public:
    CrossPromo::AdUnit AdUnit() const override { return CrossPromo::AdUnit::Banner; }
    const char* LogPrefix() const override { return "CrossPromoBannerProvider"; }

    using CrossPromoProviderBase::Show;
    // Counted as shown at once: a banner has no show to wait for.
    void Show(const std::string& placement) override;
    void Hide() override;
    // The ad stays held.
    void Destroy() override;

protected:
    void OnAdShownHandler() override;

private:
    bool hideRequested = false;
};

class CrossPromoMoreGamesProvider final
    : public CrossPromoProviderBase<CrossPromo::AdvertisementsProvider::IMoreGamesAdResult,
                                    CrossPromo::AdvertisementsProvider::MoreGamesResult> {
public:
    CrossPromo::AdUnit AdUnit() const override { return CrossPromo::AdUnit::MoreGames; }
    const char* LogPrefix() const override { return "CrossPromoMoreGamesProvider"; }
};

// Makes the four and the more-games unit known to the type registry once; the ads types are registered first.
void RegisterCrossPromoProviderTypes();

}  // namespace Vantorin::Advertisements::CrossPromoProvider
