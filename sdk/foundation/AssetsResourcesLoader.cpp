/*
 * Turns an asset request into a loaded texture or asset bundle, either from a file on disk or
 * after a download into the cache. Both ways end in LoadResourceFromFile, which picks the loader
 * by the request's dynamic type: textures are read and decoded before the call returns, bundles
 * are polled once a frame by a coroutine on the host. The transfer's callbacks hold the request
 * weakly and leave one that is already done as it is. Bundle loads in flight are also kept in a
 * file-wide list, so that Core's deinitialisation can end them.
 */
#include "sdk/foundation/AssetsResourcesLoader.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/AssetsRequestStatusCode.h"
#include "sdk/foundation/AssetsUtility.h"
#include "sdk/foundation/Cache.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/EngineBehaviourHostService.h"
#include "platform/core/Waits.h"
#include "sdk/foundation/Exceptions.h"
#include "sdk/foundation/Log.h"

#include <typeinfo>

namespace Vantorin::Assets {
namespace {

using Utility::FileUtility;
using Utility::TargetDirectory;

const char* const TextureNotLoaded = "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.";

// Formats without a name here come out as their number, so the warning in Decode can tell any
// value.
std::string FormatName(::Engine::Render::TextureFormat format) {
    switch (format) {
    case ::Engine::Render::TextureFormat::RGB24: return "RGB24";
    case ::Engine::Render::TextureFormat::RGBA32: return "RGBA32";
    case ::Engine::Render::TextureFormat::RG32: return "RG32";
    }
    return std::to_string(static_cast<int>(format));
}

// An unsupported format only earns a warning and decoding goes on; callers must be ready for null.
std::shared_ptr<::Engine::Render::Texture2D> Decode(const std::vector<std::uint8_t>& bytes, const ITextureLoadArgs& args) {
    if (!::Engine::Render::Texture2D::SupportsTextureFormat(args.Format()))
        Log::WarningFormat("Current platform does not support this format {0}. The texture will be decompressed.", FormatName(args.Format()));
    auto texture = std::make_shared<::Engine::Render::Texture2D>(4, 4, args.Format(), args.MipCount(), args.Linear());
    // Bytes that are no image must not become a blank texture reported as loaded.
    return texture->LoadImage(bytes) ? texture : nullptr;
}

// The download and then the load; the variant, when given, is released once the transfer ends.
void StartDownloadAndLoad(const std::shared_ptr<AssetRequest>& request, const std::string& relativeSavePath, const std::string& url,
                          std::uint32_t version, std::int32_t timeout,
                          const std::shared_ptr<Config::AssetsResourceVariant>& variant) {
    request->SetState(AssetRequestState::Downloading);
    auto download = std::make_shared<AssetFileDownloadRequest>(url, relativeSavePath, version, timeout);
    // Set before the start, because LoadTexture takes the file's path from this download and a
    // callback may need it as soon as the transfer runs.
    request->FileDownloadRequest = download;
    // The request holds the download, so a callback stored there that held the request strongly
    // would keep both alive. A request dropped by its owner is simply not loaded.
    const std::weak_ptr<AssetRequest> weak = request;
    const std::weak_ptr<Config::AssetsResourceVariant> weakVariant = variant;
    // Clears the variant's link only while it still names this request: when a second download has
    // replaced the link, the end of the first must not remove it. Without a variant the weak
    // pointer locks to null and nothing happens.
    const auto release = [weak, weakVariant] {
        const auto held = weakVariant.lock();
        const auto owner = weak.lock();
        if (held && owner && held->DownloadRequest == owner) held->DownloadRequest.reset();
    };
    download->StartDownload(
        [weak](float progress) {
            // A cancelled request keeps its final state.
            if (const auto owner = weak.lock(); owner && !owner->IsDone()) owner->SetProgress(progress);
        },
        [weak, release](std::shared_ptr<IAssetFileDownloadRequest> file) {
            const auto owner = weak.lock();
            if (!owner || owner->IsDone()) return release();
            // The variant's link outlasts this call: for a texture until it is decoded, for a
            // bundle only until its routine has been started.
            AssetsResourcesLoader::LoadResourceFromFile(owner, *file->DownloadedFileLocation(), Cache::CacheTargetDirectory);
            release();
        },
        [weak, release](std::shared_ptr<IAssetFileDownloadRequest> file) {
            release();
            const auto owner = weak.lock();
            // A request finishes once: after a cancel the transfer's own report only cleans up.
            if (!owner || owner->IsDone()) return;
            // Error, status code and state are in place before Finish, so whatever it sets off
            // reads the final values.
            owner->SetError(file->Error());
            owner->SetStatusCode(file->StatusCode());
            owner->SetState(AssetRequestState::Idle);
            owner->Finish(false);
        });
}

// Bundle loads in flight: Core's deinitialisation stops the host's routines, so it ends them itself.
struct BundleLoading {
    // Weak, so the list does not keep a request alive; the load is held strongly, so a bundle it
    // has produced can still be unloaded.
    std::weak_ptr<BundleRequest> request;
    std::shared_ptr<::Engine::Storage::AssetBundleLoad> load;
};
std::vector<BundleLoading>& BundleLoads() {
    static std::vector<BundleLoading> loads;
    return loads;
}

// A bundle the load has already produced is unloaded first: the request ends with a null bundle,
// so its owner would have nothing to unload.
void FailBundleLoad(BundleRequest& request, const ::Engine::Storage::AssetBundleLoad& load) {
    if (const auto produced = load.assetBundle()) produced->Unload();
    request.SetProgress(0.0f);
    request.SetBundle(nullptr);
    request.Finish(false);
}

void FailBundleLoadsOnDeinitialize() {
    // The list is taken out before the loop, so code set off by Finish can track or untrack loads
    // without changing the vector being walked. Requests already done are skipped, as a request
    // finishes once.
    auto loads = std::move(BundleLoads());
    BundleLoads().clear();
    for (const auto& entry : loads)
        if (const auto request = entry.request.lock(); request && !request->IsDone()) FailBundleLoad(*request, *entry.load);
}

void TrackBundleLoad(const std::shared_ptr<BundleRequest>& request, const std::shared_ptr<::Engine::Storage::AssetBundleLoad>& load) {
    // The static's initialiser runs once, so the handler is added with the first tracked load and
    // not again with later ones.
    static const bool subscribed = [] {
        Core::WillDeinitialize().Add(&FailBundleLoadsOnDeinitialize);
        return true;
    }();
    (void)subscribed;
    std::erase_if(BundleLoads(), [](const BundleLoading& entry) { return entry.request.expired(); });
    BundleLoads().push_back({request, load});
}

// Removes the request's entry by identity, and expired entries along with it. A request no longer
// listed is no error: FailBundleLoadsOnDeinitialize may have emptied the list already.
void UntrackBundleLoad(const BundleRequest* request) {
    std::erase_if(BundleLoads(), [request](const BundleLoading& entry) {
        const auto held = entry.request.lock();
        return !held || held.get() == request;
    });
}

}  // namespace

::Engine::Routine AssetsResourcesLoader::LoadBundleFromFile(std::shared_ptr<BundleRequest> request, std::string relativePath,
                                                            TargetDirectory targetDirectory) {
    // The parameters are taken by value because the coroutine runs on after its caller has
    // returned; its own copy of the pointer keeps the request alive meanwhile.
    const auto load = ::Engine::Storage::AssetBundleLoad::LoadFromFileAsync(FileUtility::GetGlobalPathToFile(relativePath, targetDirectory));
    TrackBundleLoad(request, load);
    while (!request->IsDone()) {
        // Checked before the deinitialisation, so a load that is complete by then still delivers
        // its bundle. The entry is untracked ahead of Finish, so a deinitialisation set off from
        // there no longer finds it.
        if (load->isDone()) {
            UntrackBundleLoad(request.get());
            request->SetBundle(load->assetBundle());
            if (!request->Bundle()) {
                request->SetError("Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
                request->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
                request->Finish(false);
            } else {
                request->SetStatusCode(AssetsRequestStatusCode::Success);
                request->Finish(true);
            }
            co_return;
        }
        if (Core::IsDeinitializing()) {
            UntrackBundleLoad(request.get());
            FailBundleLoad(*request, *load);
            co_return;
        }
        request->SetProgress(load->progress());
        co_await ::Engine::Tasks::NextFrame();
    }
    // Reached only when the request was finished from outside this routine, by
    // FailBundleLoadsOnDeinitialize for instance; its final state stays as it is.
    UntrackBundleLoad(request.get());
}

void AssetsResourcesLoader::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& relativePath,
                                                 TargetDirectory targetDirectory) {
    request->SetState(AssetRequestState::Loading);
    if (const auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) return LoadTexture(texture, relativePath, targetDirectory);
    if (const auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
        // Without a running host no frame would ever advance the routine, so the request fails at
        // once instead of staying in Loading.
        const auto host = Core::EngineBehaviourHost();
        if (host && host->IsInitialized()) {
            host->StartCoroutine(LoadBundleFromFile(bundle, relativePath, targetDirectory));
            return;
        }
        bundle->SetError("The per-frame host is not running, so the asset bundle cannot be loaded.");
        bundle->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
        bundle->Finish(false);
        return;
    }
    // The state goes back before the exception, so a request of an unsupported type is not left in
    // Loading.
    request->SetState(AssetRequestState::Idle);
    Exceptions::Throw(::Engine::ArgumentException(std::string("Unsupported AssetRequest type: ") + typeid(*request).name() + "."));
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                              const std::string& relativeSavePath, const std::string& url,
                                                              std::uint32_t version, std::int32_t timeout) {
    StartDownloadAndLoad(request, relativeSavePath, url, version, timeout, nullptr);
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                              const Config::AssetsServerConfig& serverConfig,
                                                              const Config::AssetsResource& resource,
                                                              const std::shared_ptr<Config::AssetsResourceVariant>& variant,
                                                              std::int32_t timeout) {
    // Unlike StartDownloadAndLoad, this overload needs a variant: address, cache path and version
    // all come from it.
    const std::string url = AssetsUtility::CombineUri(serverConfig.url, variant->serverRelativePath);
    const std::string path = AssetsUtility::GetVariantCachePath(resource.identifier, variant->identifier);
    // Linked before the start, because the release at the transfer's end clears only a link that
    // already names this request; one set later could stay behind.
    variant->DownloadRequest = request;
    StartDownloadAndLoad(request, path, url, variant->requiredVersion, timeout, variant);
}

void AssetsResourcesLoader::LoadTexture(const std::shared_ptr<TextureRequest>& request, const std::string& relativePath,
                                        TargetDirectory targetDirectory) {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string path;
    // A downloaded request is read from the download's own destination, taken as a global path;
    // relativePath and targetDirectory then play no part.
    if (const auto file = request->FileDownloadRequest; file && file->DestinationPath()) {
        path = *file->DestinationPath();
        bytes = FileUtility::ReadBinaryFile(path, TargetDirectory::Global);
    } else {
        path = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
        bytes = FileUtility::ReadBinaryFile(relativePath, targetDirectory);
    }
    std::shared_ptr<::Engine::Render::Texture2D> texture;
    if (!bytes || bytes->empty())
        Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist.", path);
    else
        texture = Decode(*bytes, *request->TextureLoadArgs);
    // Stored even when null, and ahead of Finish, so a failed request shows no texture.
    request->SetLoadedTexture(texture);
    if (!texture) {
        request->SetError(TextureNotLoaded);
        request->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
        request->Finish(false);
        return;
    }
    Log::InfoFormat("Loaded Texture from path {0}.", path);
    request->SetStatusCode(AssetsRequestStatusCode::Success);
    request->Finish(true);
}

// The form without a request: null stands for a missing or empty file and for bytes that are no
// image, but only the first two log the warning here.
std::shared_ptr<::Engine::Render::Texture2D> AssetsResourcesLoader::LoadTexture(const std::string& texturePath,
                                                                                const ITextureLoadArgs& args) {
    const auto bytes = FileUtility::ReadBinaryFile(texturePath, TargetDirectory::Global);
    if (!bytes || bytes->empty()) {
        Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist.", texturePath);
        return nullptr;
    }
    return Decode(*bytes, args);
}

}  // namespace Vantorin::Assets
