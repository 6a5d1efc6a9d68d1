#pragma once

#include "platform/net/WebClient.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace Vantorin::Web {

// A web client whose time-out bounds the wait for the answer and every stall of the transfer, and
// which keeps the last answer and the last transfer error for StatusCode.
class CoreWebClient : public ::Engine::Net::WebClient {
public:
    ~CoreWebClient() override;

    std::int32_t Timeout() const { return timeout; }
    // Values below 1 are ignored.
    void SetTimeout(std::int32_t milliseconds);
    // Of the last answer; else of the answer carried by the last transfer error; else 400.
    std::int32_t StatusCode() const;
    // The headers of the last answer; none before one.
    std::optional<::Engine::Net::HttpHeaders> ResponseHeaders() const;

protected:
    void PrepareRequest(::Engine::Net::TransferRequest& request) override;
    void ResponseReceived(const ::Engine::Net::ResponseInfo& answer) override;
    void TransferFailed(const ::Engine::Net::TransferFailure& failure) override;

private:
    mutable std::mutex mutex_;
    std::optional<::Engine::Net::ResponseInfo> response;
    std::optional<::Engine::Net::TransferFailure> webException;
    std::int32_t timeout = 60000;
};

}  // namespace Vantorin::Web
