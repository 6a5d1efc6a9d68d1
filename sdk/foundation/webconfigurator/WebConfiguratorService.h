#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/webconfigurator/ConfigDiffCache.h"
#include "sdk/foundation/webconfigurator/ConfigDiffController.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorAnalytics.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::WebConfigurator {

// Asks the remote configuration service for this player's configuration diff, keeps the last answer
// in a cache file, applies it as a permanent patch and announces each download and application.
class WebConfiguratorService : public CoreService {
public:
    using DownloadCallback = std::function<void(bool success, std::string content)>;

    WebConfiguratorService();

    // After every successful download, once the cache file was written.
    ::Engine::Event<std::string> ConfigDiffDownloaded;
    // After every application.
    ::Engine::Event<> ConfigDiffApplied;

    // Nothing is applied.
    void DownloadConfigDiff(DownloadCallback downloadCallback);
    // Applies on success only, then calls back with the result.
    void DownloadAndApplyConfigDiff(std::function<void(bool success)> downloadAndApplyCallback);
    void ApplyConfigDiff(const std::optional<std::string>& configDiff);
    std::optional<std::string> GetLastDownloadedConfigDiff() const;
    void SetUpConfigAnalytics();
    void ScheduleNextExperimentDiffCancellation();

    bool TesterMode() const;
    void SetTesterMode(bool value);
    bool IsDownloadingConfigDiff() const { return configDiffController->IsDownloading(); }
    bool HasDownloadedConfigDiff() const { return configDiffController->IsDownloaded(); }
    bool HasAppliedConfigDiff() const { return hasAppliedConfigDiff_; }
    std::shared_ptr<Configuration::RemoteDiffConfigNode> RemoteDiffConfigNode() const { return remoteDiffConfigNode_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override {}

private:
    std::shared_ptr<ConfigDiffCache> configDiffCache;
    std::unique_ptr<ConfigDiffController> configDiffController;
    std::shared_ptr<Configuration::RemoteDiffConfigNode> remoteDiffConfigNode_;
    std::unique_ptr<Analytics::AnalyticsHandler> analyticsHandler;
    bool hasAppliedConfigDiff_ = false;
};

}  // namespace Vantorin::WebConfigurator
