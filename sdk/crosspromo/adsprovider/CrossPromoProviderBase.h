#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/StateEventBase.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo {
class CrossPromoService;
}

namespace Vantorin::Advertisements::CrossPromoProvider {

// What a cross-promotion provider of the ads service does whatever its unit: it asks the cross-promotion
// service for a house ad of its unit and placement, shows it, and turns the ad's events into its states
// and its result record. Preparing without an ad available polls every 500 ms of real time until one
// is, Core deinitialises or the application quits. Made by the ad unit controllers with std::make_shared;
// the wait and the ad's handlers hold the provider weakly, and it leaves the Core and quit events when
// it goes. Main thread only.
class CrossPromoProviderCommon : public StateEventBase,
                                 public IPlacementAwareAdProvider,
                                 public ICrossPromoProvider,
                                 public std::enable_shared_from_this<CrossPromoProviderCommon> {
public:
    static constexpr const char* OfflineFillIdentifier = "offline";
    static constexpr int retryDelay = 500;

    ~CrossPromoProviderCommon() override;

    bool RequiresPreparationCompletion() const override;
    void UpdatePlacement(const std::string& placement) override { currentPlacement = placement; }
    void AddTrackingParameter(const std::string& key, const std::string& value) override {
        trackingParams[key] = value;
    }
    // During a show: whether the shown ad came from the offline queue; before: whether the next will.
    bool IsOfflineFill() const override;

    // The controllers' contract, shared by the four kinds.
    void PrepareCommon(const std::string& placement);
    void ShowCommon(const std::string& placement);
    bool IsReadyCommon() const;

    virtual CrossPromo::AdUnit AdUnit() const = 0;
    // The class's name, as log lines give it: "CrossPromoInterstitialProvider".
    virtual const char* LogPrefix() const = 0;
    const std::shared_ptr<CrossPromo::IAd>& CurrentAd() const { return currentAd; }
    bool IsWaiting() const { return waitTask && !waitTask->IsCompleted(); }

protected:
    static std::shared_ptr<CrossPromo::CrossPromoService> Service();
    // The result of the current show, made on first use for the current placement.
    virtual IAdResult& CurrentResultRecord() = 0;
    virtual void DropResult() = 0;
    // Whether this kind already asked the service to prepare its queues.
    virtual bool& DownloadStarted() const = 0;

    virtual void OnAdShownHandler();
    virtual void OnHiddenHandler();
    void OnClickedHandler();
    void OnFailedToShowHandler();

    void GetAndSubscribeAd();
    void SubscribeAd();
    void UnSubscribeAd();

    std::map<std::string, std::string> trackingParams;
    std::shared_ptr<CrossPromo::IAd> currentAd;
    std::optional<std::string> currentPlacement;

private:
    void StartWaitTask(::Engine::CancellationToken cancellation);
    static ::Engine::Task<> WaitForAdReady(std::weak_ptr<CrossPromoProviderCommon> weak,
                                           ::Engine::CancellationToken cancellation);
    static ::Engine::Task<> RunWait(std::weak_ptr<CrossPromoProviderCommon> weak,
                                    ::Engine::CancellationToken cancellation);
    void Unsubscribe();

    std::optional<::Engine::Task<>> waitTask;
    std::optional<::Engine::CancellationTokenSource> token;
    ::Engine::EventToken deinitializedToken_ = 0;
    ::Engine::EventToken quitToken_ = 0;
    // The host component whose quit event holds our handler; it may go before us.
    ::Engine::Ref<::Vantorin::Engine::HostEngineBehaviour> quitHost_;
    std::vector<::Engine::EventToken> adTokens_;
};

// The provider of one result kind T whose record is R.
template <class T, class R>
class CrossPromoProviderBase : public CrossPromoProviderCommon, public virtual IAdUnitProvider<T> {
public:
    std::shared_ptr<T> CurrentResult() override {
        EnsureResult();
        return currentResult;
    }
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string& placement) override { PrepareCommon(placement); }
    void Show(const std::string& placement) override { Show(placement, std::string()); }
    void Show(const std::string& placement, const std::string&) override { ShowCommon(placement); }
    bool IsReady() const override { return IsReadyCommon(); }
    // House ads announce no revenue, so the revenue rule never picks them.
    double ExpectedRevenue() const override { return 0; }

protected:
    IAdResult& CurrentResultRecord() override {
        EnsureResult();
        return *currentResult;
    }
    void DropResult() override { currentResult.reset(); }
    bool& DownloadStarted() const override {
        static bool started = false;
        return started;
    }
    std::shared_ptr<R> currentResult;

private:
    void EnsureResult() {
        if (currentResult) return;
        Log::InfoFormat("[{0}] Creating result", LogPrefix());
        currentResult = std::make_shared<R>(currentPlacement.value_or(std::string()));
    }
};

}  // namespace Vantorin::Advertisements::CrossPromoProvider
