/*
 * Describes the cross-promotion types to the runtime type registry, so that they can be found by
 * name and their fields reached without compile-time knowledge of them. RegisterCrossPromoTypes is
 * the one entry point: it registers the foundation types, then an interface assembly with the
 * contracts and shared data, then the main assembly with wire types, configuration and concrete
 * services. Each entry ties a full type name to a C++ type, and each field name to a member
 * pointer. Attributes attached along the way carry JSON keys, service dependencies and a factory.
 */
#include "sdk/crosspromo/CrossPromoTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/crosspromo/AdFilterAndroid.h"
#include "sdk/crosspromo/ClickTargetAndroid.h"
#include "sdk/crosspromo/ClickTargetWeb.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTesterGUIFoldout.h"
#include "sdk/crosspromo/CrossPromoWaterfallQuery.h"
#include "sdk/crosspromo/CrossPromoWaterfallResponse.h"
#include "sdk/crosspromo/CrossPromoWaterfallSource.h"
#include "sdk/crosspromo/DefaultImpressionTarget.h"
#include "sdk/crosspromo/EngineWebRequestImpressionTarget.h"
#include "sdk/crosspromo/SignRequest.h"
#include "sdk/crosspromo/TrackingEvents.h"
#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin::CrossPromo {

namespace {

using ::Engine::TypeRegistry;
using As = ::Vantorin::SerializeToJsonAsAttribute;

// Fills the interface assembly: the contracts and the plain data that goes with them. Each name
// string is written by hand next to its member pointer and the compiler doesn't compare the two,
// so a renamed member needs its string checked as well.
void RegisterInterfaceTypes(TypeRegistry::Unit& unit) {
    // Each text is paired with its enumerator explicitly, so the order of these calls need not
    // follow the numeric values. These names are not the tester panel's labels: MoreGames is
    // "MoreGames" here and "More Games" there.
    unit.Enum<AdUnit>("Vantorin.CrossPromo.AdUnit")
        .Value("EmbeddedSquare", AdUnit::EmbeddedSquare)
        .Value("Banner", AdUnit::Banner)
        .Value("Interstitial", AdUnit::Interstitial)
        .Value("Rewarded", AdUnit::Rewarded)
        .Value("MoreGames", AdUnit::MoreGames)
        .Value("InteractiveIcon", AdUnit::InteractiveIcon);
    // Interfaces are registered by name alone, with no fields. The last six, from IAdSignature on,
    // are named again by the Implements calls of the main assembly, so removing one here means
    // looking at its implementers there.
    unit.Interface<IAd>("Vantorin.CrossPromo.IAd");
    unit.Interface<ISplitAd>("Vantorin.CrossPromo.ISplitAd");
    unit.Interface<IAdInfo>("Vantorin.CrossPromo.IAdInfo");
    unit.Interface<IAdUnitController>("Vantorin.CrossPromo.IAdUnitController");
    unit.Interface<IFullscreenAdController>("Vantorin.CrossPromo.IFullscreenAdController");
    unit.Interface<IMoreGamesController>("Vantorin.CrossPromo.IMoreGamesController");
    unit.Interface<IWaterfallsSource>("Vantorin.CrossPromo.IWaterfallsSource");
    unit.Interface<IMoreGamesWaterfallSource>("Vantorin.CrossPromo.IMoreGamesWaterfallSource");
    unit.Interface<IAdSignature>("Vantorin.CrossPromo.IAdSignature");
    unit.Interface<ITrackingEvents>("Vantorin.CrossPromo.ITrackingEvents");
    unit.Interface<IImpressionTarget>("Vantorin.CrossPromo.IImpressionTarget");
    unit.Interface<IClickTarget>("Vantorin.CrossPromo.IClickTarget");
    unit.Interface<IAdFilterArgs>("Vantorin.CrossPromo.IAdFilterArgs");
    unit.Interface<IAdFilter>("Vantorin.CrossPromo.IAdFilter");

    // The same six fields appear again in QueueAsset, which adds a url. The two are registered
    // independently, so a field added to one doesn't show up in the other.
    unit.Class<AssetInfo>("Vantorin.CrossPromo.AssetInfo")
        .Field("adUnitFormat", &AssetInfo::adUnitFormat)
        .Field("assetId", &AssetInfo::assetId)
        .Field("originalName", &AssetInfo::originalName)
        .Field("size", &AssetInfo::size)
        .Field("isSplitScreen", &AssetInfo::isSplitScreen)
        .Field("isMoreGames", &AssetInfo::isMoreGames);
    unit.Class<CrossPromoAnalyticsItem>("Vantorin.CrossPromo.CrossPromoAnalyticsItem")
        .Field("uri", &CrossPromoAnalyticsItem::uri)
        .Field("method", &CrossPromoAnalyticsItem::method)
        .Field("openInForeground", &CrossPromoAnalyticsItem::openInForeground);
    // Click and impression items are held apart under separate fields; what one such item consists
    // of is given by CrossPromoAnalyticsItem above.
    unit.Class<CrossPromoAnalytics>("Vantorin.CrossPromo.CrossPromoAnalytics")
        .Field("onClick", &CrossPromoAnalytics::onClick)
        .Field("onImpression", &CrossPromoAnalytics::onImpression);
    // The three target kinds are registered without a common base, so the fields they share, url
    // and ignoreWhitelist, are listed again for each. A new shared field has to be added three
    // times.
    unit.Class<CrossPromoAppStoreClickTarget>("Vantorin.CrossPromo.CrossPromoAppStoreClickTarget")
        .Field("url", &CrossPromoAppStoreClickTarget::url)
        .Field("useDefaultPage", &CrossPromoAppStoreClickTarget::useDefaultPage)
        .Field("appleId", &CrossPromoAppStoreClickTarget::appleId)
        .Field("productPageId", &CrossPromoAppStoreClickTarget::productPageId)
        .Field("ignoreWhitelist", &CrossPromoAppStoreClickTarget::ignoreWhitelist);
    unit.Class<CrossPromoWebTarget>("Vantorin.CrossPromo.CrossPromoWebTarget")
        .Field("url", &CrossPromoWebTarget::url)
        .Field("ignoreWhitelist", &CrossPromoWebTarget::ignoreWhitelist);
    // Has url, useDefaultPage and ignoreWhitelist in common with the App Store target, but
    // identifies the app by bundleId where that one has appleId and productPageId.
    unit.Class<CrossPromoAndroidTarget>("Vantorin.CrossPromo.CrossPromoAndroidTarget")
        .Field("url", &CrossPromoAndroidTarget::url)
        .Field("useDefaultPage", &CrossPromoAndroidTarget::useDefaultPage)
        .Field("bundleId", &CrossPromoAndroidTarget::bundleId)
        .Field("utmSource", &CrossPromoAndroidTarget::utmSource)
        .Field("ignoreWhitelist", &CrossPromoAndroidTarget::ignoreWhitelist);
    // One field for each destination, side by side. Nothing in the registration says that just one
    // may be set, so code that reads this type has to choose among those present.
    unit.Class<CrossPromoClickTarget>("Vantorin.CrossPromo.CrossPromoClickTarget")
        .Field("appStore", &CrossPromoClickTarget::appStore)
        .Field("web", &CrossPromoClickTarget::web)
        .Field("googlePlay", &CrossPromoClickTarget::googlePlay)
        .Field("amazonStore", &CrossPromoClickTarget::amazonStore)
        .Field("samsungStore", &CrossPromoClickTarget::samsungStore);
    unit.Class<SelectorData>("Vantorin.CrossPromo.SelectorData")
        .Field("adUnit", &SelectorData::adUnit)
        .Field("defaultPattern", &SelectorData::defaultPattern)
        .Field("ecpmOn", &SelectorData::ecpmOn)
        .Field("ecpmThreshold", &SelectorData::ecpmThreshold)
        .Field("timeoutMs", &SelectorData::timeoutMs)
        .Field("persistData", &SelectorData::persistData)
        .Field("useOpenRtbInNoFill", &SelectorData::useOpenRtbInNoFill)
        .Field("openRtbBidFloor", &SelectorData::openRtbBidFloor);
}

// Fills in the types exchanged with servers. Where a field carries As, that text is its JSON key;
// the waterfall query and response types give no such key, while the signing and event types give
// one for every field they list.
void RegisterWireTypes(TypeRegistry::Unit& unit) {
    using namespace WaterfallSource;
    unit.Class<CrossPromoScreenResolution>("Vantorin.CrossPromo.WaterfallSource.CrossPromoScreenResolution")
        .Field("width", &CrossPromoScreenResolution::width)
        .Field("height", &CrossPromoScreenResolution::height);
    // A new query parameter needs an entry here as well as a member in the struct, because a
    // member that isn't listed is unknown to the registry.
    unit.Class<CrossPromoWaterfallQuery>("Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallQuery")
        .Field("productId", &CrossPromoWaterfallQuery::productId)
        .Field("queueName", &CrossPromoWaterfallQuery::queueName)
        .Field("idfa", &CrossPromoWaterfallQuery::idfa)
        .Field("idfv", &CrossPromoWaterfallQuery::idfv)
        .Field("gaid", &CrossPromoWaterfallQuery::gaid)
        .Field("userCountry", &CrossPromoWaterfallQuery::userCountry)
        .Field("userRegion", &CrossPromoWaterfallQuery::userRegion)
        .Field("resolution", &CrossPromoWaterfallQuery::resolution)
        .Field("osType", &CrossPromoWaterfallQuery::osType)
        .Field("osVersion", &CrossPromoWaterfallQuery::osVersion)
        .Field("deviceMemory", &CrossPromoWaterfallQuery::deviceMemory)
        .Field("userAgent", &CrossPromoWaterfallQuery::userAgent)
        .Field("supportedClickTargets", &CrossPromoWaterfallQuery::supportedClickTargets)
        .Field("adUnits", &CrossPromoWaterfallQuery::adUnits)
        .Field("deviceModel", &CrossPromoWaterfallQuery::deviceModel);
    unit.Class<QueueAsset>("Vantorin.CrossPromo.WaterfallSource.QueueAsset")
        .Field("url", &QueueAsset::url)
        .Field("adUnitFormat", &QueueAsset::adUnitFormat)
        .Field("assetId", &QueueAsset::assetId)
        .Field("originalName", &QueueAsset::originalName)
        .Field("size", &QueueAsset::size)
        .Field("isSplitScreen", &QueueAsset::isSplitScreen)
        .Field("isMoreGames", &QueueAsset::isMoreGames);
    // clickTargets and clickTarget are two separate members whose names differ by one letter. Keep
    // each string with its own pointer when editing, since swapping the strings would still
    // compile.
    unit.Class<QueueItem>("Vantorin.CrossPromo.WaterfallSource.QueueItem")
        .Field("productName", &QueueItem::productName)
        .Field("productId", &QueueItem::productId)
        .Field("assets", &QueueItem::assets)
        .Field("clickTargets", &QueueItem::clickTargets)
        .Field("analytics", &QueueItem::analytics)
        .Field("creativeId", &QueueItem::creativeId)
        .Field("creativeName", &QueueItem::creativeName)
        .Field("deeplink", &QueueItem::deeplink)
        .Field("clickTarget", &QueueItem::clickTarget);
    // The nesting of a response starts here: a response has queues, a queue has its ad unit, items
    // and selector data, and an item in turn has assets, click targets and analytics.
    unit.Class<CrossPromoQueue>("Vantorin.CrossPromo.WaterfallSource.CrossPromoQueue")
        .Field("adUnit", &CrossPromoQueue::adUnit)
        .Field("queue", &CrossPromoQueue::queue)
        .Field("selectorData", &CrossPromoQueue::selectorData);
    unit.Class<CrossPromoWaterfallResponse>("Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallResponse")
        .Field("productId", &CrossPromoWaterfallResponse::productId)
        .Field("productName", &CrossPromoWaterfallResponse::productName)
        .Field("waterfallId", &CrossPromoWaterfallResponse::waterfallId)
        .Field("queueName", &CrossPromoWaterfallResponse::queueName)
        .Field("queues", &CrossPromoWaterfallResponse::queues);
    // The explicit keys turn the camel-case member names into snake case, for example fidelityType
    // into "fidelity_type". Renaming a C++ member leaves the key as it is, whereas changing the
    // key changes the JSON.
    unit.Class<SignRequest>("Vantorin.CrossPromo.WaterfallSource.SignRequest")
        .Field("promotedAppId", &SignRequest::promotedAppId, As("promoted_app_id"))
        .Field("sourceAppId", &SignRequest::sourceAppId, As("source_app_id"))
        .Field("adUnit", &SignRequest::adUnit, As("ad_unit"))
        .Field("apiVersion", &SignRequest::apiVersion, As("api_version"))
        .Field("fidelityType", &SignRequest::fidelityType, As("fidelity_type"));
    // The keys here don't mirror those of SignRequest: promotedAppId is "promoted_app_id" when
    // sent but "promoted_app" when received, and sourceAppId goes from "source_app_id" to
    // "source_app". adNetworkSourceIdentifier keeps its camel case, unlike the other keys of the
    // response. Making them uniform would break the match with the server's JSON.
    unit.Class<SignResponse>("Vantorin.CrossPromo.WaterfallSource.SignResponse")
        .Implements<IAdSignature>()
        .Field("promotedAppId", &SignResponse::promotedAppId, As("promoted_app"))
        .Field("sourceAppId", &SignResponse::sourceAppId, As("source_app"))
        .Field("nonce", &SignResponse::nonce, As("nonce"))
        .Field("signature", &SignResponse::signature, As("signature"))
        .Field("campaignId", &SignResponse::campaignId, As("campaign_id"))
        .Field("timestamp", &SignResponse::timestamp, As("timestamp"))
        .Field("adNetworkSourceIdentifier", &SignResponse::adNetworkSourceIdentifier, As("adNetworkSourceIdentifier"));
    // Holds the identifiers common to event payloads. It is registered as a class of its own so
    // that EventPayload can name it as its base and need not list these three again.
    unit.Class<PayloadBase>("Vantorin.CrossPromo.WaterfallSource.PayloadBase")
        .Field("idfa", &PayloadBase::idfa, As("tracking_idfa"))
        .Field("idfv", &PayloadBase::idfv, As("tracking_idfv"))
        .Field("appId", &PayloadBase::appId, As("app_id"));
    // Several keys differ from the member name in more than case: adUnitType is written as
    // "placement_name", clickTrackingUrl as "url" and assetUrl as "asset". Go by the key, not the
    // member, when comparing with a captured payload.
    unit.Class<EventPayload>("Vantorin.CrossPromo.WaterfallSource.EventPayload")
        .Base<PayloadBase>()
        .Field("eventType", &EventPayload::eventType, As("event_type"))
        .Field("adUnitType", &EventPayload::adUnitType, As("placement_name"))
        .Field("promotedAppName", &EventPayload::promotedAppName, As("promoted_app_name"))
        .Field("promotedAppId", &EventPayload::promotedAppId, As("promoted_app_id"))
        .Field("promotedAppType", &EventPayload::promotedAppType, As("promoted_app_type"))
        .Field("clickTrackingUrl", &EventPayload::clickTrackingUrl, As("url"))
        .Field("assetUrl", &EventPayload::assetUrl, As("asset"));
}

// Fills in the settings types, from the enums up through the per-unit configurations to the node
// that gathers them.
void RegisterConfigurationTypes(TypeRegistry::Unit& unit) {
    unit.Enum<EditorEventBehaviour>("Vantorin.CrossPromo.EditorEventBehaviour")
        .Value("SendSuccessEvents", EditorEventBehaviour::SendSuccessEvents)
        .Value("SendFailedEvents", EditorEventBehaviour::SendFailedEvents)
        .Value("DoNotSendEvents", EditorEventBehaviour::DoNotSendEvents);
    unit.Enum<EmbeddedSquareBehaviourOnClick>("Vantorin.CrossPromo.EmbeddedSquareBehaviourOnClick")
        .Value("DoNothing", EmbeddedSquareBehaviourOnClick::DoNothing)
        .Value("ShowNextVideo", EmbeddedSquareBehaviourOnClick::ShowNextVideo)
        .Value("Hide", EmbeddedSquareBehaviourOnClick::Hide);
    // The common part of the per-unit settings. The attribute on defaultPlacementIdentifier keeps
    // it out of the inspector; the field is still registered and so remains reachable through the
    // registry.
    unit.Class<AdUnitConfiguration>("Vantorin.CrossPromo.AdUnitConfiguration")
        .Field("defaultPlacementIdentifier", &AdUnitConfiguration::defaultPlacementIdentifier,
               ::Engine::InspectorHiddenAttribute())
        .Field("adsDownloadedInAdvance", &AdUnitConfiguration::adsDownloadedInAdvance);
    // This and the next four configurations add no fields of their own. They are still separate
    // types, so each ad unit has a distinct registered name and can gain settings without touching
    // the others.
    unit.Class<BannerAdUnitConfiguration>("Vantorin.CrossPromo.BannerAdUnitConfiguration").Base<AdUnitConfiguration>();
    unit.Class<InterstitialConfiguration>("Vantorin.CrossPromo.InterstitialConfiguration").Base<AdUnitConfiguration>();
    unit.Class<RewardedConfiguration>("Vantorin.CrossPromo.RewardedConfiguration").Base<AdUnitConfiguration>();
    unit.Class<MoreGamesConfiguration>("Vantorin.CrossPromo.MoreGamesConfiguration").Base<AdUnitConfiguration>();
    unit.Class<InteractiveIconsConfiguration>("Vantorin.CrossPromo.InteractiveIconsConfiguration")
        .Base<AdUnitConfiguration>();
    // The one unit configuration here with extra fields: what a click does, as one of the values
    // of EmbeddedSquareBehaviourOnClick, and the delay before the next video.
    unit.Class<EmbeddedSquareAdUnitConfiguration>("Vantorin.CrossPromo.EmbeddedSquareAdUnitConfiguration")
        .Base<AdUnitConfiguration>()
        .Field("behaviourOnClick", &EmbeddedSquareAdUnitConfiguration::behaviourOnClick)
        .Field("nextVideoDelay", &EmbeddedSquareAdUnitConfiguration::nextVideoDelay);
    // The root of the cross-promotion settings, with one configuration field for each of the six
    // ad units. The tester panel reads additionalQueues from this node to extend its list of
    // placements. Its base, ConfigNode, isn't registered by this function.
    unit.Class<CrossPromoConfigNode>("Vantorin.CrossPromo.CrossPromoConfigNode")
        .Base<ConfigNode>()
        .Field("waterfallsSource", &CrossPromoConfigNode::waterfallsSource)
        .Field("prepareQueuesOnInit", &CrossPromoConfigNode::prepareQueuesOnInit)
        .Field("waterfallsRefreshDelayHours", &CrossPromoConfigNode::waterfallsRefreshDelayHours)
        .Field("embeddedSquareConfiguration", &CrossPromoConfigNode::embeddedSquareConfiguration)
        .Field("bannerConfiguration", &CrossPromoConfigNode::bannerConfiguration)
        .Field("interstitialConfiguration", &CrossPromoConfigNode::interstitialConfiguration)
        .Field("rewardedConfiguration", &CrossPromoConfigNode::rewardedConfiguration)
        .Field("moreGamesConfiguration", &CrossPromoConfigNode::moreGamesConfiguration)
        .Field("interactiveIconsConfiguration", &CrossPromoConfigNode::interactiveIconsConfiguration)
        .Field("iosSchemaTranslationUrl", &CrossPromoConfigNode::iosSchemaTranslationUrl)
        .Field("maximumConcurrentDownloads", &CrossPromoConfigNode::maximumConcurrentDownloads)
        .Field("editorEventBehaviour", &CrossPromoConfigNode::editorEventBehaviour)
        .Field("additionalQueues", &CrossPromoConfigNode::additionalQueues);
}

}  // namespace

// Call this before anything looks up a cross-promotion type by name. It takes no arguments and
// reports no result.
void RegisterCrossPromoTypes() {
    // Goes first because the entries below refer to types that they don't register themselves,
    // such as ConfigNode and ICoreService.
    RegisterFoundationTypes();
    auto& registry = TypeRegistry::Instance();
    // The contracts go in ahead of the main assembly, whose classes name them as the interfaces
    // they implement.
    registry.RegisterAssembly(CrossPromoInterfaceAssemblyName, RegisterInterfaceTypes);
    // The callback captures nothing and works just on the unit it is handed, so it doesn't depend
    // on any local of this function.
    registry.RegisterAssembly(CrossPromoAssemblyName, [](TypeRegistry::Unit& unit) {
        RegisterWireTypes(unit);
        RegisterConfigurationTypes(unit);
        unit.Class<TrackingEvents>("Vantorin.CrossPromo.TrackingEvents").Implements<ITrackingEvents>();
        // Besides its base, this entry carries a factory that builds the Android variant from an
        // ad's data. The factory's declared return type is a pointer to the base class, so a
        // caller can create the object without naming TrackingEventsAndroid. The plain
        // TrackingEvents entry above has no such factory.
        unit.Class<TrackingEventsAndroid>("Vantorin.CrossPromo.TrackingEventsAndroid")
            .Base<TrackingEvents>()
            .With(TrackingEventsConstructorAttribute{[](std::shared_ptr<AdData> ad) -> std::shared_ptr<TrackingEvents> {
                return std::make_shared<TrackingEventsAndroid>(std::move(ad));
            }});
        // Both impression targets implement the same interface directly and neither derives from
        // the other in the registry, so a search by IImpressionTarget has two candidates.
        unit.Class<EngineWebRequestImpressionTarget>("Vantorin.CrossPromo.EngineWebRequestImpressionTarget")
            .Implements<IImpressionTarget>();
        unit.Class<DefaultImpressionTarget>("Vantorin.CrossPromo.DefaultImpressionTarget")
            .Implements<IImpressionTarget>();
        // Only the common class states the interface. The Android and web variants name
        // ClickTarget as their base and are tied to IClickTarget through it.
        unit.Class<ClickTarget>("Vantorin.CrossPromo.ClickTarget").Implements<IClickTarget>();
        unit.Class<ClickTargetAndroid>("Vantorin.CrossPromo.ClickTargetAndroid").Base<ClickTarget>();
        unit.Class<ClickTargetWeb>("Vantorin.CrossPromo.ClickTargetWeb").Base<ClickTarget>();
        unit.Class<AdFilterArgs>("Vantorin.CrossPromo.AdFilterArgs").Implements<IAdFilterArgs>();
        unit.Class<AdFilterAndroid>("Vantorin.CrossPromo.AdFilterAndroid").Implements<IAdFilter>();
        // Dependencies are given as full type names in text, so the compiler won't notice when one
        // of those services is renamed. The assets service is listed as required; the consent,
        // advertising id and application metadata services are listed for initialization order and
        // not as requirements.
        unit.Class<CrossPromoService>("Vantorin.CrossPromo.CrossPromoService")
            .Implements<ICoreService>()
            .With(RequiredServicesAttribute(std::vector<std::string>{"Vantorin.Assets.IAssetsService"}))
            .With(InitializeAfterServicesAttribute(std::vector<std::string>{
                "Vantorin.Privacy.IConsentService", "Vantorin.AdvertisingId.IAdvertisingIdService",
                "Vantorin.IApplicationMetadataService"}));
        // Registered with the foldout interface, which lets the panel be found among the tester
        // foldouts without a direct reference to its class.
        unit.Class<CrossPromoTesterGUIFoldout>("Vantorin.CrossPromo.CrossPromoTesterGUIFoldout")
            .Implements<TesterGUI::ITesterGUIFoldout>();
        // Adds further waterfall source types to this same unit, so they belong to the main
        // assembly like the rest.
        WaterfallSource::RegisterWaterfallSourceTypes(unit);
        // The entries from here on describe event and callback data. WebAppImpressEvent wraps its
        // content in a single data field, while the two callback types keep their fields at the
        // top level.
        unit.Class<WebEventData>("Vantorin.CrossPromo.WebEventData")
            .Field("links", &WebEventData::links)
            .Field("platformId", &WebEventData::platformId);
        unit.Class<WebAppImpressEvent>("Vantorin.CrossPromo.WebAppImpressEvent")
            .Field("data", &WebAppImpressEvent::data);
        unit.Class<MoreGamesClickCallbackData>("Vantorin.CrossPromo.MoreGamesClickCallbackData")
            .Field("type", &MoreGamesClickCallbackData::type)
            .Field("platformId", &MoreGamesClickCallbackData::platformId);
        // Differs from the click callback in its second field: a click names one platformId, an
        // impression has platformIds. The strings must keep that singular and plural difference.
        unit.Class<MoreGamesImpressionCallbackData>("Vantorin.CrossPromo.MoreGamesImpressionCallbackData")
            .Field("type", &MoreGamesImpressionCallbackData::type)
            .Field("platformIds", &MoreGamesImpressionCallbackData::platformIds);
    });
}

}  // namespace Vantorin::CrossPromo
