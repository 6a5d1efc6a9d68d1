#pragma once

#include "platform/core/Task.h"
#include "sdk/foundation/json/PropertyTree.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {
class EngineWebRequest;
}

namespace Vantorin {
class Config;
}

namespace Vantorin::WebConfigurator {

// The configuration patches go into (loaded first when the core holds none).
std::shared_ptr<Config> RunningConfig();
// Its live "diffInfo" node.
std::shared_ptr<Configuration::RemoteDiffConfigNode> ReadDiffInfo();

struct ExperimentInfo {
    std::int32_t iteration = 0;
    std::string experimentUuid;
    std::string experimentDiffUuid;
};

// The body of a diff request.
struct GetDiffRequestPayload {
    virtual ~GetDiffRequestPayload() = default;
    float playerSeed = 0.0f;
    bool hasConsent = false;
    std::optional<bool> isEditor;
    // Typed JSON values (JsonProperty cells).
    std::shared_ptr<PropertyTree> parameters;
    ExperimentInfo experimentInfo;
};

struct GetDiffByVersionConfigRequestPayload : GetDiffRequestPayload {
    std::string versionConfigUuid;
};

struct GetDiffByVersionNameRequestPayload : GetDiffRequestPayload {
    std::string applicationId;
    std::string platformId;
    std::string version;
};

// The web exchanges with the remote configuration service: the diff request and the cancellation of
// an experiment diff. Completions arrive on the main thread.
class ConfigDiffDownload : public std::enable_shared_from_this<ConfigDiffDownload> {
public:
    using DownloadCallback = std::function<void(bool success, std::string content)>;
    using CancelCallback = std::function<void()>;

    static constexpr const char* PlayerSeedPrefName = "playerSeed";

    // By version config.
    void SendGetDiffRequest(std::string versionConfigUuid,
                            const Configuration::WebRequestConfiguration& webRequestConfiguration, bool hasConsent,
                            std::optional<bool> isEditor, std::shared_ptr<PropertyTree> parameters,
                            DownloadCallback callback);
    // By application, platform and version name.
    void SendGetDiffRequest(const Configuration::WebRequestConfiguration& webRequestConfiguration,
                            std::string applicationId, std::string platformName, std::string applicationVersionName,
                            bool hasConsent, std::optional<bool> isEditor, std::shared_ptr<PropertyTree> parameters,
                            DownloadCallback callback);
    void SendCancelDiffDistributionRequest(const std::string& experimentUuid, const std::string& experimentDiffUuid,
                                           const Configuration::WebRequestConfiguration& webRequestConfiguration,
                                           CancelCallback callback);

    // Answer bytes as text: UTF-8 unless a byte-order mark names another encoding (the mark is dropped).
    static std::string DecodeText(const std::vector<std::uint8_t>& bytes);

private:
    template <class Payload>
    void SendGetDiffRequest(Payload& postPayload, const std::string& requestUrl, const std::string& endpointUrl,
                            std::int32_t timeoutSeconds, std::shared_ptr<PropertyTree> parameters,
                            DownloadCallback callback);
    static ::Engine::Task<> RunGetDiff(std::weak_ptr<ConfigDiffDownload> owner,
                                       std::shared_ptr<::Engine::Net::EngineWebRequest> request);
    static ::Engine::Task<> RunCancel(std::weak_ptr<ConfigDiffDownload> owner,
                                      std::shared_ptr<::Engine::Net::EngineWebRequest> request);

    std::vector<DownloadCallback> downloadCallback;
    std::vector<CancelCallback> cancelCallback;
};

}  // namespace Vantorin::WebConfigurator
