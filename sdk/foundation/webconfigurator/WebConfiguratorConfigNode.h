#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::WebConfigurator::Configuration {

enum class ApplicationIdSource : std::int32_t {
    Manual = 0,
    ImportedPrellixHubAppId = 1,
    ImportedFirebaseProjectId = 2
};

// A version config uploaded for one platform of one application.
struct PlatformVersionConfig {
    std::string applicationId;
    std::string platformName;
    std::string versionName;
    std::string platformVersionConfigUuid;
};

// Where the remote configuration service is.
struct WebRequestConfiguration {
    std::string requestUrl = "https://config.tollmere.example/api/v1/";
    std::string getDiffEndpoint = "runtime/get-diff";
    std::string getDiffByNameEndpoint = "runtime/get-diff-by-name";
    std::string cancelExperimentDiffDistributionEndpoint = "runtime/cancel-diff-distribution";
    std::int32_t timeoutSeconds = 10;
};

// Engine platform names to the remote service's platform ids.
class PlatformNamesMappings {
public:
    static const std::vector<std::pair<std::string, std::string>>& All();
    // Nothing for a platform the service does not know.
    static std::optional<std::string> Find(std::string_view platformName);
};

// The web configurator client's settings.
class WebConfiguratorConfigNode : public ConfigNode, public IVersionedConfigNode {
public:
    static constexpr const char* ConfigKey = "ConfigServiceConfigNode";
    static constexpr const char* DefaultNodeFileName = "Web Configurator Config Node";
    static constexpr const char* EditorPlatformId = "engine-editor";
    static constexpr const char* EditorPlatformName = "Editor";
    static constexpr std::int32_t CurrentVersion = 1;

    std::optional<std::vector<PlatformVersionConfig>> platformVersionConfigs;
    bool useCustomVersionName = false;
    std::optional<std::string> customVersionName;
    std::string prellixHubAppId;
    std::string firebaseProjectId;
    ApplicationIdSource panelApplicationIdSource = ApplicationIdSource::ImportedPrellixHubAppId;
    std::string panelApplicationId;
    WebRequestConfiguration webRequestConfiguration;
    bool waitForConsentBeforeDiffDownload = true;
    bool enableFirebaseFallback = false;
    bool sendGroupDiffToAppsFlyer = false;

    // Editor and build settings; not part of the configuration text.
    std::int32_t version = 1;
    bool useEditorPlatform = false;
    bool downloadExperimentsInEditor = false;
    bool uploadConfigOnBuild = true;
    bool createApplicationOnBuild = false;
    bool skipRemoteConfigHandlerValidation = false;
    bool panelApplicationIdSourceSettled = false;

    std::string Key() const override { return ConfigKey; }

    // The platform the application runs on.
    std::string PlatformName() const;
    std::string ApplicationVersionName() const;
    void SetApplicationVersionName(std::string value);
    std::string PanelApplicationId() const;
    bool DownloadExperimentsInEditor() const { return false; }

    const PlatformVersionConfig* GetPlatformVersionConfig(std::string_view platformName) const;
    // Nothing, with a warning, when no config was uploaded for the platform or it names another version.
    std::optional<std::string> GetVersionConfigUuid(std::string_view platformName) const;
    void SetVersionConfigUuid(std::string_view platformName, std::string versionName, std::string versionConfigUuid);

    bool SettlePanelApplicationIdSource();
    bool UpgradeVersion() override;

private:
    PlatformVersionConfig* FindPlatformVersionConfig(std::string_view platformName);
};

// The identity of the diff the player runs; the diffs carry it.
class RemoteDiffConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "diffInfo";

    std::string experimentUuid;
    std::string experimentDiffShortId;
    std::string diffUuid;
    std::string groupName;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::WebConfigurator::Configuration
