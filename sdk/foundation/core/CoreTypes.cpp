/*
 * Describes the core's types to the type registry: the configuration nodes with their field names,
 * the service contracts, and the service classes implemented beside this code. A contract carries
 * the configuration path that names its implementation, a default implementation and whether a
 * failure ends the start; a service class carries its dependencies. The start-up engine works from
 * these declarations, so adding a service or changing its place in the order is done here. Types
 * are tied together by full name, and a name that differs in one letter matches nothing.
 */
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/InputService.h"
#include "sdk/foundation/webconfigurator/PluginsRemoteConfigHandler.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/core/ServicesFacadeConfigNode.h"

namespace Vantorin {
namespace {

// Used for the contract's registration and for the dependency lists of two services below. Those
// lists match by name, so a separate copy that drifted would silently drop the ordering.
constexpr const char* LoggerConfiguratorContract = "Vantorin.FilteredLoggerConfigurator.ILoggerConfiguratorService";

// A configurable contract: where the configuration names its implementation, the one used otherwise,
// and whether its failure stops start-up.
template <class Contract>
void Configurable(::Engine::TypeRegistry::Unit& unit, std::string fullName, std::string key, std::string defaultType,
                  bool failsStartUp) {
    // The key is the last step of the configuration path: "audioServiceType" is looked up at
    // "servicesFacade/servicesConfig/audioServiceType". The attributes sit on the contract and not
    // on the implementation, so they hold for whichever class the configuration picks.
    unit.Interface<Contract>(std::move(fullName))
        .template Implements<ICoreService>()
        .With(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/" + key, std::move(defaultType)})
        .With(ServiceInitializationConfigurationAttribute{failsStartUp});
}

}  // namespace

void RegisterCoreServiceTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Initialization;
    unit.Class<Core>("Vantorin.Core").Abstract();
    unit.Interface<IRemoteConfigHandler>("Vantorin.Initialization.IRemoteConfigHandler");
    unit.Class<PluginsRemoteConfigHandler>("Vantorin.Initialization.PluginsRemoteConfigHandler")
        .Implements<IRemoteConfigHandler>();

    // The nine field names repeat the keys given to Configurable below for the same services.
    // Rename one only together with its key, or the typed node and the path lookup read different
    // entries.
    unit.Class<ServicesConfig>("Vantorin.Initialization.ServicesConfig")
        .Field("assetsServiceType", &ServicesConfig::assetsServiceType)
        .Field("advertsServiceType", &ServicesConfig::advertsServiceType)
        .Field("audioServiceType", &ServicesConfig::audioServiceType)
        .Field("dataServiceType", &ServicesConfig::dataServiceType)
        .Field("localizationServiceType", &ServicesConfig::localizationServiceType)
        .Field("loggerConfiguratorServiceType", &ServicesConfig::loggerConfiguratorServiceType)
        .Field("pluginsServiceType", &ServicesConfig::pluginsServiceType)
        .Field("stateServiceType", &ServicesConfig::stateServiceType)
        .Field("dateTimeServiceType", &ServicesConfig::dateTimeServiceType);
    // These names are the keys of the "servicesFacade" section, so existing configuration files
    // depend on their spelling. The nested "servicesConfig" is the middle step of the path that
    // Configurable builds.
    unit.Class<ServicesFacadeConfigNode>("Vantorin.Initialization.ServicesFacadeConfigNode")
        .Base<ConfigNode>()
        .Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically)
        .Field("remoteConfigHandlerTypeName", &ServicesFacadeConfigNode::remoteConfigHandlerTypeName)
        .Field("loadRemoteConfigOnInitializationInEditor",
               &ServicesFacadeConfigNode::loadRemoteConfigOnInitializationInEditor)
        .Field("waitForRemoteConfig", &ServicesFacadeConfigNode::waitForRemoteConfig)
        .Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig)
        .Field("ignoredInitializationFailureTypes", &ServicesFacadeConfigNode::ignoredInitializationFailureTypes);
    unit.Class<PluginsRemoteHandlerConfig>("Vantorin.Initialization.PluginsRemoteHandlerConfig")
        .Base<ConfigNode>()
        .Field("coreDiffKey", &PluginsRemoteHandlerConfig::coreDiffKey);
    unit.Class<Input::InputConfig>("Vantorin.Input.InputConfig")
        .Base<ConfigNode>()
        .Field("createEventSystem", &Input::InputConfig::createEventSystem);

    // In the order their initializers are made.
    Configurable<IActivityService>(unit, "Vantorin.IActivityService", "activityModuleType", "Vantorin.ActivityService",
                                   true);
    // One of two contracts here whose failure lets the start go on; the other is the plug-ins
    // contract.
    Configurable<IDateTimeProviderService>(unit, "Vantorin.IDateTimeProviderService", "dateTimeServiceType", "", false);
    Configurable<States::IStateService>(unit, "Vantorin.States.IStateService", "stateServiceType",
                                        "Vantorin.States.StateService", true);
    Configurable<UI::IUIService>(unit, "Vantorin.UI.IUIService", "uiModuleType", "Vantorin.UI.UIService", true);
    // The default named here is the class registered at the end of this function. The two strings
    // have to agree, because the default is found by its name.
    Configurable<Engine::IEngineBehaviourHostService>(unit, "Vantorin.Engine.IEngineBehaviourHostService",
                                                      "engineBehaviourHostServiceType",
                                                      "Vantorin.Engine.EngineBehaviourHostService", true);
    Configurable<FilteredLoggerConfigurator::ILoggerConfiguratorService>(
        unit, LoggerConfiguratorContract, "loggerConfiguratorServiceType",
        "Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorService", true);
    Configurable<Localization::ILocalizationService>(unit, "Vantorin.Localization.ILocalizationService",
                                                     "localizationServiceType",
                                                     "Vantorin.Localization.LocalizationService", true);
    Configurable<Input::IInputService>(unit, "Vantorin.Input.IInputService", "inputServiceType",
                                       "Vantorin.Input.InputService", true);
    Configurable<Audio::IAudioService>(unit, "Vantorin.Audio.IAudioService", "audioServiceType",
                                       "Vantorin.Audio.AudioService", true);
    Configurable<Assets::IAssetsService>(unit, "Vantorin.Assets.IAssetsService", "assetsServiceType",
                                         "Vantorin.Assets.AssetsService", true);
    Configurable<Advertisements::IAdvertsService>(unit, "Vantorin.Advertisements.IAdvertsService", "advertsServiceType",
                                                  "Vantorin.Advertisements.AdvertsService", true);
    // A plug-ins service that fails to start doesn't stop the others, so code using plug-ins has
    // to cope with a service that isn't running.
    Configurable<Plugins::IPluginsService>(unit, "Vantorin.Plugins.IPluginsService", "pluginsServiceType",
                                           "Vantorin.TestPlugins.TestPluginsService", false);
    Configurable<Data::IDataService>(unit, "Vantorin.Data.IDataService", "dataServiceType", "Vantorin.Data.DataService",
                                     true);

    // A class without any dependency declaration starts after every configurable service. The
    // empty list of required services says that nothing is needed, and the second attribute places
    // the host behind the logger configurator. That is an order and no requirement: if no such
    // service is present, the host starts all the same.
    unit.Class<Engine::EngineBehaviourHostService>("Vantorin.Engine.EngineBehaviourHostService")
        .Base<CoreService>()
        .Implements<Engine::IEngineBehaviourHostService>()
        .With(RequiredServicesAttribute())
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{LoggerConfiguratorContract}));
    // Declared like the host above. Neither of the two names the other, so their order follows
    // from no declaration; if input ever needs the host at start-up, it has to be added here.
    unit.Class<Input::InputService>("Vantorin.Input.InputService")
        .Base<CoreService>()
        .Implements<Input::IInputService>()
        .With(RequiredServicesAttribute())
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{LoggerConfiguratorContract}));
}

}  // namespace Vantorin
