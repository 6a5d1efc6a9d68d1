/*
 * Carries a configuration diff from the server to the running configuration: the controller
 * fetches it, the cache file keeps it, and a patch puts it into force. Fetching and applying are
 * separate steps, which DownloadAndApplyConfigDiff joins for callers who want both. Each step
 * raises its own event, and the cache is written before the first one, so its listeners can read
 * the new diff from there.
 */
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"

#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/webconfigurator/TesterModeController.h"

namespace Vantorin::WebConfigurator {

using Configuration::WebConfiguratorConfigNode;

// Services are looked up once, here, so one that starts later is not picked up. Without a running
// configuration the controller is given a null node.
WebConfiguratorService::WebConfiguratorService() : configDiffCache(std::make_shared<ConfigDiffCache>()) {
    const auto config = RunningConfig();
    auto configNode =
        config ? config->GetConfigNode<WebConfiguratorConfigNode>(WebConfiguratorConfigNode::ConfigKey) : nullptr;
    configDiffController = std::make_unique<ConfigDiffController>(
        Core::GetService<Privacy::IConsentService>(), Core::GetService<Firebase::IFirebaseRemoteConfigService>(),
        configDiffCache, std::move(configNode));
    analyticsHandler = std::make_unique<Analytics::AnalyticsHandler>(
        std::make_shared<Analytics::AnalyticsWrapper>(Core::GetService<Firebase::IFirebaseService>()));
}

// Patches change this node in place, so pointers handed out earlier stay current.
void WebConfiguratorService::InitializeService() { remoteDiffConfigNode_ = ReadDiffInfo(); }

void WebConfiguratorService::DownloadConfigDiff(DownloadCallback downloadCallback) {
    // The controller dies with the service, and with it every waiting callback.
    configDiffController->DownloadConfigDiff(
        [this, downloadCallback = std::move(downloadCallback)](bool success, std::string content) {
            // Each joined caller brings its own wrapper, so two callers of one request raise the
            // event twice. The callback comes last because it takes the content by move.
            if (success) {
                configDiffCache->SaveConfigDiffCache(content);
                ConfigDiffDownloaded.Raise(content);
            }
            if (downloadCallback) downloadCallback(success, std::move(content));
        });
}

void WebConfiguratorService::DownloadAndApplyConfigDiff(std::function<void(bool)> downloadAndApplyCallback) {
    DownloadConfigDiff(
        [this, downloadAndApplyCallback = std::move(downloadAndApplyCallback)](bool success, std::string content) {
            if (success) ApplyConfigDiff(content);
            if (downloadAndApplyCallback) downloadAndApplyCallback(success);
        });
}

void WebConfiguratorService::ApplyConfigDiff(const std::optional<std::string>& configDiff) {
    if (configDiff && !configDiff->empty()) {
        try {
            ConfigTools::ApplyPatch(*configDiff, true);
        } catch (const std::exception& error) {
            // A malformed answer leaves the configuration as it was.
            Log::Error(std::string("Cannot apply config diff from Web Configurator: ") + error.what());
        }
    }
    // Reached for a null, empty or malformed diff too; the flag is set before the event so that
    // listeners already see it.
    SetUpConfigAnalytics();
    hasAppliedConfigDiff_ = true;
    ConfigDiffApplied.Raise();
}

std::optional<std::string> WebConfiguratorService::GetLastDownloadedConfigDiff() const {
    return configDiffCache->GetCachedConfigDiff();
}

void WebConfiguratorService::SetUpConfigAnalytics() { analyticsHandler->SetUpConfigDiffAnalytics(); }

void WebConfiguratorService::ScheduleNextExperimentDiffCancellation() {
    configDiffController->ConfigDiffCancellationHandler().CancelNextExperimentDiff = true;
}

bool WebConfiguratorService::TesterMode() const { return TesterModeController::IsTesterModeEnabled(); }
void WebConfiguratorService::SetTesterMode(bool value) { TesterModeController::SetIsTesterModeEnabled(value); }

}  // namespace Vantorin::WebConfigurator
