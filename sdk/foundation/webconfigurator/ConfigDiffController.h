/*
 * Holds the state of one download at a time and the objects it passes through. Callers start or
 * join a download with DownloadConfigDiff and may set a cancellation on the handler beforehand;
 * the private methods then run in turn, partly from events that arrive later. The services are
 * held weakly, while the cache, configuration node and download object are shared.
 */
#pragma once

#include "sdk/foundation/webconfigurator/ConfigDiffCache.h"
#include "sdk/foundation/webconfigurator/ConfigDiffCancellationHandler.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/webconfigurator/ConfigHandlerFirebaseFallback.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::WebConfigurator {

// Decides when the diff request may go out (after the legal consent question, and when configured
// only if the Firebase switch allows it), builds it, and hands its result to every caller waiting.
class ConfigDiffController {
public:
    using DownloadCallback = std::function<void(bool success, std::string content)>;

    static constexpr const char* TesterModeParameterName = "tester-mode";
    static constexpr const char* NewUserParameterName = "new-user";
    // Stored on the first construction; its absence is what marks a new user.
    static constexpr const char* NewUserParameterPrefKey = "webConfiguratorNewUser";

    ConfigDiffController(std::shared_ptr<Privacy::IConsentService> consentService,
                         std::shared_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService,
                         std::shared_ptr<ConfigDiffCache> configDiffCache,
                         std::shared_ptr<Configuration::WebConfiguratorConfigNode> configNode);
    ~ConfigDiffController();
    // Not copyable, because the consent subscription and alive_ both refer to this very object.
    ConfigDiffController(const ConfigDiffController&) = delete;
    ConfigDiffController& operator=(const ConfigDiffController&) = delete;

    // Starts a download, or joins the running one.
    void DownloadConfigDiff(DownloadCallback downloadConfigDiffCallback);
    bool IsDownloading() const { return isDownloading_; }
    // Result of the latest finished download; it keeps the earlier value while a new one is
    // running.
    bool IsDownloaded() const { return isDownloaded_; }
    // Returned by reference so that callers can set CancelNextExperimentDiff before the answer
    // arrives.
    WebConfigurator::ConfigDiffCancellationHandler& ConfigDiffCancellationHandler() { return cancellationHandler_; }

private:
    void HandleFirebaseFallbackOrSendGetDiffRequest();
    void SendGetDiffRequest();
    void ConsentServiceOnConsentChanged(Privacy::ConsentType consentType);
    void OnConfigDiffDownloadFinished(bool success, std::string content);
    void FinishInitialization(bool success, std::string content);
    bool GetLegalConsentStatus() const;
    std::shared_ptr<PropertyTree> BuildParameters(bool hasConsent) const;

    // Weak, so the controller does not prolong the services' lives; each use has to lock it and
    // handle an expired one.
    std::weak_ptr<Privacy::IConsentService> consentService;
    std::weak_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService;
    std::shared_ptr<ConfigDiffCache> configDiffCache;
    std::shared_ptr<Configuration::WebConfiguratorConfigNode> configNode;
    // Callers of the running download, answered in the order they joined.
    std::vector<DownloadCallback> downloadCallback;
    std::shared_ptr<ConfigDiffDownload> configDiffDownload;
    std::shared_ptr<Fallback::ConfigHandlerFirebaseFallback> firebaseFallback;
    bool isNewUser = false;
    bool isDownloading_ = false;
    bool isDownloaded_ = false;
    // True exactly while the consent subscription is in place, which the destructor relies on.
    bool waitsForConsent_ = false;
    // Built from configDiffDownload and configNode, so it must stay declared after both: members
    // are initialised in declaration order.
    WebConfigurator::ConfigDiffCancellationHandler cancellationHandler_;
    // Ends with the controller, so answers arriving later are dropped.
    std::shared_ptr<ConfigDiffController*> alive_;
};

}  // namespace Vantorin::WebConfigurator
