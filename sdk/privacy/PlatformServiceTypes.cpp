/*
 * Describes the attribution, push messaging, game services, store review, permission, Facebook and
 * TikTok types to the engine's type registry under fixed text names. RegisterPlatformServiceTypes
 * is the entry point: it hands one Unit through the helpers in the unnamed namespace, and each
 * helper adds its own group of types to that Unit. Enums are described as pairs of text and value,
 * config nodes as pairs of text and member pointer, and several services also carry attributes
 * that list other services by type. Those lists cross group borders, so a helper may name an
 * interface that another helper describes. The helpers keep no state of their own; what they
 * describe goes into the Unit.
 */
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/privacy/AndroidFirebaseMessagingService.h"
#include "sdk/privacy/AndroidGameServicesService.h"
#include "sdk/privacy/AndroidNativePermissionsService.h"
#include "sdk/privacy/AndroidRateMeService.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"
#include "sdk/privacy/AndroidTikTokAppEventsService.h"
#include "sdk/privacy/AppsFlyerService.h"
#include "sdk/privacy/FacebookService.h"
#include "sdk/privacy/FirebaseCloudMessagingConfigNode.h"
#include "sdk/privacy/GameServicesFoldout.h"
#include "sdk/privacy/IAdvertisingIdService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/foundation/core/IFirebaseService.h"

namespace Vantorin::Privacy {

namespace {

// Covers the attribution interface, its AppsFlyer implementation and the enums and config node
// beside them. The enums come first, then the interface, then the class that implements it, and
// the service's dependency lists are built last from types of other groups.
void RegisterAttributionTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Attribution;
    // The text and the enumerator are separate arguments, so renaming an enumerator in C++ leaves
    // the registered text as it was. Keep the text stable when code or stored data refers to a
    // value by name.
    unit.Enum<ConversionStatus>("Vantorin.Attribution.ConversionStatus")
        .Value("Unspecified", ConversionStatus::Unspecified)
        .Value("Received", ConversionStatus::Received)
        .Value("Failed", ConversionStatus::Failed);
    unit.Enum<DeepLinkStatus>("Vantorin.Attribution.DeepLinkStatus")
        .Value("Unspecified", DeepLinkStatus::Unspecified)
        .Value("Found", DeepLinkStatus::Found)
        .Value("NotFound", DeepLinkStatus::NotFound)
        .Value("Error", DeepLinkStatus::Error);
    // A mediation source added to the C++ enum does not appear here by itself. It needs its own
    // Value call before the registry can give it a name.
    unit.Enum<AdRevenueMediation>("Vantorin.Attribution.AdRevenueMediation")
        .Value("LevelPlay", AdRevenueMediation::LevelPlay)
        .Value("AppLovinMax", AdRevenueMediation::AppLovinMax)
        .Value("Custom", AdRevenueMediation::Custom)
        .Value("Direct", AdRevenueMediation::Direct)
        .Value("Other", AdRevenueMediation::Other)
        .Value("AdMob", AdRevenueMediation::AdMob)
        .Value("CloudX", AdRevenueMediation::CloudX);
    unit.Enum<AppsFlyerCustomerUserIdSource>("Vantorin.Attribution.AppsFlyerCustomerUserIdSource")
        .Value("GameServices", AppsFlyerCustomerUserIdSource::GameServices)
        .Value("DeveloperProvided", AppsFlyerCustomerUserIdSource::DeveloperProvided);
    // Without attribution the SDK's revenue reporting is blind: a failed start stops the SDK's.
    unit.Interface<IAttributionService>("Vantorin.Attribution.IAttributionService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    using AppsFlyer::AppsFlyerConfigNode;
    // Each Field call ties a text key to a member pointer. Renaming the member breaks the build
    // here, but changing the quoted key compiles and silently stops matching configuration that
    // was written with the old key. A new member takes part in the configuration once it has a
    // Field line.
    unit.Class<AppsFlyerConfigNode>("Vantorin.Attribution.AppsFlyer.AppsFlyerConfigNode")
        .Base<ConfigNode>()
        .Field("devKey", &AppsFlyerConfigNode::devKey)
        .Field("customerUserIdSource", &AppsFlyerConfigNode::customerUserIdSource)
        .Field("customerUserIdSourceMigrationCompleted", &AppsFlyerConfigNode::customerUserIdSourceMigrationCompleted)
        .Field("userInviteAttribution", &AppsFlyerConfigNode::userInviteAttribution)
        .Field("oneLinkId", &AppsFlyerConfigNode::oneLinkId)
        .Field("debugMode", &AppsFlyerConfigNode::debugMode)
        // startRequiresCustomUserId stays unregistered: the configuration never reads or writes it.
        .Field("additionalDataTimeoutSeconds", &AppsFlyerConfigNode::additionalDataTimeoutSeconds);
    // The leading :: is needed. Inside Vantorin a plain Engine would find Vantorin::Engine, the
    // namespace that holds IEngineBehaviourHostService, and not the global one that holds
    // TypeRegistry.
    auto& registry = ::Engine::TypeRegistry::Instance();
    // Consent, advertising id, application metadata and the behaviour host are listed under
    // RequiredServicesAttribute, while Firebase, messaging and game services are listed under
    // InitializeAfterServicesAttribute. The two lists are separate attributes, so moving a service
    // from one to the other changes the kind of dependency and not just its place.
    // IFirebaseMessagingService is looked up here before RegisterMessagingTypes has described it,
    // because attribution is registered first.
    unit.Class<AppsFlyer::AppsFlyerService>("Vantorin.Attribution.AppsFlyer.AppsFlyerService")
        .Base<CoreService>()
        .Implements<IAttributionService>()
        .With(RequiredServicesAttribute{
            registry.Of<IConsentService>(), registry.Of<AdvertisingId::IAdvertisingIdService>(),
            registry.Of<IApplicationMetadataService>(), registry.Of<Vantorin::Engine::IEngineBehaviourHostService>()})
        .With(InitializeAfterServicesAttribute{registry.Of<Firebase::IFirebaseService>(),
                                               registry.Of<Firebase::IFirebaseMessagingService>(),
                                               registry.Of<GameServices::IGameServicesService>()});
}

// Describes push messaging as an interface, its Android implementation and a config node.
// IFirebaseService is named as a dependency but is not described by this helper.
void RegisterMessagingTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Firebase;
    auto& registry = ::Engine::TypeRegistry::Instance();
    // Carries the same true as IAttributionService, so a failed start of push messaging is given
    // the same weight as a failed start of attribution.
    unit.Interface<IFirebaseMessagingService>("Vantorin.Firebase.IFirebaseMessagingService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    // Messaging lists IFirebaseService as required, whereas AppsFlyerService lists it merely as
    // something to start after. The interface has to be given to Of as a type, since the attribute
    // takes registry entries and not names.
    unit.Class<Android::AndroidFirebaseMessagingService>("Vantorin.Firebase.Android.AndroidFirebaseMessagingService")
        .Base<CoreService>()
        .Implements<IFirebaseMessagingService>()
        .With(RequiredServicesAttribute{registry.Of<IFirebaseService>()});
    using Configuration::FirebaseCloudMessagingConfigNode;
    // These are the push settings as configuration keys. The keys repeat the member names exactly,
    // including their case, and a key that differs from the one in the configuration leaves that
    // setting unmatched.
    unit.Class<FirebaseCloudMessagingConfigNode>("Vantorin.Firebase.Configuration.FirebaseCloudMessagingConfigNode")
        .Base<ConfigNode>()
        .Field("pushManual", &FirebaseCloudMessagingConfigNode::pushManual)
        .Field("developmentForApsEnvironment", &FirebaseCloudMessagingConfigNode::developmentForApsEnvironment)
        .Field("requestPermissionOnStart", &FirebaseCloudMessagingConfigNode::requestPermissionOnStart);
}

// Describes the game services config, its nested entry type, the Android service and the tester
// panel. IGameServicesService is named as the implemented interface, but this helper adds no
// Interface entry or service attributes for it.
void RegisterGameServicesTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace GameServices;
    auto& registry = ::Engine::TypeRegistry::Instance();
    unit.Enum<TimeScope>("Vantorin.GameServices.TimeScope")
        .Value("Today", TimeScope::Today)
        .Value("Week", TimeScope::Week)
        .Value("AllTime", TimeScope::AllTime);
    // One configured achievement or leaderboard: a name that game code uses and the id the
    // platform knows. The keys start with capitals, unlike those of the config node below, and the
    // configuration must spell them so, as in {"Name":"Board","Id":"lb1"}.
    unit.Class<GameServicesDataContainer>("Vantorin.GameServices.GameServicesDataContainer")
        .Field("Name", &GameServicesDataContainer::Name)
        .Field("Id", &GameServicesDataContainer::Id);
    // Leaderboards and achievements are kept in separate lists for Android and iOS, so one
    // game-side name can map to a different id on each platform. The Android lists hold
    // GameServicesDataContainer entries, which is why that type is described as well.
    unit.Class<GameServicesConfigNode>("Vantorin.GameServices.GameServicesConfigNode")
        .Base<ConfigNode>()
        .Field("manualAuthentication", &GameServicesConfigNode::manualAuthentication)
        .Field("applicationId", &GameServicesConfigNode::applicationId)
        .Field("webClientId", &GameServicesConfigNode::webClientId)
        .Field("androidLeaderboards", &GameServicesConfigNode::androidLeaderboards)
        .Field("androidAchievements", &GameServicesConfigNode::androidAchievements)
        .Field("iosLeaderboards", &GameServicesConfigNode::iosLeaderboards)
        .Field("iosAchievements", &GameServicesConfigNode::iosAchievements);
    // The per-frame host drains the main-thread queue that carries the bridge's answers.
    unit.Class<Android::AndroidGameServicesService>("Vantorin.GameServices.Android.AndroidGameServicesService")
        .Base<CoreService>()
        .Implements<IGameServicesService>()
        .With(RequiredServicesAttribute{registry.Of<Vantorin::Engine::IEngineBehaviourHostService>()});
    // The foldout is described through the interface it implements and carries no service
    // attributes, as it is a tester panel and not a service.
    unit.Class<GameServicesFoldout>("Vantorin.GameServices.GameServicesFoldout")
        .Implements<TesterGUI::ITesterGUIFoldout>();
}

// The review service gets no dependency attributes, so its description puts no other service
// before it. IRateMeService is referred to as its interface without being described here.
void RegisterRateMeTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace RateMe::Android;
    unit.Class<AndroidRateMeService>("Vantorin.RateMe.Android.AndroidRateMeService")
        .Base<CoreService>()
        .Implements<RateMe::IRateMeService>();
    // The C++ class lives in the RateMe::Android namespace, yet its registered name has no Android
    // part. Registered names therefore cannot be derived from C++ namespaces and have to be looked
    // up here.
    unit.Class<RateMeFoldout>("Vantorin.RateMe.RateMeFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
}

// Describes the permission result enum, the service interface and its Android implementation. No
// ServiceIdentifyingTypeAttribute is attached, unlike the attribution, messaging, Facebook and
// TikTok interfaces.
void RegisterPermissionTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace NativePermissions;
    // There are two outcomes and no third state: a dialog the user dismisses and a permanent
    // refusal both reach subscribers as Denied.
    unit.Enum<PermissionStatus>("Vantorin.NativePermissions.PermissionStatus")
        .Value("Granted", PermissionStatus::Granted)
        .Value("Denied", PermissionStatus::Denied);
    unit.Interface<INativePermissionsService>("Vantorin.NativePermissions.INativePermissionsService")
        .Implements<ICoreService>();
    // Described without a CoreService base, unlike the other service classes in this file. Its
    // link to ICoreService runs through INativePermissionsService.
    unit.Class<Android::AndroidNativePermissionsService>(
            "Vantorin.NativePermissions.Android.AndroidNativePermissionsService")
        .Implements<INativePermissionsService>();
}

// Describes the Facebook service, its settings, its tester panel and the HTTP method enum that
// belongs to the social plugin's namespace.
void RegisterFacebookTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Facebook;
    auto& registry = ::Engine::TypeRegistry::Instance();
    unit.Enum<Plugins::Social::HttpMethod>("Vantorin.Plugins.Social.HttpMethod")
        .Value("Get", Plugins::Social::HttpMethod::Get)
        .Value("Post", Plugins::Social::HttpMethod::Post)
        .Value("Delete", Plugins::Social::HttpMethod::Delete);
    // No ServiceInitializationConfigurationAttribute is set here, in contrast to attribution and
    // messaging, which both pass true.
    unit.Interface<IFacebookService>("Vantorin.Facebook.IFacebookService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // cookie, status and xfbml are options known from Facebook's web SDK, and they share this node
    // with the mobile app settings. Each is a plain key and member pair, so their order here
    // carries no rule.
    unit.Class<FacebookConfigNode>("Vantorin.Facebook.FacebookConfigNode")
        .Base<ConfigNode>()
        .Field("appId", &FacebookConfigNode::appId)
        .Field("displayName", &FacebookConfigNode::displayName)
        .Field("clientToken", &FacebookConfigNode::clientToken)
        .Field("initializeAutomatically", &FacebookConfigNode::initializeAutomatically)
        .Field("cookie", &FacebookConfigNode::cookie)
        .Field("status", &FacebookConfigNode::status)
        .Field("xfbml", &FacebookConfigNode::xfbml)
        .Field("enableContentProvider", &FacebookConfigNode::enableContentProvider);
    // Consent and advertising id appear under InitializeAfterServicesAttribute and not as required
    // services. AppsFlyerService lists the same two under RequiredServicesAttribute, so the two
    // services do not treat them alike.
    unit.Class<FacebookService>("Vantorin.Facebook.FacebookService")
        .Base<CoreService>()
        .Implements<IFacebookService>()
        .With(InitializeAfterServicesAttribute{registry.Of<IConsentService>(),
                                               registry.Of<AdvertisingId::IAdvertisingIdService>()});
    unit.Class<FacebookFoldout>("Vantorin.Facebook.FacebookFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
}

// Describes the TikTok event names, service, settings and tester panel. It depends on types from
// the attribution and Firebase groups, which it names through Of.
void RegisterTikTokTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace TikTokAppEvents;
    auto& registry = ::Engine::TypeRegistry::Instance();
    // The texts are upper case with underscores and match the enumerators letter for letter.
    // Shortened forms such as IN_APP_AD_IMPR are part of the name, so spelling one out would
    // change the registered text.
    unit.Enum<TikTokStandardEventName>("Vantorin.TikTokAppEvents.TikTokStandardEventName")
        .Value("ACHIEVE_LEVEL", TikTokStandardEventName::ACHIEVE_LEVEL)
        .Value("ADD_PAYMENT_INFO", TikTokStandardEventName::ADD_PAYMENT_INFO)
        .Value("COMPLETE_TUTORIAL", TikTokStandardEventName::COMPLETE_TUTORIAL)
        .Value("CREATE_GROUP", TikTokStandardEventName::CREATE_GROUP)
        .Value("CREATE_ROLE", TikTokStandardEventName::CREATE_ROLE)
        .Value("GENERATE_LEAD", TikTokStandardEventName::GENERATE_LEAD)
        .Value("IN_APP_AD_CLICK", TikTokStandardEventName::IN_APP_AD_CLICK)
        .Value("IN_APP_AD_IMPR", TikTokStandardEventName::IN_APP_AD_IMPR)
        .Value("INSTALL_APP", TikTokStandardEventName::INSTALL_APP)
        .Value("JOIN_GROUP", TikTokStandardEventName::JOIN_GROUP)
        .Value("LAUNCH_APP", TikTokStandardEventName::LAUNCH_APP)
        .Value("LOGIN", TikTokStandardEventName::LOGIN)
        .Value("RATE", TikTokStandardEventName::RATE)
        .Value("REGISTRATION", TikTokStandardEventName::REGISTRATION)
        .Value("SEARCH", TikTokStandardEventName::SEARCH)
        .Value("SPEND_CREDITS", TikTokStandardEventName::SPEND_CREDITS)
        .Value("START_TRIAL", TikTokStandardEventName::START_TRIAL)
        .Value("SUBSCRIBE", TikTokStandardEventName::SUBSCRIBE)
        .Value("IMPRESSION_LEVEL_AD_REVENUE", TikTokStandardEventName::IMPRESSION_LEVEL_AD_REVENUE)
        .Value("UNLOCK_ACHIEVEMENT", TikTokStandardEventName::UNLOCK_ACHIEVEMENT);
    unit.Interface<ITikTokAppEventsService>("Vantorin.TikTokAppEvents.ITikTokAppEventsService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // Android and iOS each have their own app id, access token and TikTok app id, while
    // enableDebugMode is shared. The keys write Tiktok with a small second t, unlike the type
    // names, and have to be kept that way to match the configuration.
    unit.Class<TikTokAppEventsConfigNode>("Vantorin.TikTokAppEvents.TikTokAppEventsConfigNode")
        .Base<ConfigNode>()
        .Field("androidAppId", &TikTokAppEventsConfigNode::androidAppId)
        .Field("androidAccessToken", &TikTokAppEventsConfigNode::androidAccessToken)
        .Field("androidTiktokAppId", &TikTokAppEventsConfigNode::androidTiktokAppId)
        .Field("iosAppId", &TikTokAppEventsConfigNode::iosAppId)
        .Field("iosAccessToken", &TikTokAppEventsConfigNode::iosAccessToken)
        .Field("iosTiktokAppId", &TikTokAppEventsConfigNode::iosTiktokAppId)
        .Field("enableDebugMode", &TikTokAppEventsConfigNode::enableDebugMode);
    // Consent and attribution are listed as required, and remote config as a service to start
    // after. AppsFlyerService in turn requires consent, so consent stands before both. Avoid
    // making attribution depend on this service, as that would close a circle.
    unit.Class<Android::AndroidTikTokAppEventsService>("Vantorin.TikTokAppEvents.Android.AndroidTikTokAppEventsService")
        .Base<CoreService>()
        .Implements<ITikTokAppEventsService>()
        .With(
            RequiredServicesAttribute{registry.Of<IConsentService>(), registry.Of<Attribution::IAttributionService>()})
        .With(InitializeAfterServicesAttribute{registry.Of<Firebase::IFirebaseRemoteConfigService>()});
    // As with RateMeFoldout, the class sits in an Android namespace but is registered without that
    // part in its name.
    unit.Class<Android::TikTokAppEventsFoldout>("Vantorin.TikTokAppEvents.TikTokAppEventsFoldout")
        .Implements<TesterGUI::ITesterGUIFoldout>();
}

}  // namespace

// The entry point for this group of types. The caller owns the Unit, and the same Unit is passed
// on by reference, so everything added here ends up in one place.
void RegisterPlatformServiceTypes(::Engine::TypeRegistry::Unit& unit) {
    // A helper that is not called in this list leaves its types undescribed, with no error at
    // build time. Add a call here along with every new helper.
    RegisterAttributionTypes(unit);
    RegisterMessagingTypes(unit);
    RegisterGameServicesTypes(unit);
    RegisterRateMeTypes(unit);
    RegisterPermissionTypes(unit);
    RegisterFacebookTypes(unit);
    RegisterTikTokTypes(unit);
}

}  // namespace Vantorin::Privacy
