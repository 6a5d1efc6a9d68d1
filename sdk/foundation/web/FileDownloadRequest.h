#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/web/CoreWebClient.h"
#include "sdk/foundation/utility/FileUtility.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorin::Web {

class FileDownloaderStatusCode {
public:
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t UnknownError = 1;
    static constexpr std::int32_t Timeout = 2;
    static constexpr std::int32_t FileSaveFailed = 100;
    static constexpr std::int32_t NoSpaceOnDisk = 101;
    static constexpr std::int32_t FileAlreadyExist = 102;
    static constexpr std::int32_t BadWebRequest = 400;
    static constexpr std::int32_t WebRequestCanceled = 401;
    static constexpr std::int32_t ServerError = 500;

    // None for a value that is not in the table.
    static std::optional<std::string> GetMessage(std::int32_t code);
    static std::int32_t AnalyzeHttpStatusCode(std::int32_t httpStatus);
};

// Downloads one remote file to a local path on a thread-pool thread, with progress, a time-out,
// cancellation and exactly one outcome. Owned through a std::shared_ptr, which the running work item
// shares.
class FileDownloadRequest : public std::enable_shared_from_this<FileDownloadRequest> {
public:
    static inline std::atomic<bool> DispatchEventsToMainThreadByDefault{false};

    FileDownloadRequest(std::string fileUrl, std::string destinationPath, std::int32_t timeout = 60000);
    FileDownloadRequest(std::string fileUrl, std::string destinationPath, Utility::TargetDirectory targetDirectory,
                        std::int32_t timeout = 60000);
    // Named after the last segment of the URL's path; a URL without a usable file name fails at start.
    FileDownloadRequest(std::string fileUrl, Utility::TargetDirectory targetDirectory, std::int32_t timeout = 60000);
    ~FileDownloadRequest();

    const std::string& fileUrl() const { return fileUrlValue_; }
    const std::string& destinationPath() const { return destinationPathValue_; }
    CoreWebClient& request() { return client_; }

    ::Engine::Event<float> DownloadProgressChangedTo;
    ::Engine::Event<> DownloadProgressChanged;
    ::Engine::Event<> Succeded;
    ::Engine::Event<> Failed;
    ::Engine::Event<> Executed;

    float DownloadProgress() const { return downloadProgress_.load(); }
    bool OverwriteIfExists = false;
    bool Completed() const { return completed_.load(); }
    std::string Error() const;
    std::int32_t StatusCode() const { return statusCode_.load(); }
    bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault.load();

    // std::logic_error when the request is not owned by a std::shared_ptr.
    void StartDownload();
    void CancelDownload();
    // Ends the download as failed; 0 reads as 1, so a failure never reports success. Only the first
    // outcome of a download counts.
    void FailRequest(const std::string& message, std::int32_t statusCode);

private:
    friend class FileDownloadProcessor;
    void Subscribe();
    void OnProgress(int percent);
    void OnCompleted(const ::Engine::Net::DownloadCompletion& completion);
    void Succeed();
    void StopListening();
    void ExecuteEvent(::Engine::Event<>& event);
    void ExecuteEvent(::Engine::Event<float>& event, float value);

    std::string fileUrlValue_;
    std::string destinationPathValue_;
    std::optional<std::string> invalidDestination_;  // why the URL names no file
    std::atomic<float> downloadProgress_{0.0f};
    std::atomic<bool> completed_{false};
    std::atomic<bool> finished_{false};
    // Progress and the outcome are raised under it, so no progress report follows the outcome
    // (transfer, watchdog and cancel run on different threads). Recursive: a handler may cancel.
    std::recursive_mutex reportMutex_;
    std::atomic<std::int32_t> statusCode_{0};
    mutable std::mutex errorMutex_;
    std::string error_;
    std::atomic<std::int64_t> lastProgressTicks_{0};
    ::Engine::EventToken progressToken_ = 0;
    ::Engine::EventToken completedToken_ = 0;
    CoreWebClient client_;  // last, so it stops before the rest of the request goes
};

class FileDownloadProcessor {
public:
    // The watchdog's clock and sleep; tests replace them so that no test waits out an idle limit.
    struct WatchdogClock {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
    };
    // Empty members restore the real clock and sleep.
    static void SetWatchdogClock(WatchdogClock clock);

    // Queues the download as a thread-pool work item.
    static void CreateRequest(std::shared_ptr<FileDownloadRequest> request);

private:
    friend class FileDownloadRequest;
    static void FileDownloadThreadProcessor(const std::shared_ptr<FileDownloadRequest>& request);
    static std::chrono::steady_clock::time_point Now();
};

}  // namespace Vantorin::Web
