#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/ConfigNode.h"
#include "sdk/foundation/CoreService.h"
#include "sdk/foundation/EngineBehaviourHostService.h"
#include "sdk/foundation/ServiceAttributes.h"
#include "sdk/privacy/AndroidFirebaseMessagingService.h"
#include "sdk/privacy/AndroidGameServicesService.h"
#include "sdk/privacy/AndroidNativePermissionsService.h"
#include "sdk/privacy/AndroidRateMeService.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"
#include "sdk/privacy/FacebookService.h"
#include "sdk/privacy/FirebaseCloudMessagingConfigNode.h"
#include "sdk/privacy/GameServicesFoldout.h"
#include "sdk/privacy/IAdvertisingIdService.h"
#include "sdk/foundation/IFirebaseService.h"

namespace Vantorin::Privacy {

namespace {

void RegisterAttributionTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Attribution;
    unit.Enum<ConversionStatus>("Vantorin.Attribution.ConversionStatus")
        .Value("Unspecified", ConversionStatus::Unspecified)
        .Value("Received", ConversionStatus::Received)
        .Value("Failed", ConversionStatus::Failed);
    unit.Enum<DeepLinkStatus>("Vantorin.Attribution.DeepLinkStatus")
        .Value("Unspecified", DeepLinkStatus::Unspecified)
        .Value("Found", DeepLinkStatus::Found)
        .Value("NotFound", DeepLinkStatus::NotFound)
        .Value("Error", DeepLinkStatus::Error);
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
}

void RegisterMessagingTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Firebase;
    auto& registry = ::Engine::TypeRegistry::Instance();
    unit.Interface<IFirebaseMessagingService>("Vantorin.Firebase.IFirebaseMessagingService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    unit.Class<Android::AndroidFirebaseMessagingService>("Vantorin.Firebase.Android.AndroidFirebaseMessagingService")
        .Base<CoreService>()
        .Implements<IFirebaseMessagingService>()
        .With(RequiredServicesAttribute{registry.Of<IFirebaseService>()});
    using Configuration::FirebaseCloudMessagingConfigNode;
    unit.Class<FirebaseCloudMessagingConfigNode>("Vantorin.Firebase.Configuration.FirebaseCloudMessagingConfigNode")
        .Base<ConfigNode>()
        .Field("pushManual", &FirebaseCloudMessagingConfigNode::pushManual)
        .Field("developmentForApsEnvironment", &FirebaseCloudMessagingConfigNode::developmentForApsEnvironment)
        .Field("requestPermissionOnStart", &FirebaseCloudMessagingConfigNode::requestPermissionOnStart);
}

void RegisterGameServicesTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace GameServices;
    auto& registry = ::Engine::TypeRegistry::Instance();
    unit.Enum<TimeScope>("Vantorin.GameServices.TimeScope")
        .Value("Today", TimeScope::Today)
        .Value("Week", TimeScope::Week)
        .Value("AllTime", TimeScope::AllTime);
    unit.Class<GameServicesDataContainer>("Vantorin.GameServices.GameServicesDataContainer")
        .Field("Name", &GameServicesDataContainer::Name)
        .Field("Id", &GameServicesDataContainer::Id);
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
    unit.Class<GameServicesFoldout>("Vantorin.GameServices.GameServicesFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
}

void RegisterRateMeTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace RateMe::Android;
    unit.Class<AndroidRateMeService>("Vantorin.RateMe.Android.AndroidRateMeService").Base<CoreService>().Implements<RateMe::IRateMeService>();
    unit.Class<RateMeFoldout>("Vantorin.RateMe.RateMeFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
}

void RegisterPermissionTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace NativePermissions;
    unit.Enum<PermissionStatus>("Vantorin.NativePermissions.PermissionStatus")
        .Value("Granted", PermissionStatus::Granted)
        .Value("Denied", PermissionStatus::Denied);
    unit.Interface<INativePermissionsService>("Vantorin.NativePermissions.INativePermissionsService").Implements<ICoreService>();
    unit.Class<Android::AndroidNativePermissionsService>("Vantorin.NativePermissions.Android.AndroidNativePermissionsService")
        .Implements<INativePermissionsService>();
}

void RegisterFacebookTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Facebook;
    auto& registry = ::Engine::TypeRegistry::Instance();
    unit.Enum<Plugins::Social::HttpMethod>("Vantorin.Plugins.Social.HttpMethod")
        .Value("Get", Plugins::Social::HttpMethod::Get)
        .Value("Post", Plugins::Social::HttpMethod::Post)
        .Value("Delete", Plugins::Social::HttpMethod::Delete);
    unit.Interface<IFacebookService>("Vantorin.Facebook.IFacebookService").Implements<ICoreService>().With(ServiceIdentifyingTypeAttribute{});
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
    unit.Class<FacebookService>("Vantorin.Facebook.FacebookService")
        .Base<CoreService>()
        .Implements<IFacebookService>()
        .With(InitializeAfterServicesAttribute{registry.Of<IConsentService>(), registry.Of<AdvertisingId::IAdvertisingIdService>()});
    unit.Class<FacebookFoldout>("Vantorin.Facebook.FacebookFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
}

}  // namespace

void RegisterPlatformServiceTypes(::Engine::TypeRegistry::Unit& unit) {
    RegisterAttributionTypes(unit);
    RegisterMessagingTypes(unit);
    RegisterGameServicesTypes(unit);
    RegisterRateMeTypes(unit);
    RegisterPermissionTypes(unit);
    RegisterFacebookTypes(unit);
}

}  // namespace Vantorin::Privacy
