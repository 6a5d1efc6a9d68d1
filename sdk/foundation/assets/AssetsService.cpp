/*
 * Decides where a resource comes from, be it streaming assets, the local cache or the server, and
 * starts the matching load or download. Calls by name are resolved to a configured variant and
 * then meet in one shared DownloadResource or LoadResource. A variant's DownloadRequest marks its
 * running transfer: it holds back a second download and is what the cancel methods act on.
 * Temporary resources are found by URL and involve no variant. InitializeService has to run first,
 * because Node() throws while there is no configuration.
 */
#include "sdk/foundation/assets/AssetsService.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/assets/AssetsRequestStatusCode.h"
#include "sdk/foundation/assets/AssetsResourcesLoader.h"
#include "sdk/foundation/assets/AssetsUtility.h"
#include "sdk/foundation/assets/Cache.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>

namespace Vantorin::Assets {
namespace {

using Utility::FileUtility;

// The leading space belongs to the label, so it can follow a quoted name directly: "hd" turns
// "Resource \"logo\"{1}" into Resource "logo" variant "hd", and an empty identifier adds nothing.
std::string Label(const Config::AssetsResourceVariant& variant) {
    return variant.identifier.empty() ? std::string() : " variant \"" + variant.identifier + "\"";
}

std::string CachePath(const Config::AssetsResource& resource, const Config::AssetsResourceVariant& variant) {
    return AssetsUtility::GetVariantCachePath(resource.identifier, variant.identifier);
}

// With version 3 required, a packaged 3 or 5 passes and a packaged 2 does not. Without a packaged
// path the version number is ignored and the answer is false.
bool StreamingCopyUpToDate(const Config::AssetsResourceVariant& variant) {
    return !variant.streamingAssetsPath.empty() && variant.versionInStreamingAssets >= variant.requiredVersion;
}

}  // namespace

void AssetsService::InitializeService() {
    // A missing configuration or section is replaced by an empty node, so the service still
    // starts.
    const auto config = Core::Config();
    configNode =
        config ? config->GetDeserializedPropertyTree<Config::AssetsConfigNode>(Config::AssetsConfigNode::ConfigKey)
               : nullptr;
    if (!configNode) configNode = std::make_shared<Config::AssetsConfigNode>();
    defaultVariants.clear();
    // Runs last because it compares the cache with the node just read. An empty node lists
    // nothing, so every file found in the resources directory is then removed.
    ClearCache(*configNode);
}

void AssetsService::DeinitializeService() {
    defaultVariants.clear();
    // Cancelling goes through Node(), which throws without a configuration. The node is therefore
    // dropped only afterwards, and the check lets this method run twice or before initialisation.
    if (configNode) CancelAllDownloads();
    configNode.reset();
}

// Two passes with different rules: a resource file stays if the configuration lists it, whatever
// its age, while a temporary file stays if it was used recently enough.
void AssetsService::ClearCache(Config::AssetsConfigNode& node) {
    if (auto files = Cache::GetFilesInDirectory(AssetsUtility::ResourcesRelativePath)) {
        for (const auto& resource : node.resources) {
            if (!resource) continue;
            for (const auto& variant : resource->GetVariants()) {
                if (!variant) continue;
                std::string cachePath;
                // A path that cannot be built costs a warning and that one variant, not the whole
                // initialisation.
                try {
                    cachePath = AssetsUtility::GetVariantCachePath(resource->identifier, variant->identifier);
                } catch (const std::exception& error) {
                    Log::Warning(std::string(error.what()));
                    continue;
                }
                // A listed entry names its data file, which carries its recorded extension.
                const std::string dataFile = Cache::GetDataFilePath(cachePath);
                // Struck off the list of files found, so what is left after the loops belongs to
                // no configured variant. A variant that was never downloaded has no match, and the
                // erase does nothing.
                std::erase(*files, dataFile);
            }
        }
        for (const auto& path : *files) {
            Log::InfoFormat("Removed undefined assets resource from the cache: {0}", path);
            Cache::DeleteFile(path, true);
        }
    }
    // With a retention of 7 days, a file last used 3 days ago stays, one used exactly 7 days ago
    // stays too, and one used 8 days ago goes. The current time is read once, so the whole pass
    // measures from the same moment.
    const auto retention = node.TemporaryResourcesRetentionTimeSpan();
    const auto now = ::Engine::DateTime::UtcNow();
    if (auto files = Cache::GetFilesInDirectory(AssetsUtility::TemporaryFilesRelativePath)) {
        for (const auto& path : *files) {
            // A retention of zero keeps nothing, even a file touched this very moment.
            if (retention.Ticks() > 0 && now - Cache::GetLastAccessTimeToFile(path) <= retention) continue;
            Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", path);
            Cache::DeleteFile(path, false);
        }
    }
}

}  // namespace Vantorin::Assets

namespace Vantorin::Assets {

// Every use of the configuration outside the start and end of the service passes here, which turns
// a call made too early or too late into an exception instead of a null access.
Config::AssetsConfigNode& AssetsService::Node() {
    if (!configNode) throw InvalidOperationException("The assets service is not initialized.");
    return *configNode;
}

// A null `var` lets the default variants choose, while a given name is looked up as it is, even
// when empty; that is why it is a pointer. The resource comes back as well, because the cache path
// needs its identifier.
std::shared_ptr<Config::AssetsResourceVariant> AssetsService::Resolve(
    const std::string& res, const std::string* var, std::shared_ptr<Config::AssetsResource>& resource) {
    resource = Node().FindResource(res);
    return var ? resource->GetVariant(std::string_view(*var)) : resource->GetVariant(defaultVariants);
}

Config::AssetsServerConfig AssetsService::GetServerConfig(const Config::AssetsResourceVariant& variant,
                                                          const Config::AssetsConfigNode& node) {
    // A variant's own server settings win only if they have a URL; with an empty one they are
    // ignored as a whole, other fields included. With no general settings either, the result is a
    // default-constructed config.
    if (variant.customServerConfig && !variant.customServerConfig->url.empty()) return *variant.customServerConfig;
    return node.serverConfig ? *node.serverConfig : Config::AssetsServerConfig{};
}

bool AssetsService::IsDownloadingResource(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    return Resolve(res, nullptr, resource)->IsDownloading();
}
bool AssetsService::IsDownloadingResource(const std::string& res, const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    return Resolve(res, &var, resource)->IsDownloading();
}
// Null when the variant tracks no transfer. After a Load call this is the caller's own texture or
// bundle request, and after DownloadResource it is a plain tracking request.
std::shared_ptr<IAssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    return Resolve(res, nullptr, resource)->DownloadRequest;
}
std::shared_ptr<IAssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& res,
                                                                        const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    return Resolve(res, &var, resource)->DownloadRequest;
}

void AssetsService::CancelDownload(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    CancelDownload(*Resolve(res, nullptr, resource), res, nullptr);
}
void AssetsService::CancelDownload(const std::string& res, const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    CancelDownload(*Resolve(res, &var, resource), res, &var);
}
// The variant is already resolved; the names serve the warning only.
void AssetsService::CancelDownload(const Config::AssetsResourceVariant& variant, const std::string& res,
                                   const std::string* var) {
    // A copy of the pointer, because cancelling can run callbacks that clear the variant's field
    // while the request is still in use.
    const auto request = variant.DownloadRequest;
    if (!request) {
        if (var)
            Log::WarningFormat(
                "There is no asset download request being active for the resource: {0} with variant {1}.", res, *var);
        else
            Log::WarningFormat("There is no asset download request being active for the resource: {0}.", res);
        return;
    }
    // A request whose transfer is over and which is now loading its file is left to finish.
    if (request->State() == AssetRequestState::Downloading) request->CancelDownload();
}

void AssetsService::CancelAllDownloads() {
    for (const auto& resource : Node().resources) {
        if (!resource) continue;
        for (const auto& variant : resource->GetVariants())
            if (variant && variant->IsDownloading()) {
                // Held locally for the same reason as in CancelDownload. It is also compared
                // afterwards, so that a new download begun by a listener during the cancel is not
                // cleared with the old one.
                const auto request = variant->DownloadRequest;
                if (request->State() == AssetRequestState::Downloading) request->CancelDownload();
                // Whatever state it was left in, no variant stays marked as downloading.
                if (variant->DownloadRequest == request) variant->DownloadRequest.reset();
            }
    }
}

// The packaged copy is checked first, and a match spares the cache lookup. With version 4
// required, a packaged 2 and a cached 4 still give true. Only the current cache path is examined:
// an entry under the server-relative path counts after a download or load has moved it.
bool AssetsService::IsResourceUpToDate(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    return StreamingCopyUpToDate(*variant) ||
           Cache::IsCachedVersionUpToDate(CachePath(*resource, *variant), variant->requiredVersion);
}
bool AssetsService::IsResourceUpToDate(const std::string& res, const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    return StreamingCopyUpToDate(*variant) ||
           Cache::IsCachedVersionUpToDate(CachePath(*resource, *variant), variant->requiredVersion);
}

// Affects the cache entry only. A packaged copy stays, so the resource can still count as up to
// date afterwards.
void AssetsService::DeleteCachedResource(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    Cache::DeleteFile(CachePath(*resource, *variant), true);
}
void AssetsService::DeleteCachedResource(const std::string& res, const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    Cache::DeleteFile(CachePath(*resource, *variant), true);
}

// Gives the place where the data file belongs without checking here that it exists or has the
// required version; IsResourceUpToDate answers that.
std::string AssetsService::GetCachedResourcePath(const std::string& res) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    return FileUtility::GetGlobalPathToFile(Cache::GetDataFilePath(CachePath(*resource, *variant)),
                                            Cache::CacheTargetDirectory);
}
std::string AssetsService::GetCachedResourcePath(const std::string& res, const std::string& var) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    return FileUtility::GetGlobalPathToFile(Cache::GetDataFilePath(CachePath(*resource, *variant)),
                                            Cache::CacheTargetDirectory);
}

// True means the required version was found under the server-relative path and belongs at the
// cache path from now on. False means nothing was touched and the caller has to check the cache
// path itself.
bool AssetsService::MoveFromServerPathWhenUpToDate(const Config::AssetsResource& resource,
                                                   const Config::AssetsResourceVariant& variant) {
    const std::string olderPath = AssetsUtility::GetFilePathInCache(variant.serverRelativePath);
    // With version 3 required, an entry at version 2 is left where it is, as moving it would put
    // an outdated file in place.
    if (!Cache::IsCachedVersionUpToDate(olderPath, variant.requiredVersion)) return false;
    const std::string cachePath = CachePath(resource, variant);
    // The two paths can be equal; deleting the target would then destroy the very entry that was
    // found.
    if (olderPath != cachePath) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, Label(variant));
        // An entry already there would block the move and then be served as if it were the one moved.
        Cache::DeleteFile(cachePath, false);
        Cache::MoveFile(olderPath, cachePath);
    }
    return true;
}

void AssetsService::DownloadResource(const std::string& res, ProgressChanged progressChangedTo,
                                     FileRequestDone succeeded, FileRequestDone failed) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    DownloadResource(*resource, variant, std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}
void AssetsService::DownloadResource(const std::string& res, const std::string& var, ProgressChanged progressChangedTo,
                                     FileRequestDone succeeded, FileRequestDone failed) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    DownloadResource(*resource, variant, std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

// Ends in one of three ways: a usable copy exists and success is reported at once, another
// transfer is running and failure is reported at once, or a new transfer starts. In the first two
// the callbacks run before this method returns, so callers must be ready for that.
void AssetsService::DownloadResource(const Config::AssetsResource& resource,
                                     const std::shared_ptr<Config::AssetsResourceVariant>& variant,
                                     ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                     FileRequestDone failed) {
    const std::string url =
        AssetsUtility::CombineUri(GetServerConfig(*variant, Node()).url, variant->serverRelativePath);
    const std::string cachePath = CachePath(resource, *variant);
    // Captures by reference, which is fine because it is only called within this method. Each
    // outcome builds its own file request, so even the ones without a transfer can hand URL and
    // path to the callbacks.
    const auto makeRequest = [&] {
        return std::make_shared<AssetFileDownloadRequest>(url, cachePath, variant->requiredVersion, Node().timeout);
    };
    // The order matters. The move comes last because it changes files, and it may delete what is
    // at the cache path only once that entry is known not to be up to date.
    if (StreamingCopyUpToDate(*variant) || Cache::IsCachedVersionUpToDate(cachePath, variant->requiredVersion) ||
        MoveFromServerPathWhenUpToDate(resource, *variant)) {
        const auto request = makeRequest();
        if (progressChangedTo) progressChangedTo(1.0f);
        request->Finalize(true);
        if (succeeded) succeeded(request);
        return;
    }
    // The second caller does not join the running transfer. It gets full progress and then the
    // failure callback, while the first download goes on undisturbed.
    if (variant->IsDownloading()) {
        const auto request = makeRequest();
        request->Finalize(false);
        // Set after Finalize, so that the callback reads 402, AlreadyDownloading, whatever
        // Finalize itself may write.
        request->SetStatusCode(AssetsRequestStatusCode::AlreadyDownloading);
        if (progressChangedTo) progressChangedTo(1.0f);
        if (failed) failed(request);
        return;
    }
    // A file download has no texture or bundle request of its own, so this plain one stands in on
    // the variant. That gives the query and cancel methods the same kind of object as a load does.
    const auto tracking = std::make_shared<AssetRequest>();
    tracking->SetState(AssetRequestState::Downloading);
    variant->DownloadRequest = tracking;
    const auto request = makeRequest();
    // Ownership runs from the variant to the tracking request to the file request. The callbacks
    // below hold weak pointers, because a strong one would close that chain into a cycle.
    tracking->FileDownloadRequest = request;
    const std::weak_ptr<AssetRequest> weakTracking = tracking;
    const std::weak_ptr<Config::AssetsResourceVariant> weakVariant = variant;
    auto& transfer = request->Transfer();
    // Feeds the tracking request only, and only while the variant still points at it; the caller's
    // own progress callback goes to StartDownload separately.
    transfer.DownloadProgressChangedTo.Add([weakTracking, weakVariant](float progress) {
        const auto owner = weakTracking.lock();
        const auto held = weakVariant.lock();
        if (owner && held && held->DownloadRequest == owner) owner->SetProgress(progress);
    });
    // Settled on the file request's outcome, so that an entry that could not be completed on disk is
    // no success here either; still before the caller hears of it.
    const auto settled = [weakTracking, weakVariant](FileRequestDone callback) {
        // The steps are ordered: the variant is released, the tracking request is finished, then
        // the caller is told. A callback can therefore start the same download again without being
        // refused as AlreadyDownloading.
        return [weakTracking, weakVariant,
                callback = std::move(callback)](std::shared_ptr<IAssetFileDownloadRequest> file) {
            // This local pointer keeps the tracking request, and the file request it owns, alive
            // when the variant lets go of it just below.
            const auto owner = weakTracking.lock();
            if (const auto held = weakVariant.lock(); held && owner && held->DownloadRequest == owner)
                held->DownloadRequest.reset();
            // A cancelled tracking request is already done and keeps that outcome, but the
            // caller's callback still runs.
            if (owner && !owner->IsDone()) {
                if (!file->IsSuccessful()) owner->SetError(file->Error());
                owner->SetStatusCode(file->IsSuccessful() ? AssetsRequestStatusCode::Success : file->StatusCode());
                owner->Finish(file->IsSuccessful());
            }
            if (callback) callback(file);
        };
    };
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, Label(*variant));
    // Started last, once the variant is marked and the handlers are in place, so a transfer that
    // ends within this call is settled like a slow one.
    request->StartDownload(std::move(progressChangedTo), settled(std::move(succeeded)), settled(std::move(failed)));
}

void AssetsService::DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                              ProgressChanged progressChangedTo, FileRequestDone succeeded,
                                              FileRequestDone failed) {
    // An empty URL gives no request to send, so the caller gets full progress and a request object
    // made for this failure, and the cache is not consulted.
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        if (progressChangedTo) progressChangedTo(1.0f);
        if (failed) failed(std::make_shared<FailedProcessingAssetFileDownloadRequest>(url));
        return;
    }
    // Filled in by the lookup. Both the path and the flag are needed: a cached file of the wrong
    // version leads to a download.
    bool upToDate = false;
    const auto cached = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    if (cached && upToDate) {
        if (progressChangedTo) progressChangedTo(1.0f);
        // Built on the path that was found, not on the base path used for downloads, so that the
        // request points at the existing entry.
        const auto request = std::make_shared<AssetFileDownloadRequest>(url, *cached, resourceVersion, Node().timeout);
        request->Finalize(true);
        if (succeeded) succeeded(request);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
    // No variant tracks this transfer, so CancelDownload and CancelAllDownloads do not reach it,
    // and its outcome goes straight to the caller's callbacks.
    const auto request = std::make_shared<AssetFileDownloadRequest>(url, AssetsUtility::GetTemporaryBasePathForUrl(url),
                                                                    resourceVersion, Node().timeout);
    request->StartDownload(std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t resourceVersion) {
    bool upToDate = false;
    return Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate) && upToDate;
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
    Cache::DeleteFile(AssetsUtility::GetTemporaryBasePathForUrl(url), true);
}

// Without metadata there is no recorded entry, so no path is given. The version is not compared
// here; IsTemporaryResourceUpToDate does that.
std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
    std::optional<AssetMetadata> meta;
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url, meta);
    if (!meta) return std::nullopt;
    return FileUtility::GetGlobalPathToFile(path, Cache::CacheTargetDirectory);
}

// Listeners are attached while the request is made, before any load begins. A cached texture
// finishes inside the load call, so a listener added to the returned request would miss the event.
// Null arguments select the request's default load settings.
std::shared_ptr<TextureRequest> AssetsService::MakeTextureRequest(std::shared_ptr<ITextureLoadArgs> args,
                                                                  TextureRequestEvent ended,
                                                                  TextureRequestEvent progressUpdated) {
    auto request = args ? std::make_shared<TextureRequest>(std::move(args)) : std::make_shared<TextureRequest>();
    if (ended) request->Finished().Add(std::move(ended));
    if (progressUpdated) request->ProgressUpdated().Add(std::move(progressUpdated));
    return request;
}

// The returned request may already be finished, with `ended` called, if the texture was read from
// a plain file. Otherwise it finishes later and the caller follows it through the events.
std::shared_ptr<ITextureRequest> AssetsService::LoadTexture(const std::string& res, TextureRequestEvent ended,
                                                            TextureRequestEvent progressUpdated) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    auto request = MakeTextureRequest(nullptr, std::move(ended), std::move(progressUpdated));
    LoadResource(request, *resource, variant);
    return request;
}
std::shared_ptr<ITextureRequest> AssetsService::LoadTexture(const std::string& res, const std::string& var,
                                                            TextureRequestEvent ended,
                                                            TextureRequestEvent progressUpdated) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    auto request = MakeTextureRequest(nullptr, std::move(ended), std::move(progressUpdated));
    LoadResource(request, *resource, variant);
    return request;
}
// The caller brings the request, so its listeners and load arguments must be set before this call.
void AssetsService::LoadTexture(const std::string& res, const std::shared_ptr<TextureRequest>& request) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    LoadResource(request, *resource, variant);
}
void AssetsService::LoadTexture(const std::string& res, const std::string& var,
                                const std::shared_ptr<TextureRequest>& request) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    LoadResource(request, *resource, variant);
}

// The three overloads differ only in the load arguments: none, a format, or format with mip count
// and linear flag. Cache lookup and download are the same for all.
std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                     std::uint32_t resourceVersion,
                                                                     TextureRequestEvent ended,
                                                                     TextureRequestEvent progressUpdated) {
    auto request = MakeTextureRequest(nullptr, std::move(ended), std::move(progressUpdated));
    LoadTemporaryResource(request, url, resourceVersion);
    return request;
}
std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                     std::uint32_t resourceVersion,
                                                                     ::Engine::Render::TextureFormat format,
                                                                     TextureRequestEvent ended,
                                                                     TextureRequestEvent progressUpdated) {
    auto request =
        MakeTextureRequest(std::make_shared<TextureLoadArgs>(format), std::move(ended), std::move(progressUpdated));
    LoadTemporaryResource(request, url, resourceVersion);
    return request;
}
std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(
    const std::string& url, std::uint32_t resourceVersion, ::Engine::Render::TextureFormat format, int mipCount,
    bool linear, TextureRequestEvent ended, TextureRequestEvent progressUpdated) {
    auto request = MakeTextureRequest(std::make_shared<TextureLoadArgs>(format, mipCount, linear), std::move(ended),
                                      std::move(progressUpdated));
    LoadTemporaryResource(request, url, resourceVersion);
    return request;
}

// As with textures, listeners go on first: a bundle that is already in memory finishes its request
// before the load call returns.
std::shared_ptr<BundleRequest> AssetsService::MakeBundleRequest(BundleRequestEvent ended,
                                                                BundleRequestEvent progressUpdated) {
    auto request = std::make_shared<BundleRequest>();
    if (ended) request->Finished().Add(std::move(ended));
    if (progressUpdated) request->ProgressUpdated().Add(std::move(progressUpdated));
    return request;
}

std::shared_ptr<IBundleRequest> AssetsService::LoadBundle(const std::string& res, BundleRequestEvent ended,
                                                          BundleRequestEvent progressUpdated) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    auto request = MakeBundleRequest(std::move(ended), std::move(progressUpdated));
    // Goes through the bundle-specific overload, not straight to LoadResource, so that bundles
    // already in memory are found first.
    LoadBundle(request, *resource, variant);
    return request;
}
std::shared_ptr<IBundleRequest> AssetsService::LoadBundle(const std::string& res, const std::string& var,
                                                          BundleRequestEvent ended,
                                                          BundleRequestEvent progressUpdated) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    auto request = MakeBundleRequest(std::move(ended), std::move(progressUpdated));
    LoadBundle(request, *resource, variant);
    return request;
}
void AssetsService::LoadBundle(const std::string& res, const std::shared_ptr<BundleRequest>& request) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, nullptr, resource);
    LoadBundle(request, *resource, variant);
}
void AssetsService::LoadBundle(const std::string& res, const std::string& var,
                               const std::shared_ptr<BundleRequest>& request) {
    std::shared_ptr<Config::AssetsResource> resource;
    const auto variant = Resolve(res, &var, resource);
    LoadBundle(request, *resource, variant);
}
// There is no variant and so no resourceName to look for; bundles already in memory are not
// searched, and the load goes directly to cache or download.
std::shared_ptr<IBundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                   std::uint32_t resourceVersion,
                                                                   BundleRequestEvent ended,
                                                                   BundleRequestEvent progressUpdated) {
    auto request = MakeBundleRequest(std::move(ended), std::move(progressUpdated));
    LoadTemporaryResource(request, url, resourceVersion);
    return request;
}

// A bundle that is already loaded is reused, because loading it a second time can fail, as the
// loader's own error text says. The match is by name alone and no version is compared, so a loaded
// bundle wins over a newer required version. An empty resourceName skips the search.
void AssetsService::LoadBundle(const std::shared_ptr<BundleRequest>& request, const Config::AssetsResource& resource,
                               const std::shared_ptr<Config::AssetsResourceVariant>& variant) {
    if (!variant->resourceName.empty()) {
        for (const auto& bundle : ::Engine::Storage::AssetBundle::GetAllLoadedAssetBundles()) {
            if (bundle->name() != variant->resourceName) continue;
            Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", bundle->name());
            // Stored before Finish, so listeners find the bundle in place. No file is read on this
            // path.
            request->SetBundle(bundle);
            request->Finish(true);
            return;
        }
    }
    LoadResource(request, resource, variant);
}

// Tries the sources in a fixed order: streaming assets, the server-relative cache path, the
// current cache path, then the server. With version 4 required, a packaged 3 is passed over and a
// cached 4 is loaded; if the cached one is 3 as well, a download starts.
void AssetsService::LoadResource(const std::shared_ptr<AssetRequest>& request, const Config::AssetsResource& resource,
                                 const std::shared_ptr<Config::AssetsResourceVariant>& variant) {
    const auto serverConfig = GetServerConfig(*variant, Node());
    const std::string label = Label(*variant);
    if (StreamingCopyUpToDate(*variant)) {
        // With 4 required and 5 packaged, the packaged file is still used and the warning is all
        // that happens.
        if (variant->versionInStreamingAssets > variant->requiredVersion)
            Log::WarningFormat(
                "Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause unexpected "
                "error "
                "in future updates.",
                resource.identifier, label);
        Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", resource.identifier, label);
        AssetsResourcesLoader::LoadResourceFromFile(request, variant->streamingAssetsPath,
                                                    Utility::TargetDirectory::StreamingAssets);
        return;
    }
    const std::string cachePath = CachePath(resource, *variant);
    // A successful move already proves the version, so the second check is skipped. The block is
    // entered only if neither path holds a usable entry.
    if (!MoveFromServerPathWhenUpToDate(resource, *variant) &&
        !Cache::IsCachedVersionUpToDate(cachePath, variant->requiredVersion)) {
        // The new request fails with code 402 and the running one is not touched. Starting anyway
        // would replace the variant's DownloadRequest and lose track of the first transfer.
        if (variant->IsDownloading()) {
            request->SetError(
                "Another request is already downloading the resource variant. Check if any request is downloading the "
                "variant before starting the download. ");
            request->SetStatusCode(AssetsRequestStatusCode::AlreadyDownloading);
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
            return;
        }
        Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, label);
        // The loader derives the cache path from the same two identifiers, so the entry it writes
        // is the one the checks above will find next time.
        AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(request, serverConfig, resource, variant,
                                                                 Node().timeout);
        return;
    }
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", resource.identifier, label);
    // The data file's name is asked for only now, after a possible move, because it depends on the
    // entry recorded at the cache path.
    AssetsResourcesLoader::LoadResourceFromFile(request, Cache::GetDataFilePath(cachePath),
                                                Cache::CacheTargetDirectory);
}

// The URL version of LoadResource with two sources, cache and server. Either way the same request
// goes to the loader, so the caller's listeners work alike for both.
void AssetsService::LoadTemporaryResource(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                          std::uint32_t resourceVersion) {
    bool upToDate = false;
    const auto cached = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
    if (cached && upToDate) {
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, *cached);
        AssetsResourcesLoader::LoadResourceFromFile(request, *cached, Cache::CacheTargetDirectory);
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", url);
    // A new download is saved under the base path for the URL, whereas the cached case above
    // passes on the path that the lookup returned.
    AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(request, AssetsUtility::GetTemporaryBasePathForUrl(url),
                                                             url, resourceVersion, Node().timeout);
}

}  // namespace Vantorin::Assets
