#pragma once

#include "platform/core/Task.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpTransport.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo {

// What one exchange gave: an answer (any status), or the transport's reason why none came.
struct HttpAnswer {
    ::Engine::Net::TransferError failure = ::Engine::Net::TransferError::None;
    std::string errorMessage;
    int statusCode = 0;  // 0: no answer arrived
    ::Engine::Net::HttpHeaders headers;
    std::string body;

    bool HasResponse() const { return statusCode != 0; }
    bool IsConnectionFailure() const { return failure == ::Engine::Net::TransferError::ConnectionFailed; }
    bool IsTimeOut() const { return failure == ::Engine::Net::TransferError::TimedOut; }
};

// Cross-promotion's HTTP client: many exchanges at once, each on the engine's web request, awaited on
// the main thread. Settings are read when an exchange starts. One shared instance serves the network
// handler; click tracking makes its own with redirects switched off.
class HttpClient {
public:
    // The whole exchange; an exchange that takes longer counts as timed out.
    int timeoutSeconds = 30;
    bool followRedirects = true;

    // Never fails: a failure is part of the answer.
    ::Engine::Task<HttpAnswer> SendAsync(std::string method, std::string url,
                                         std::optional<std::string> body = std::nullopt, std::string contentType = {});

    // Exchanges on the wire now, and started since the process began, over every client.
    static int ActiveRequests();
    static int StartedRequests();

private:
    static ::Engine::Task<HttpAnswer> Exchange(std::string method, std::string url, std::optional<std::string> body,
                                               std::string contentType, int timeoutSeconds, bool followRedirects);
};

}  // namespace Vantorin::CrossPromo
