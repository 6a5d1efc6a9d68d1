/*
 * Posts the stored patch text to an address built from the running configuration.
 * SendRequestUploadConfigDiff first needs a version id and a readable patch file, and gives up
 * with a warning when either is missing. The request is then owned by the shared state, which is
 * what IsUploading() looks at, until its completion, a failed send or the service's shutdown
 * clears it.
 */
#include "sdk/foundation/webconfigurator/UploadConfigDiffService.h"

#include "platform/runtime/UrlEscape.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/foundation/web/WebRequest.h"

#include <exception>

namespace Vantorin::WebConfigurator::Testing {

using Configuration::WebConfiguratorConfigNode;
using Utility::FileUtility;
using Utility::TargetDirectory;

std::string UploadConfigDiffService::GetTargetDiffPath() {
    return FileUtility::GetGlobalPathToFile(ConfigTools::LastPatchFilename, TargetDirectory::PersistentDataPath);
}

void UploadConfigDiffService::SendRequestUploadConfigDiff() {
    const auto config = RunningConfig();
    const auto configNode =
        config ? config->GetConfigNode<WebConfiguratorConfigNode>(WebConfiguratorConfigNode::ConfigKey) : nullptr;
    const auto versionConfigUuid =
        configNode ? configNode->GetVersionConfigUuid(configNode->PlatformName()) : std::nullopt;
    // This check also covers a missing config or node, since both leave the id unset; past it
    // configNode is known to be non-null.
    if (!versionConfigUuid || versionConfigUuid->empty()) {
        Log::Warning("Version Config Uuid is null or empty. Please check ConfigServiceConfigNode.");
        state_->webRequest.reset();
        return;
    }
    const std::string path = GetTargetDiffPath();
    const auto text = FileUtility::ReadTextFile(ConfigTools::LastPatchFilename, TargetDirectory::PersistentDataPath);
    if (!text) {
        Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist.", path);
        state_->webRequest.reset();
        return;
    }

    // The parts are joined as they are, so requestUrl has to end with its own slash before the
    // endpoint.
    const auto& webRequestConfiguration = configNode->webRequestConfiguration;
    // The id goes into the path as one segment, whatever it holds.
    const std::string url = webRequestConfiguration.requestUrl + UploadConfigDiffEndpoint + "/" +
                            ::Engine::UrlEscape::EscapeDataString(*versionConfigUuid);
    auto request = std::make_shared<Web::WebRequest>(url, std::make_shared<UploadConfigDiffPayload>(*text));
    std::weak_ptr<State> weakState = state_;
    // Weak, because the request owns this handler: a strong pointer in it would form a cycle and
    // the request would never be freed.
    std::weak_ptr<Web::WebRequest> weakRequest = request;
    request->Executed.Add([weakState, weakRequest] {
        const auto executed = weakRequest.lock();
        if (!executed) return;
        if (!executed->HasResponse())
            Log::Error("Failed to get response from server ( upload config ).");
        else if (!executed->Response->success)
            Log::ErrorFormat("Failure during uploading config from {0}.\nError: {1}", executed->Url,
                             executed->Response->message);
        // A newer upload may have taken this request's place; only the one still stored is
        // cleared, so IsUploading() stays true for the newer one.
        if (const auto alive = weakState.lock(); alive && alive->webRequest == executed) alive->webRequest.reset();
    });
    request->DispatchEventsInMainThread = true;
    // Seconds become milliseconds: 30 turns into 30000.
    request->Timeout = webRequestConfiguration.timeoutSeconds * 1000;
    request->ContentType = "application/octet-stream";
    request->Method = "POST";
    // Stored before Send, since a completion that came first would find nothing to clear and the
    // finished request would then stay stored.
    state_->webRequest = request;
    try {
        request->Send();
    } catch (const std::exception& error) {
        Log::ErrorFormat("Failure during uploading config from {0}.\nError: {1}", url, std::string(error.what()));
        state_->webRequest.reset();
    }
}

}  // namespace Vantorin::WebConfigurator::Testing
