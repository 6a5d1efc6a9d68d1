/*
 * Decides whether a downloaded diff is turned down before it is applied. When asked to, it reads
 * the experiment UUID from the diff and compares it with the locally stored one; a different
 * experiment is reported to the server as cancelled and the result is true. Unreadable or
 * incomplete diffs give false.
 */
#include "sdk/foundation/webconfigurator/ConfigDiffCancellationHandler.h"

#include "platform/runtime/Format.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::WebConfigurator {

using Configuration::RemoteDiffConfigNode;

bool ConfigDiffCancellationHandler::CancelDiffIfRequested(std::string_view diffContent) {
    if (!CancelNextExperimentDiff) return false;
    // Cleared before the diff is examined, so one request covers one diff, even an unreadable one.
    CancelNextExperimentDiff = false;
    std::shared_ptr<PropertyTree> diff;
    try {
        diff = Json::GetPropertyTreeFromJson(diffContent);
    } catch (const std::exception& error) {
        // Not a diff the configuration could take either; the application step reports it.
        Log::Warning(std::string("Diff could not be read: ") + error.what());
    }
    const auto diffInfoTree = diff ? diff->GetPropertyTree(RemoteDiffConfigNode::ConfigKey) : nullptr;
    if (!diffInfoTree) {
        Log::Info("Diff info property not found in diff");
        return false;
    }
    std::shared_ptr<RemoteDiffConfigNode> downloaded;
    try {
        downloaded = Json::DeserializeFromPropertyTree<RemoteDiffConfigNode>(diffInfoTree);
    } catch (const std::exception& error) {
        Log::Warning(std::string("Diff info could not be read: ") + error.what());
    }
    if (!downloaded || downloaded->experimentUuid.empty()) {
        Log::Info("Experiment UUID not found in diff");
        return false;
    }
    const auto local = ReadDiffInfo();
    // Without local information there is nothing to match, so the experiment counts as new and is
    // cancelled.
    if (local && downloaded->experimentUuid == local->experimentUuid) {
        Log::Info("Experiment diff was downloaded previously. Will not cancel application");
        return false;
    }
    CancelDiff(*downloaded);
    return true;
}

void ConfigDiffCancellationHandler::CancelDiff(const RemoteDiffConfigNode& remoteDiffConfigNode) {
    // Copied because the callback may run after the caller's node is gone.
    const std::string experimentUuid = remoteDiffConfigNode.experimentUuid;
    const std::string diffUuid = remoteDiffConfigNode.diffUuid;
    configDiffDownload->SendCancelDiffDistributionRequest(
        experimentUuid, diffUuid, configNode->webRequestConfiguration, [experimentUuid, diffUuid] {
            Log::Info(::Engine::Format("Diff distribution canceled for experiment '{0}' diff '{1}'", experimentUuid,
                                       diffUuid));
        });
}

}  // namespace Vantorin::WebConfigurator
