/*
 * Records the answers and failures a transfer reports through its hooks, and derives a status code
 * from them. One mutex guards both records, since the hooks write them while other threads may
 * read.
 */
#include "sdk/foundation/web/CoreWebClient.h"

namespace Vantorin::Web {

// Stops here, not in the base destructor, because the hooks use members that are gone by then.
CoreWebClient::~CoreWebClient() { StopTransfer(); }

void CoreWebClient::SetTimeout(std::int32_t milliseconds) {
    if (milliseconds < 1) return;
    timeout = milliseconds;
}

std::int32_t CoreWebClient::StatusCode() const {
    std::lock_guard lock(mutex_);
    if (response && response->statusCode > 0) return response->statusCode;
    // Reached when no answer with a positive status was recorded.
    if (webException && webException->response && webException->response->statusCode > 0)
        return webException->response->statusCode;
    return 400;
}

std::optional<::Engine::Net::HttpHeaders> CoreWebClient::ResponseHeaders() const {
    std::lock_guard lock(mutex_);
    if (response) return response->headers;
    return std::nullopt;
}

void CoreWebClient::PrepareRequest(::Engine::Net::TransferRequest& request) { request.stallTimeoutMs = timeout; }

void CoreWebClient::ResponseReceived(const ::Engine::Net::ResponseInfo& answer) {
    std::lock_guard lock(mutex_);
    response = answer;
}

void CoreWebClient::TransferFailed(const ::Engine::Net::TransferFailure& failure) {
    std::lock_guard lock(mutex_);
    webException = failure;
}

}  // namespace Vantorin::Web
