/*
 * Gives asset status codes their messages and converts the file downloader's codes into asset
 * codes. AssetFileDownloadRequest converts the code when a transfer ends, and looks up a message
 * itself only when the entry could not be saved.
 */
#include "sdk/foundation/assets/AssetsRequestStatusCode.h"

#include "sdk/foundation/web/FileDownloadRequest.h"

namespace Vantorin::Assets {

// A code without a case gives nullopt, so the result may be dereferenced unchecked only for codes
// listed here.
std::optional<std::string> AssetsRequestStatusCode::GetMessage(std::int32_t statusCode) {
    switch (statusCode) {
        case Success: return "Loading the resource has loaded successfully.";
        case UnknownError: return "Unknown assets request error.";
        case ResourceSaveFailed: return "Unknown error while saving the resource on disk.";
        case NoSpaceOnDisk: return "Not enough space on disk to save the resource.";
        case ResourceLoadFailed: return "Unknown error while loading the resource to memory.";
        case BadWebRequest: return "Invalid web request. Check settings of the resource variant in the config.";
        case WebRequestCanceled: return "Web request has been cancelled.";
        case AlreadyDownloading: return "Already downloading the assets resource by another request.";
        case ClientClosedRequest: return "Client closed the request.";
        case ServerError: return "Unknown server error.";
        default: return std::nullopt;
    }
}

std::int32_t AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(std::int32_t fileDownloaderStatusCode) {
    using Web::FileDownloaderStatusCode;
    // The first group keeps its number, which requires both sets of codes to agree on those
    // values. FileAlreadyExist becomes a save failure, and a code not listed becomes UnknownError.
    switch (fileDownloaderStatusCode) {
        case FileDownloaderStatusCode::Success:
        case FileDownloaderStatusCode::UnknownError:
        case FileDownloaderStatusCode::FileSaveFailed:
        case FileDownloaderStatusCode::NoSpaceOnDisk:
        case FileDownloaderStatusCode::BadWebRequest:
        case FileDownloaderStatusCode::WebRequestCanceled:
        case FileDownloaderStatusCode::ServerError: return fileDownloaderStatusCode;
        case FileDownloaderStatusCode::FileAlreadyExist: return ResourceSaveFailed;
        default: return UnknownError;
    }
}

}  // namespace Vantorin::Assets
