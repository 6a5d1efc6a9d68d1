/*
 * Performs one HTTP exchange per call over the engine's web request and returns the outcome of the
 * send, exceptions included, as an HttpAnswer. SendAsync hands the client's timeout and redirect
 * settings to Exchange, which sets up the request, awaits it and copies the result out. Two
 * process-wide counters track the exchanges.
 */
#include "sdk/crosspromo/HttpClient.h"

#include "platform/net/EngineWebRequest.h"

#include <exception>

namespace Vantorin::CrossPromo {

namespace {
std::atomic<int> activeRequests{0};
std::atomic<int> startedRequests{0};

// Counts one exchange for its lifetime. Only the active count goes down again: after three starts
// and two ends, active is 1 and started is 3.
struct ActiveScope {
    ActiveScope() {
        ++activeRequests;
        ++startedRequests;
    }
    ~ActiveScope() { --activeRequests; }
};
}  // namespace

int HttpClient::ActiveRequests() { return activeRequests.load(); }
int HttpClient::StartedRequests() { return startedRequests.load(); }

::Engine::Task<HttpAnswer> HttpClient::SendAsync(std::string method, std::string url, std::optional<std::string> body,
                                                 std::string contentType) {
    // The settings are passed by value, so changing the client later does not affect a request
    // under way.
    return Exchange(std::move(method), std::move(url), std::move(body), std::move(contentType), timeoutSeconds,
                    followRedirects);
}

::Engine::Task<HttpAnswer> HttpClient::Exchange(std::string method, std::string url, std::optional<std::string> body,
                                                std::string contentType, int timeoutSeconds, bool followRedirects) {
    // Lives in the coroutine's frame, so the exchange counts as active until it ends, by either
    // return or by an exception.
    ActiveScope active;
    ::Engine::Net::EngineWebRequest request(url, method);
    request.SetTimeout(timeoutSeconds);
    request.SetFollowRedirects(followRedirects);
    if (!contentType.empty()) request.SetRequestHeader("Content-Type", contentType);
    // An absent body sets no upload data, while a present but empty one sets an empty upload.
    if (body) request.SetUploadData(std::vector<std::uint8_t>(body->begin(), body->end()));
    HttpAnswer answer;
    try {
        (void)co_await request.SendWebRequest();
    } catch (const std::exception& error) {
        // After a throw the request's results are not read; status, headers and body keep their
        // defaults.
        answer.failure = ::Engine::Net::TransferError::Other;
        answer.errorMessage = error.what();
        co_return answer;
    }
    // A reply marked HttpStatus with code 404 ends with failure None and statusCode 404, while
    // errorMessage keeps the request's text. Callers must therefore check statusCode as well as
    // failure.
    answer.failure = request.transferError();
    answer.errorMessage = request.error();
    answer.statusCode = static_cast<int>(request.responseCode());
    answer.headers = request.GetResponseHeaders();
    answer.body = request.downloadedText();
    // An error status still is an answer; only the missing answer is a failure here.
    if (answer.failure == ::Engine::Net::TransferError::HttpStatus) answer.failure = ::Engine::Net::TransferError::None;
    co_return answer;
}

}  // namespace Vantorin::CrossPromo
