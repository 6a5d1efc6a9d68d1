/*
 * Turns names and URLs into cache paths and server addresses, touching the disk only to find and
 * read a meta file. Names are trimmed, checked for escapes and joined under the resources folder;
 * a temporary file is named by the last part of its URL plus a hash of the whole URL, which leads
 * back to the same entry in later runs. The extension of a data file is recorded only in the meta
 * file, so that one is read first.
 */
#include "sdk/foundation/assets/AssetsUtility.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/assets/Cache.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"

#include <filesystem>

namespace Vantorin::Assets {
namespace {

using Utility::FileUtility;

// Identifiers and server paths come from a configuration that remote diffs can patch, and the cache
// writes, moves and deletes what they name: a part that climbs out, or a part the join takes as
// absolute, is refused before anything is touched.
void RequireInsideCache(std::string_view part, bool mayBeRooted) {
    // Looks at whole path elements: "a..b" passes, while "ui/../logo" is refused although it would
    // end up inside.
    const std::filesystem::path path{std::string(part)};
    bool leaves = !mayBeRooted && path.is_absolute();
    for (const auto& element : path) leaves = leaves || element == "..";
    if (leaves)
        throw ::Engine::ArgumentException("Cache path \"" + std::string(part) + "\" would leave the \"" +
                                          AssetsUtility::ResourcesRelativePath + "\" folder.");
}

std::string_view TrimLeadingSeparators(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path;
}

}  // namespace

std::string AssetsUtility::GetFilePathInCache(std::string_view relativePath) {
    const auto rest = TrimLeadingSeparators(relativePath);
    RequireInsideCache(rest, false);
    return FileUtility::CombinePath(ResourcesRelativePath, rest);
}

std::string AssetsUtility::GetVariantCachePath(std::string_view resourceIdentifier,
                                               std::string_view variantIdentifier) {
    if (variantIdentifier.empty()) return GetFilePathInCache(resourceIdentifier);
    // A rooted resource identifier is let through here because its leading slashes are trimmed
    // once the parts are joined. A rooted variant would make the join drop the resource part, so
    // it is refused before the join.
    RequireInsideCache(resourceIdentifier, true);
    RequireInsideCache(variantIdentifier, false);
    return GetFilePathInCache(FileUtility::CombinePath(resourceIdentifier, variantIdentifier));
}

std::int32_t AssetsUtility::GetUrlHash(std::string_view url) {
    // The hash runs over UTF-16 units, so a character above U+FFFF counts as two: U+1F600 becomes
    // 0xD83D and 0xDE00.
    std::u16string units;
    for (std::size_t pos = 0; pos < url.size();) {
        char32_t c = ::Engine::Utf8::Next(url, pos);
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    // Reads past the end give 0, which ends the loop for odd and even lengths alike. For "abc", h1
    // takes 'a' and 'c' and h2 takes 'b'. Unsigned arithmetic wraps, which the result depends on.
    const auto at = [&units](std::size_t i) -> std::uint32_t { return i < units.size() ? units[i] : 0u; };
    std::uint32_t h1 = 5381, h2 = 5381;
    for (std::size_t i = 0;; i += 2) {
        if (at(i) == 0) break;
        h1 = (h1 * 33u) ^ at(i);
        if (at(i + 1) == 0) break;
        h2 = (h2 * 33u) ^ at(i + 1);
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

std::string AssetsUtility::GetTemporaryBasePathForUrl(std::string_view url) {
    const auto slash = url.find_last_of('/');
    std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
    // Cuts at the last dot, so "img.png?v=2" gives "img"; the query still counts through the hash.
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    const std::int32_t hash = GetUrlHash(url);
    // The one value without a positive counterpart keeps its sign.
    const std::int64_t magnitude = hash == INT32_MIN ? hash : (hash < 0 ? -static_cast<std::int64_t>(hash) : hash);
    return std::string(TemporaryFilesRelativePath) + "/" + name + "_" + std::to_string(magnitude);
}

std::string AssetsUtility::GetTemporaryCachePathForUrl(std::string_view url, std::optional<AssetMetadata>& metadata) {
    // Cleared first, so an early return leaves no metadata from a previous call.
    metadata.reset();
    const std::string basePath = GetTemporaryBasePathForUrl(url);
    const std::string metaPath = basePath + Cache::MetaExtension;
    if (!FileUtility::FileExists(metaPath, Cache::CacheTargetDirectory)) return basePath;
    metadata = Cache::LoadFileMetaForUrl(metaPath, url);
    // An unreadable meta file leaves the metadata empty and gives the bare base path, so callers
    // must check the metadata to know whether an entry exists.
    return metadata ? basePath + metadata->fileExtension : basePath;
}

std::string AssetsUtility::CombineUri(std::string_view serverUrl, std::string_view relativePath) {
    if (serverUrl.empty()) throw ::Engine::ArgumentException("Server url cannot be empty.");
    while (!serverUrl.empty() && serverUrl.back() == '/') serverUrl.remove_suffix(1);
    return std::string(serverUrl) + "/" + std::string(TrimLeadingSeparators(relativePath));
}

std::string AssetsUtility::GetExtensionForMimeType(std::string_view mimeType) {
    // Types are compared exactly: "Image/PNG" and "image/png; charset=x" both give no extension.
    if (mimeType == "video/mp4") return ".mp4";
    if (mimeType == "text/html") return ".html";
    if (mimeType == "image/png") return ".png";
    if (mimeType == "image/gif") return ".gif";
    if (mimeType == "image/jpg" || mimeType == "image/jpeg") return ".jpg";
    return "";
}

}  // namespace Vantorin::Assets
