/*
 * Turns a plain file, a packaged file or a URL into a texture or an asset bundle held by the
 * caller's request. A download hands the same request to LoadResourceFromFile once its file is in
 * the cache, and that method picks the route by request type, directory and platform. Textures in
 * plain files are decoded inside the call, while bundles and packaged files on Android become
 * routines that the per-frame host resumes. Conclude settles a load that ran its course. A shared
 * list of running loads lets Core's deinitialisation fail those whose routines will not be resumed
 * again.
 */
#include "sdk/foundation/assets/AssetsResourcesLoader.h"

#include "platform/core/Application.h"
#include "platform/net/EngineWebRequest.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/UrlEscape.h"
#include "sdk/foundation/assets/AssetsRequestStatusCode.h"
#include "sdk/foundation/assets/AssetsUtility.h"
#include "sdk/foundation/threading/AsyncOperationYieldInstruction.h"
#include "sdk/foundation/assets/Cache.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "platform/core/Waits.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/logging/Log.h"

#include <filesystem>
#include <typeinfo>

namespace Vantorin::Assets {
namespace {

using Utility::FileUtility;
using Utility::TargetDirectory;

// Used by both the plain-file and the web-request route, so a texture failure reads the same on
// either.
const char* const TextureNotLoaded = "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.";
const char* const BundleNotLoaded =
    "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.";

// The switch has no default, so a value outside its cases drops through and is named by its
// number: an underlying value of 7 gives "7".
std::string FormatName(::Engine::Render::TextureFormat format) {
    switch (format) {
        case ::Engine::Render::TextureFormat::RGB24: return "RGB24";
        case ::Engine::Render::TextureFormat::RGBA32: return "RGBA32";
        case ::Engine::Render::TextureFormat::RG32: return "RG32";
    }
    return std::to_string(static_cast<int>(format));
}

// An unsupported format only logs a warning and decoding still goes ahead. Null is the one sign of
// failure, and each caller has to pass it on or turn it into a failed request.
std::shared_ptr<::Engine::Render::Texture2D> Decode(const std::vector<std::uint8_t>& bytes,
                                                    const ITextureLoadArgs& args) {
    if (!::Engine::Render::Texture2D::SupportsTextureFormat(args.Format()))
        Log::WarningFormat("Current platform does not support this format {0}. The texture will be decompressed.",
                           FormatName(args.Format()));
    auto texture = std::make_shared<::Engine::Render::Texture2D>(4, 4, args.Format(), args.MipCount(), args.Linear());
    // Bytes that are no image must not become a blank texture reported as loaded.
    return texture->LoadImage(bytes) ? texture : nullptr;
}

// The download and then the load; the variant, when given, is released once the transfer ends.
void StartDownloadAndLoad(const std::shared_ptr<AssetRequest>& request, const std::string& relativeSavePath,
                          const std::string& url, std::uint32_t version, std::int32_t timeout,
                          const std::shared_ptr<Config::AssetsResourceVariant>& variant) {
    // Set before the transfer starts, because the service's cancel methods act only on a request
    // in the Downloading state.
    request->SetState(AssetRequestState::Downloading);
    auto download = std::make_shared<AssetFileDownloadRequest>(url, relativeSavePath, version, timeout);
    // The request owns its download. LoadTexture later reads the destination path from here
    // instead of working it out again.
    request->FileDownloadRequest = download;
    // The request holds the download and the download is given these callbacks, so a strong
    // capture could tie them into a cycle that is never freed. Whoever wants the result must keep
    // the request alive, since the callbacks do not.
    const std::weak_ptr<AssetRequest> weak = request;
    const std::weak_ptr<Config::AssetsResourceVariant> weakVariant = variant;
    // Clears the variant only while it still points at this request. After a cancel the variant
    // may already track a newer download, and a late report from the old one must not wipe that.
    // Without a variant the weak pointer is empty and nothing happens.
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
            // A request that is gone or already done gets no load, but the variant is still
            // released.
            const auto owner = weak.lock();
            if (!owner || owner->IsDone()) return release();
            // The variant still points at this request while the load starts. A texture is decoded
            // and finished inside this call, so its listeners run before the release. A successful
            // report must carry a file location, as it is dereferenced here.
            AssetsResourcesLoader::LoadResourceFromFile(owner, *file->DownloadedFileLocation(),
                                                        Cache::CacheTargetDirectory);
            release();
        },
        [weak, release](std::shared_ptr<IAssetFileDownloadRequest> file) {
            // Released before the request finishes, so that a listener that asks for the same
            // variant again does not find this failed download still registered.
            release();
            const auto owner = weak.lock();
            // A request finishes once: after a cancel the transfer's own report only cleans up.
            if (!owner || owner->IsDone()) return;
            // Error, code and state are filled in before Finish, so whoever reacts to the end
            // reads final values.
            owner->SetError(file->Error());
            owner->SetStatusCode(file->StatusCode());
            owner->SetState(AssetRequestState::Idle);
            owner->Finish(false);
        });
}

// Engine loads in flight: Core's deinitialisation stops the host's routines, so it ends them itself.
struct RoutineLoad {
    // Weak, so that the list never prolongs a request's life; the running routine holds the strong
    // reference.
    std::weak_ptr<AssetRequest> request;
    // Fails the request, letting go of whatever the load produced.
    std::function<void(AssetRequest&)> fail;
};
// One list for the whole program, built on first use. It has no lock, so tracking, untracking and
// deinitialisation must all happen on one thread.
std::vector<RoutineLoad>& RoutineLoads() {
    static std::vector<RoutineLoad> loads;
    return loads;
}

void FailLoadsOnDeinitialize() {
    // The entries are moved out before any of them is failed: finishing a request can run
    // listeners that track or untrack loads, which would change the list under the loop. The clear
    // gives the moved-from vector a definite empty state.
    auto loads = std::move(RoutineLoads());
    RoutineLoads().clear();
    for (const auto& entry : loads)
        if (const auto request = entry.request.lock(); request && !request->IsDone()) entry.fail(*request);
}

void TrackLoad(const std::shared_ptr<AssetRequest>& request, std::function<void(AssetRequest&)> fail) {
    // The static initialiser subscribes on the first tracked load and not again, however many
    // loads follow.
    static const bool subscribed = [] {
        Core::WillDeinitialize().Add(&FailLoadsOnDeinitialize);
        return true;
    }();
    (void)subscribed;
    // A routine destroyed before it reaches its UntrackLoad leaves an entry behind; such entries
    // are swept out here once their request is gone.
    std::erase_if(RoutineLoads(), [](const RoutineLoad& entry) { return entry.request.expired(); });
    RoutineLoads().push_back({request, std::move(fail)});
}

void UntrackLoad(const AssetRequest* request) {
    std::erase_if(RoutineLoads(), [request](const RoutineLoad& entry) {
        const auto held = entry.request.lock();
        return !held || held.get() == request;
    });
}

// The engine may have produced a bundle that the request never received. It is unloaded here
// because no one else would hold it, and the request ends with no bundle and zero progress.
void FailBundleLoad(BundleRequest& request, const ::Engine::Storage::AssetBundleLoad& load) {
    if (const auto produced = load.assetBundle()) produced->Unload();
    request.SetProgress(0.0f);
    request.SetBundle(nullptr);
    request.Finish(false);
}

// A read of the streaming assets stopped by Core's deinitialisation.
void FailStreamingLoad(AssetRequest& request) {
    // One function serves both request types, so the casts find out which result has to be cleared
    // before the request finishes.
    request.SetProgress(0.0f);
    if (auto* bundle = dynamic_cast<BundleRequest*>(&request)) bundle->SetBundle(nullptr);
    if (auto* texture = dynamic_cast<TextureRequest*>(&request)) texture->SetLoadedTexture(nullptr);
    request.Finish(false);
}

// The end of a load: what it produced is kept in the request, or the request fails with the text.
void Conclude(AssetRequest& request, bool produced, const std::string& error) {
    // The result must already be stored in the request, since Finish announces it. A null bundle,
    // for example, arrives as false with BundleNotLoaded and ends with code 200,
    // ResourceLoadFailed.
    if (produced) {
        request.SetStatusCode(AssetsRequestStatusCode::Success);
        request.Finish(true);
        return;
    }
    request.SetError(error);
    request.SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
    request.Finish(false);
}

// Without an initialised host no one would resume the routine and the request would stay
// unfinished, so it is failed within the call.
void StartOnHost(const std::shared_ptr<AssetRequest>& request, ::Engine::Routine routine) {
    const auto host = Core::EngineBehaviourHost();
    if (host && host->IsInitialized()) {
        host->StartCoroutine(std::move(routine));
        return;
    }
    Conclude(*request, false, "The per-frame host is not running, so the resource cannot be loaded.");
}

// Packaged files are read through web requests on Android only; elsewhere they are plain files.
bool ReadsThroughWebRequest(TargetDirectory targetDirectory) {
    return targetDirectory == TargetDirectory::StreamingAssets &&
           ::Engine::Application::platform() == ::Engine::DevicePlatform::Android;
}

// Each part of the path escaped, so that a blank, "#" or "%" in a name stays part of it.
std::string FileUrl(std::string_view path) {
    std::string url = "file://";
    for (std::size_t start = 0;;) {
        const auto end = path.find('/', start);
        // For the last part end is npos, and substr cuts the oversized count at the end of the
        // path. After a trailing slash start equals the length, which substr accepts as an empty
        // part.
        url += ::Engine::UrlEscape::EscapeDataString(path.substr(start, end - start));
        if (end == std::string_view::npos) return url;
        url += '/';
        start = end + 1;
    }
}

std::shared_ptr<::Engine::Net::EngineWebRequest> SendStreamingAssetRequest(const std::string& relativePath) {
    const std::string file = FileUtility::CombinePath(Engine::Application::StreamingAssetsPath(), relativePath);
    auto request = std::make_shared<::Engine::Net::EngineWebRequest>(FileUrl(file));
    // Followed once per frame, like every engine load here.
    request->SendWebRequest().Forget();
    return request;
}

using LoadStep = std::function<void(AssetRequest&)>;

// Follows an engine operation once per frame until it is done (then `conclude`) or Core is
// deinitialising (then `fail`), writing its progress on the way.
::Engine::Routine FollowOperation(std::shared_ptr<AssetRequest> request, AsyncOperation operation, LoadStep conclude,
                                  LoadStep fail) {
    // The parameters are taken by value because the coroutine outlives the call that creates it,
    // and references would dangle after the first suspension. `fail` is copied into the list, as
    // the loop below may need it too.
    TrackLoad(request, fail);
    while (!request->IsDone()) {
        // Completion is tested before deinitialisation, so a load that is ready in the same frame
        // is kept rather than failed.
        if (operation.isDone()) {
            // Taken off the list before the request is settled, so that the deinitialisation
            // handler cannot pick up a load that is already ending.
            UntrackLoad(request.get());
            conclude(*request);
            co_return;
        }
        if (Core::IsDeinitializing()) {
            UntrackLoad(request.get());
            fail(*request);
            co_return;
        }
        request->SetProgress(operation.progress());
        co_await ::Engine::Tasks::NextFrame();
    }
    // Reached when something else finished the request between frames, such as a cancel or the
    // deinitialisation handler. Neither callback runs then, which keeps the first outcome.
    UntrackLoad(request.get());
}

// A packaged file read through an engine web request; `store` keeps what the received bytes make and
// tells whether they made anything.
::Engine::Routine FollowStreamingAssetRequest(
    std::shared_ptr<AssetRequest> request, const std::string& relativePath,
    std::function<bool(AssetRequest&, const std::vector<std::uint8_t>&)> store, const char* notLoaded) {
    // This function is not itself a coroutine: the web request is sent during the call, and the
    // reference to the path is not used after the return. Made into a coroutine, it would need its
    // own copy of the path.
    const auto webRequest = SendStreamingAssetRequest(relativePath);
    AsyncOperation operation([webRequest] { return webRequest->downloadProgress(); },
                             [webRequest] { return webRequest->isDone(); });
    // A failed transfer reports the web request's own error, and bytes that arrive but make
    // nothing report `notLoaded`. That pointer is kept as it is, so the text must outlive the
    // routine, as the constants at the top do.
    LoadStep conclude = [webRequest, store = std::move(store), notLoaded](AssetRequest& loaded) {
        if (webRequest->result() != ::Engine::Net::WebRequestResult::Success)
            return Conclude(loaded, false, webRequest->error());
        Conclude(loaded, store(loaded, webRequest->downloadedData()), notLoaded);
    };
    return FollowOperation(std::move(request), std::move(operation), std::move(conclude), &FailStreamingLoad);
}

}  // namespace

::Engine::Routine AssetsResourcesLoader::LoadBundleFromFile(std::shared_ptr<BundleRequest> request,
                                                            std::string relativePath, TargetDirectory targetDirectory) {
    std::string file = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
    // A packaged path names no file the load could open.
    if (targetDirectory == TargetDirectory::StreamingAssets)
        file = FileUtility::GetPackagedAssetFile(relativePath).value_or(file);
    // Loading begins here, not when the host first resumes the routine. The lambdas below share
    // the pointer and so keep the operation alive as long as the routine needs it.
    const auto load = ::Engine::Storage::AssetBundleLoad::LoadFromFileAsync(file);
    AsyncOperation operation([load] { return load->progress(); }, [load] { return load->isDone(); });
    LoadStep conclude = [load](AssetRequest& loaded) {
        auto& bundleRequest = static_cast<BundleRequest&>(loaded);
        // An operation can be done and still have no bundle, so the stored pointer and not isDone
        // decides between success and failure.
        bundleRequest.SetBundle(load->assetBundle());
        Conclude(loaded, bundleRequest.Bundle() != nullptr, BundleNotLoaded);
    };
    LoadStep fail = [load](AssetRequest& failed) { FailBundleLoad(static_cast<BundleRequest&>(failed), *load); };
    return FollowOperation(std::move(request), std::move(operation), std::move(conclude), std::move(fail));
}

::Engine::Routine AssetsResourcesLoader::LoadBundleFromStreamingAssets(std::string relativeSavePath,
                                                                       std::shared_ptr<BundleRequest> bundleRequest) {
    // The bundle made from bytes is named after the last part of the path: "ui/menu.bundle" gives
    // "menu.bundle".
    const std::string name = std::filesystem::path(relativeSavePath).filename().string();
    auto store = [name](AssetRequest& loaded, const std::vector<std::uint8_t>& bytes) {
        auto& request = static_cast<BundleRequest&>(loaded);
        request.SetBundle(::Engine::Storage::AssetBundle::FromBytes(name, bytes));
        return request.Bundle() != nullptr;
    };
    return FollowStreamingAssetRequest(std::move(bundleRequest), relativeSavePath, std::move(store), BundleNotLoaded);
}

::Engine::Routine AssetsResourcesLoader::LoadTextureFromStreamingAssets(
    std::string relativeSavePath, std::shared_ptr<TextureRequest> textureRequest) {
    auto store = [](AssetRequest& loaded, const std::vector<std::uint8_t>& bytes) {
        auto& request = static_cast<TextureRequest&>(loaded);
        // TextureLoadArgs must be set on the request by the time the bytes arrive. A null from
        // Decode is stored as well and makes the load fail.
        request.SetLoadedTexture(Decode(bytes, *request.TextureLoadArgs));
        return request.LoadedTexture() != nullptr;
    };
    return FollowStreamingAssetRequest(std::move(textureRequest), relativeSavePath, std::move(store), TextureNotLoaded);
}

// A texture in a plain file is finished when this returns, while the routine-based loads normally
// finish in a later frame. Listeners must therefore be attached before the call. A request that is
// neither texture nor bundle, such as a bare AssetRequest, goes back to Idle and is reported with
// an ArgumentException.
void AssetsResourcesLoader::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                                 const std::string& relativePath, TargetDirectory targetDirectory) {
    request->SetState(AssetRequestState::Loading);
    const bool webRequest = ReadsThroughWebRequest(targetDirectory);
    if (const auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        if (!webRequest) return LoadTexture(texture, relativePath, targetDirectory);
        return StartOnHost(request, LoadTextureFromStreamingAssets(relativePath, texture));
    }
    if (const auto bundle = std::dynamic_pointer_cast<BundleRequest>(request))
        return StartOnHost(request, webRequest ? LoadBundleFromStreamingAssets(relativePath, bundle)
                                               : LoadBundleFromFile(bundle, relativePath, targetDirectory));
    request->SetState(AssetRequestState::Idle);
    Exceptions::Throw(
        ::Engine::ArgumentException(std::string("Unsupported AssetRequest type: ") + typeid(*request).name() + "."));
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                              const std::string& relativeSavePath,
                                                              const std::string& url, std::uint32_t version,
                                                              std::int32_t timeout) {
    // The null variant turns the release step into a no-op, as no configuration entry tracks this
    // transfer.
    StartDownloadAndLoad(request, relativeSavePath, url, version, timeout, nullptr);
}

void AssetsResourcesLoader::DownloadResourceFromRemoteAndLoad(
    const std::shared_ptr<AssetRequest>& request, const Config::AssetsServerConfig& serverConfig,
    const Config::AssetsResource& resource, const std::shared_ptr<Config::AssetsResourceVariant>& variant,
    std::int32_t timeout) {
    const std::string url = AssetsUtility::CombineUri(serverConfig.url, variant->serverRelativePath);
    const std::string path = AssetsUtility::GetVariantCachePath(resource.identifier, variant->identifier);
    // Registered before the transfer starts, so that other calls see the variant as taken and a
    // transfer that ends at once still finds the entry to clear. It also keeps the request alive
    // for the weak callbacks.
    variant->DownloadRequest = request;
    StartDownloadAndLoad(request, path, url, variant->requiredVersion, timeout, variant);
}

void AssetsResourcesLoader::LoadTexture(const std::shared_ptr<TextureRequest>& request, const std::string& relativePath,
                                        TargetDirectory targetDirectory) {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string path;
    // After a download the file's own destination is read as a global path, and relativePath and
    // targetDirectory are ignored. `path` otherwise serves the log messages only.
    if (const auto file = request->FileDownloadRequest; file && file->DestinationPath()) {
        path = *file->DestinationPath();
        bytes = FileUtility::ReadBinaryFile(path, TargetDirectory::Global);
    } else {
        path = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
        bytes = FileUtility::ReadBinaryFile(relativePath, targetDirectory);
    }
    std::shared_ptr<::Engine::Render::Texture2D> texture;
    // An empty file is treated like an unreadable one and is not passed to the decoder.
    if (!bytes || bytes->empty())
        Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist.", path);
    else
        texture = Decode(*bytes, *request->TextureLoadArgs);
    // Stored even when null, so that a request used before does not keep its earlier texture after
    // a failure.
    request->SetLoadedTexture(texture);
    if (texture) Log::InfoFormat("Loaded Texture from path {0}.", path);
    Conclude(*request, texture != nullptr, TextureNotLoaded);
}

// Works without a request and within the call; the path is taken as global. An empty file gives
// null too.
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
