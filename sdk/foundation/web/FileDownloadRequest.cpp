/*
 * Downloads a file to disk and reports one final outcome through events, a status code and an
 * error text. StartDownload checks the destination and hands the request to FileDownloadProcessor,
 * which starts the client on a pool thread and watches for stalls. The client's notifications
 * arrive in OnProgress and OnCompleted, and the latter ends in Succeed or FailRequest. The
 * watchdog may also fail the request, so both endings go through one flag that lets only the first
 * through.
 */
#include "sdk/foundation/web/FileDownloadRequest.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ThreadPool.h"
#include "platform/runtime/UrlEscape.h"
#include "platform/storage/FileSystem.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace Vantorin::Web {
namespace {

using Clock = std::chrono::steady_clock;
using Storage = ::Engine::Storage::FileSystem;

// The system error number of a full disk in the SDK's I/O result family.
constexpr std::int32_t DiskFullErrorCode = 112;

// Guards the replaceable watchdog clock, which SetWatchdogClock may change while downloads read
// it.
std::mutex& WatchdogMutex() {
    static std::mutex m;
    return m;
}
FileDownloadProcessor::WatchdogClock& Watchdog() {
    static FileDownloadProcessor::WatchdogClock clock;
    return clock;
}

void WatchdogSleep(std::chrono::milliseconds duration) {
    std::function<void(std::chrono::milliseconds)> sleep;
    {
        std::lock_guard lock(WatchdogMutex());
        // Copied under the lock and called after it is released, so a long sleep does not hold up
        // Now or SetWatchdogClock.
        sleep = Watchdog().sleep;
    }
    if (sleep)
        sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}

bool IsDiskFull(int systemError, const std::string& message) {
    // An exhausted disk quota counts as a full disk. The message is searched as well, for failures
    // whose number does not tell.
    return systemError == ENOSPC || systemError == EDQUOT ||
           message.find("No space left on device") != std::string::npos;
}

// The last segment of the URL's path, without query or fragment; none when it cannot name a file
// inside the target folder.
std::optional<std::string> FileNameOfUrl(const std::string& url) {
    std::string_view rest(url);
    // Cut first, so a slash inside the query is not taken for a path separator. "/a/b%20c.zip?x=1"
    // leaves "/a/b%20c.zip", whose last segment unescapes to "b c.zip".
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto scheme = rest.find("://");
    if (scheme != std::string_view::npos) {
        const auto pathStart = rest.find('/', scheme + 3);
        // Without this, an address with a host and no path would give the host as the file name.
        if (pathStart == std::string_view::npos) return std::nullopt;
        rest = rest.substr(pathStart);
    }
    const std::string name = ::Engine::UrlEscape::UnescapeDataString(rest.substr(rest.rfind('/') + 1));
    // Checked after unescaping, because "%2F" turns into a slash only then. The explicit length of
    // 3 keeps the null character in the set.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
    return name;
}

}  // namespace

// Codes without a text give no value. Callers here that dereference the result directly pass
// Timeout, which has one.
std::optional<std::string> FileDownloaderStatusCode::GetMessage(std::int32_t code) {
    switch (code) {
        case Success: return "File has been successfully downloaded.";
        case UnknownError: return "Unknown file downloading error.";
        case Timeout: return "Request timed out.";
        case FileSaveFailed: return "Unknown error while saving file on disk.";
        case NoSpaceOnDisk: return "Not enough space on disk to save file.";
        case FileAlreadyExist:
            return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
                   "overwrites";
        case BadWebRequest: return "Invalid web request.";
        case WebRequestCanceled: return "Web request has been cancelled.";
        case ServerError: return "Unknown server error.";
        default: return std::nullopt;
    }
}

// Redirects, client errors and anything outside 200 to 599 all count as a bad request: 304 and 404
// give BadWebRequest, 503 gives ServerError.
std::int32_t FileDownloaderStatusCode::AnalyzeHttpStatusCode(std::int32_t httpStatus) {
    if (httpStatus < 200) return BadWebRequest;
    if (httpStatus <= 299) return Success;
    if (httpStatus >= 500 && httpStatus <= 599) return ServerError;
    return BadWebRequest;
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath, std::int32_t timeout)
    : fileUrlValue_(std::move(fileUrl)), destinationPathValue_(std::move(destinationPath)) {
    client_.SetTimeout(timeout);
    Subscribe();
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         Utility::TargetDirectory targetDirectory, std::int32_t timeout)
    : FileDownloadRequest(std::move(fileUrl),
                          Utility::FileUtility::GetGlobalPathToFile(destinationPath, targetDirectory), timeout) {}

// A URL without a usable file name does not fail here, as no handler can be attached yet; the
// message is kept and StartDownload reports it.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, Utility::TargetDirectory targetDirectory,
                                         std::int32_t timeout)
    : fileUrlValue_(std::move(fileUrl)) {
    // The URL comes from outside: its name must stay a file name inside the target folder.
    if (auto name = FileNameOfUrl(fileUrlValue_))
        destinationPathValue_ = Utility::FileUtility::GetGlobalPathToFile(*name, targetDirectory);
    else
        invalidDestination_ =
            "The file URL (" + fileUrlValue_ + ") does not end in a file name to save the download as.";
    client_.SetTimeout(timeout);
    Subscribe();
}

FileDownloadRequest::~FileDownloadRequest() { StopListening(); }

void FileDownloadRequest::Subscribe() {
    // The client is a member: it stops, and stops notifying, before the rest of this request goes.
    progressToken_ = client_.DownloadProgressChanged.Add(this, &FileDownloadRequest::OnProgress);
    completedToken_ = client_.DownloadFileCompleted.Add(this, &FileDownloadRequest::OnCompleted);
}

// Used by the destructor and by the watchdog, which must silence the client before cancelling it.
void FileDownloadRequest::StopListening() {
    client_.DownloadProgressChanged.Remove(progressToken_);
    client_.DownloadFileCompleted.Remove(completedToken_);
}

std::string FileDownloadRequest::Error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

// Runs the checks on the calling thread, from cheapest to the one that changes the disk, and
// queues the transfer only when all pass. Each failed check ends the request through FailRequest,
// so handlers should be attached before the call.
void FileDownloadRequest::StartDownload() {
    auto self = weak_from_this().lock();
    // The worker keeps the request alive by sharing ownership, which is impossible for an object
    // on the stack or in a unique pointer.
    if (!self) throw std::logic_error("A FileDownloadRequest is started through the std::shared_ptr that owns it.");
    if (invalidDestination_) {
        FailRequest(*invalidDestination_, FileDownloaderStatusCode::BadWebRequest);
        return;
    }
    if (!OverwriteIfExists && Storage::FileExists(destinationPathValue_)) {
        FailRequest("Destination target file (" + destinationPathValue_ +
                        ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.",
                    FileDownloaderStatusCode::FileAlreadyExist);
        return;
    }
    const auto folder = std::filesystem::path(destinationPathValue_).parent_path();
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!folder.empty() && !Storage::DirectoryExists(folder)) {
        const auto status = Storage::CreateDirectories(folder);
        if (!status) {
            if (IsDiskFull(status.ErrorCode(), status.Error())) {
                Log::ErrorFormat("Can't start download, because disk is full. HResult: {0}, Message: {1} ",
                                 Utility::FileUtility::GetHResultFromErrorCode(DiskFullErrorCode), status.Error());
                FailRequest("There is no space on the disk.", FileDownloaderStatusCode::NoSpaceOnDisk);
            } else if (status.ErrorCode() == EACCES || status.ErrorCode() == EPERM) {
                Log::ErrorFormat(
                    "Can't start download, because cannot create directory: Permission denied. Message: {0} ",
                    status.Error());
                FailRequest("Can't start download, because cannot create directory: Permission denied.",
                            FileDownloaderStatusCode::UnknownError);
            } else {
                FailRequest("IOException: " + status.Error(), FileDownloaderStatusCode::UnknownError);
            }
            return;
        }
    }
    FileDownloadProcessor::CreateRequest(std::move(self));
}

// Sets no outcome itself: WebRequestCanceled is recorded when OnCompleted receives a cancelled
// completion.
void FileDownloadRequest::CancelDownload() { client_.CancelAsync(); }

void FileDownloadRequest::OnProgress(int percent) {
    std::lock_guard report(reportMutex_);
    // Tested under the same lock that Succeed and FailRequest take, so no progress is issued once
    // an outcome has been.
    if (finished_.load()) return;
    // Restarts the watchdog's idle time, whether or not anyone listens to the progress events.
    lastProgressTicks_.store(FileDownloadProcessor::Now().time_since_epoch().count());
    // Turns a percentage into a fraction: 42 becomes 0.42.
    const float progress = static_cast<float>(percent) / 100.0f;
    downloadProgress_.store(progress);
    ExecuteEvent(DownloadProgressChanged);
    ExecuteEvent(DownloadProgressChangedTo, progress);
}

void FileDownloadRequest::OnCompleted(const ::Engine::Net::DownloadCompletion& completion) {
    // The error is looked at before the cancelled flag, so a completion carrying both is reported
    // as an error.
    if (completion.error) {
        const auto& failure = *completion.error;
        if (failure.kind == ::Engine::Net::TransferError::TimedOut) {
            // The client's own time-out is the watchdog's outcome reached first.
            FailRequest(*FileDownloaderStatusCode::GetMessage(FileDownloaderStatusCode::Timeout),
                        FileDownloaderStatusCode::Timeout);
        } else if (failure.kind == ::Engine::Net::TransferError::WriteFailed) {
            if (IsDiskFull(failure.systemError, failure.innerMessage)) {
                Log::Error("Can't start download, because disk is full");
                FailRequest("There is no space on the disk to download the file",
                            FileDownloaderStatusCode::NoSpaceOnDisk);
            } else {
                FailRequest("Unhandled IO exception during file download.\n" + failure.message +
                                " InnerException: " + failure.innerMessage + " ",
                            FileDownloaderStatusCode::FileSaveFailed);
            }
        } else {
            std::string message = failure.message;
            if (!failure.innerMessage.empty()) message += " InnerException: " + failure.innerMessage;
            // With no answer recorded, StatusCode gives 400 and the result is BadWebRequest. A
            // transfer that breaks after a 200 gives Success here, which FailRequest turns into
            // UnknownError.
            FailRequest(message, FileDownloaderStatusCode::AnalyzeHttpStatusCode(client_.StatusCode()));
        }
    } else if (completion.cancelled) {
        FailRequest("Request has been cancelled.", FileDownloaderStatusCode::WebRequestCanceled);
    } else {
        Succeed();
    }
}

void FileDownloadRequest::Succeed() {
    std::lock_guard report(reportMutex_);
    // The exchange returns the old value, so only the first outcome gets past it; a later one
    // leaves status, error and events untouched.
    if (finished_.exchange(true)) return;
    statusCode_.store(FileDownloaderStatusCode::Success);
    completed_.store(true);
    ExecuteEvent(Succeded);
    ExecuteEvent(Executed);
}

void FileDownloadRequest::FailRequest(const std::string& message, std::int32_t code) {
    std::lock_guard report(reportMutex_);
    if (finished_.exchange(true)) return;
    {
        // Error takes only this mutex, so a handler running under the report lock can still read
        // the text.
        std::lock_guard lock(errorMutex_);
        error_ = message;
    }
    // A failure must not carry the success code, which a transfer broken after a 2xx answer would
    // otherwise bring.
    statusCode_.store(code == FileDownloaderStatusCode::Success ? FileDownloaderStatusCode::UnknownError : code);
    // Set after the error and the status, so a thread that polls for completion finds both in
    // place.
    completed_.store(true);
    ExecuteEvent(Failed);
    ExecuteEvent(Executed);
}

void FileDownloadRequest::ExecuteEvent(::Engine::Event<>& event) {
    if (event.Empty()) return;
    auto self = weak_from_this().lock();
    // Without a shared owner nothing could keep the request alive until the main thread runs, so
    // the event is raised on the spot.
    if (!DispatchEventsInMainThread || !self) {
        event.Raise();
        return;
    }
    // The event is a member of the request; capturing the owner keeps the reference valid until
    // the handlers have run.
    Utility::ThreadUtility::ExecuteOnMainThread([self, &event] { event.Raise(); });
}

void FileDownloadRequest::ExecuteEvent(::Engine::Event<float>& event, float value) {
    if (event.Empty()) return;
    auto self = weak_from_this().lock();
    if (!DispatchEventsInMainThread || !self) {
        event.Raise(value);
        return;
    }
    Utility::ThreadUtility::ExecuteOnMainThread([self, &event, value] { event.Raise(value); });
}

void FileDownloadProcessor::SetWatchdogClock(WatchdogClock clock) {
    std::lock_guard lock(WatchdogMutex());
    Watchdog() = std::move(clock);
}

Clock::time_point FileDownloadProcessor::Now() {
    std::function<Clock::time_point()> now;
    {
        std::lock_guard lock(WatchdogMutex());
        now = Watchdog().now;
    }
    // With no replacement set, the steady clock is used, which changes to the system time do not
    // move.
    return now ? now() : Clock::now();
}

void FileDownloadProcessor::CreateRequest(std::shared_ptr<FileDownloadRequest> request) {
    if (!request) throw ::Engine::ArgumentException("A download to run is required (request).");
    // The captured pointer keeps the request alive while it waits and runs. A refused item never
    // reaches the worker, so the failure is reported here.
    if (!::Engine::ThreadPool::QueueUserWorkItem([request] { FileDownloadThreadProcessor(request); }))
        request->FailRequest("The download could not be queued: the application is shutting down.",
                             FileDownloaderStatusCode::UnknownError);
}

// Starts the transfer and then stays on the pool thread until the client is idle or has made no
// progress for too long. A normal end is reported by OnCompleted, not here.
void FileDownloadProcessor::FileDownloadThreadProcessor(const std::shared_ptr<FileDownloadRequest>& request) {
    auto& client = request->client_;
    try {
        // Stamped before the start, so the idle time counts from now and not from an unset value.
        request->lastProgressTicks_.store(Now().time_since_epoch().count());
        client.DownloadFileAsync(request->fileUrlValue_, request->destinationPathValue_);
        // Whole seconds: a time-out of 60000 gives 60. It limits the time since the last progress,
        // not the whole download, and is checked about every half second.
        const auto limit = std::chrono::seconds(client.Timeout() / 1000);
        auto idle = [&request] {
            return Now() - Clock::time_point(Clock::duration(request->lastProgressTicks_.load()));
        };
        while (client.IsBusy() && idle() <= limit) WatchdogSleep(std::chrono::milliseconds(500));
        if (client.IsBusy()) {
            // Listening stops before the cancel; otherwise the resulting completion could record
            // WebRequestCanceled ahead of Timeout.
            request->StopListening();
            client.CancelAsync();
            request->FailRequest(*FileDownloaderStatusCode::GetMessage(FileDownloaderStatusCode::Timeout),
                                 FileDownloaderStatusCode::Timeout);
        }
    } catch (const std::system_error& e) {
        // This handler must stand before the one for std::exception, a base of std::system_error,
        // or the disk-full case would never be told apart.
        if (IsDiskFull(e.code().value(), e.what())) {
            Log::Error("Can't start download, because disk is full");
            request->FailRequest("There is no space on the disk to download the file",
                                 FileDownloaderStatusCode::NoSpaceOnDisk);
        } else {
            request->FailRequest("Unhandled IO exception during file download.\n" + std::string(e.what()) + " ",
                                 FileDownloaderStatusCode::FileSaveFailed);
        }
    } catch (const std::exception& e) {
        // Nothing derived from std::exception leaves the pool thread; it becomes a failed request,
        // so waiting callers still get an outcome.
        request->FailRequest("Unhandled exception during file download.\n" + std::string(e.what()) + " ",
                             FileDownloaderStatusCode::FileSaveFailed);
    }
}

}  // namespace Vantorin::Web
