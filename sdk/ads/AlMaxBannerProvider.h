#pragma once

#include "sdk/ads/AlMaxProviderBase.h"

#include <optional>
#include <string>

namespace Vantorin::Advertisements::AppLovinMAX {

// Serves the banner unit from MAX. A banner loads by being created hidden; it stays loaded while
// hidden, so a later show needs no load, and MAX refreshes it on its own while it is on screen (a
// failed refresh keeps the old one). A change of custom data reloads it. The Native steps are the
// plugin calls, overridable for tests.
class AlMaxBannerProvider : public AlMaxProviderBase<IBannerAdResult>,
                            public IHideableAdProvider,
                            public IDestroyableAdProvider {
public:
    AlMaxBannerProvider() : AlMaxProviderBase("AlMaxBannerProvider") {}

    bool IsReady() const override { return IsSdkInitialized() && bannerLoaded; }
    void Hide() override;
    void Destroy() override;

protected:
    std::shared_ptr<IBannerAdResult> CreateResult(const std::string& placement) override {
        return std::make_shared<BannerAdResult>(placement);
    }
    void PrepareInternal() override;
    void ShowInternal() override;
    std::string preamble() const override { return "[AlMAX Banner]"; }
    void BindEvents() override;
    void UnbindEvents() override { UnsubscribeAll(); }

    virtual bool IsSdkInitialized() const;
    virtual void NativeCreateBanner();
    virtual void NativeHideBanner();
    virtual void NativeDestroyBanner();
    virtual void NativeSetBannerCustomData(const std::string& data);
    virtual void NativeShowBanner();

private:
    bool OwnsCallback(const std::string& adUnitId) const { return bannerCreated && adUnitId == Ids().bannerId; }
    void OnAdLoaded(const std::string& adUnitId, const ::Engine::Services::MaxAdInfo& adInfo);
    void OnAdLoadFailed(const std::string& adUnitId, const ::Engine::Services::MaxErrorInfo& errorInfo);
    void OnAdClicked(const std::string& adUnitId, const ::Engine::Services::MaxAdInfo& adInfo);
    void OnRevenuePaid(const std::string& adUnitId, const ::Engine::Services::MaxAdInfo& adInfo) {
        OnImpressionSuccessEvent(adUnitId, adInfo);
    }

    bool bannerLoaded = false;
    bool isBannerVisible = false;
    bool showAfterLoad = false;
    bool bannerCreated = false;
    bool isBannerCreatePending = false;
    std::optional<std::string> lastLoadedCustomData;
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
