#pragma once

#include "platform/net/HttpTransport.h"
#include "platform/runtime/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Net {

// A request whose settings cannot be sent as they stand (a length that is not the body's).
class ProtocolViolationException : public std::logic_error {
public:
    explicit ProtocolViolationException(const std::string& message) : std::logic_error(message) {}
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
};

// The outcome of a blocking exchange; an HTTP error status fails with the answer at hand.
struct HttpOutcome {
    TransferError error = TransferError::None;
    std::string errorMessage;
    std::optional<HttpResponse> response;

    bool Ok() const { return error == TransferError::None; }
};

// A blocking HTTP request for one worker thread. The headers that HTTP gives a meaning of its own are
// typed values; every other header goes into `headers`.
class HttpRequest {
public:
    // FormatException for a URL that is not an absolute http or https address.
    explicit HttpRequest(std::string url);

    const std::string& Url() const { return url_; }

    std::string method = "GET";
    int timeoutMs = 100000;   // the whole exchange
    bool decompress = false;  // accept and decode gzip and deflate answers
    HttpHeaders headers;
    std::optional<std::vector<std::uint8_t>> body;

    std::optional<std::string> accept, connection, contentType, expect, host, proxyConnection, range, referer,
        transferEncoding, userAgent;
    std::optional<std::int64_t> contentLength;  // must equal the body's size when both are given
    std::optional<DateTime> date, ifModifiedSince;
    bool keepAlive = true;

    // Blocks until the answer is read whole (also for error statuses) or the exchange failed.
    // ProtocolViolationException for a content length that differs from the body's size.
    HttpOutcome GetResponse();
    // Any thread; a running or later exchange ends as Aborted.
    void Abort() { control_->Abort(); }
    // Of the last answer; none before one arrived.
    const std::optional<HttpHeaders>& ResponseHeaders() const { return responseHeaders_; }

private:
    TransferRequest Build() const;

    std::string url_;
    std::shared_ptr<TransferControl> control_ = std::make_shared<TransferControl>();
    std::optional<HttpHeaders> responseHeaders_;
};

// Whether the text is an absolute http or https URL with a host.
bool IsHttpUrl(std::string_view url);

}  // namespace Engine::Net
