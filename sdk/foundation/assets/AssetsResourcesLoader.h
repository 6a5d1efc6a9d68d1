/*
 * Declares the step between the asset service and the engine: stateless functions that download
 * into the cache, load from a directory, or do one after the other. Progress, errors and results
 * travel through the request passed in, except in the LoadTexture overload that returns the
 * texture itself. Functions returning a Routine do nothing further until a host resumes it, so
 * callers normally go through LoadResourceFromFile, which starts them.
 */
#pragma once

#include "platform/core/Routine.h"
#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/assets/AssetsConfigNode.h"
#include "sdk/foundation/utility/FileUtility.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantorin::Assets {

// Downloads cache entries and loads files into the requests' engine objects.
class AssetsResourcesLoader {
public:
    // Accepts a TextureRequest or a BundleRequest. It may finish the request before returning, so
    // listeners go on first.
    static void LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& relativePath,
                                     Utility::TargetDirectory targetDirectory);
    // For files known by URL alone; no variant records the transfer.
    static void DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                  const std::string& relativeSavePath, const std::string& url,
                                                  std::uint32_t version, std::int32_t timeout);
    // Takes URL, cache path and version from the variant, which must not be null and points at the
    // request until the transfer ends.
    static void DownloadResourceFromRemoteAndLoad(const std::shared_ptr<AssetRequest>& request,
                                                  const Config::AssetsServerConfig& serverConfig,
                                                  const Config::AssetsResource& resource,
                                                  const std::shared_ptr<Config::AssetsResourceVariant>& variant,
                                                  std::int32_t timeout);
    // Finishes the request within the call, whether or not a texture came out.
    static void LoadTexture(const std::shared_ptr<TextureRequest>& request, const std::string& relativePath,
                            Utility::TargetDirectory targetDirectory);
    // Strings and requests are passed by value because the work goes on after the call returns.
    static ::Engine::Routine LoadBundleFromFile(std::shared_ptr<BundleRequest> request, std::string relativePath,
                                                Utility::TargetDirectory targetDirectory);
    // Packaged files as the Android platform reads them: through an engine web request.
    static ::Engine::Routine LoadBundleFromStreamingAssets(std::string relativeSavePath,
                                                           std::shared_ptr<BundleRequest> bundleRequest);
    static ::Engine::Routine LoadTextureFromStreamingAssets(std::string relativeSavePath,
                                                            std::shared_ptr<TextureRequest> textureRequest);
    // None when the file cannot be read or is neither PNG nor JPEG.
    static std::shared_ptr<::Engine::Render::Texture2D> LoadTexture(const std::string& texturePath,
                                                                    const ITextureLoadArgs& args);
};

}  // namespace Vantorin::Assets
