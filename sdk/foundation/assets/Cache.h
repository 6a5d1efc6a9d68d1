#pragma once

#include "platform/runtime/DateTime.h"
#include "sdk/foundation/assets/AssetMetadata.h"
#include "sdk/foundation/utility/FileUtility.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::Assets {

// An operation asked of a cache entry that is not in a state to allow it.
class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The asset cache in the persistent data folder: an entry is a base path P with its meta file
// P + ".meta" and its data file P + the extension the meta file records. Nothing is kept in memory.
class Cache {
public:
    static constexpr const char* MetaExtension = ".meta";
    static constexpr Utility::TargetDirectory CacheTargetDirectory = Utility::TargetDirectory::PersistentDataPath;

    static bool ContainsFile(std::string_view relativePath);
    // Whether the named entry at base path P is cached in at least that version.
    static bool IsCachedVersionUpToDate(std::string_view relativePath, std::uint32_t requiredVersion);
    // The data file of a named entry: P + its recorded extension; P itself when the meta file is unreadable.
    static std::string GetDataFilePath(std::string_view relativePath);
    static std::optional<std::string> GetCachedFilePathForUrl(std::string_view remoteUrl, std::uint32_t version,
                                                              bool& isUpToDate);
    // InvalidOperationException for a missing file; Utility::IOException when the meta file cannot be written.
    static void CreateFileMeta(std::string_view relativePath, std::uint32_t version, std::string_view mimeType,
                               std::string_view fileExtension);
    static std::optional<AssetMetadata> LoadFileMeta(std::string_view fileMetaPath,
                                                     Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
    // The same for the entry of a URL, whose denied read is told with the URL.
    static std::optional<AssetMetadata> LoadFileMetaForUrl(std::string_view fileMetaPath, std::string_view url);
    // Takes P or the data file's name.
    static void DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories);
    static void RemoveEmptyParentDirectories(std::string_view relativePath);
    static void MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                         Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
    static ::Engine::DateTime GetLastAccessTimeToFile(std::string_view relativePath,
                                                      Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
    // Marks the file as used now; many mounts never update access times on their own.
    static void TouchLastAccessTime(std::string_view relativePath);
    // The data files of the entries below the folder, by their meta files; unreadable ones are skipped.
    static std::optional<std::vector<std::string>> GetFilesInDirectory(std::string_view relativePathToSearch);
};

}  // namespace Vantorin::Assets
