#pragma once

#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"

#include <memory>
#include <string_view>

namespace Vantorin::WebConfigurator {

// Refuses the next downloaded diff that would put the player into a new experiment, once attribution
// data went out without it, and tells the server to stop distributing that diff to this player.
class ConfigDiffCancellationHandler {
public:
    ConfigDiffCancellationHandler(std::shared_ptr<ConfigDiffDownload> configDiffDownload,
                                  std::shared_ptr<Configuration::WebConfiguratorConfigNode> configNode)
        : configDiffDownload(std::move(configDiffDownload)), configNode(std::move(configNode)) {}

    // Concerns the next successful download only, which clears it in every case.
    bool CancelNextExperimentDiff = false;

    // True when the diff was refused.
    bool CancelDiffIfRequested(std::string_view diffContent);
    void CancelDiff(const Configuration::RemoteDiffConfigNode& remoteDiffConfigNode);

private:
    std::shared_ptr<ConfigDiffDownload> configDiffDownload;
    std::shared_ptr<Configuration::WebConfiguratorConfigNode> configNode;
};

}  // namespace Vantorin::WebConfigurator
