#pragma once

#include "sdk/foundation/assets/AssetMetadata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vantorin::Assets {

class AssetsUtility {
public:
    static constexpr const char* ResourcesRelativePath = "AssetBundles";
    static constexpr const char* TemporaryFilesRelativePath = "Temp";

    // The path under "AssetBundles"; an argument error for a path that would leave it.
    static std::string GetFilePathInCache(std::string_view relativePath);
    static std::string GetVariantCachePath(std::string_view resourceIdentifier, std::string_view variantIdentifier);
    // The URL's base path under "Temp".
    static std::string GetTemporaryBasePathForUrl(std::string_view url);
    // The data file of the URL's entry (the base path without a readable meta file).
    static std::string GetTemporaryCachePathForUrl(std::string_view url, std::optional<AssetMetadata>& metadata);
    static std::string CombineUri(std::string_view serverUrl, std::string_view relativePath);
    // The text hash the temporary paths are named by (stable across runs).
    static std::int32_t GetUrlHash(std::string_view url);
    // The extension a MIME type adds to a data file; empty for other types.
    static std::string GetExtensionForMimeType(std::string_view mimeType);
};

}  // namespace Vantorin::Assets
