/*
 * Brings asset requests to their final state and turns a finished transfer into a cache entry. For
 * a file download the path runs from StartDownload to one of two transfer handlers; the success
 * handler writes the meta file, renames the payload so that it carries its extension, finalizes
 * and then calls the caller back. Texture and bundle requests share the finishing and cancelling
 * steps of AssetRequest and raise their own events once the base state is set.
 */
#include "sdk/foundation/assets/AssetRequest.h"

#include "sdk/foundation/assets/AssetsRequestStatusCode.h"
#include "sdk/foundation/assets/AssetsUtility.h"
#include "sdk/foundation/assets/Cache.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Assets {
namespace {

using Utility::FileUtility;

// The text search catches errors whose HResult matches neither code, so that part depends on the
// wording of what().
bool IsDiskFull(const Utility::IOException& error) {
    return error.HResult == FileUtility::GetHResultFromErrorCode(112) ||
           error.HResult == FileUtility::GetHResultFromErrorCode(39) ||
           std::string_view(error.what()).find("No space left on device") != std::string_view::npos;
}

bool Exists(const std::string& relativePath) {
    return FileUtility::FileExists(relativePath, Cache::CacheTargetDirectory);
}

}  // namespace

// A failure keeps an error recorded earlier together with its status code; only an empty error
// gets the generic text and UnknownError. Code that knows the cause must therefore set both before
// calling Finish(false).
void AssetRequest::Finish(bool success) {
    if (success) {
        isSuccessful_ = true;
        Log::Info("Asset request has been completed.");
    } else {
        isSuccessful_ = false;
        if (error_.empty()) {
            error_ = "Unknown texture request error.";
            statusCode_ = AssetsRequestStatusCode::UnknownError;
            Log::Error("Asset request finished with an unknown error.");
        } else {
            Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error_);
        }
    }
    // This is a virtual call, so texture and bundle requests raise their progress event here,
    // while IsDone() still returns false. Their finished event follows after the state below is
    // set.
    SetProgress(1.0f);
    state_ = AssetRequestState::Idle;
    isDone_ = true;
}

// Outside Downloading, for example in Loading, this logs a warning, changes nothing and returns
// false.
bool AssetRequest::Cancel() {
    if (state_ != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return false;
    }
    if (FileDownloadRequest) FileDownloadRequest->CancelDownload();
    isSuccessful_ = false;
    error_ = "Client closed the request.";
    statusCode_ = AssetsRequestStatusCode::ClientClosedRequest;
    SetProgress(1.0f);
    state_ = AssetRequestState::Idle;
    isDone_ = true;
    return true;
}

// The value is stored first, so a handler that reads Progress() gets the new one.
void TextureRequest::SetProgress(float value) {
    AssetRequest::SetProgress(value);
    ProgressUpdatedInternal.Raise(*this);
}

void TextureRequest::Finish(bool success) {
    AssetRequest::Finish(success);
    FinishedInternal.Raise(*this);
}

// A refused cancel raises nothing, so a finished request does not report its end again through
// this call.
void TextureRequest::CancelDownload() {
    if (Cancel()) FinishedInternal.Raise(*this);
}

void BundleRequest::SetProgress(float value) {
    AssetRequest::SetProgress(value);
    progressUpdated_.Raise(*this);
}

void BundleRequest::Finish(bool success) {
    AssetRequest::Finish(success);
    finished_.Raise(*this);
}

void BundleRequest::CancelDownload() {
    if (Cancel()) finished_.Raise(*this);
}

AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                                                   std::int32_t timeout)
    : fileDownloadRequest(std::make_shared<Web::FileDownloadRequest>(std::move(url), relativeSavePath,
                                                                     Cache::CacheTargetDirectory, timeout)),
      relativeSavePath(std::move(relativeSavePath)),
      version(version) {
    fileDownloadRequest->DispatchEventsInMainThread = true;
    fileDownloadRequest->OverwriteIfExists = true;
}

std::optional<std::string> AssetFileDownloadRequest::DestinationPath() const {
    return FileUtility::GetGlobalPathToFile(relativeSavePath, Cache::CacheTargetDirectory);
}

// The object must already be owned by a shared_ptr, because shared_from_this throws otherwise.
void AssetFileDownloadRequest::StartDownload(DownloadProgressCallback downloadProgressChangedTo,
                                             FileRequestCallback downloadSucceeded,
                                             FileRequestCallback downloadFailed) {
    // A refused call only logs: the callbacks passed with it are dropped and do not run.
    if (isDone_) return Log::Error("The download process has already been finalized.");
    if (downloadStarted) return Log::Error("The download process has already been started");
    downloadStarted = true;
    if (downloadProgressChangedTo)
        fileDownloadRequest->DownloadProgressChangedTo.Add(std::move(downloadProgressChangedTo));
    successCallback = std::move(downloadSucceeded);
    failureCallback = std::move(downloadFailed);
    // The request keeps itself alive until its transfer reports, however the caller holds it.
    const auto self = shared_from_this();
    // Each handler holds a strong reference to this object, which in turn owns the transfer, so
    // the two keep each other alive until ReleaseTransferHandlers. Both are added before the start
    // so that an early report is not missed.
    successToken_ = fileDownloadRequest->Succeded.Add([self] { self->OnDownloadSucceeded(); });
    failureToken_ = fileDownloadRequest->Failed.Add([self] { self->OnDownloadFailed(); });
    fileDownloadRequest->StartDownload();
}

// Both handlers go, whichever one fired, since either would keep the reference cycle in place.
void AssetFileDownloadRequest::ReleaseTransferHandlers() {
    fileDownloadRequest->Succeded.Remove(successToken_);
    fileDownloadRequest->Failed.Remove(failureToken_);
}

std::string AssetFileDownloadRequest::Error() const {
    // The dereference relies on saveFailure_ holding only NoSpaceOnDisk or ResourceSaveFailed,
    // which both have a message.
    if (saveFailure_) return *AssetsRequestStatusCode::GetMessage(*saveFailure_);
    return fileDownloadRequest->Error();
}

void AssetFileDownloadRequest::OnDownloadSucceeded() {
    // Removing the handlers can drop the last other reference, so this one keeps the object alive
    // to the end of the method.
    const auto self = shared_from_this();
    ReleaseTransferHandlers();
    const auto headers = fileDownloadRequest->request().ResponseHeaders();
    const std::string mimeType = headers ? headers->Get("Content-Type").value_or("") : "";
    const std::string extension = AssetsUtility::GetExtensionForMimeType(mimeType);
    // With the path "a" and the extension ".png" the target is "a.png". An empty extension leaves
    // the target equal to the save path, and the move below is skipped.
    const std::string target = relativeSavePath + extension;
    const auto metaFailed = [this](bool diskFull) {
        if (diskFull)
            Log::ErrorFormat("Could not create meta file for asset '{0}' in version '{1}', because disk is full.",
                             relativeSavePath, version);
        else
            Log::ErrorFormat(
                "Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
                relativeSavePath, version);
        saveFailure_ = diskFull ? AssetsRequestStatusCode::NoSpaceOnDisk : AssetsRequestStatusCode::ResourceSaveFailed;
    };
    // A second download of the same path that finished first has already completed the entry.
    const bool completedByOther = !extension.empty() && !Exists(relativeSavePath) && Exists(target) &&
                                  Exists(relativeSavePath + Cache::MetaExtension);
    // In that case the payload no longer exists under its extensionless name, so a move would have
    // no source.
    if (!completedByOther) {
        try {
            // The meta file comes first: if writing it throws, the payload has not been renamed
            // and an older target has not been deleted.
            Cache::CreateFileMeta(relativeSavePath, version, mimeType, extension);
            if (!extension.empty()) {
                // A copy left from an earlier version would block the rename and be served instead.
                if (Exists(target)) FileUtility::DeleteFile(target, Cache::CacheTargetDirectory);
                FileUtility::MoveFile(relativeSavePath, target, Cache::CacheTargetDirectory);
                // Looking for the target also catches a move that failed without throwing; the
                // exception then takes the same path as other disk errors.
                if (!Exists(target)) throw Utility::IOException("cannot move the file to " + target, 0);
            }
        } catch (const InvalidOperationException&) {
            metaFailed(false);
        } catch (const Utility::IOException& error) {
            metaFailed(IsDiskFull(error));
        } catch (const std::exception&) {
            metaFailed(false);
        }
    }
    if (saveFailure_) {
        Finalize(false);
        if (failureCallback) failureCallback(self);
        return;
    }
    // The path is replaced before the callback runs, so the callback reads the final location from
    // the request.
    relativeSavePath = target;
    downloadedFileLocation_ = target;
    Finalize(true);
    if (successCallback) successCallback(self);
}

void AssetFileDownloadRequest::OnDownloadFailed() {
    const auto self = shared_from_this();
    ReleaseTransferHandlers();
    // The cleanup comes before the failure callback, which may want to start a new download of the
    // same path.
    Cache::DeleteFile(relativeSavePath, true);
    Finalize(false);
    if (failureCallback) failureCallback(self);
}

// Calls no callback itself. Both handlers call theirs after it, so a callback sees IsDone() return
// true and the final status code.
void AssetFileDownloadRequest::Finalize(bool success) {
    isSuccessful_ = success;
    isDone_ = true;
    // The transfer itself succeeded when only the entry failed on disk; its 0 would read as success.
    statusCode_ = saveFailure_
                      ? *saveFailure_
                      : AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(fileDownloadRequest->StatusCode());
}

}  // namespace Vantorin::Assets
