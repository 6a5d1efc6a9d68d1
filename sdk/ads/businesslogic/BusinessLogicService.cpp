/*
 * Feeds two trackers from whatever sources Core can supply at start: ad impressions, the ad units'
 * show, fill and click events, remote configuration and conversion data. InitializeService builds
 * the trackers from the configuration node, then starts the remote fetch, takes the conversion
 * status as it stands, and subscribes. Ad events run through small handlers into the analytics
 * tracker, while impressions go straight to the impression tracker. Remote values pass through
 * SetConfiguration, which hands both trackers the same node and map. Subscriptions hold plain
 * pointers to this object and its trackers, so DeinitializeService has to undo them before either
 * goes away.
 */
#include "sdk/ads/businesslogic/BusinessLogicService.h"

#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/IAttributionService.h"

namespace Vantorin::BusinessLogic {

using namespace Advertisements;

namespace {

constexpr const char* ClassName = "BusinessLogicService";

void LogHandler(const char* handler) { Log::InfoFormat("{0} :: {1}", ClassName, handler); }

}  // namespace

// Removes no subscription itself: DeinitializeService has to run before the last reference goes,
// since the ads, remote configuration and attribution events still hold this address until then.
BusinessLogicService::~BusinessLogicService() = default;

void BusinessLogicService::TrackCustomAdImpression(const IAdImpressionInfo& adImpressionInfo) {
    // The tracker is null until InitializeService has run; an impression reported before that is
    // dropped, not queued.
    if (adImpressionTracking) adImpressionTracking->TrackAdImpression(adImpressionInfo);
}

// ---- start and stop ----

void BusinessLogicService::InitializeService() {
    // Without a configuration, or without this node in it, a default node takes over, so both
    // trackers and the later SetConfiguration passes can dereference configNode unchecked.
    const auto config = Core::Config();
    configNode = config ? config->GetDeserializedPropertyTree<Configuration::BusinessLogicConfigNode>(
                              Configuration::BusinessLogicConfigNode::ConfigKey)
                        : nullptr;
    if (!configNode) configNode = std::make_shared<Configuration::BusinessLogicConfigNode>();
    // Both trackers have to exist before the fetch below: a remote configuration service may
    // answer inside FetchRemoteConfig, and that answer runs SetConfiguration on them.
    adImpressionTracking = std::make_shared<AdImpressionTracking>(*configNode);
    analyticsTracking = std::make_shared<BasicAnalyticsTracking>(*configNode);
    firebaseRemoteConfigService = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    attributionService = Core::GetService<Attribution::IAttributionService>();
    // Holds a pointer to this service in a block of its own. Callbacks keep a weak reference to
    // the block, so resetting it cuts them off even while the service object lives on.
    callbackTarget_ = std::make_shared<BusinessLogicService*>(this);

    if (configNode->importFirebaseConfig && firebaseRemoteConfigService) {
        const std::weak_ptr<BusinessLogicService*> target = callbackTarget_;
        // Success and failure both end in a SetConfiguration pass; the difference is whether
        // remoteConfig is filled first. With importFirebaseConfig off neither runs, and the
        // trackers stay as their constructors left them.
        firebaseRemoteConfigService->FetchRemoteConfig(
            [target](const Firebase::RemoteConfigValues& map) {
                if (const auto service = target.lock()) (*service)->RemoteConfigFetched(map);
            },
            [target] {
                if (const auto service = target.lock()) (*service)->RemoteConfigFailed();
            });
        // Removing before adding keeps one subscription, so an update runs a single pass even if
        // this handler was already bound.
        firebaseRemoteConfigService->RemoteConfigUpdated().Remove(this, &BusinessLogicService::RemoteConfigUpdated);
        firebaseRemoteConfigService->RemoteConfigUpdated().Add(this, &BusinessLogicService::RemoteConfigUpdated);
    }

    if (attributionService) {
        // Conversion data may have arrived before this service started, and its event would not be
        // raised again for us. The status is therefore read once here, and the events bound below
        // cover later answers.
        switch (attributionService->ConversionDataStatus()) {
            case Attribution::ConversionStatus::Received:
                // A status of Received with no data reports neither success nor failure.
                if (const auto data = attributionService->ConversionData())
                    analyticsTracking->ConversionDataReceived(*data);
                break;
            case Attribution::ConversionStatus::Failed:
                analyticsTracking->ConversionDataFail("Error conversion status have status failed.");
                break;
            // Reached when no answer has come yet, among other states. It is reported as a failure
            // for now; a later ConversionDataReceived event still delivers the real data.
            default: analyticsTracking->ConversionDataFail("Unexpected conversion status encountered."); break;
        }
        attributionService->ConversionDataReceived().Add(analyticsTracking.get(),
                                                         &BasicAnalyticsTracking::ConversionDataReceived);
        attributionService->ConversionDataFailed().Add(analyticsTracking.get(),
                                                       &BasicAnalyticsTracking::ConversionDataFail);
    }

    BindAds();
}

void BusinessLogicService::DeinitializeService() {
    // Goes first, so a fetch answer arriving from here on finds its weak reference expired and
    // returns without touching the service.
    callbackTarget_.reset();
    if (firebaseRemoteConfigService)
        firebaseRemoteConfigService->RemoteConfigUpdated().Remove(this, &BusinessLogicService::RemoteConfigUpdated);
    // The trackers themselves were subscribed, so their addresses are needed to remove them. They
    // are not reset here and stay readable through the accessors after the stop.
    if (attributionService && analyticsTracking) {
        attributionService->ConversionDataReceived().Remove(analyticsTracking.get(),
                                                            &BasicAnalyticsTracking::ConversionDataReceived);
        attributionService->ConversionDataFailed().Remove(analyticsTracking.get(),
                                                          &BasicAnalyticsTracking::ConversionDataFail);
    }
    // Has to come before the resets below: it removes handlers through the cached ads service and
    // controllers, the same objects BindAds subscribed to.
    UnbindAds();
    firebaseRemoteConfigService.reset();
    attributionService.reset();
    adService.reset();
    interstitialController.reset();
    rewardedController.reset();
    bannerController.reset();
}

// ---- the ads ----

std::shared_ptr<IAdvertisementsService> BusinessLogicService::AdService() {
    // A failed lookup is not remembered, so the next call asks Core again. The three controller
    // getters work the same way on top of this one.
    if (!adService) adService = Core::GetService<IAdvertisementsService>();
    return adService;
}

std::shared_ptr<IInterstitialController> BusinessLogicService::InterstitialController() {
    if (!interstitialController)
        if (const auto service = AdService())
            interstitialController = AdvertisementsServiceExtensions::GetInterstitialController(*service);
    return interstitialController;
}

std::shared_ptr<IRewardedController> BusinessLogicService::RewardedController() {
    if (!rewardedController)
        if (const auto service = AdService())
            rewardedController = AdvertisementsServiceExtensions::GetRewardedController(*service);
    return rewardedController;
}

std::shared_ptr<IBannerController> BusinessLogicService::BannerController() {
    if (!bannerController)
        if (const auto service = AdService())
            bannerController = AdvertisementsServiceExtensions::GetBannerController(*service);
    return bannerController;
}

void BusinessLogicService::BindAds() {
    const auto service = AdService();
    if (!service) return;
    // Clicked of the two fullscreen units is left out here on purpose of the one-click rule: their
    // WillShow handlers add it for the length of a show.
    service->AdImpression().Add(adImpressionTracking.get(), &AdImpressionTracking::TrackAdImpression);
    if (const auto interstitial = InterstitialController()) {
        interstitial->WillShow().Add(this, &BusinessLogicService::InterstitialWillShow);
        interstitial->Finished().Add(this, &BusinessLogicService::InterstitialFinished);
    }
    if (const auto rewarded = RewardedController()) {
        rewarded->WillShow().Add(this, &BusinessLogicService::RewardedWillShow);
        rewarded->Ready().Add(this, &BusinessLogicService::RewardedReady);
        rewarded->Finished().Add(this, &BusinessLogicService::RewardedFinished);
    }
    if (const auto banner = BannerController()) banner->Clicked().Add(this, &BusinessLogicService::BannerClicked);
}

void BusinessLogicService::UnbindAds() {
    const auto service = AdService();
    if (!service) return;
    if (adImpressionTracking)
        service->AdImpression().Remove(adImpressionTracking.get(), &AdImpressionTracking::TrackAdImpression);
    if (const auto interstitial = InterstitialController()) {
        interstitial->WillShow().Remove(this, &BusinessLogicService::InterstitialWillShow);
        interstitial->Finished().Remove(this, &BusinessLogicService::InterstitialFinished);
        // A stop in the middle of a show leaves the click handler armed, so it is removed here
        // although BindAds did not add it.
        interstitial->Clicked().Remove(this, &BusinessLogicService::InterstitialClicked);
    }
    if (const auto rewarded = RewardedController()) {
        rewarded->WillShow().Remove(this, &BusinessLogicService::RewardedWillShow);
        rewarded->Ready().Remove(this, &BusinessLogicService::RewardedReady);
        rewarded->Finished().Remove(this, &BusinessLogicService::RewardedFinished);
        rewarded->Clicked().Remove(this, &BusinessLogicService::RewardedClicked);
    }
    if (const auto banner = BannerController()) banner->Clicked().Remove(this, &BusinessLogicService::BannerClicked);
}

// A fullscreen show counts one click: armed at WillShow, disarmed by the first click or by Finished.
void BusinessLogicService::InterstitialWillShow() {
    LogHandler("InterstitialWillShow");
    if (const auto interstitial = InterstitialController()) {
        // Two WillShow events without a Finished between them would otherwise add the handler
        // twice and count one click double.
        interstitial->Clicked().Remove(this, &BusinessLogicService::InterstitialClicked);
        interstitial->Clicked().Add(this, &BusinessLogicService::InterstitialClicked);
    }
}

void BusinessLogicService::InterstitialFinished(const IInterstitialAdResult& result) {
    LogHandler("InterstitialFinished");
    // Disarmed before the result is reported, so a click arriving after the show counts nothing.
    if (const auto interstitial = InterstitialController())
        interstitial->Clicked().Remove(this, &BusinessLogicService::InterstitialClicked);
    if (result.WasSuccess())
        analyticsTracking->TrackAdDisplay(InterstitialAdType, result.Placement());
    else
        analyticsTracking->TrackAdFail(InterstitialAdType, result.Placement());
}

void BusinessLogicService::InterstitialClicked() {
    const auto interstitial = InterstitialController();
    // Removes the handler while Clicked is being raised, which makes a second click in the same
    // show go uncounted.
    if (interstitial) interstitial->Clicked().Remove(this, &BusinessLogicService::InterstitialClicked);
    TrackClick("InterstitialClicked", interstitial);
}

void BusinessLogicService::RewardedWillShow() {
    LogHandler("RewardedWillShow");
    if (const auto rewarded = RewardedController()) {
        rewarded->Clicked().Remove(this, &BusinessLogicService::RewardedClicked);
        rewarded->Clicked().Add(this, &BusinessLogicService::RewardedClicked);
    }
}

// The rewarded unit alone has its fills tracked; BindAds subscribes to no Ready event of the other
// units.
void BusinessLogicService::RewardedReady() { analyticsTracking->TrackAdFill(RewardedAdType); }

void BusinessLogicService::RewardedFinished(const IRewardedAdResult& result) {
    LogHandler("RewardedFinished");
    if (const auto rewarded = RewardedController())
        rewarded->Clicked().Remove(this, &BusinessLogicService::RewardedClicked);
    if (result.WasSuccess())
        analyticsTracking->TrackAdDisplay(RewardedAdType, result.Placement());
    else
        analyticsTracking->TrackAdFail(RewardedAdType, result.Placement());
}

void BusinessLogicService::RewardedClicked() {
    const auto rewarded = RewardedController();
    if (rewarded) rewarded->Clicked().Remove(this, &BusinessLogicService::RewardedClicked);
    TrackClick("RewardedClicked", rewarded);
}

// Stays bound from BindAds to UnbindAds with no arming, so repeated banner clicks all count.
void BusinessLogicService::BannerClicked() { TrackClick("BannerClicked", BannerController()); }

template <class Controller>
void BusinessLogicService::TrackClick(const char* handler, const std::shared_ptr<Controller>& controller) {
    // With no controller or no provider the cast below yields null, and the click counts as a
    // mediation click, not a cross-promotion one.
    const auto provider = controller ? controller->CurrentProvider() : nullptr;
    analyticsTracking->TrackAdClick(dynamic_cast<const ICrossPromoProvider*>(provider.get()) != nullptr);
    Log::InfoFormat("{0} :: {1} :: Current Provider Type => {2}", ClassName, handler, ClassNameOf(provider.get()));
}

// ---- remote configuration ----

void BusinessLogicService::RemoteConfigFetched(const Firebase::RemoteConfigValues& map) {
    // Keeps a copy, because later passes read it after the callback's argument is gone. Its
    // presence also records that a fetch succeeded, which RemoteConfigUpdated checks.
    remoteConfig = std::make_shared<const Firebase::RemoteConfigValues>(map);
    SetConfiguration();
}

void BusinessLogicService::RemoteConfigFailed() { SetConfiguration(); }

// The fetched map is the service's live one, which updates change in place: once a fetch succeeded,
// the pass reads the values as they are now.
void BusinessLogicService::RemoteConfigUpdated(const Firebase::RemoteConfigValues&, const std::vector<std::string>&) {
    if (remoteConfig && firebaseRemoteConfigService)
        remoteConfig =
            std::make_shared<const Firebase::RemoteConfigValues>(firebaseRemoteConfigService->RemoteConfig());
    SetConfiguration();
}

void BusinessLogicService::SetConfiguration() {
    // remoteConfig is null until a fetch has succeeded, so both trackers must accept a null map.
    adImpressionTracking->SetConfiguration(*configNode, remoteConfig.get());
    analyticsTracking->SetConfiguration(*configNode, remoteConfig.get());
}

}  // namespace Vantorin::BusinessLogic
