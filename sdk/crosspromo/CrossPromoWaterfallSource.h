#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/CrossPromoWaterfallQuery.h"
#include "sdk/crosspromo/CrossPromoWaterfallResponse.h"
#include "sdk/crosspromo/CrossPromoWaterfallSourceConfigNode.h"
#include "sdk/crosspromo/MoreGamesWaterfallSource.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace Vantorin::CrossPromo::WaterfallSource {

// The queue source the cross-promotion service drives: asks the publisher's queue service for one
// queue per name, once the advertising-identifier consent is known ("offline" at once), turns each
// answer into the units' waterfall entries and keeps the last "offline" answer on disk for play
// without a connection. Made by type name with std::make_shared; a request in flight holds the source
// until it ends, and an answer arriving after Deinitialize is dropped. The consent handler holds the
// source weakly and is removed by Deinitialize. Main thread; the two name sets have their own locks.
class CrossPromoWaterfallSource : public IWaterfallsSource,
                                  public IMoreGamesWaterfallSource,
                                  public std::enable_shared_from_this<CrossPromoWaterfallSource> {
public:
    static constexpr const char* LogPrefix = "[CPWaterfallSource]";
    static constexpr const char* OfflineQueueName = "offline";
    static constexpr const char* DefaultQueueName = "default";
    static constexpr const char* DefaultUtmSource = "prellix_crosspromo";
    static constexpr double DefaultSelectorDataTimeoutSeconds = 30.0;

    static constexpr const char* EmbeddedVideoFormat = "hdEmbeddedFormat";
    static constexpr const char* HdBannerFormat = "hdBannerFormat";
    static constexpr const char* SdBannerFormat = "sdBannerFormat";
    static constexpr const char* HtmlInterstitialFormat = "htmlInterstitialFormat";
    static constexpr const char* HtmlInterstitialFormatLandscape = "htmlInterstitialFormatLandscape";
    static constexpr const char* VideoInterstitialFormat = "videoInterstitialFormat";
    static constexpr const char* VideoInterstitialFormatLandscape = "videoInterstitialFormatLandscape";
    static constexpr const char* HtmlRewardedFormat = "htmlRewardedFormat";
    static constexpr const char* HtmlRewardedFormatLandscape = "htmlRewardedFormatLandscape";
    static constexpr const char* VideoRewardedFormat = "videoRewardedFormat";
    static constexpr const char* VideoRewardedFormatLandscape = "videoRewardedFormatLandscape";
    static constexpr const char* GifInteractiveIconsFormat = "gifInteractiveIconFormat";
    static constexpr const char* BigInteractiveIconsFormat = "bigInteractiveIconsFormat";
    static constexpr const char* SmallInteractiveIconsFormat = "smallInteractiveIconsFormat";

    bool IsInitialized() const override { return isInitialized_; }
    void Initialize(ControllerLookup getAdController) override;
    void PrepareQueueByName(const std::string& queueName, bool cache) override;
    void Deinitialize() override;
    ::Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string promotedAppId, AdUnit adUnit,
                                                                               std::uint16_t fidelityType) override;
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(
        AdUnit adUnit, std::string queueName, ::Engine::CancellationToken cancellationToken,
        std::optional<double> timeoutSeconds) override;
    void AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) override;

    const std::string& AdvertisingId() const { return advertisingId; }
    const std::shared_ptr<MoreGamesWaterfallSource>& MoreGamesSource() const { return moreGamesWaterfallSource; }

    // "cross-promo-" + queue name + "-cached-response.json", in the persistent data folder.
    static std::string CacheFileName(const std::string& queueName);
    // The answer texts are process-wide; test hosts start each case without them.
    static void ForgetCachedResponsesForTests();

private:
    void ProcessConsentStatus(Privacy::ConsentStatus status);
    void OnConsentChanged(Privacy::ConsentType type);
    void FetchIdAndQuery();
    void QueryServiceForAds();
    std::set<std::string> TakePendingQueuesSnapshotAndClear();
    bool IsPending(const std::string& queueName);
    bool IsRequested(const std::string& queueName);
    bool AreAllAdUnitsDisabled() const;
    void RequestQueueWhenAllowed(const std::string& queueName, bool cache);
    std::optional<CrossPromoWaterfallQuery> GetQuery(const std::string& queueName) const;
    void ProcessQueueResponse(const std::string& queueName, const std::string& text);
    void ProcessResponse(const CrossPromoQueue& queue, AdUnit adUnit, const std::string& campaignId,
                         const std::string& queueName);
    std::optional<WaterfallEntry> ConvertToWaterfallEntry(const std::shared_ptr<QueueItem>& item, AdUnit adUnit,
                                                          const std::string& campaignId, const std::string& queueName);

    static ::Engine::Task<> AwaitIdAndQuery(std::shared_ptr<CrossPromoWaterfallSource> self);
    static ::Engine::Task<> QueryForAdUnitsQueue(std::shared_ptr<CrossPromoWaterfallSource> self,
                                                 CrossPromoWaterfallQuery query, bool cache);
    static ::Engine::Task<std::shared_ptr<SelectorData>> AwaitSelectorData(
        std::shared_ptr<CrossPromoWaterfallSource> self, AdUnit adUnit, std::string queueName,
        ::Engine::CancellationToken token, double timeoutSeconds);

    ControllerLookup GetAdController;
    std::shared_ptr<CrossPromoWaterfallSourceConfigNode> configNode;
    std::string advertisingId = CrossPromoWaterfallQuery::ZeroAdvertisingId;
    std::string idfv;
    std::string appId;
    Privacy::ConsentStatus lastConsentStatus = Privacy::ConsentStatus::Unknown;
    bool isFirstConsentCallback = true;
    std::shared_ptr<MoreGamesWaterfallSource> moreGamesWaterfallSource;
    std::map<std::string, std::shared_ptr<CrossPromoWaterfallResponse>> lastResponses;
    std::mutex requestedQueuesLock;
    std::set<std::string> requestedQueues;
    std::mutex pendingQueuesLock;
    std::set<std::string> pendingQueues;
    bool shouldDeferNonOfflineQueueRequests = true;
    bool isInitialized_ = false;
    std::weak_ptr<Privacy::IConsentService> consentService;
    std::optional<::Engine::EventToken> consentSubscription_;
};

// Adds the source, its configuration node and the more-games answer to the type registry.
void RegisterWaterfallSourceTypes(::Engine::TypeRegistry::Unit& unit);

}  // namespace Vantorin::CrossPromo::WaterfallSource
