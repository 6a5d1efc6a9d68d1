/*
 * Reports the modification time of a received diff once three things have happened in order:
 * Firebase's switch reads true, the "diffInfo" node is updated from outside, and the time is read
 * from a header of the diff's own answer. The public calls only arrange the waiting; the node's
 * event then drives reading and sending. The subscription lives in diffInfo_ and its token, and
 * ends with a finished report, a new subscription or the destructor. The callbacks hold the
 * handler weakly, so it must already be owned by a std::shared_ptr when a public send method is
 * called, or they find nothing to run on.
 */
#include "sdk/foundation/webconfigurator/DiffDownloadDurationTestHandler.h"

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/TextInfo.h"
#include "platform/runtime/UrlEscape.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/web/JsonPayload.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/foundation/web/WebRequest.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <exception>
#include <vector>

namespace Vantorin::WebConfigurator::Testing {

using Configuration::RemoteDiffConfigNode;
using Configuration::WebConfiguratorConfigNode;

namespace {

// Every piece between the separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    // The rest after the last separator is added even when empty, so the result has at least one
    // piece and pieces[0] exists even for empty text.
    pieces.push_back(text.substr(from));
    return pieces;
}

}  // namespace

DiffDownloadDurationTestHandler::~DiffDownloadDurationTestHandler() { Unsubscribe(); }

// Without a Firebase service nothing is reported, and a failed fetch ends silently in the empty
// second callback.
void DiffDownloadDurationTestHandler::TrySendDiffDownloadReport(std::shared_ptr<Web::WebRequest> webRequest) {
    const auto firebase = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    if (!firebase) return;
    std::weak_ptr<DiffDownloadDurationTestHandler> weak = weak_from_this();
    firebase->FetchRemoteConfig(
        [weak, webRequest](const Firebase::RemoteConfigValues& remoteConfig) {
            const auto self = weak.lock();
            if (!self) return;
            const auto found = remoteConfig.find(FirebaseRemoteConfigParameterSendTimeDiff);
            // Case is ignored, so "True" passes, while "1" or "yes" does not.
            if (found != remoteConfig.end() && ::Engine::TextInfo::ToUpperInvariant(found->second) == "TRUE")
                self->SendDiffDownloadReport(webRequest);
        },
        [] {});
}

void DiffDownloadDurationTestHandler::SendDiffDownloadReport(std::shared_ptr<Web::WebRequest> webRequest) {
    // Dropping an earlier subscription first means that a repeated call leaves one, tied to the
    // newest request.
    Unsubscribe();
    const auto config = RunningConfig();
    // The node itself is kept, so that Unsubscribe removes the token from the object it was added
    // to, even if the running configuration changes meanwhile.
    diffInfo_ = config ? config->GetConfigNode<RemoteDiffConfigNode>(RemoteDiffConfigNode::ConfigKey) : nullptr;
    if (!diffInfo_) return;
    std::weak_ptr<DiffDownloadDurationTestHandler> weak = weak_from_this();
    // The callback owns webRequest, which keeps its response headers readable until the node is
    // updated.
    diffInfoUpdatedToken_ = diffInfo_->UpdatedExternally.Add([weak, webRequest] {
        if (const auto self = weak.lock()) self->OnDiffInfoUpdated(webRequest);
    });
}

// When the time cannot be read the subscription stays, so a later update of the node tries again.
void DiffDownloadDurationTestHandler::OnDiffInfoUpdated(const std::shared_ptr<Web::WebRequest>& webRequest) {
    if (!webRequest || !ReadModificationTime(*webRequest)) return;
    SendReport();
}

// For "03/15/2024 10:20:30" the pieces are the date and the time, and the date becomes
// "15.03.2024". The header text is stored before any check and stays after a failed parse;
// modificationTimeDate changes only on success.
bool DiffDownloadDurationTestHandler::ReadModificationTime(const Web::WebRequest& webRequest) {
    modificationTimeStampHeader = webRequest.GetResponseHeader(ModificationTimeStampHeaderName).value_or("");
    if (modificationTimeStampHeader.empty()) return false;
    // The service writes month/day/year; the date is rebuilt day first and read under the current
    // culture, as the service's own tools do.
    const auto pieces = Split(modificationTimeStampHeader, ' ');
    if (pieces.size() < 2) return false;
    const auto parts = Split(pieces[0], '/');
    if (parts.size() < 3) return false;
    const std::string dateText = parts[1] + "." + parts[0] + "." + parts[2];
    const auto& culture = ::Engine::CultureInfo::CurrentCulture();
    ::Engine::DateTime date, time;
    if (!::Engine::DateTime::TryParse(dateText, date, culture) ||
        !::Engine::DateTime::TryParse(pieces[1], time, culture))
        return false;
    // Date and time were parsed apart, so each value supplies only its own half.
    modificationTimeDate =
        ::Engine::DateTime(date.Year(), date.Month(), date.Day(), time.Hour(), time.Minute(), time.Second());
    return true;
}

void DiffDownloadDurationTestHandler::SendReport() {
    if (modificationTimeStampHeader.empty()) return;
    const auto config = RunningConfig();
    if (!config) return;
    const auto configNode = config->GetConfigNode<WebConfiguratorConfigNode>(WebConfiguratorConfigNode::ConfigKey);
    const auto diffNode = config->GetConfigNode<RemoteDiffConfigNode>(RemoteDiffConfigNode::ConfigKey);
    if (!configNode || !diffNode) return;
    // The diff's id comes from the service's answer: it goes into the path as one segment.
    const std::string url = configNode->webRequestConfiguration.requestUrl + TimeDiffEndpoint + "/" +
                            ::Engine::UrlEscape::EscapeDataString(diffNode->diffUuid);
    auto payload = std::make_shared<Web::JsonPayload>(
        Web::JsonPayload::CreatePostFromObject(TimeDiffPayload{modificationTimeDate}));
    auto request = std::make_shared<Web::WebRequest>(url, payload);
    // The Executed callback changes members without a lock, so its dispatch is asked for on the
    // main thread.
    request->DispatchEventsInMainThread = true;
    request->ContentType = "application/json";
    request->Method = "POST";
    std::weak_ptr<DiffDownloadDurationTestHandler> weak = weak_from_this();
    // The request owns this callback; a strong pointer to itself would make a cycle and keep it
    // alive.
    std::weak_ptr<Web::WebRequest> weakRequest = request;
    request->Executed.Add([weak, weakRequest] {
        const auto executed = weakRequest.lock();
        if (!executed) return;
        if (const auto self = weak.lock()) {
            // Any finished request ends the subscription, whatever the outcome, so a failed report
            // is not repeated by the next update.
            self->Unsubscribe();
            // The comparison keeps the end of an older request from clearing a newer one.
            if (self->webRequestDiff == executed) self->webRequestDiff.reset();
        }
        if (!executed->HasResponse())
            Log::Error("TIME DIFF Failed to get response from server");
        else if (!executed->Response->success)
            Log::ErrorFormat("TIME DIFF Failure during fetching config from {0}.\nError: {1}", executed->Url,
                             executed->Response->message);
    });
    Log::Info("Payload " + payload->Payload());
    // Stored before Send, so IsSendingReport is already true if Executed comes early, and the
    // request stays owned after this method returns.
    webRequestDiff = request;
    try {
        request->Send();
    } catch (const std::exception& error) {
        Log::ErrorFormat("TIME DIFF Failure during fetching config from {0}.\nError: {1}", url,
                         std::string(error.what()));
        // A throwing Send is logged and goes no further up into the node's event; the subscription
        // remains for the next update.
        webRequestDiff.reset();
    }
}

void DiffDownloadDurationTestHandler::Unsubscribe() {
    // diffInfo_ is null when nothing is subscribed, so repeated calls do nothing.
    if (diffInfo_) diffInfo_->UpdatedExternally.Remove(diffInfoUpdatedToken_);
    diffInfoUpdatedToken_ = 0;
    diffInfo_.reset();
}

}  // namespace Vantorin::WebConfigurator::Testing
