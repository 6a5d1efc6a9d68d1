/*
 * Turns a set of public request settings into one blocking exchange and returns its outcome.
 * Sending first checks the settings and merges the typed headers with the free ones, then collects
 * the body while the transport runs. The abort control belongs to the object and is not renewed
 * between exchanges, so an abort also affects later ones.
 */
#include "platform/net/HttpRequest.h"

#include "platform/runtime/Exceptions.h"

#include <curl/curl.h>

namespace Engine::Net {

// Lets libcurl parse the text. With no flags set a scheme is required, so a bare host name is
// refused.
bool IsHttpUrl(std::string_view url) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    const std::string text(url);
    bool ok = curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* hostName = nullptr;
    ok = ok && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(handle, CURLUPART_HOST, &hostName, 0) == CURLUE_OK;
    ok = ok && (EqualsIgnoreCase(scheme, "http") || EqualsIgnoreCase(scheme, "https")) && hostName && *hostName;
    // The caller owns both strings. They are still null if parsing failed early, which curl_free
    // accepts.
    curl_free(scheme);
    curl_free(hostName);
    curl_url_cleanup(handle);
    return ok;
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {
    if (!IsHttpUrl(url_))
        throw FormatException("Invalid URI: The format of the URI could not be determined (" + url_ + ").");
}

TransferRequest HttpRequest::Build() const {
    // A missing body counts as size 0, so a length of 0 passes without one. Negative values are
    // caught before the cast to an unsigned type would make them huge.
    if (contentLength && (*contentLength < 0 || static_cast<std::size_t>(*contentLength) != (body ? body->size() : 0)))
        throw ProtocolViolationException("The content length (" + std::to_string(*contentLength) +
                                         ") is not the size of the request body.");
    TransferRequest request;
    request.method = method;
    request.url = url_;
    request.timeoutMs = timeoutMs;
    request.decompress = decompress;
    request.body = body;
    auto put = [&request](const char* name, const std::optional<std::string>& value) {
        if (value) request.headers.Set(name, *value);
    };
    put("Accept", accept);
    put("Content-Type", contentType);
    put("Expect", expect);
    put("Host", host);
    put("Proxy-Connection", proxyConnection);
    put("Range", range);
    put("Referer", referer);
    put("Transfer-Encoding", transferEncoding);
    put("User-Agent", userAgent);
    std::string connectionValue = connection.value_or("");
    // A connection value of "Upgrade" without keep-alive becomes "Upgrade, close"; with keep-alive
    // and no value, no Connection header is set here.
    if (!keepAlive) connectionValue += connectionValue.empty() ? "close" : ", close";
    if (!connectionValue.empty()) request.headers.Set("Connection", connectionValue);
    // HTTP dates are written in GMT, hence the conversion before formatting.
    if (date) request.headers.Set("Date", date->ToUniversalTime().ToString("r"));
    if (ifModifiedSince) request.headers.Set("If-Modified-Since", ifModifiedSince->ToUniversalTime().ToString("r"));
    // Added and not set, so a free header with the name of a typed one stands beside it instead of
    // replacing it.
    for (const auto& [name, value] : headers.Entries()) request.headers.Add(name, value);
    return request;
}

HttpOutcome HttpRequest::GetResponse() {
    const TransferRequest request = Build();
    HttpResponse response;
    TransferCallbacks callbacks;
    callbacks.onBody = [&response](const BodyChunk& chunk) {
        response.body.insert(response.body.end(), chunk.data.begin(), chunk.data.end());
        return true;
    };
    TransferResult result = HttpTransport::Perform(request, callbacks, control_.get());
    HttpOutcome outcome;
    outcome.error = result.error;
    outcome.errorMessage = std::move(result.errorMessage);
    // Without a response, the bytes collected so far are dropped and responseHeaders_ keeps the
    // headers of the previous answer.
    if (result.HasResponse()) {
        response.statusCode = result.statusCode;
        response.headers = std::move(result.headers);
        responseHeaders_ = response.headers;
        outcome.response = std::move(response);
    }
    return outcome;
}

}  // namespace Engine::Net
