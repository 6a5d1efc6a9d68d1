#pragma once

// The contracts every cross-promotion part speaks: a displayable house ad and its description, a
// unit's controller, the queue source, the tracking events and the impression targets. All of them
// are used on the main thread only.

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/crosspromo/AdUnit.h"
#include "sdk/crosspromo/SelectorData.h"
#include "sdk/crosspromo/WaterfallEntry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

class IAdInfo;
class IClickTarget;
class IAdUnitController;

// Turns an ad's raw tracking URLs into the ones sent: macros replaced, extra parameters appended.
class ITrackingEvents {
public:
    virtual ~ITrackingEvents() = default;
    virtual std::vector<std::string> ProcessUrls(const std::vector<std::string>& urls) = 0;
    virtual void AddParameter(const std::string& key, const std::optional<std::string>& value) = 0;
    virtual std::vector<std::string> Clicks() = 0;
    virtual std::vector<std::string> Impressions() = 0;
};

// The description of a displayed ad, read by click and impression targets, formats and providers.
class IAdInfo {
public:
    virtual ~IAdInfo() = default;
    virtual std::set<std::string>& AlreadyClickedSplit() = 0;
    virtual bool IsInstalled() const = 0;
    virtual void SetIsInstalled(bool value) = 0;
    virtual std::string WebUrl() const = 0;
    virtual std::string StoreUrl() const = 0;
    virtual std::vector<std::string> Clicks() = 0;
    virtual std::vector<std::string> Impressions() = 0;
    virtual bool AlreadyClicked() const = 0;
    virtual void SetAlreadyClicked(bool value) = 0;
    virtual std::shared_ptr<ITrackingEvents> TrackingEvents() const = 0;
    virtual std::string PlacementIdentifier() const = 0;
    virtual std::string AppStoreId() const = 0;
    virtual std::string SchemaUri() const = 0;
    virtual void SetSchemaUri(std::string value) = 0;
    virtual bool AlreadyImpressed() const = 0;
    virtual void SetAlreadyImpressed(bool value) = 0;
    virtual std::string PromotedAppId() const = 0;
    virtual std::string BundleId() const = 0;
    virtual std::string VendorBundleId() const = 0;
    virtual std::string UtmSource() const = 0;
    virtual std::string AppStoreProductPageId() const = 0;
    virtual std::string DirectClickLink() const = 0;
    virtual std::string Deeplink() const = 0;
};

// One displayable house ad, handed out by the service. A destroyed ad must not be shown again.
class IAd {
public:
    virtual ~IAd() = default;
    ::Engine::Event<> Shown;
    ::Engine::Event<> Hidden;
    ::Engine::Event<> ShowFailed;
    ::Engine::Event<> Clicked;

    virtual std::shared_ptr<IAdInfo> DisplayedAdInfo() const = 0;
    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;
    virtual void AddTrackingParam(const std::string& key, const std::string& value) = 0;
};

// An ad promoting several games at once; each promoted game is clicked and seen on its own.
class ISplitAd {
public:
    virtual ~ISplitAd() = default;
    virtual void Click(const std::string& appId, const std::vector<std::string>& clickEndpoints) = 0;
    virtual void Impress(const std::string& appId, const std::vector<std::string>& impressionEndpoints) = 0;
};

// A unit's controller: owns the unit's queues and makes its ads.
class IAdUnitController {
public:
    virtual ~IAdUnitController() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
    virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

class IFullscreenAdController {
public:
    virtual ~IFullscreenAdController() = default;
    virtual bool IsCurrentlyDisplayingFullscreenAd() const = 0;
};

class IMoreGamesController {
public:
    virtual ~IMoreGamesController() = default;
    virtual void SetMoreGamesData(const std::string& contentUrl,
                                  const std::map<std::string, std::shared_ptr<IAdInfo>>& adInfos) = 0;
    virtual void SetClickTarget(std::shared_ptr<IClickTarget> clickTarget) = 0;
};

// A store-attribution signature for the promoted game.
class IAdSignature {
public:
    virtual ~IAdSignature() = default;
    virtual std::string Signature() const = 0;
    virtual std::string Nonce() const = 0;
    virtual std::int64_t Timestamp() const = 0;
    virtual std::uint16_t CampaignId() const = 0;
    virtual std::string PromotedAppId() const = 0;
    virtual std::string PromotingAppId() const = 0;
};

// The queue source the service creates by type name.
class IWaterfallsSource {
public:
    using ControllerLookup = std::function<std::shared_ptr<IAdUnitController>(AdUnit)>;

    virtual ~IWaterfallsSource() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(ControllerLookup getAdController) = 0;
    virtual void PrepareQueueByName(const std::string& queueName, bool cache) = 0;
    virtual void Deinitialize() = 0;
    virtual ::Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string promotedAppId,
                                                                                       AdUnit adUnit,
                                                                                       std::uint16_t fidelityType) = 0;
    // Yields null when the queue carried no parameters for the unit.
    virtual ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(
        AdUnit adUnit, std::string queueName, ::Engine::CancellationToken cancellationToken,
        std::optional<double> timeoutSeconds) = 0;
};

class IMoreGamesWaterfallSource {
public:
    virtual ~IMoreGamesWaterfallSource() = default;
    virtual void AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) = 0;
};

// Fires an ad's impression-tracking URLs. The service asks the targets by descending priority and
// stops at the first that reports success.
class IImpressionTarget {
public:
    virtual ~IImpressionTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual ::Engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) = 0;
    virtual ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                   std::vector<std::string> impressionEndpoints) = 0;
    virtual ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                   std::vector<std::string> impressionEndpoints, bool processUrls) = 0;
};

// Carries out a click on a displayed ad in one way (fire the tracking, open a store, a link, the
// app). The service asks the targets by descending priority and stops at the first that succeeds.
class IClickTarget {
public:
    virtual ~IClickTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    // True when the click was handled.
    virtual ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) = 0;
    // A click on one promoted app of an ad that shows several; trackingEndpoints are that app's click
    // URLs, already processed.
    virtual ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                              std::vector<std::string> trackingEndpoints) = 0;
};

// What the installed-app filter is asked about: a promoted game's package name and numeric id.
class IAdFilterArgs {
public:
    virtual ~IAdFilterArgs() = default;
    virtual std::string BundleId() const = 0;
    virtual std::string NumericId() const = 0;
};

// Tells whether a promoted game is missing from the device, so that its ad may be shown.
class IAdFilter {
public:
    virtual ~IAdFilter() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual bool CanShowAd(const IAdFilterArgs& args) = 0;
    virtual std::string GetIosSchema(const IAdFilterArgs& args) = 0;
    virtual bool IsTargetAppNotInstalled(const IAdFilterArgs& args) = 0;
    // The game is to be treated as installed from now on.
    virtual void AddToFilter(const IAdFilterArgs& args) = 0;
};

}  // namespace Vantorin::CrossPromo
