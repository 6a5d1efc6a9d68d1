#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <string>
#include <vector>

namespace Vantorin::Initialization {

// One implementation type name per configurable contract; the start-up engine reads them by path
// from the raw configuration, so other contracts' keys work as well.
struct ServicesConfig {
    std::string assetsServiceType;
    std::string advertsServiceType;
    std::string audioServiceType;
    std::string dataServiceType;
    std::string localizationServiceType;
    std::string loggerConfiguratorServiceType;
    std::string pluginsServiceType;
    std::string stateServiceType;
    std::string dateTimeServiceType;
};

// The "servicesFacade" section: how the SDK starts.
class ServicesFacadeConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "servicesFacade";
    static constexpr const char* InitializeCoreAutomaticallyKey = "initializeCoreAutomatically";
    static constexpr const char* DefaultRemoteConfigHandlerTypeName =
        "Vantorin.Initialization.PluginsRemoteConfigHandler";

    bool initializeCoreAutomatically = true;
    std::string remoteConfigHandlerTypeName = DefaultRemoteConfigHandlerTypeName;
    bool loadRemoteConfigOnInitializationInEditor = true;
    bool waitForRemoteConfig = false;
    ServicesConfig servicesConfig;
    std::vector<std::string> ignoredInitializationFailureTypes;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::Initialization
