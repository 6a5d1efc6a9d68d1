/*
 * Describes the consent, advertising id, age range, Usercentrics and Firebase types to the
 * engine's registry, which lets other code find them by name or by interface. RegisterPrivacyTypes
 * is the way in: it registers the foundation types, passes one shared unit through a function per
 * group, and then installs a load hook. The groups state bases, interfaces, fields and required
 * services, but create no service or view themselves. Order carries meaning, since code that asks
 * for the first implementation of a bridge gets the one registered earliest.
 */
#include "sdk/privacy/PrivacyTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/privacy/AdvertisingIdConfigNode.h"
#include "sdk/privacy/AdvertisingIdentifierConsentView.h"
#include "sdk/privacy/AndroidAdvertisingIdService.h"
#include "sdk/privacy/AndroidFirebase.h"
#include "sdk/privacy/AndroidFirebaseCrashlyticsService.h"
#include "sdk/privacy/AndroidFirebaseRemoteConfig.h"
#include "sdk/privacy/AndroidUserAgeRangeNativeProxy.h"
#include "sdk/privacy/AndroidUsercentricsNativeProxy.h"
#include "sdk/privacy/ConsentFoldout.h"
#include "sdk/privacy/ConsentService.h"
#include "sdk/privacy/FirebaseFoldouts.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/privacy/FirebaseRemoteConfigHandler.h"
#include "sdk/privacy/FirebaseRemoteConfigService.h"
#include "sdk/privacy/FirebaseService.h"
#include "sdk/privacy/UserAgeRangeConfigNode.h"
#include "sdk/privacy/UserAgeRangeConsentView.h"
#include "sdk/privacy/UsercentricsConfigNode.h"
#include "sdk/privacy/UsercentricsConsentResult.h"
#include "sdk/privacy/UsercentricsConsentView.h"
#include "sdk/privacy/RemoteConfigEngineBehaviourHostHandler.h"

namespace Vantorin::Privacy {

// Attribution, push messaging, game services, reviews, permissions and Facebook (PlatformServiceTypes.cpp).
void RegisterPlatformServiceTypes(::Engine::TypeRegistry::Unit& unit);

namespace {

// Runs before the other groups because they build on its interfaces: the advertising id,
// Usercentrics and age range views implement IConsentView, and two Firebase classes implement
// IConsentConsumer.
void RegisterConsentTypes(::Engine::TypeRegistry::Unit& unit) {
    // Names and enumerators are paired by hand. An enumerator added in the header has no name in
    // the registry until it gets a line here, and a changed string breaks whatever refers to the
    // old one.
    unit.Enum<ConsentType>("Vantorin.Privacy.ConsentType")
        .Value("None", ConsentType::None)
        .Value("Legal", ConsentType::Legal)
        .Value("AdvertisingIdentifier", ConsentType::AdvertisingIdentifier)
        .Value("AgeCompliance", ConsentType::AgeCompliance)
        .Value("All", ConsentType::All);
    unit.Enum<ConsentStatus>("Vantorin.Privacy.ConsentStatus")
        .Value("Unknown", ConsentStatus::Unknown)
        .Value("Granted", ConsentStatus::Granted)
        .Value("Denied", ConsentStatus::Denied)
        .Value("Unavailable", ConsentStatus::Unavailable);
    unit.Enum<ConsentContextFlags>("Vantorin.Privacy.ConsentContextFlags")
        .Value("None", ConsentContextFlags::None)
        .Value("NoStrictAgeSignal", ConsentContextFlags::NoStrictAgeSignal);
    // Neither interface is given ICoreService here, unlike IAdvertisingIdService below, so views
    // and consumers are looked up in their own right and not as core services.
    unit.Interface<IConsentView>("Vantorin.Privacy.IConsentView");
    unit.Interface<IConsentConsumer>("Vantorin.Privacy.IConsentConsumer");

    unit.Class<ConsentTypeViewConfiguration>("Vantorin.Privacy.ConsentTypeViewConfiguration")
        .Field("consentType", &ConsentTypeViewConfiguration::consentType)
        .Field("consentViewTypeName", &ConsentTypeViewConfiguration::consentViewTypeName)
        .Field("askForConsentAutomatically", &ConsentTypeViewConfiguration::askForConsentAutomatically);
    // Only the fields listed are known to the registry. A member added to a node without a line
    // here cannot be reached by its name.
    unit.Class<ConsentConfigNode>("Vantorin.Privacy.ConsentConfigNode")
        .Base<ConfigNode>()
        .Field("consentTypeViewConfigurations", &ConsentConfigNode::consentTypeViewConfigurations);
    // The empty attribute says that consent needs no other service. Firebase in turn requires
    // IConsentService, so adding a Firebase requirement here would close a circle.
    unit.Class<ConsentService>("Vantorin.Privacy.ConsentService")
        .Base<CoreService>()
        .Implements<IConsentService>()
        .With(RequiredServicesAttribute());
}

void RegisterAdvertisingIdTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace AdvertisingId;
    // The attribute is put on the interface and not on the Android class, so the registration
    // speaks of the service by its interface, whichever class stands behind it.
    unit.Interface<IAdvertisingIdService>("Vantorin.AdvertisingId.IAdvertisingIdService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // These names keep the capitals of the C++ members, unlike the fields of the configuration
    // nodes, and a lookup by name has to spell them the same way.
    unit.Class<AdvertisingIdInfo>("Vantorin.AdvertisingId.AdvertisingIdInfo")
        .Field("IsSupported", &AdvertisingIdInfo::IsSupported)
        .Field("Id", &AdvertisingIdInfo::Id)
        .Field("ConsentStatus", &AdvertisingIdInfo::ConsentStatus)
        .Field("ErrorMessage", &AdvertisingIdInfo::ErrorMessage);
    // Registered so that a platform class can name it as its base. Being abstract, it is not
    // itself something to create.
    unit.Class<AdvertisingIdService>("Vantorin.AdvertisingId.AdvertisingIdService")
        .Base<CoreService>()
        .Implements<IAdvertisingIdService>()
        .Abstract();
    // Gets CoreService and IAdvertisingIdService through its base, so neither is repeated here. It
    // requires no other service.
    unit.Class<Android::AndroidAdvertisingIdService>("Vantorin.AdvertisingId.Android.AndroidAdvertisingIdService")
        .Base<AdvertisingIdService>()
        .With(RequiredServicesAttribute());
    using Configuration::AdvertisingIdConfigNode;
    // The editor's advertising id is marked DontSerializeToConfig: the registry knows the field,
    // but it is kept out of what is written to the configuration. The two fields before it carry
    // no such mark.
    unit.Class<AdvertisingIdConfigNode>("Vantorin.AdvertisingId.Configuration.AdvertisingIdConfigNode")
        .Base<ConfigNode>()
        .Field("maskAdvertisingIdConsentValueWhenNotRequired",
               &AdvertisingIdConfigNode::maskAdvertisingIdConsentValueWhenNotRequired)
        .Field("editorAdvertisingIdConsentStatus", &AdvertisingIdConfigNode::editorAdvertisingIdConsentStatus)
        .Field("editorAdvertisingId", &AdvertisingIdConfigNode::editorAdvertisingId, DontSerializeToConfig());
    unit.Class<AdvertisingIdentifierConsentView>("Vantorin.Privacy.AdvertisingIdentifierConsentView")
        .Implements<IConsentView>();
}

void RegisterUsercentricsTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Usercentrics;
    using namespace Usercentrics::Configuration;
    // The tester panel's dropdown uses these same words: it starts at "Default" and accepts
    // "Fullscreen". A renamed value here should be checked against that panel.
    unit.Enum<UsercentricsPopupLayout>("Vantorin.Privacy.Usercentrics.Configuration.UsercentricsPopupLayout")
        .Value("Default", UsercentricsPopupLayout::Default)
        .Value("Sheet", UsercentricsPopupLayout::Sheet)
        .Value("BottomPopup", UsercentricsPopupLayout::BottomPopup)
        .Value("CenterPopup", UsercentricsPopupLayout::CenterPopup)
        .Value("Fullscreen", UsercentricsPopupLayout::Fullscreen);
    unit.Enum<UsercentricsLoggerLevel>("Vantorin.Privacy.Usercentrics.Configuration.UsercentricsLoggerLevel")
        .Value("None", UsercentricsLoggerLevel::None)
        .Value("Error", UsercentricsLoggerLevel::Error)
        .Value("Warning", UsercentricsLoggerLevel::Warning)
        .Value("Debug", UsercentricsLoggerLevel::Debug);
    // The strings are the keys of the JSON configuration: {"usercentrics": {"generalRuleSetId":
    // "gen"}} puts "gen" into generalRuleSetId. Renaming a string here, even with the C++ member
    // left alone, makes existing configurations lose that value.
    unit.Class<UsercentricsConfigNode>("Vantorin.Privacy.Usercentrics.Configuration.UsercentricsConfigNode")
        .Base<ConfigNode>()
        .Field("settingsId", &UsercentricsConfigNode::settingsId)
        .Field("ruleSetId", &UsercentricsConfigNode::ruleSetId)
        .Field("generalRuleSetId", &UsercentricsConfigNode::generalRuleSetId)
        .Field("ageRestrictedRuleSetId", &UsercentricsConfigNode::ageRestrictedRuleSetId)
        .Field("useGeneralRuleSetRegardlessOfAge", &UsercentricsConfigNode::useGeneralRuleSetRegardlessOfAge)
        .Field("alternativeRuleSetId", &UsercentricsConfigNode::alternativeRuleSetId)
        .Field("popupLayout", &UsercentricsConfigNode::popupLayout)
        .Field("shouldPauseEngine", &UsercentricsConfigNode::shouldPauseEngine)
        .Field("loggerLevel", &UsercentricsConfigNode::loggerLevel)
        .Field("forcePopupDisplay", &UsercentricsConfigNode::forcePopupDisplay)
        .Field("editorConsentStatus", &UsercentricsConfigNode::editorConsentStatus);
    using Serialization::UsercentricsConsentResult;
    using Serialization::UsercentricsServiceConsent;
    // Comes before the result class, whose consents field refers to entries of this kind. Both are
    // plain data, with no base and no interface, so a search for configuration nodes or services
    // does not meet them.
    unit.Class<UsercentricsServiceConsent>("Vantorin.Privacy.Usercentrics.Serialization.UsercentricsServiceConsent")
        .Field("templateId", &UsercentricsServiceConsent::templateId)
        .Field("status", &UsercentricsServiceConsent::status);
    unit.Class<UsercentricsConsentResult>("Vantorin.Privacy.Usercentrics.Serialization.UsercentricsConsentResult")
        .Field("consents", &UsercentricsConsentResult::consents)
        .Field("shouldCollectConsent", &UsercentricsConsentResult::shouldCollectConsent);
    // The first implementation registered is the one the views use.
    unit.Class<UsercentricsNativeProxyWrapper>("Vantorin.Privacy.Usercentrics.UsercentricsNativeProxyWrapper")
        .Abstract();
    // The one concrete class under the abstract wrapper, and so the one CreateFirstImplementation
    // makes when asked for that base. Another implementation registered above this line would be
    // chosen in its stead, with no error to point it out.
    unit.Class<Android::AndroidUsercentricsNativeProxyWrapper>(
            "Vantorin.Privacy.Usercentrics.Android.AndroidUsercentricsNativeProxyWrapper")
        .Base<UsercentricsNativeProxyWrapper>();
    // Reached through IConsentView and not through the wrapper, so the view can be swapped or
    // looked up without regard to the platform bridge.
    unit.Class<UsercentricsConsentView>("Vantorin.Privacy.Usercentrics.UsercentricsConsentView")
        .Implements<IConsentView>();
}

void RegisterUserAgeRangeTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace UserAgeRange;
    using namespace UserAgeRange::Configuration;
    // Declined stands beside Denied here, while ConsentStatus has no name for it, so code that
    // turns one into the other has to decide which consent status a declined request becomes.
    unit.Enum<UserAgeRangeStatus>("Vantorin.Privacy.UserAgeRange.UserAgeRangeStatus")
        .Value("Granted", UserAgeRangeStatus::Granted)
        .Value("Denied", UserAgeRangeStatus::Denied)
        .Value("Declined", UserAgeRangeStatus::Declined);
    unit.Enum<NonStrictAgeResultTreatment>("Vantorin.Privacy.UserAgeRange.Configuration.NonStrictAgeResultTreatment")
        .Value("TreatAsUnderRequiredAge", NonStrictAgeResultTreatment::TreatAsUnderRequiredAge)
        .Value("TreatAsGeneralAudience", NonStrictAgeResultTreatment::TreatAsGeneralAudience);
    // Placed between the enum used by its last field and the node whose regulations field refers
    // to it, so each type is described before the one that builds on it.
    unit.Class<UserAgeRangeRegulation>("Vantorin.Privacy.UserAgeRange.Configuration.UserAgeRangeRegulation")
        .Field("countryCode", &UserAgeRangeRegulation::countryCode)
        .Field("regionCode", &UserAgeRangeRegulation::regionCode)
        .Field("requiredAge", &UserAgeRangeRegulation::requiredAge)
        .Field("nonStrictAgeResultTreatment", &UserAgeRangeRegulation::nonStrictAgeResultTreatment);
    unit.Class<UserAgeRangeConfigNode>("Vantorin.Privacy.UserAgeRange.Configuration.UserAgeRangeConfigNode")
        .Base<ConfigNode>()
        .Field("usePredefinedSetup", &UserAgeRangeConfigNode::usePredefinedSetup)
        .Field("useFakeAgeSignalsManager", &UserAgeRangeConfigNode::useFakeAgeSignalsManager)
        .Field("regulations", &UserAgeRangeConfigNode::regulations);
    unit.Class<UserAgeRangeNativeProxyWrapper>("Vantorin.Privacy.UserAgeRange.UserAgeRangeNativeProxyWrapper")
        .Abstract();
    // Arranged like the Usercentrics bridge: an abstract base, then the Android class as its first
    // implementation. The same care over order applies when another platform is added.
    unit.Class<Android::AndroidUserAgeRangeNativeProxyWrapper>(
            "Vantorin.Privacy.UserAgeRange.Android.AndroidUserAgeRangeNativeProxyWrapper")
        .Base<UserAgeRangeNativeProxyWrapper>();
    unit.Class<UserAgeRangeConsentView>("Vantorin.Privacy.UserAgeRange.UserAgeRangeConsentView")
        .Implements<IConsentView>();
}

void RegisterFirebaseTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Firebase;
    // Of turns an interface into the type object that RequiredServicesAttribute takes.
    // Requirements are therefore stated by interface, and replacing the class behind one leaves
    // these lines as they are.
    auto& registry = ::Engine::TypeRegistry::Instance();
    // The first implementation registered is the one the service and the patch handler share.
    unit.Interface<IFirebase>("Vantorin.Firebase.IFirebase");
    // Implements two interfaces for two kinds of lookup: IFirebase to find the bridge, and
    // IConsentConsumer to find those that take part in consent. FirebaseService is a consumer too,
    // so a search by that interface meets both.
    unit.Class<Android::AndroidFirebase>("Vantorin.Firebase.Android.AndroidFirebase")
        .Implements<IFirebase>()
        .Implements<IConsentConsumer>();
    // Middle of a chain of requirements: Firebase needs consent, and both crash reporting and
    // remote config need Firebase. Dropping the requirement here would also remove the only link
    // from those two to consent.
    unit.Class<FirebaseService>("Vantorin.Firebase.FirebaseService")
        .Base<CoreService>()
        .Implements<IFirebaseService>()
        .Implements<IConsentConsumer>()
        .With(RequiredServicesAttribute{registry.Of<IConsentService>()});

    unit.Interface<IFirebaseCrashlyticsService>("Vantorin.Firebase.IFirebaseCrashlyticsService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    // Requires Firebase alone; consent is not listed because it follows from what FirebaseService
    // requires.
    unit.Class<Android::AndroidFirebaseCrashlyticsService>(
            "Vantorin.Firebase.Android.AndroidFirebaseCrashlyticsService")
        .Base<CoreService>()
        .Implements<IFirebaseCrashlyticsService>()
        .With(RequiredServicesAttribute{registry.Of<IFirebaseService>()});

    using namespace Configuration;
    unit.Enum<RemoteConfigEditorMode>("Vantorin.Firebase.Configuration.RemoteConfigEditorMode")
        .Value("Disabled", RemoteConfigEditorMode::Disabled)
        .Value("UseAndroidConfiguration", RemoteConfigEditorMode::UseAndroidConfiguration)
        .Value("UseWebglConfiguration", RemoteConfigEditorMode::UseWebglConfiguration)
        .Value("UseIosConfiguration", RemoteConfigEditorMode::UseIosConfiguration);
    // Because enabled is a field of its own, an override can stay in the configuration without
    // taking effect. Given speed without the field and off with "enabled": false, the tester panel
    // offers to use 1 override.
    unit.Class<OverrideKeyValuePair>("Vantorin.Firebase.Configuration.OverrideKeyValuePair")
        .Field("key", &OverrideKeyValuePair::key)
        .Field("value", &OverrideKeyValuePair::value)
        .Field("enabled", &OverrideKeyValuePair::enabled);
    // The overrideValues field is filled from a JSON array of such pairs, so OverrideKeyValuePair
    // is described just before this node.
    unit.Class<FirebaseRemoteConfigConfigNode>("Vantorin.Firebase.Configuration.FirebaseRemoteConfigConfigNode")
        .Base<ConfigNode>()
        .Field("delayFetchUntilConsent", &FirebaseRemoteConfigConfigNode::delayFetchUntilConsent)
        .Field("forceFetchAfterApplicationUpdate", &FirebaseRemoteConfigConfigNode::forceFetchAfterApplicationUpdate)
        .Field("remoteConfigEditorMode", &FirebaseRemoteConfigConfigNode::remoteConfigEditorMode)
        .Field("appId", &FirebaseRemoteConfigConfigNode::appId)
        .Field("apiKey", &FirebaseRemoteConfigConfigNode::apiKey)
        .Field("projectId", &FirebaseRemoteConfigConfigNode::projectId)
        .Field("coreDiffKey", &FirebaseRemoteConfigConfigNode::coreDiffKey)
        .Field("useOverrideValues", &FirebaseRemoteConfigConfigNode::useOverrideValues)
        .Field("overrideValues", &FirebaseRemoteConfigConfigNode::overrideValues);
}

void RegisterFirebaseRemoteConfigTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Firebase;
    auto& registry = ::Engine::TypeRegistry::Instance();
    // The first implementation registered is the one the service and the patch handler share.
    unit.Interface<IFirebaseRemoteConfig>("Vantorin.Firebase.IFirebaseRemoteConfig");
    // Only the bridge interface is named, so this class is found as the remote config bridge and
    // not as a service; the service that uses it is registered separately below.
    unit.Class<Android::AndroidFirebaseRemoteConfig>("Vantorin.Firebase.Android.AndroidFirebaseRemoteConfig")
        .Implements<IFirebaseRemoteConfig>();
    // Has two requirements: Firebase itself and the service that provides the engine's behaviour
    // host. Consent is again reached only through Firebase.
    unit.Class<FirebaseRemoteConfigService>("Vantorin.Firebase.FirebaseRemoteConfigService")
        .Base<CoreService>()
        .Implements<IFirebaseRemoteConfigService>()
        .With(RequiredServicesAttribute{registry.Of<IFirebaseService>(),
                                        registry.Of<Engine::IEngineBehaviourHostService>()});
    // A handler and not a service: without CoreService as a base or any stated requirement, it is
    // found through IRemoteConfigHandler alone.
    unit.Class<FirebaseRemoteConfigHandler>("Vantorin.Firebase.FirebaseRemoteConfigHandler")
        .Implements<Initialization::IRemoteConfigHandler>();
}

}  // namespace

// The consent and Firebase tester panels.
void RegisterPrivacyFoldoutTypes(::Engine::TypeRegistry::Unit& unit) {
    using TesterGUI::ITesterGUIFoldout;
    // The five panels share one interface, through which a search can list them. This function
    // lies outside the unnamed namespace, so other source files can call it with a unit of their
    // own, although RegisterPrivacyTypes already runs it.
    unit.Class<TesterGUIFoldouts::ConsentFoldout>("Vantorin.Privacy.TesterGUIFoldouts.ConsentFoldout")
        .Implements<ITesterGUIFoldout>();
    unit.Class<Usercentrics::TesterGUIFoldouts::UsercentricsFoldout>(
            "Vantorin.Privacy.Usercentrics.TesterGUIFoldouts.UsercentricsFoldout")
        .Implements<ITesterGUIFoldout>();
    unit.Class<Firebase::FirebaseRemoteConfigFoldout>("Vantorin.Firebase.FirebaseRemoteConfigFoldout")
        .Implements<ITesterGUIFoldout>();
    unit.Class<Firebase::FirebaseSDKFoldout>("Vantorin.Firebase.FirebaseSDKFoldout").Implements<ITesterGUIFoldout>();
    unit.Class<Firebase::FirebaseCrashlyticsFoldout>("Vantorin.Firebase.FirebaseCrashlyticsFoldout")
        .Implements<ITesterGUIFoldout>();
}

// Has to run before the first lookup. Until the bridges are registered, CreateFirstImplementation
// finds no type for them and throws.
void RegisterPrivacyTypes() {
    // Goes first because the groups below name foundation types as bases and interfaces, among
    // them ConfigNode, CoreService and ICoreService.
    RegisterFoundationTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(PrivacyAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
        // The groups fill the same unit, so their types all belong to one assembly. Keep consent
        // at the head, as later groups implement its interfaces, and treat the order within a
        // group as part of its behaviour wherever a first implementation is picked.
        RegisterConsentTypes(unit);
        RegisterAdvertisingIdTypes(unit);
        RegisterUsercentricsTypes(unit);
        RegisterUserAgeRangeTypes(unit);
        RegisterFirebaseTypes(unit);
        RegisterFirebaseRemoteConfigTypes(unit);
        // Defined in another source file but given the same unit, so those types are registered
        // under the same assembly name as the ones here.
        RegisterPlatformServiceTypes(unit);
        RegisterPrivacyFoldoutTypes(unit);
    });
    // Remote config answers that come before the SDK's per-frame host runs need a host of their own.
    Firebase::RemoteConfigEngineBehaviourHostHandler::RegisterLoadHook();
}

}  // namespace Vantorin::Privacy
