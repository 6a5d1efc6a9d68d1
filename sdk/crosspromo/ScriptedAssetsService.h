/*
 * Lets a test decide when and how a temporary download ends. A request is logged first, then
 * either answered at once from the cached set or parked in a map under its address. Succeed and
 * Fail take the parked callbacks out of the map and call one of them with a finished request
 * object that carries the outcome. Callbacks run on the caller's stack, so their effects are
 * visible as soon as the answering call returns.
 */
#pragma once

#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/assets/AssetsService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The real assets service with its temporary-resource downloads scripted by the test: an address marked
// cached succeeds inside the call; any other waits until the test answers it (success, failure, or a
// success naming another address). Every download asked for is recorded in order. Main thread.
namespace Vantorin::CrossPromo::Testing {

// Describes a download that is already over, which is why IsDone is constant and the start and
// cancel calls do nothing.
class ScriptedFileRequest : public Assets::IAssetFileDownloadRequest {
public:
    ScriptedFileRequest(std::string url, std::optional<std::string> path, std::string error, std::int32_t status)
        : url_(std::move(url)), path_(std::move(path)), error_(std::move(error)), status_(status) {}
    bool IsDone() const override { return true; }
    // Success follows from the error text alone: a status of 404 with an empty error still counts
    // as successful, so a failure needs a non-empty error.
    bool IsSuccessful() const override { return error_.empty(); }
    std::int32_t StatusCode() const override { return status_; }
    void SetStatusCode(std::int32_t value) override { status_ = value; }
    std::string Error() const override { return error_; }
    std::optional<std::string> DestinationPath() const override { return path_; }
    std::optional<std::string> DownloadedFileLocation() const override { return path_; }
    std::string FileUrl() const override { return url_; }
    void StartDownload(Assets::DownloadProgressCallback, Assets::FileRequestCallback,
                       Assets::FileRequestCallback) override {}
    void StartDownload() override {}
    void CancelDownload() override {}

private:
    std::string url_;
    std::optional<std::string> path_;
    std::string error_;
    std::int32_t status_;
};

class ScriptedAssetsService : public Assets::AssetsService {
public:
    // Keeps what follows the last slash: "a/b/icon.png" gives "Temp/icon.png". Without a slash,
    // npos + 1 wraps to 0 and the whole text is kept. Addresses with the same last part share a
    // path.
    static std::string LocalPathOf(const std::string& url) { return "Temp/" + url.substr(url.find_last_of('/') + 1); }

    void DownloadTemporaryResource(const std::string& url, std::uint32_t, ProgressChanged, FileRequestDone succeeded,
                                   FileRequestDone failed) override {
        started.push_back(url);
        if (cached.count(url)) {
            succeeded(std::make_shared<ScriptedFileRequest>(url, LocalPathOf(url), "", 200));
            return;
        }
        // One entry per address: a second request for a waiting address replaces the first one's
        // callbacks, which are then never called.
        pending[url] = {std::move(succeeded), std::move(failed)};
    }

    // The waiting download of `url` ends; false when none waits.
    bool Succeed(const std::string& url, std::optional<std::string> reportedUrl = std::nullopt) {
        auto answer = Take(url);
        if (!answer.first) return false;
        // The lookup uses url, but the request and its path use the reported name:
        // Succeed("a/x.png", "b/y.png") answers the first with path "Temp/y.png".
        const std::string named = reportedUrl.value_or(url);
        answer.first(std::make_shared<ScriptedFileRequest>(named, LocalPathOf(named), "", 200));
        return true;
    }
    bool Fail(const std::string& url, std::string error, std::int32_t status) {
        auto answer = Take(url);
        if (!answer.second) return false;
        answer.second(std::make_shared<ScriptedFileRequest>(url, std::nullopt, std::move(error), status));
        return true;
    }

    std::set<std::string> cached;
    std::vector<std::string> started;
    std::map<std::string, std::pair<FileRequestDone, FileRequestDone>> pending;

private:
    std::pair<FileRequestDone, FileRequestDone> Take(const std::string& url) {
        const auto found = pending.find(url);
        if (found == pending.end()) return {};
        auto answer = std::move(found->second);
        // Erased before the callback runs, so a callback that requests the same address again
        // parks a new entry that survives.
        pending.erase(found);
        return answer;
    }
};

}  // namespace Vantorin::CrossPromo::Testing
