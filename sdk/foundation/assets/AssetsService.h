/*
 * Turns a resource name, or a bare URL, into a file in the cache and from there into a texture or
 * a bundle. Named resources are looked up in the configuration node, whose required version is
 * weighed against the cached file and the packaged copy before anything is downloaded; temporary
 * ones are keyed by URL and carry the version the caller passes. A variant has one running
 * download at a time, and a second load of it ends at once with status 402. Configuration has to
 * be set before the service is initialised, and deinitialising cancels the downloads still
 * running.
 */
#pragma once

#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/assets/AssetsConfigNode.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/assets/IAssetsService.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Assets {

// Kept for code written against the module form of the service.
class AssetsModule {
public:
    virtual ~AssetsModule() = default;
};

// Fetches files from the content servers into the cache in the persistent data folder.
class AssetsService : public CoreService, public virtual IAssetsService, public AssetsModule {
public:
    // Names are appended without a check for duplicates. The order of adding does not rank them:
    // with "hd" and "sd" added in that order, a resource listing "sd" first still resolves to
    // "sd".
    void AddDefaultVariant(const std::string& variantIdentifier) override {
        defaultVariants.push_back(variantIdentifier);
    }
    // Hands out the live list, so a caller's change to it takes effect on later calls that name no
    // variant.
    std::vector<std::string>& GetDefaultVariants() override { return defaultVariants; }

    // Stays true after a cancel until the transfer itself has reported, even though the cancelled
    // request is already done by then.
    bool IsDownloadingResource(const std::string& res) override;
    bool IsDownloadingResource(const std::string& res, const std::string& var) override;
    std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& res) override;
    std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& res, const std::string& var) override;
    // The request finishes inside this call with status 499 and raises its ended event once; the
    // transfer stops later. With nothing running it only logs.
    void CancelDownload(const std::string& res) override;
    void CancelDownload(const std::string& res, const std::string& var) override;
    bool IsResourceUpToDate(const std::string& res) override;
    bool IsResourceUpToDate(const std::string& res, const std::string& var) override;
    void DeleteCachedResource(const std::string& res) override;
    void DeleteCachedResource(const std::string& res, const std::string& var) override;
    // Four arguments select the callback form, here with three empty callbacks.
    void DownloadResource(const std::string& res) override { DownloadResource(res, {}, {}, {}); }
    // The private overload also takes five parameters but begins with a resource object, so two
    // strings select the public one.
    void DownloadResource(const std::string& res, const std::string& var) override {
        DownloadResource(res, var, {}, {}, {});
    }
    // Callbacks can run before this returns: an up-to-date resource reports progress 1 and then
    // success straight away, and a variant already being downloaded reports failure with 402.
    void DownloadResource(const std::string& res, ProgressChanged progressChangedTo, FileRequestDone succeeded,
                          FileRequestDone failed) override;
    void DownloadResource(const std::string& res, const std::string& var, ProgressChanged progressChangedTo,
                          FileRequestDone succeeded, FileRequestDone failed) override;
    // Unlike named resources, two downloads of the same URL may run side by side and both succeed.
    // An empty URL fails within the call.
    void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                   ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                   FileRequestDone failed) override;
    bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t resourceVersion) override;
    void DeleteTemporaryResource(const std::string& url) override;
    // The full path in the persistent data folder, including the extension the download added,
    // such as ".png".
    std::string GetCachedResourcePath(const std::string& res) override;
    std::string GetCachedResourcePath(const std::string& res, const std::string& var) override;
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;
    // A cached file is loaded within the call, so the ended event may come before the caller holds
    // the returned request. Default arguments of a virtual method follow the static type of the
    // caller's object, so they have to agree with the interface's.
    std::shared_ptr<ITextureRequest> LoadTexture(const std::string& res, TextureRequestEvent ended = {},
                                                 TextureRequestEvent progressUpdated = {}) override;
    std::shared_ptr<ITextureRequest> LoadTexture(const std::string& res, const std::string& var,
                                                 TextureRequestEvent ended = {},
                                                 TextureRequestEvent progressUpdated = {}) override;
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                          TextureRequestEvent ended = {},
                                                          TextureRequestEvent progressUpdated = {}) override;
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                          ::Engine::Render::TextureFormat format,
                                                          TextureRequestEvent ended,
                                                          TextureRequestEvent progressUpdated) override;
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t resourceVersion,
                                                          ::Engine::Render::TextureFormat format, int mipCount,
                                                          bool linear, TextureRequestEvent ended = {},
                                                          TextureRequestEvent progressUpdated = {}) override;
    // Reading a bundle from a file takes several frames, on routines that Core hosts; stopping
    // Core ends such a load as failed. A bundle already in memory under the variant's resource
    // name is handed over at once.
    std::shared_ptr<IBundleRequest> LoadBundle(const std::string& res, BundleRequestEvent ended = {},
                                               BundleRequestEvent progressUpdated = {}) override;
    std::shared_ptr<IBundleRequest> LoadBundle(const std::string& res, const std::string& var,
                                               BundleRequestEvent ended = {},
                                               BundleRequestEvent progressUpdated = {}) override;
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t resourceVersion,
                                                        BundleRequestEvent ended = {},
                                                        BundleRequestEvent progressUpdated = {}) override;
    void LoadBundle(const std::string& res, const std::shared_ptr<BundleRequest>& request);
    void LoadBundle(const std::string& res, const std::string& var, const std::shared_ptr<BundleRequest>& request);
    // Into a request the caller made.
    void LoadTexture(const std::string& res, const std::shared_ptr<TextureRequest>& request);
    void LoadTexture(const std::string& res, const std::string& var, const std::shared_ptr<TextureRequest>& request);
    void CancelAllDownloads();

    // Copy the pointer to keep using the node after the service is gone; the reference itself ends
    // with the service.
    const std::shared_ptr<Config::AssetsConfigNode>& ConfigNode() const { return configNode; }
    // The variant's own server counts only when its URL is not empty; otherwise the node's server
    // is used.
    static Config::AssetsServerConfig GetServerConfig(const Config::AssetsResourceVariant& variant,
                                                      const Config::AssetsConfigNode& node);

    // The start-up clean-up: entries of resources no longer configured, and temporary files unused
    // for longer than the retention.
    static void ClearCache(Config::AssetsConfigNode& node);

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    Config::AssetsConfigNode& Node();
    // Gives two results: the variant is returned and the resource it belongs to comes back through
    // the reference.
    std::shared_ptr<Config::AssetsResourceVariant> Resolve(const std::string& res, const std::string* var,
                                                           std::shared_ptr<Config::AssetsResource>& resource);
    void CancelDownload(const Config::AssetsResourceVariant& variant, const std::string& res, const std::string* var);
    void DownloadResource(const Config::AssetsResource& resource,
                          const std::shared_ptr<Config::AssetsResourceVariant>& variant,
                          ProgressChanged progressChangedTo, FileRequestDone succeeded, FileRequestDone failed);
    // Takes over an entry stored under the variant's server path, such as
    // "AssetBundles/old/ui-hd.png", by moving it to "AssetBundles/ui/hd" and replacing an outdated
    // entry there. This spares a download.
    bool MoveFromServerPathWhenUpToDate(const Config::AssetsResource& resource,
                                        const Config::AssetsResourceVariant& variant);
    void LoadResource(const std::shared_ptr<AssetRequest>& request, const Config::AssetsResource& resource,
                      const std::shared_ptr<Config::AssetsResourceVariant>& variant);
    void LoadBundle(const std::shared_ptr<BundleRequest>& request, const Config::AssetsResource& resource,
                    const std::shared_ptr<Config::AssetsResourceVariant>& variant);
    static std::shared_ptr<BundleRequest> MakeBundleRequest(BundleRequestEvent ended,
                                                            BundleRequestEvent progressUpdated);
    void LoadTemporaryResource(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                               std::uint32_t resourceVersion);
    static std::shared_ptr<TextureRequest> MakeTextureRequest(std::shared_ptr<ITextureLoadArgs> args,
                                                              TextureRequestEvent ended,
                                                              TextureRequestEvent progressUpdated);

    std::shared_ptr<Config::AssetsConfigNode> configNode;
    std::vector<std::string> defaultVariants;
};

}  // namespace Vantorin::Assets
