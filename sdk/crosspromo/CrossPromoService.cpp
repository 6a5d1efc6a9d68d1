/*
 * Ties the cross-promotion parts together: it starts and stops the unit controllers, the queue
 * source, the installed-app filter and the click and impression targets, and routes callers to
 * them. Initialize() reads the configuration, builds the parts and, if configured, prepares the
 * queues, which in turn starts the periodic refresh. Ads are then handed out by the unit's
 * controller, while clicks and impressions walk a copy of the target list in priority order. The
 * service must be owned by a shared_ptr, because the lookup given to the source, the refresh loop
 * and the advertising-id request take references to it from itself.
 */
#include "sdk/crosspromo/CrossPromoService.h"

#include "platform/core/Waits.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/AndroidStore.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>

namespace Vantorin::CrossPromo {

namespace {

using Utility::ReflectionUtility;

// The units walked by the queue refresh and the fullscreen check. A new unit has to be added here,
// in the range of CheckAdUnit and in both controller switches; if it is left out here, its default
// queue is not refreshed and its fullscreen ad goes unnoticed.
constexpr AdUnit AllUnits[] = {AdUnit::EmbeddedSquare, AdUnit::Banner,    AdUnit::Interstitial,
                               AdUnit::Rewarded,       AdUnit::MoreGames, AdUnit::InteractiveIcon};

// An enum can carry any integer cast to it, so the number itself is tested: 5 passes, 6 and -1
// throw.
void CheckAdUnit(AdUnit adUnit) {
    const auto value = static_cast<std::int32_t>(adUnit);
    if (value < 0 || value > 5) throw ::Engine::ArgumentOutOfRangeException("adUnit", "The value is not an ad unit.");
}

// Every concrete registered class that implements I, made through its parameterless factory.
template <class I>
std::vector<std::shared_ptr<I>> CreateImplementations() {
    std::vector<std::shared_ptr<I>> made;
    const auto* base = ::Engine::TypeRegistry::Instance().Of<I>();
    // An interface unknown to the registry gives an empty list, and a type whose instance cannot
    // be made is left out, so callers never meet a null entry.
    if (!base) return made;
    for (const auto* type : ReflectionUtility::GetInheritingTypes(base))
        if (auto instance = ReflectionUtility::CreateInstance<I>(type)) made.push_back(std::move(instance));
    return made;
}

}  // namespace

CrossPromoService::CrossPromoService()
    : embeddedSquareController_(std::make_shared<EmbeddedSquareController>()),
      interstitialController(std::make_shared<InterstitialController>()),
      bannerController(std::make_shared<BannerController>()),
      rewardedController(std::make_shared<RewardedController>()),
      moreGamesController_(std::make_shared<MoreGamesController>()),
      interactiveIconsController_(std::make_shared<InteractiveIconsController>()),
      assetsDownloadManager_(std::make_shared<CrossPromo::AssetsDownloadManager>()) {
    // Done in the constructor so that it precedes StartUp(), which finds the filter, the source
    // and the targets through the type registry.
    RegisterCrossPromoTypes();
}

// ---- start and stop ----

void CrossPromoService::Initialize() {
    // A repeated call only warns; running StartUp() again would replace the source and the targets
    // while they are in use.
    if (isInitialized_) {
        Log::Warning(
            "Cannot initialize service of type 'Vantorin.CrossPromo.CrossPromoService'. It's already initialized.");
        return;
    }
    // A failed start leaves isInitialized_ false, so Initialize() can be called again.
    if (!StartUp()) return;
    isInitialized_ = true;
    if (configNode->prepareQueuesOnInit) {
        Log::Info("[CP] Initialized.");
        PrepareQueues();
    } else {
        Log::Info("[CP] Initialized without queues.");
    }
}

// Builds the parts in dependency order. Every return of false comes before the first Initialize()
// of a target, filter or controller, so a failed start leaves none of them running.
bool CrossPromoService::StartUp() {
    const auto config = Core::Config();
    configNode = config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey)
                        : nullptr;
    if (!configNode) {
        Log::ErrorFormat("Config {0} was null. This breaks {1} initialization.", "CrossPromoConfigNode",
                         "CrossPromoService");
        return false;
    }
    assetsDownloadManager_->SetMaximumActiveDownloads(configNode->maximumConcurrentDownloads);
    if (configNode->waterfallsSource.empty()) {
        Log::Error("Could not initialize Cross-Promotion service. The waterfall source is not set!");
        return false;
    }

    AdFilter = CreateAdFilter();
    // A missing filter is logged but does not stop the start: CanShowAd() then lets every ad
    // through. A missing source, below, is fatal.
    if (!AdFilter) Log::Error("Could not find IAdFilter type in cross promotion service.");

    WaterfallsSource = ReflectionUtility::CreateInstance<IWaterfallsSource>(configNode->waterfallsSource);
    if (!WaterfallsSource) {
        Log::Error(
            "Could not initialize Cross-Promotion service. The waterfall source instance type is not assignable to "
            "IWaterfallsSource!");
        return false;
    }

    impressionTargets_.clear();
    for (auto& target : CreateImpressionTargets()) {
        impressionTargets_.push_back(target);
        target->Initialize();
    }
    // Highest priority first, as the impression walk stops at the first success. The stable sort
    // keeps creation order among equals: priorities 10, 5, 10 become first, third, second.
    std::stable_sort(impressionTargets_.begin(), impressionTargets_.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });

    if (AdFilter) AdFilter->Initialize();

    clickTargets_.Clear();
    // The queue yields its smallest key first, so the priority is negated: 20 is stored as -20 and
    // comes ahead of 5, stored as -5.
    for (auto& target : CreateClickTargets()) clickTargets_.Enqueue(target, -target->Priority());
    if (clickTargets_.Empty())
        Log::ErrorFormat("The platform {0} does not have a proper implementation of IClickTarget!",
                         AndroidStore::PlatformName());
    for (const auto& target : clickTargets_.Ordered()) target->Initialize();

    embeddedSquareController_->Initialize();
    bannerController->Initialize();
    interstitialController->Initialize();
    rewardedController->Initialize();
    // More-games receives only the top click target, and receives it before its own Initialize().
    // This is why the click targets are built ahead of the controllers. With no targets it gets
    // null.
    moreGamesController_->SetClickTarget(clickTargets_.Empty() ? nullptr : clickTargets_.First());
    moreGamesController_->Initialize();
    interactiveIconsController_->Initialize();
    return true;
}

// Undoes StartUp() but keeps the controller objects, which the constructor made and the next
// Initialize() starts again.
void CrossPromoService::Deinitialize() {
    // Cleared first; a refresh loop that is still waiting sees this on waking and ends.
    isWaterfallRefreshLoopActive_ = false;
    // This stands ahead of the initialized check, so the source is told to stop even when the rest
    // of the service is already down.
    if (WaterfallsSource) WaterfallsSource->Deinitialize();
    if (!isInitialized_) return;
    for (const auto& target : impressionTargets_) target->Deinitialize();
    impressionTargets_.clear();
    for (const auto& target : clickTargets_.Ordered()) target->Deinitialize();
    clickTargets_.Clear();
    for (const auto& controller : ControllersInStartOrder()) controller->Deinitialize();
    if (AdFilter) AdFilter->Deinitialize();
    assetsDownloadManager_->StopAllDownloads();
    // From here on GetAdUnitConfiguration() returns null and default placements are empty.
    configNode.reset();
    // Without this reset PrepareQueues() would return at once after a restart and no queue would
    // be requested.
    areQueuesPrepared_ = false;
    isInitialized_ = false;
}

std::shared_ptr<IAdFilter> CrossPromoService::CreateAdFilter() {
    const auto* base = ::Engine::TypeRegistry::Instance().Of<IAdFilter>();
    const auto types = base ? ReflectionUtility::GetInheritingTypes(base) : std::vector<Utility::Type>();
    // Only the first registered filter type is used; further ones are ignored.
    return types.empty() ? nullptr : ReflectionUtility::CreateInstance<IAdFilter>(types.front());
}

std::vector<std::shared_ptr<IImpressionTarget>> CrossPromoService::CreateImpressionTargets() {
    return CreateImplementations<IImpressionTarget>();
}

std::vector<std::shared_ptr<IClickTarget>> CrossPromoService::CreateClickTargets() {
    return CreateImplementations<IClickTarget>();
}

// Swaps the pointer only: the old controller is not deinitialized and the new one is not
// initialized here. One put in place before Initialize() is started by StartUp() along with the
// others.
void CrossPromoService::ReplaceAdUnitController(AdUnit adUnit, std::shared_ptr<IAdUnitController> controller) {
    CheckAdUnit(adUnit);
    switch (adUnit) {
        case AdUnit::EmbeddedSquare: embeddedSquareController_ = std::move(controller); break;
        case AdUnit::Banner: bannerController = std::move(controller); break;
        case AdUnit::Interstitial: interstitialController = std::move(controller); break;
        case AdUnit::Rewarded: rewardedController = std::move(controller); break;
        case AdUnit::MoreGames: {
            auto moreGames = std::dynamic_pointer_cast<MoreGamesController>(controller);
            // This unit is stored as its concrete type, since StartUp() also calls
            // SetClickTarget() on it. A null argument fails the cast too and throws, whereas the
            // other units store what they are given.
            if (!moreGames) throw ::Engine::ArgumentException("The more-games unit takes a MoreGamesController.");
            moreGamesController_ = std::move(moreGames);
            break;
        }
        case AdUnit::InteractiveIcon: interactiveIconsController_ = std::move(controller); break;
    }
}

// The same order in which StartUp() initializes them; keep the two in step.
std::vector<std::shared_ptr<IAdUnitController>> CrossPromoService::ControllersInStartOrder() const {
    return {embeddedSquareController_, bannerController,     interstitialController,
            rewardedController,        moreGamesController_, interactiveIconsController_};
}

// ---- queues and their refresh ----

void CrossPromoService::PrepareQueues() {
    // Does nothing without a source, or once either the source or this service has recorded a
    // preparation, so repeated calls cost nothing.
    if (!WaterfallsSource || WaterfallsSource->IsInitialized() || areQueuesPrepared_) return;
    Log::Info("[CP] Queues preparation has been requested...");
    areQueuesPrepared_ = true;
    // The source keeps the lookup for its whole life; it must not keep the service alive.
    std::weak_ptr<CrossPromoService> weak = weak_from_this();
    WaterfallsSource->Initialize([weak](AdUnit adUnit) -> std::shared_ptr<IAdUnitController> {
        const auto self = weak.lock();
        return self ? self->GetAdUnitController(adUnit) : nullptr;
    });
    // Drops repeated names: a configured list of a, b, a requests a and b once each.
    std::set<std::string> requested;
    if (configNode)
        for (const auto& name : configNode->additionalQueues)
            if (requested.insert(name).second) WaterfallsSource->PrepareQueueByName(name, false);
    // The offline queue is the one requested with caching on, as it has to serve ads when there is
    // no network.
    WaterfallsSource->PrepareQueueByName(OfflineQueueName, true);
    // More-games support is an optional second interface of the source. A source without it still
    // works for the other units.
    if (auto moreGamesSource = std::dynamic_pointer_cast<IMoreGamesWaterfallSource>(WaterfallsSource))
        moreGamesSource->AttachMoreGamesController(moreGamesController_);
    else
        Log::Info("[CP] current waterfallSource does not support MoreGames.");
    StartWaterfallsRefreshLoop();
}

void CrossPromoService::StartWaterfallsRefreshLoop() {
    // One loop at a time; Deinitialize() clears the flag and so permits a new start.
    if (isWaterfallRefreshLoopActive_) return;
    // Hours to seconds: 6 hours give 21600. Zero, a negative value or a missing configuration
    // turns the loop off.
    const double delaySeconds =
        configNode ? static_cast<double>(configNode->waterfallsRefreshDelayHours) * 3600.0 : 0.0;
    if (delaySeconds <= 0) {
        Log::Info("[CP] Waterfall refresh loop is disabled.");
        return;
    }
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    if (!host) {
        Log::Warning("[CP] Waterfall refresh loop could not start. Host service is missing.");
        return;
    }
    // Set before the coroutine is started, because the loop tests the flag before its first wait
    // and would end at once if it were still false. The raised generation number marks this loop
    // as the current one.
    isWaterfallRefreshLoopActive_ = true;
    (void)host->StartCoroutine(WaterfallsRefreshLoop(weak_from_this(), delaySeconds, ++refreshLoopGeneration_));
}

::Engine::Routine CrossPromoService::WaterfallsRefreshLoop(std::weak_ptr<CrossPromoService> weak, double delaySeconds,
                                                           int generation) {
    // The flag alone cannot tell two loops apart. If the service stops and restarts while loop 1
    // is waiting, the flag is true again, but the generation is now 2, so loop 1 ends on waking
    // and only loop 2 goes on. The weak pointer is locked just for the test, so a waiting loop
    // does not keep the service alive.
    const auto stillRunning = [&weak, generation] {
        const auto self = weak.lock();
        return self && self->isWaterfallRefreshLoopActive_ && self->refreshLoopGeneration_ == generation;
    };
    while (stillRunning()) {
        // The wait comes first, as PrepareQueues() has just requested its queues.
        co_await ::Engine::Tasks::WaitRealSeconds(delaySeconds);
        // Tested again because the service may have been stopped or destroyed during the wait.
        // Nothing suspends between this test and the lock below, so that lock cannot yield null.
        if (!stillRunning()) break;
        weak.lock()->RefreshWaterfalls();
    }
}

// Requests the configured extra queues and then each unit's default placement, and the offline
// queue last.
void CrossPromoService::RefreshWaterfalls() {
    if (!areQueuesPrepared_ || !WaterfallsSource) return;
    std::vector<std::string> names;
    if (configNode) names = configNode->additionalQueues;
    for (const AdUnit unit : AllUnits) names.push_back(DefaultPlacementOf(unit));
    std::set<std::string> requested;
    for (const auto& name : names) {
        // The insert has to stay the last test, so that only names really requested are recorded.
        // With extras a, b and defaults b, c and an empty one, the requests are a, b, c. The
        // offline queue is skipped here because it is requested below with caching on.
        if (name.empty() || name == OfflineQueueName || !requested.insert(name).second) continue;
        WaterfallsSource->PrepareQueueByName(name, false);
    }
    WaterfallsSource->PrepareQueueByName(OfflineQueueName, true);
}

// Returns an empty string when the unit has no configuration; the callers here take that as no
// placement.
std::string CrossPromoService::DefaultPlacementOf(AdUnit adUnit) const {
    const auto configuration = GetAdUnitConfiguration(adUnit);
    return configuration ? configuration->defaultPlacementIdentifier : std::string();
}

// ---- availability and hand-out ----

bool CrossPromoService::IsAdAvailable(AdUnit adUnit) { return IsAdAvailable(adUnit, DefaultPlacementOf(adUnit)); }

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
    // Tested before the offline name is substituted, so an empty placement is unavailable even
    // when offline.
    if (placement.empty()) return false;
    const auto controller = GetAdUnitController(adUnit);
    return controller &&
           controller->IsAdAvailableForPlacement(NetworkHandler::Offline() ? std::string(OfflineQueueName) : placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
    const std::string placement = DefaultPlacementOf(adUnit);
    // A unit without a default placement yields null here, without its controller being asked.
    if (placement.empty()) return nullptr;
    return GetAd(adUnit, placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
    const auto controller = GetAdUnitController(adUnit);
    if (!controller) return nullptr;
    // Without a reachable network the requested placement is ignored and the ad comes from the
    // offline queue.
    return controller->GetAdForPlacement(NetworkHandler::IsNetworkNotReachable() ? std::string(OfflineQueueName)
                                                                                 : placement);
}

bool CrossPromoService::IsFullscreenAdCurrentlyDisplayed() const {
    for (const AdUnit unit : AllUnits) {
        // A cast across to an unrelated interface: it yields null for a controller that does not
        // show fullscreen ads, and for a null controller. The raw pointer stays valid after the
        // temporary shared_ptr is gone because the service's own member still holds the
        // controller.
        const auto* fullscreen = dynamic_cast<const IFullscreenAdController*>(GetAdUnitController(unit).get());
        if (fullscreen && fullscreen->IsCurrentlyDisplayingFullscreenAd()) return true;
    }
    return false;
}

bool CrossPromoService::IsAppOffline() const { return NetworkHandler::Offline(); }

// Compares exact types, so a class derived from one of these is not recognised and throws.
AdUnit CrossPromoService::ConvertTypeToAdUnit(const std::type_info& type) {
    if (type == typeid(Banner)) return AdUnit::Banner;
    if (type == typeid(EmbeddedSquare)) return AdUnit::EmbeddedSquare;
    if (type == typeid(Interstitial)) return AdUnit::Interstitial;
    if (type == typeid(Rewarded)) return AdUnit::Rewarded;
    if (type == typeid(MoreGames)) return AdUnit::MoreGames;
    if (type == typeid(InteractiveIcon)) return AdUnit::InteractiveIcon;
    throw ::Engine::ArgumentException("Unsupported ad type: " + ::Engine::TypeRegistry::Instance().NameOf(type));
}

std::shared_ptr<IAdUnitController> CrossPromoService::GetAdUnitController(AdUnit adUnit) const {
    CheckAdUnit(adUnit);
    switch (adUnit) {
        case AdUnit::EmbeddedSquare: return embeddedSquareController_;
        case AdUnit::Banner: return bannerController;
        case AdUnit::Interstitial: return interstitialController;
        case AdUnit::Rewarded: return rewardedController;
        case AdUnit::MoreGames: return moreGamesController_;
        case AdUnit::InteractiveIcon: return interactiveIconsController_;
    }
    // Reached by no valid unit, since CheckAdUnit() has thrown for numbers out of range; it
    // completes the function for the compiler.
    return nullptr;
}

// Null before a successful configuration load and after Deinitialize(), but an invalid unit throws
// instead.
std::shared_ptr<AdUnitConfiguration> CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) const {
    CheckAdUnit(adUnit);
    return configNode ? configNode->GetAdUnitConfiguration(adUnit) : nullptr;
}

// ---- the installed-app test ----

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
    // Without a filter every game counts as not installed.
    return !AdFilter || AdFilter->IsTargetAppNotInstalled(args);
}

bool CrossPromoService::CanShowAd(const AdData& adData) {
    // An ad with this flag is shown without asking the filter, even if its game is installed.
    if (adData.ignoreWhitelist) return true;
    return CanShowAd(AdFilterArgs(adData.internalIdentifier, adData.internalIdentifier, {}, {}, adData.name));
}

// ---- clicks ----

::Engine::Task<bool> CrossPromoService::ExecuteClickAsync(AdUnit adUnit, std::shared_ptr<IAdInfo> info) {
    // Ordered() is handed over by value, so the coroutine has its own list and a Deinitialize()
    // during a click does not disturb the walk.
    return ClickThroughTargets(clickTargets_.Ordered(), adUnit, std::move(info));
}

::Engine::Task<bool> CrossPromoService::ExecuteClickAsync(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo,
                                                          std::string appId, std::vector<std::string> eventEndpoints) {
    return SplitClickThroughTargets(clickTargets_.Ordered(), adUnit, std::move(adInfo), std::move(appId),
                                    std::move(eventEndpoints));
}

::Engine::Task<bool> CrossPromoService::ClickThroughTargets(std::vector<std::shared_ptr<IClickTarget>> targets,
                                                            AdUnit adUnit, std::shared_ptr<IAdInfo> info) {
    // A target that throws counts as one that declined: the error is logged and the next target is
    // asked. If the first throws, the second returns false and the third returns true, the result
    // is true with one warning. An empty list gives false.
    for (const auto& target : targets) {
        std::exception_ptr error;
        try {
            if (co_await target->ExecuteClick(adUnit, info)) co_return true;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) Log::WarningFormat("[CP] Click aborted with error: {0}", ::Engine::MessageOf(error));
    }
    co_return false;
}

::Engine::Task<bool> CrossPromoService::SplitClickThroughTargets(std::vector<std::shared_ptr<IClickTarget>> targets,
                                                                 AdUnit adUnit, std::shared_ptr<IAdInfo> info,
                                                                 std::string appId,
                                                                 std::vector<std::string> endpoints) {
    for (const auto& target : targets) {
        std::exception_ptr error;
        try {
            const auto tracking = info ? info->TrackingEvents() : nullptr;
            // Processed afresh from the untouched endpoints for each target, because the result is
            // moved into the call. It sits inside the try, so a failure in processing also passes
            // to the next target. Without tracking events the URLs go out as given.
            std::vector<std::string> processed = tracking ? tracking->ProcessUrls(endpoints) : endpoints;
            if (co_await target->ExecuteClick(adUnit, info, appId, std::move(processed))) co_return true;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) Log::WarningFormat("[CP] Click aborted with error: {0}", ::Engine::MessageOf(error));
    }
    co_return false;
}

// ---- impressions ----

void CrossPromoService::ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> info, bool doAdvanceQueue) {
    // The lookup throws for an invalid unit; catching it here turns that into a warning, so
    // reporting an impression does not fail the caller.
    std::shared_ptr<IAdUnitController> controller;
    try {
        controller = GetAdUnitController(adUnit);
    } catch (const std::exception& error) {
        Log::WarningFormat("[cp] Error when processing impression: {0}.", std::string(error.what()));
        return;
    }
    // Forget() lets the call return without waiting for the targets. The target list is copied
    // into the task, so clearing the member later does not affect it.
    ImpressThroughTargets(impressionTargets_, std::move(controller), adUnit, std::move(info), doAdvanceQueue).Forget();
}

void CrossPromoService::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                          std::vector<std::string> impressionEndpoints) {
    // This shorter form has the targets process the URLs; pass false to the longer one for URLs
    // that are already processed.
    ExecuteImpression(std::move(adInfo), std::move(impressionEndpoints), true);
}

void CrossPromoService::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo, std::vector<std::string> impressionEndpoints,
                                          bool processUrls) {
    ImpressEndpointsThroughTargets(impressionTargets_, std::move(adInfo), std::move(impressionEndpoints), processUrls)
        .Forget();
}

::Engine::Task<> CrossPromoService::ImpressThroughTargets(std::vector<std::shared_ptr<IImpressionTarget>> targets,
                                                          std::shared_ptr<IAdUnitController> controller, AdUnit adUnit,
                                                          std::shared_ptr<IAdInfo> info, bool doAdvanceQueue) {
    std::exception_ptr error;
    try {
        // The queue moves on before any target is asked, so it advances whether or not an
        // impression is reported. If advancing throws, no target is asked.
        if (doAdvanceQueue && controller) controller->AdvanceQueue(info ? info->PlacementIdentifier() : std::string());
        // Unlike the click walk, one try surrounds the whole loop: a target that throws ends the
        // round, and the later ones are not asked.
        for (const auto& target : targets)
            if (co_await target->ExecuteImpression(adUnit, info)) break;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) Log::WarningFormat("[cp] Error when processing impression: {0}.", ::Engine::MessageOf(error));
}

::Engine::Task<> CrossPromoService::ImpressEndpointsThroughTargets(
    std::vector<std::shared_ptr<IImpressionTarget>> targets, std::shared_ptr<IAdInfo> info,
    std::vector<std::string> endpoints, bool processUrls) {
    std::exception_ptr error;
    try {
        // Each target receives its own copy of the endpoints, so one that declines leaves the full
        // list for the next. No queue is advanced on this path.
        for (const auto& target : targets)
            if (co_await target->ExecuteImpression(info, endpoints, processUrls)) break;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) Log::WarningFormat("[CP] Error when processing impression: {0}.", ::Engine::MessageOf(error));
}

// ---- advertising id and selector data ----

::Engine::Task<std::string> CrossPromoService::GetAdvertisingId() { return AwaitAdvertisingId(shared_from_this()); }

::Engine::Task<std::string> CrossPromoService::AwaitAdvertisingId(std::shared_ptr<CrossPromoService> self) {
    // The self argument keeps the service alive across the wait, since the cached id is read and
    // written after it.
    const auto service = Core::GetService<AdvertisingId::IAdvertisingIdService>();
    if (!service) {
        Log::Info("[CP] Advertisement service was not available.");
        co_return self->CachedAdvertisingId;
    }
    const AdvertisingId::AdvertisingIdInfo answer = co_await service->GetAdvertisingIdInfoAsync();
    // Only a supported, error-free and non-empty answer replaces the cached id; otherwise the
    // caller gets the last good one.
    if (answer.IsSupported && answer.ErrorMessage.empty() && !answer.Id.empty()) self->CachedAdvertisingId = answer.Id;
    co_return self->CachedAdvertisingId;
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::GetPatternSelectorDataAsync(
    AdUnit adUnit, ::Engine::CancellationToken cancellationToken, std::optional<double> timeoutSeconds) {
    return GetPatternSelectorDataAsync(adUnit, DefaultPlacementOf(adUnit), std::move(cancellationToken),
                                       timeoutSeconds);
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::GetPatternSelectorDataAsync(
    AdUnit adUnit, std::string queueName, ::Engine::CancellationToken cancellationToken,
    std::optional<double> timeoutSeconds) {
    // The source is passed as a shared_ptr, so the request keeps it alive even if a restart puts
    // another source in its place.
    return AwaitSelectorData(WaterfallsSource, adUnit, std::move(queueName), std::move(cancellationToken),
                             timeoutSeconds);
}

::Engine::Task<std::shared_ptr<SelectorData>> CrossPromoService::AwaitSelectorData(
    std::shared_ptr<IWaterfallsSource> source, AdUnit adUnit, std::string queueName, ::Engine::CancellationToken token,
    std::optional<double> timeoutSeconds) {
    // The source is null until StartUp() has created one, so a request before that logs an error
    // and yields null.
    if (!source) {
        Log::Error("[CP] Waterfall source is not initialized.");
        co_return nullptr;
    }
    // The token is moved, but queueName is kept, as the warning below still needs it. A null
    // result is passed on, so callers have to test for it.
    auto data = co_await source->GetPatternSelectorDataAsync(adUnit, queueName, std::move(token), timeoutSeconds);
    if (!data)
        Log::WarningFormat("[CP] Waterfall source returned null selector data for ad unit {0} and queue {1}.",
                           ToString(adUnit), queueName);
    co_return data;
}

}  // namespace Vantorin::CrossPromo
