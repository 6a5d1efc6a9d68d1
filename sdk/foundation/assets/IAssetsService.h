#pragma once

#include "platform/render/Texture2D.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Assets {

class IAssetRequest;
class ITextureRequest;
class IBundleRequest;
class IAssetFileDownloadRequest;

// Named resources of the "CoreAssets" configuration and URL-addressed temporary resources, fetched
// into the cache and handed out as files or textures. "res" names a resource, "var" a variant;
// without a variant the default-variant choice applies. Unknown names are argument errors.
class IAssetsService : public virtual ICoreService {
public:
    using ProgressChanged = std::function<void(float)>;
    using FileRequestDone = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;
    using TextureRequestEvent = std::function<void(ITextureRequest&)>;
    using BundleRequestEvent = std::function<void(IBundleRequest&)>;

    // Duplicates are kept.
    virtual void AddDefaultVariant(const std::string& variantIdentifier) = 0;
    // The live list, in the order added.
    virtual std::vector<std::string>& GetDefaultVariants() = 0;

    virtual bool IsDownloadingResource(const std::string& res) = 0;
    virtual bool IsDownloadingResource(const std::string& res, const std::string& var) = 0;
    virtual std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& res) = 0;
    virtual std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& res,
                                                                     const std::string& var) = 0;
    virtual void CancelDownload(const std::string& res) = 0;
    virtual void CancelDownload(const std::string& res, const std::string& var) = 0;
    virtual bool IsResourceUpToDate(const std::string& res) = 0;
    virtual bool IsResourceUpToDate(const std::string& res, const std::string& var) = 0;
    virtual void DeleteCachedResource(const std::string& res) = 0;
    virtual void DeleteCachedResource(const std::string& res, const std::string& var) = 0;
    virtual void DownloadResource(const std::string& res) = 0;
    virtual void DownloadResource(const std::string& res, const std::string& var) = 0;
    virtual void DownloadResource(const std::string& res, ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                  FileRequestDone failed) = 0;
    virtual void DownloadResource(const std::string& res, const std::string& var, ProgressChanged progressChangedTo,
                                  FileRequestDone succeeded, FileRequestDone failed) = 0;
    virtual void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                           ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                           FileRequestDone failed) = 0;
    virtual bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t resourceVersion) = 0;
    virtual void DeleteTemporaryResource(const std::string& url) = 0;
    virtual std::string GetCachedResourcePath(const std::string& res) = 0;
    virtual std::string GetCachedResourcePath(const std::string& res, const std::string& var) = 0;
    virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTexture(const std::string& res, TextureRequestEvent ended = {},
                                                         TextureRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTexture(const std::string& res, const std::string& var,
                                                         TextureRequestEvent ended = {},
                                                         TextureRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                                  TextureRequestEvent ended = {},
                                                                  TextureRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                                  ::Engine::Render::TextureFormat format,
                                                                  TextureRequestEvent ended,
                                                                  TextureRequestEvent progressUpdated) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                                  ::Engine::Render::TextureFormat format, int mipCount,
                                                                  bool linear, TextureRequestEvent ended = {},
                                                                  TextureRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(const std::string& res, BundleRequestEvent ended = {},
                                                       BundleRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(const std::string& res, const std::string& var,
                                                       BundleRequestEvent ended = {},
                                                       BundleRequestEvent progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t resourceVersion,
                                                                BundleRequestEvent ended = {},
                                                                BundleRequestEvent progressUpdated = {}) = 0;

    // Earlier names of the resource operations.
    [[deprecated]] bool IsBundleUpToDate(const std::string& res) { return IsResourceUpToDate(res); }
    [[deprecated]] bool IsBundleUpToDate(const std::string& res, const std::string& var) {
        return IsResourceUpToDate(res, var);
    }
    [[deprecated]] void DeleteCachedBundle(const std::string& res) { DeleteCachedResource(res); }
    [[deprecated]] void DeleteCachedBundle(const std::string& res, const std::string& var) {
        DeleteCachedResource(res, var);
    }
    [[deprecated]] void DownloadBundle(const std::string& res) { DownloadResource(res); }
    [[deprecated]] void DownloadBundle(const std::string& res, const std::string& var) { DownloadResource(res, var); }
    [[deprecated]] void DownloadBundle(const std::string& res, ProgressChanged progressChangedTo,
                                       FileRequestDone succeeded, FileRequestDone failed) {
        DownloadResource(res, std::move(progressChangedTo), std::move(succeeded), std::move(failed));
    }
    [[deprecated]] void DownloadBundle(const std::string& res, const std::string& var,
                                       ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                       FileRequestDone failed) {
        DownloadResource(res, var, std::move(progressChangedTo), std::move(succeeded), std::move(failed));
    }
};

}  // namespace Vantorin::Assets
