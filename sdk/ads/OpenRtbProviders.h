#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/Decimal.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/OpenRtbRecords.h"
#include "sdk/ads/StateEventBase.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The ad providers that bring OpenRTB bidding into the ads service, one per ad unit. Preparing runs one
// auction through OpenRtbService; showing hands the winning bid to the web display, whose events come
// back through the listeners on the Android side's thread and are handed to the main thread before
// they touch the provider. Held through a shared_ptr (the controller owns its providers): a handed-over
// event or an auction answer that arrives after the provider is gone is dropped. Main thread.
namespace Vantorin::Advertisements::OpenRtb {

class OpenRtbService;

// What the three have in common: the advertising identifier, the bid floor, readiness and revenue,
// and the impression report.
template <class T>
class BiddingAdProviderBase : public StateEventBase,
                              public virtual IAdUnitProvider<T>,
                              public IBiddingProvider,
                              public std::enable_shared_from_this<BiddingAdProviderBase<T>> {
public:
    static constexpr const char* EmptyIfa = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* PartnerId = "brightfin";

    std::shared_ptr<T> CurrentResult() override { return currentResult; }
    bool IsReady() const override { return isReady_; }
    double ExpectedRevenue() const override { return expectedRevenue_; }
    void SetBidFloor(const ::Engine::Decimal& bidFloor, const std::string& bidCurrency) override {
        nextBidFloor = bidFloor;
        bidCurr = bidCurrency;
    }
    using IAdUnitProvider<T>::Show;
    void Show(const std::string& placement) override { this->Show(placement, std::string()); }

    const std::string& Ifa() const { return ifa; }
    bool TrackingAllowed() const { return trackingAllowed; }

protected:
    explicit BiddingAdProviderBase(std::string adUnit) : adUnit(std::move(adUnit)) {}
    static std::shared_ptr<OpenRtbService> Service();

    // Registers the unit's client and asks for the advertising identifier.
    void RegisterAndAskForIdentifier();
    std::string BidCurrency() const;
    float BidFloor() const { return nextBidFloor.ToFloat(); }
    std::string NewRequestId() const;
    void ReportImpression(double revenue, const std::string& adFormat);
    // Runs step(provider) on the main thread while the provider lives.
    template <class Derived, class Step>
    static void OnMainThread(const std::weak_ptr<Derived>& provider, Step step);

    const std::string adUnit;
    std::string ifa = EmptyIfa;
    bool trackingAllowed = false;
    ::Engine::Decimal nextBidFloor;
    std::string bidCurr;
    std::optional<AdvertisingId::AdvertisingIdInfo> ifaResult;
    std::shared_ptr<T> currentResult;
    bool isReady_ = false;
    double expectedRevenue_ = 0;

private:
    // Holds the answer, never the service: while the request waits it holds this wait, so a wait that held
    // the service would keep both alive for ever once the service went unanswered.
    static ::Engine::Task<> AskForIdentifier(std::weak_ptr<BiddingAdProviderBase> owner,
                                             ::Engine::Task<AdvertisingId::AdvertisingIdInfo> answer);
};

// The interstitial and rewarded providers: a fullscreen web view per show.
template <class T, class Record>
class BiddingFullscreenAdProvider : public BiddingAdProviderBase<T> {
public:
    void Initialize() override;
    void Deinitialize() override;
    void Prepare(const std::string& placement) override;
    using BiddingAdProviderBase<T>::Show;
    void Show(const std::string& placement, const std::string& customData) override;

protected:
    BiddingFullscreenAdProvider(std::string adUnit, std::string adFormat, std::string videoType, bool rewarded,
                                std::string notReadyText)
        : BiddingAdProviderBase<T>(std::move(adUnit)),
          adFormat_(std::move(adFormat)),
          videoType_(std::move(videoType)),
          rewarded_(rewarded),
          notReadyText_(std::move(notReadyText)) {}

private:
    using Self = BiddingFullscreenAdProvider;
    std::weak_ptr<Self> Weak() { return std::static_pointer_cast<Self>(this->shared_from_this()); }
    void OnAuction(const BiddingResult& result);
    void OnShown();
    void OnClicked();
    void OnRewardEarned();
    void OnAutoplayBlocked();
    void OnClosed();
    void SetRewarded(bool value);

    const std::string adFormat_;
    const std::string videoType_;
    const bool rewarded_;
    const std::string notReadyText_;
    std::vector<std::pair<::Engine::Event<const std::string&>*, ::Engine::EventToken>> subscriptions_;
};

class BiddingInterstitialAdProvider final
    : public BiddingFullscreenAdProvider<IInterstitialAdResult, InterstitialAdResult> {
public:
    static constexpr const char* AdUnit = "bidding_interstitial";
    BiddingInterstitialAdProvider()
        : BiddingFullscreenAdProvider(AdUnit, "interstitial", "interstitial", false, "Interstitial ad was not ready") {}
};

class BiddingRewardedAdProvider final : public BiddingFullscreenAdProvider<IRewardedAdResult, RewardedAdResult> {
public:
    static constexpr const char* AdUnit = "bidding_rewarded";
    BiddingRewardedAdProvider()
        : BiddingFullscreenAdProvider(AdUnit, "rewarded_video", "rewarded", true, "Rewarded ad was not ready") {}
};

// The banner: one web view that shows the newest fill, or the content on display again.
class BiddingBannerAdProvider final : public BiddingAdProviderBase<IBannerAdResult>,
                                      public IHideableAdProvider,
                                      public IDestroyableAdProvider {
public:
    static constexpr const char* AdUnit = "bidding_banner";

    BiddingBannerAdProvider();
    void Initialize() override;
    void Deinitialize() override;
    void Prepare(const std::string& placement) override;
    using BiddingAdProviderBase::Show;
    void Show(const std::string& placement, const std::string& customData) override;
    void Hide() override;
    void Destroy() override;

    BannerAdSize CurrentBannerSize() const { return currentBannerSize; }
    bool HasActiveBannerContent() const { return hasActiveBannerContent; }

private:
    std::weak_ptr<BiddingBannerAdProvider> Weak() {
        return std::static_pointer_cast<BiddingBannerAdProvider>(shared_from_this());
    }
    void OnAuction(const BiddingResult& result);
    void OnShown();
    void OnClicked();
    void OnRenderFailed(const std::string& text);
    void ClearContent();

    BannerAdSize currentBannerSize;
    bool hasActiveBannerContent = false;
    bool trackImpressionOnNextShown = false;
    double activeRevenue = 0;
    ::Engine::EventToken shownToken_ = 0, clickedToken_ = 0, renderFailedToken_ = 0;
};

}  // namespace Vantorin::Advertisements::OpenRtb
