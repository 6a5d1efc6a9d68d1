#pragma once

#include "platform/core/Event.h"
#include "platform/net/HttpTransport.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Engine::Net {

struct ResponseInfo {
    int statusCode = 0;
    HttpHeaders headers;
};

struct TransferFailure {
    TransferError kind = TransferError::Other;
    std::string message;
    std::string innerMessage;              // the cause below the message, when there is one
    int systemError = 0;                   // the system's error number of a failed write
    std::optional<ResponseInfo> response;  // when the server answered
};

struct DownloadCompletion {
    bool cancelled = false;
    std::optional<TransferFailure> error;
};

// Downloads into files on a thread of its own, one transfer at a time. Each transfer writes a partial
// file of its own beside the destination and moves it onto the destination only when it is complete,
// so concurrent transfers never mix their bytes and a failed or cancelled one leaves nothing behind.
// Events are raised on the transfer thread.
class WebClient {
public:
    WebClient() = default;
    virtual ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // std::logic_error while a transfer runs; std::system_error when the partial file cannot be created.
    void DownloadFileAsync(const std::string& url, const std::filesystem::path& destination);
    // The running transfer ends with a cancelled completion.
    void CancelAsync();
    bool IsBusy() const { return busy_.load(); }

    Event<int> DownloadProgressChanged;  // percent of the announced length (0 while unknown)
    Event<const DownloadCompletion&> DownloadFileCompleted;

protected:
    // Hooks for subclasses, called on the transfer thread (PrepareRequest on the starting one).
    virtual void PrepareRequest(TransferRequest&) {}
    virtual void ResponseReceived(const ResponseInfo&) {}
    virtual void TransferFailed(const TransferFailure&) {}
    // Cancels and waits for the transfer thread; subclasses call it first in their destructor.
    void StopTransfer();

private:
    void Run(TransferRequest request, std::filesystem::path partial, std::filesystem::path destination, int fd);

    std::atomic<bool> busy_{false};
    std::atomic<bool> closing_{false};
    std::shared_ptr<TransferControl> control_;
    std::thread thread_;
};

}  // namespace Engine::Net
