#pragma once

#include "platform/core/Task.h"
#include "platform/net/HttpTransport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Net {

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,  // no answer: no connection, timed out, TLS, aborted
    ProtocolError,    // the server answered with an error status
};

// The engine's web request: started on the main thread, run on a thread of its own, and completed on
// the main thread in a later frame's Update phase, where isDone, the result and the answer change
// together, unless a caller blocks in WaitUntilDone, which applies the outcome at once. Destroying it
// aborts a running exchange.
class EngineWebRequest {
public:
    explicit EngineWebRequest(std::string url, std::string method = "GET");
    ~EngineWebRequest();
    EngineWebRequest(const EngineWebRequest&) = delete;
    EngineWebRequest& operator=(const EngineWebRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    void SetRequestHeader(std::string name, std::string value);
    void SetUploadData(std::vector<std::uint8_t> bytes);
    // Seconds for the whole exchange; 0: no limit. ArgumentOutOfRangeException below 0.
    int timeout() const { return timeoutSeconds_; }
    void SetTimeout(int seconds);
    void SetFollowRedirects(bool follow) { followRedirects_ = follow; }

    // Once per request (std::logic_error after that). The task ends when isDone turns true: true on success.
    Task<bool> SendWebRequest();
    void Abort();
    // Main thread, after SendWebRequest: blocks until the exchange has ended and applies its outcome
    // now instead of in a later frame, so isDone reads true on return. Awaiters of the send still
    // resume in the next Update phase.
    void WaitUntilDone();

    bool isSent() const { return sent_; }
    bool isDone() const;
    WebRequestResult result() const;
    // Why the exchange failed, as the transport tells it (None on success, HttpStatus for an error
    // answer): callers that treat a lost connection unlike a time-out read it here.
    TransferError transferError() const;
    const std::string& error() const;  // empty on success
    std::int64_t responseCode() const;
    const std::vector<std::uint8_t>& downloadedData() const;
    std::string downloadedText() const;
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const HttpHeaders& GetResponseHeaders() const;
    float downloadProgress() const;
    float uploadProgress() const;

private:
    struct State;

    std::string url_;
    std::string method_;
    HttpHeaders headers_;
    std::optional<std::vector<std::uint8_t>> upload_;
    int timeoutSeconds_ = 0;
    bool followRedirects_ = true;
    bool sent_ = false;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace Engine::Net
