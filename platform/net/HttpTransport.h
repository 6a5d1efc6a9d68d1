#pragma once

#include "platform/net/HttpHeaders.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::Net {

// Why an exchange failed. An HTTP error status (400 and above) is a failure that still carries the answer.
enum class TransferError {
    None,
    ConnectionFailed,  // refused, host name not resolved, unreachable
    TimedOut,
    Tls,  // handshake or certificate validation
    HttpStatus,
    Aborted,
    WriteFailed,  // the receiver of the body refused it
    Other,
};

struct TransferRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::optional<std::vector<std::uint8_t>> body;
    long timeoutMs = 0;  // the whole exchange; 0: none
    long stallTimeoutMs =
        0;  // longest time without a byte moving, from the start (connecting, waiting for the answer); 0: none
    bool followRedirects = true;
    bool decompress = false;     // asks for gzip and deflate and decodes them
    bool allowFileUrls = false;  // only the engine's own requests read local files; redirects never lead there
};

struct TransferResult {
    TransferError error = TransferError::None;
    std::string errorMessage;
    int statusCode = 0;   // 0: no HTTP answer arrived
    HttpHeaders headers;  // of the final answer

    bool Ok() const { return error == TransferError::None; }
    bool HasResponse() const { return statusCode != 0; }
};

struct BodyChunk {
    int statusCode = 0;
    std::int64_t expectedLength = -1;  // the answer's length when it announced one
    std::span<const std::uint8_t> data;
};

struct TransferCallbacks {
    // Body bytes of the final answer as they arrive; false stops the exchange with WriteFailed.
    std::function<bool(const BodyChunk&)> onBody;
    // Bytes sent and received so far, and their totals when known (else 0).
    std::function<void(std::int64_t sent, std::int64_t sendTotal, std::int64_t received, std::int64_t receiveTotal)>
        onProgress;
};

// Stops an exchange from another thread.
class TransferControl {
public:
    void Abort();
    bool IsAborted() const { return aborted_.load(); }

private:
    friend class HttpTransport;
    std::atomic<bool> aborted_{false};
    std::mutex mutex_;
    void* waker_ = nullptr;  // the running exchange's multi handle
};

// One HTTP(S) exchange on libcurl, blocking the calling thread: no signals, no proxy, redirects only to
// http and https. Server certificates get the standard validation (chain, host name, validity) against
// the system's trust store.
class HttpTransport {
public:
    static TransferResult Perform(const TransferRequest& request, const TransferCallbacks& callbacks = {},
                                  TransferControl* control = nullptr);

    // Certificates (PEM) trusted in addition to the system store, for every later exchange; empty: none.
    static void SetAdditionalTrustedCertificates(std::string pem);
};

}  // namespace Engine::Net
