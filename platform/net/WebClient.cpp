/*
 * Downloads a URL to a file on a thread of its own, so that the destination appears only when
 * complete. DownloadFileAsync claims busy_, creates a partial file beside the target and starts
 * Run, which writes chunks as they come, then renames the file or removes it and raises the
 * completion. busy_ lets one transfer through at a time, closing_ silences the events and control_
 * carries a cancel into the blocking exchange.
 */
#include "platform/net/WebClient.h"

#include "platform/runtime/Guid.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace Engine::Net {

WebClient::~WebClient() { StopTransfer(); }

void WebClient::StopTransfer() {
    // Set before the abort, so that Run skips the completion event when the aborted exchange
    // returns.
    closing_.store(true);
    if (control_) control_->Abort();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();  // misuse (destroyed from its own completion handler): at least no deadlock
        else
            thread_.join();
    }
}

void WebClient::DownloadFileAsync(const std::string& url, const std::filesystem::path& destination) {
    // The exchange claims the client in one step, so of two simultaneous callers one throws.
    if (busy_.exchange(true)) throw std::logic_error("The web client does not run two transfers at once.");
    if (thread_.joinable()) thread_.join();  // the previous transfer has ended
    try {
        TransferRequest request;
        request.url = url;
        PrepareRequest(request);
        std::filesystem::path partial = destination;
        // A partial file in the same folder allows a rename without copying; the fresh GUID keeps
        // it apart from files of other transfers.
        partial += "." + Guid::NewGuid().ToString("N") + ".part";
        const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "Could not create the file " + partial.string());
        // An aborted control stays aborted, so each transfer gets a new one.
        control_ = std::make_shared<TransferControl>();
        closing_.store(false);
        thread_ = std::thread(&WebClient::Run, this, std::move(request), std::move(partial), destination, fd);
    } catch (...) {
        busy_.store(false);
        throw;
    }
}

void WebClient::CancelAsync() {
    if (busy_.load() && control_) control_->Abort();
}

void WebClient::Run(TransferRequest request, std::filesystem::path partial, std::filesystem::path destination, int fd) {
    int writeError = 0;
    int lastPercent = -1;
    std::int64_t received = 0;
    TransferCallbacks callbacks;
    callbacks.onBody = [&](const BodyChunk& chunk) {
        if (chunk.statusCode >= 400) return true;  // an error page is not the file
        // write may take fewer bytes than offered, so the loop goes on from done; an interrupted
        // call is retried.
        for (std::size_t done = 0; done < chunk.data.size();) {
            const ssize_t n = ::write(fd, chunk.data.data() + done, chunk.data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                writeError = errno;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        received += static_cast<std::int64_t>(chunk.data.size());
        // With 50000 of 200000 bytes this gives 25. Without an announced length it is 0, still
        // reported for each chunk as a sign of life.
        const int percent = chunk.expectedLength > 0
                                ? static_cast<int>(std::min<std::int64_t>(100, received * 100 / chunk.expectedLength))
                                : 0;
        if (!closing_.load() && (percent != lastPercent || chunk.expectedLength <= 0)) {
            lastPercent = percent;
            DownloadProgressChanged.Raise(percent);
        }
        return true;
    };
    TransferResult result = HttpTransport::Perform(request, callbacks, control_.get());
    // Flushes the data to disk before the rename, so that the final name does not point at
    // unwritten content after a crash.
    if (result.Ok() && ::fsync(fd) != 0) writeError = errno;
    if (::close(fd) != 0 && result.Ok() && writeError == 0) writeError = errno;

    DownloadCompletion completion;
    std::error_code ec;
    if (result.Ok() && writeError == 0) {
        std::filesystem::rename(partial, destination, ec);
        if (ec) writeError = ec.value();
    }
    const bool failed = !result.Ok() || writeError != 0;
    if (failed) std::filesystem::remove(partial, ec);

    if (result.HasResponse() && result.statusCode < 400)
        ResponseReceived(ResponseInfo{result.statusCode, result.headers});
    if (result.error == TransferError::Aborted) {
        completion.cancelled = true;
    } else if (failed) {
        TransferFailure failure;
        failure.kind = result.error;
        // Covers both a refused chunk and an exchange that succeeded but whose flush, close or
        // rename failed.
        if (result.Ok() || result.error == TransferError::WriteFailed) {
            failure.kind = TransferError::WriteFailed;
            failure.message = "The downloaded data could not be saved to " + destination.string() + ".";
            failure.systemError = writeError ? writeError : EIO;
            failure.innerMessage = std::strerror(failure.systemError);
        } else {
            failure.message = result.errorMessage;
        }
        if (result.HasResponse()) failure.response = ResponseInfo{result.statusCode, result.headers};
        TransferFailed(failure);
        completion.error = std::move(failure);
    }
    if (!closing_.load()) DownloadFileCompleted.Raise(completion);
    // Last: a waiting owner may destroy this client as soon as it reads false.
    busy_.store(false);
}

}  // namespace Engine::Net
