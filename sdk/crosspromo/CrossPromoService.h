#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Routine.h"
#include "platform/core/Task.h"
#include "platform/runtime/StablePriorityQueue.h"
#include "sdk/contracts/CoreServiceContracts.h"
#include "sdk/crosspromo/AdFilterArgs.h"
#include "sdk/crosspromo/AdFormats.h"
#include "sdk/crosspromo/AdUnitControllers.h"
#include "sdk/crosspromo/AssetsDownloadManager.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Vantorin::CrossPromo {

class AdData;

// The cross-promotion core service, found through Core under its own class. It owns one controller
// per unit, the queue source named by the configuration, the installed-app filter, the impression and
// click targets (asked by descending priority) and the download manager, and refreshes every queue on
// a real-time routine of the host service. Made with std::make_shared (Core does): the impressions it
// starts and does not await hold what they use until they end, and the refresh routine holds the
// service only weakly. Main thread only; the selector-data continuation may run elsewhere and touches
// none of the service's state.
class CrossPromoService : public virtual ICoreService, public std::enable_shared_from_this<CrossPromoService> {
public:
    static constexpr const char* ZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* OfflineQueueName = CrossPromoConfigNode::OfflineQueueName;

    CrossPromoService();

    bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override;

    // The queue source; set at start from the configuration, or by whoever drives the service.
    std::shared_ptr<IWaterfallsSource> WaterfallsSource;
    // The zero id until a valid advertising id is known.
    std::string CachedAdvertisingId = ZeroAdvertisingId;
    // The installed-app filter; none: every ad may be shown.
    std::shared_ptr<IAdFilter> AdFilter;
    const std::shared_ptr<CrossPromo::AssetsDownloadManager>& AssetsDownloadManager() const {
        return assetsDownloadManager_;
    }

    // Once per initialisation: starts the source, asks for the additional queues and "offline", and
    // starts the refresh loop.
    void PrepareQueues();

    // With the unit's default placement. While the network handler's offline flag is set, the "offline"
    // queue is asked; an empty placement gives false.
    bool IsAdAvailable(AdUnit adUnit);
    bool IsAdAvailable(AdUnit adUnit, const std::string& placement);
    template <class T>
    bool IsAdAvailable() {
        return IsAdAvailable(ConvertTypeToAdUnit(typeid(T)));
    }
    template <class T>
    bool IsAdAvailable(const std::string& placement) {
        return IsAdAvailable(ConvertTypeToAdUnit(typeid(T)), placement);
    }

    // While the device reports no reachability, the ad comes from the "offline" queue.
    std::shared_ptr<IAd> GetAd(AdUnit adUnit);
    std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement);
    // An ad of another class than T comes back as none.
    template <class T>
    std::shared_ptr<T> GetAd() {
        return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit(typeid(T))));
    }
    template <class T>
    std::shared_ptr<T> GetAd(const std::string& placement) {
        return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit(typeid(T)), placement));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetAdsInBulk(int count) {
        std::vector<std::shared_ptr<T>> ads;
        for (int i = 0; i < count; ++i) ads.push_back(GetAd<T>());
        return ads;
    }

    // Any unit's controller shows a full-screen ad.
    bool IsFullscreenAdCurrentlyDisplayed() const;
    // The advertising id service's valid answer, or the cached id; errors of the service end the task.
    ::Engine::Task<std::string> GetAdvertisingId();
    bool IsAppOffline() const;

    // The selector parameters delivered with the unit's default queue, or with the named queue; none
    // without a source or when the source has none. Errors of the source, cancellation included, end
    // the task with that error.
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(
        AdUnit adUnit, ::Engine::CancellationToken cancellationToken,
        std::optional<double> timeoutSeconds = std::nullopt);
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(
        AdUnit adUnit, std::string queueName, ::Engine::CancellationToken cancellationToken,
        std::optional<double> timeoutSeconds = std::nullopt);

    // The unit of an ad format, by exact class; ArgumentException "Unsupported ad type: X" otherwise.
    static AdUnit ConvertTypeToAdUnit(const std::type_info& type);

    // True without a filter, else the filter's answer; a queued ad marked to ignore the filter always.
    bool CanShowAd(const AdFilterArgs& args);
    bool CanShowAd(const AdData& adData);

    // The click targets by descending priority until one succeeds; false when none does. A target's
    // error is logged and the next one asked.
    ::Engine::Task<bool> ExecuteClickAsync(AdUnit adUnit, std::shared_ptr<IAdInfo> info);
    // For one promoted game of a split ad: the endpoints are processed anew for each target.
    ::Engine::Task<bool> ExecuteClickAsync(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                           std::vector<std::string> eventEndpoints);
    // Started and not awaited: advances the placement's queue when asked, then asks the impression
    // targets by descending priority until one succeeds. Errors end the impression with a warning.
    void ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> info, bool doAdvanceQueue);
    void ExecuteImpression(std::shared_ptr<IAdInfo> adInfo, std::vector<std::string> impressionEndpoints);
    void ExecuteImpression(std::shared_ptr<IAdInfo> adInfo, std::vector<std::string> impressionEndpoints,
                           bool processUrls);

    // ArgumentOutOfRangeException for a value outside the enumeration.
    std::shared_ptr<IAdUnitController> GetAdUnitController(AdUnit adUnit) const;
    // None while the service holds no configuration.
    std::shared_ptr<AdUnitConfiguration> GetAdUnitConfiguration(AdUnit adUnit) const;

    // The targets in the order they are asked.
    const std::vector<std::shared_ptr<IImpressionTarget>>& ImpressionTargets() const { return impressionTargets_; }
    std::vector<std::shared_ptr<IClickTarget>> ClickTargets() const { return clickTargets_.Ordered(); }
    bool IsWaterfallRefreshLoopActive() const { return isWaterfallRefreshLoopActive_; }

protected:
    // The filter and targets are found by type scan; a test service may supply its own.
    virtual std::shared_ptr<IAdFilter> CreateAdFilter();
    virtual std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets();
    virtual std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets();
    // Puts another controller in a unit's place; the more-games slot takes a MoreGamesController.
    void ReplaceAdUnitController(AdUnit adUnit, std::shared_ptr<IAdUnitController> controller);

private:
    bool StartUp();
    std::vector<std::shared_ptr<IAdUnitController>> ControllersInStartOrder() const;
    void StartWaterfallsRefreshLoop();
    void RefreshWaterfalls();
    std::string DefaultPlacementOf(AdUnit adUnit) const;

    static ::Engine::Routine WaterfallsRefreshLoop(std::weak_ptr<CrossPromoService> weak, double delaySeconds,
                                                   int generation);
    static ::Engine::Task<bool> ClickThroughTargets(std::vector<std::shared_ptr<IClickTarget>> targets, AdUnit adUnit,
                                                    std::shared_ptr<IAdInfo> info);
    static ::Engine::Task<bool> SplitClickThroughTargets(std::vector<std::shared_ptr<IClickTarget>> targets,
                                                         AdUnit adUnit, std::shared_ptr<IAdInfo> info,
                                                         std::string appId, std::vector<std::string> endpoints);
    static ::Engine::Task<> ImpressThroughTargets(std::vector<std::shared_ptr<IImpressionTarget>> targets,
                                                  std::shared_ptr<IAdUnitController> controller, AdUnit adUnit,
                                                  std::shared_ptr<IAdInfo> info, bool doAdvanceQueue);
    static ::Engine::Task<> ImpressEndpointsThroughTargets(std::vector<std::shared_ptr<IImpressionTarget>> targets,
                                                           std::shared_ptr<IAdInfo> info,
                                                           std::vector<std::string> endpoints, bool processUrls);
    static ::Engine::Task<std::string> AwaitAdvertisingId(std::shared_ptr<CrossPromoService> self);
    // Holds the source, not the service, across the wait.
    static ::Engine::Task<std::shared_ptr<SelectorData>> AwaitSelectorData(std::shared_ptr<IWaterfallsSource> source,
                                                                           AdUnit adUnit, std::string queueName,
                                                                           ::Engine::CancellationToken token,
                                                                           std::optional<double> timeoutSeconds);

    std::shared_ptr<CrossPromoConfigNode> configNode;
    std::shared_ptr<IAdUnitController> embeddedSquareController_;
    std::shared_ptr<IAdUnitController> interstitialController;
    std::shared_ptr<IAdUnitController> bannerController;
    std::shared_ptr<IAdUnitController> rewardedController;
    std::shared_ptr<MoreGamesController> moreGamesController_;
    std::shared_ptr<IAdUnitController> interactiveIconsController_;
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
    ::Engine::StablePriorityQueue<std::shared_ptr<IClickTarget>, int> clickTargets_;
    bool areQueuesPrepared_ = false;
    bool isWaterfallRefreshLoopActive_ = false;
    // Tells a refresh routine of an earlier preparation that it is over.
    int refreshLoopGeneration_ = 0;
    bool isInitialized_ = false;
    std::shared_ptr<CrossPromo::AssetsDownloadManager> assetsDownloadManager_;
};

}  // namespace Vantorin::CrossPromo
