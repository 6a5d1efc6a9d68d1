/*
 * Declares two layers of asset loading. The lower one downloads a single URL into the cache and
 * reports through callbacks; the upper one holds what a user of a texture or bundle sees, namely
 * state, progress, error and the loaded object, and reports through events. An AssetRequest refers
 * to its download through FileDownloadRequest and forwards a cancel to it. The request interfaces
 * share one virtual IAssetRequest base, so the implementations in AssetRequest serve them as well.
 */
#pragma once

#include "platform/core/Event.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/AssetBundle.h"
#include "sdk/foundation/assets/AssetsConfigNode.h"
#include "sdk/foundation/web/FileDownloadRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Assets {

// Finish and a successful Cancel both return to Idle, so Idle alone does not tell a new request
// from a finished one; IsDone() does. Cancelling is possible only in Downloading.
enum class AssetRequestState : std::int32_t { Idle = 0, Downloading = 1, Loading = 2 };

// Declared ahead because the callback type names it, while the interface itself takes that
// callback as a parameter.
class IAssetFileDownloadRequest;
using DownloadProgressCallback = std::function<void(float)>;
using FileRequestCallback = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;

// A bare download into the cache.
class IAssetFileDownloadRequest {
public:
    virtual ~IAssetFileDownloadRequest() = default;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual std::int32_t StatusCode() const = 0;
    // Changes the reported number only; IsSuccessful() and Error() stay as they are.
    virtual void SetStatusCode(std::int32_t value) = 0;
    virtual std::string Error() const = 0;
    virtual std::optional<std::string> DestinationPath() const = 0;
    // Empty until the download has succeeded. It is then relative to the cache directory, while
    // DestinationPath() is resolved against that directory.
    virtual std::optional<std::string> DownloadedFileLocation() const = 0;
    virtual std::string FileUrl() const = 0;
    // At most one of the two outcome callbacks runs, and it receives the request itself. Empty
    // callbacks are allowed.
    virtual void StartDownload(DownloadProgressCallback downloadProgressChangedTo,
                               FileRequestCallback downloadSucceeded, FileRequestCallback downloadFailed) = 0;
    virtual void StartDownload() = 0;
    virtual void CancelDownload() = 0;
};

// A download of one URL into a cache path, with the meta file written once it arrives.
class AssetFileDownloadRequest : public IAssetFileDownloadRequest,
                                 public std::enable_shared_from_this<AssetFileDownloadRequest> {
public:
    // Only prepares the transfer; StartDownload begins it. The save path is given without an
    // extension, which is appended from the response's content type, and the version goes into the
    // meta file.
    AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                             std::int32_t timeout);

    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    std::int32_t StatusCode() const override { return statusCode_; }
    // Finalize writes the same field, so a value set while the transfer is running is overwritten
    // when it ends.
    void SetStatusCode(std::int32_t value) override { statusCode_ = value; }
    // The transfer's error, or what went wrong completing the entry on disk.
    std::string Error() const override;
    // Includes the file extension only after success, when the save path has been replaced.
    std::optional<std::string> DestinationPath() const override;
    std::optional<std::string> DownloadedFileLocation() const override { return downloadedFileLocation_; }
    std::string FileUrl() const override { return fileDownloadRequest->fileUrl(); }
    void StartDownload(DownloadProgressCallback downloadProgressChangedTo, FileRequestCallback downloadSucceeded,
                       FileRequestCallback downloadFailed) override;
    void StartDownload() override { StartDownload({}, {}, {}); }
    // Only forwards the request to the transfer. The flags here change when the transfer reports
    // back, not in this call.
    void CancelDownload() override { fileDownloadRequest->CancelDownload(); }
    void Finalize(bool success);

    // The transfer, for handlers that must run before the caller's callbacks.
    Web::FileDownloadRequest& Transfer() { return *fileDownloadRequest; }
    // The reference follows the member, which gains an extension on success; copy the string to
    // keep the earlier path.
    const std::string& RelativeSavePath() const { return relativeSavePath; }

private:
    void OnDownloadSucceeded();
    void OnDownloadFailed();
    void ReleaseTransferHandlers();

    // Must stay declared before relativeSavePath. Members are initialized in declaration order,
    // and the constructor passes the path parameter to the transfer before moving it into the
    // member; the other order would pass a moved-from string.
    std::shared_ptr<Web::FileDownloadRequest> fileDownloadRequest;
    std::string relativeSavePath;
    std::uint32_t version;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::int32_t statusCode_ = 0;
    std::optional<std::string> downloadedFileLocation_;
    // Separate from isDone_ so that a second start is refused while the transfer is still running.
    // It is not reset, which makes each object good for one download.
    bool downloadStarted = false;
    // Set when the transfer arrived but the entry could not be completed on disk.
    std::optional<std::int32_t> saveFailure_;
    // Neither callback is cleared after use, so what it captures lives as long as this object.
    FileRequestCallback successCallback;
    FileRequestCallback failureCallback;
    ::Engine::EventToken successToken_ = 0;
    ::Engine::EventToken failureToken_ = 0;
};

// Handed out when a download could not even be formed.
class FailedProcessingAssetFileDownloadRequest : public IAssetFileDownloadRequest {
public:
    explicit FailedProcessingAssetFileDownloadRequest(std::string url) : url_(std::move(url)) {}
    bool IsDone() const override { return true; }
    bool IsSuccessful() const override { return false; }
    std::int32_t StatusCode() const override { return statusCode_; }
    // The code is 0 until it is set here; the class records no cause of its own.
    void SetStatusCode(std::int32_t value) override { statusCode_ = value; }
    std::string Error() const override { return "Request failed during processing."; }
    std::optional<std::string> DestinationPath() const override { return std::nullopt; }
    std::optional<std::string> DownloadedFileLocation() const override { return std::nullopt; }
    std::string FileUrl() const override { return url_; }
    // Neither outcome callback runs, so a caller has to check IsDone() instead of waiting for one.
    void StartDownload(DownloadProgressCallback, FileRequestCallback, FileRequestCallback) override {}
    void StartDownload() override {}
    void CancelDownload() override {}

private:
    std::string url_;
    std::int32_t statusCode_ = 0;
};

// What texture and bundle requests have in common. The error text and the status code are set
// separately, and setting one does not adjust the other.
class IAssetRequest {
public:
    virtual ~IAssetRequest() = default;
    virtual AssetRequestState State() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual const std::string& Error() const = 0;
    virtual void SetError(std::string value) = 0;
    virtual std::int32_t StatusCode() const = 0;
    virtual void SetStatusCode(std::int32_t value) = 0;
    virtual float Progress() const = 0;
    virtual void CancelDownload() = 0;
};

// Holds the state for both kinds of request. Subclasses override SetProgress, Finish and
// CancelDownload, let the base update the state first and then raise their events.
class AssetRequest : public virtual IAssetRequest, public std::enable_shared_from_this<AssetRequest> {
public:
    ~AssetRequest() override = default;

    // May be null; Cancel then changes only the state of this request.
    std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest;

    AssetRequestState State() const override { return state_; }
    // The code that starts a download must set Downloading here, or Cancel will refuse. The class
    // itself only ever moves back to Idle.
    void SetState(AssetRequestState value) { state_ = value; }
    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    const std::string& Error() const override { return error_; }
    void SetError(std::string value) override { error_ = std::move(value); }
    std::int32_t StatusCode() const override { return statusCode_; }
    void SetStatusCode(std::int32_t value) override { statusCode_ = value; }
    float Progress() const override { return progress; }
    // Virtual so that the final 1.0 from Finish and Cancel also reaches the subclasses' progress
    // events. The value is not clamped.
    virtual void SetProgress(float value) { progress = value; }
    virtual void Finish(bool success);
    // Drops the result of Cancel, which the subclasses use to decide whether to raise their
    // finished event.
    void CancelDownload() override { Cancel(); }

protected:
    // True when the request was downloading and is now finished as cancelled.
    bool Cancel();

private:
    AssetRequestState state_ = AssetRequestState::Idle;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    // Empty means that no cause has been recorded, which is what Finish(false) tests.
    std::string error_;
    std::int32_t statusCode_ = 0;
    float progress = 0.0f;
};

class ITextureLoadArgs {
public:
    virtual ~ITextureLoadArgs() = default;
    virtual ::Engine::Render::TextureFormat Format() const = 0;
    virtual int MipCount() const = 0;
    virtual bool Linear() const = 0;
};

class TextureLoadArgs : public ITextureLoadArgs {
public:
    TextureLoadArgs() = default;
    // Sets the format alone; the mip count and the linear flag keep the defaults of their member
    // initializers.
    explicit TextureLoadArgs(::Engine::Render::TextureFormat format) : format_(format) {}
    TextureLoadArgs(::Engine::Render::TextureFormat format, int mipCount, bool linear)
        : format_(format), mipCount_(mipCount), linear_(linear) {}
    ::Engine::Render::TextureFormat Format() const override { return format_; }
    int MipCount() const override { return mipCount_; }
    bool Linear() const override { return linear_; }

private:
    ::Engine::Render::TextureFormat format_ = ::Engine::Render::TextureFormat::RG32;
    int mipCount_ = ::Engine::Render::Texture2D::kAllMips;
    bool linear_ = false;
};

// Handlers receive the request by reference, so one handler can serve several requests.
class ITextureRequest : public virtual IAssetRequest {
public:
    virtual std::shared_ptr<::Engine::Render::Texture2D> LoadedTexture() const = 0;
    virtual ::Engine::Event<ITextureRequest&>& Finished() = 0;
    virtual ::Engine::Event<ITextureRequest&>& ProgressUpdated() = 0;
};

class TextureRequest : public AssetRequest, public virtual ITextureRequest {
public:
    // The member TextureLoadArgs hides the class of the same name in this scope, hence the
    // qualified name.
    TextureRequest() : TextureLoadArgs(std::make_shared<Assets::TextureLoadArgs>()) {}
    explicit TextureRequest(std::shared_ptr<ITextureLoadArgs> args) : TextureLoadArgs(std::move(args)) {}

    std::shared_ptr<::Engine::Render::Texture2D> LoadedTexture() const override { return loadedTexture_; }
    // Call it before Finish(true), which raises the finished event at once; handlers would
    // otherwise find no texture.
    void SetLoadedTexture(std::shared_ptr<::Engine::Render::Texture2D> texture) { loadedTexture_ = std::move(texture); }
    ::Engine::Event<ITextureRequest&>& Finished() override { return FinishedInternal; }
    ::Engine::Event<ITextureRequest&>& ProgressUpdated() override { return ProgressUpdatedInternal; }
    void SetProgress(float value) override;
    void Finish(bool success) override;
    void CancelDownload() override;

    std::shared_ptr<ITextureLoadArgs> TextureLoadArgs;
    ::Engine::Event<ITextureRequest&> FinishedInternal;
    ::Engine::Event<ITextureRequest&> ProgressUpdatedInternal;

private:
    std::shared_ptr<::Engine::Render::Texture2D> loadedTexture_;
};

class IBundleRequest : public virtual IAssetRequest {
public:
    virtual std::shared_ptr<::Engine::Storage::AssetBundle> Bundle() const = 0;
    virtual ::Engine::Event<IBundleRequest&>& Finished() = 0;
    virtual ::Engine::Event<IBundleRequest&>& ProgressUpdated() = 0;
};

// Follows the pattern of TextureRequest, but takes no load arguments and keeps its events private
// behind the accessors.
class BundleRequest : public AssetRequest, public virtual IBundleRequest {
public:
    std::shared_ptr<::Engine::Storage::AssetBundle> Bundle() const override { return bundle_; }
    // Like the texture, the bundle has to be set before Finish(true).
    void SetBundle(std::shared_ptr<::Engine::Storage::AssetBundle> value) { bundle_ = std::move(value); }
    ::Engine::Event<IBundleRequest&>& Finished() override { return finished_; }
    ::Engine::Event<IBundleRequest&>& ProgressUpdated() override { return progressUpdated_; }
    void SetProgress(float value) override;
    void Finish(bool success) override;
    void CancelDownload() override;

private:
    std::shared_ptr<::Engine::Storage::AssetBundle> bundle_;
    ::Engine::Event<IBundleRequest&> finished_;
    ::Engine::Event<IBundleRequest&> progressUpdated_;
};

}  // namespace Vantorin::Assets
