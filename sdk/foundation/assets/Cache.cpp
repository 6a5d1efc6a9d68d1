/*
 * Keeps downloaded files on disk as pairs: a data file and a small meta file that records its
 * version, MIME type and extension. An entry is addressed by its base path; the meta file sits at
 * that path plus MetaExtension, and the data file at that path plus whatever extension the meta
 * records. Lookups, moves and deletions therefore read the meta first and derive the data file's
 * name from it. The methods hold no state between calls, so each one asks the file system again.
 * Failures to read or delete become warnings and empty results, while a failed meta write is
 * thrown to the caller.
 */
#include "sdk/foundation/assets/Cache.h"

#include "platform/storage/FileSystem.h"
#include "sdk/foundation/assets/AssetsUtility.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Vantorin::Assets {
namespace {

namespace fs = std::filesystem;
using ::Engine::Storage::FileSystem;
using Utility::FileUtility;
using Utility::IOException;
using Utility::TargetDirectory;

std::string Global(std::string_view relativePath, TargetDirectory target = Cache::CacheTargetDirectory) {
    return FileUtility::GetGlobalPathToFile(relativePath, target);
}

bool Exists(std::string_view relativePath) {
    return FileUtility::FileExists(relativePath, Cache::CacheTargetDirectory);
}

// The folder of a path joined with its file name without extension.
std::string WithoutExtension(std::string_view relativePath) {
    // Strips just the last suffix: "img/logo.png" gives "img/logo", and "img/a.b.png" gives
    // "img/a.b". The generic form keeps forward slashes, as in the cache's relative paths.
    const fs::path path{std::string(relativePath)};
    return (path.parent_path() / path.stem()).generic_string();
}

// The meta file's text as an object; a warning and none when it cannot be read.
std::optional<AssetMetadata> ParseMeta(const std::string& text, std::string_view path) {
    // A parse error and a parse that yields no object end in the same empty result, so callers
    // have one failure case to handle. They differ in the warning text alone.
    try {
        auto meta = Json::DeserializeFromString<AssetMetadata>(text);
        if (meta) return *meta;
    } catch (const std::exception& error) {
        Log::WarningFormat("Could not read meta file due to: {0}.", std::string(error.what()));
        return std::nullopt;
    }
    Log::WarningFormat("Could not read meta file due to: {0}.", "no metadata in " + std::string(path));
    return std::nullopt;
}

// The text of a file, with the read's failure as an I/O or access error.
std::string ReadText(const std::string& globalPath) {
    auto text = FileSystem::ReadText(globalPath);
    // Turns the status into a typed exception, which lets ReadMetaText tell a denied read from
    // other I/O trouble.
    if (!text) FileUtility::ThrowSystemError(text.ErrorCode(), text.Error());
    return std::move(text).Value();
}

// A denied read of a URL's entry is told with the URL.
std::optional<std::string> ReadMetaText(const std::string& globalPath, std::string_view url = {}) {
    // Absorbs these two exception types and returns no text; an exception of another type passes
    // through to the caller.
    try {
        return ReadText(globalPath);
    } catch (const IOException& error) {
        Log::WarningFormat(
            "Could not read meta file due to unknown IO exception: {0} {1}. Please report if this issue persists.",
            error.HResult, std::string(error.what()));
    } catch (const Utility::UnauthorizedAccessException& error) {
        if (url.empty())
            Log::WarningFormat("Could not read meta file due to: {0}.", std::string(error.what()));
        else
            Log::WarningFormat("{0}: {1} for url `{2}` during cache retrieval.", "UnauthorizedAccessException",
                               std::string(error.what()), std::string(url));
    }
    return std::nullopt;
}

// Deletes one file under the cache folder and reports failure just as a warning, so DeleteFile can
// go on with the remaining files of an entry.
void DeleteLogged(std::string_view relativePath) {
    const auto status = FileSystem::Delete(Global(relativePath));
    if (status.Ok()) return;
    // The throw is caught right here: it sorts the error code into the same exception types that
    // reads use, and an IOException then supplies its own HResult for the log. Other types carry
    // none that this code relies on, so a fixed one is logged for them.
    try {
        FileUtility::ThrowSystemError(status.ErrorCode(), status.Error());
    } catch (const IOException& error) {
        Log::WarningFormat(
            "Error while deleting file '{0}', because of IO Exception: {1} {2} Please report if this issue persists.",
            std::string(relativePath), error.HResult, std::string(error.what()));
    } catch (const std::exception& error) {
        Log::WarningFormat(
            "Error while deleting file '{0}', because of IO Exception: {1} {2} Please report if this issue persists.",
            std::string(relativePath), FileUtility::GetHResultFromErrorCode(5), std::string(error.what()));
    }
}

}  // namespace

bool Cache::ContainsFile(std::string_view relativePath) {
    return Exists(relativePath) && Exists(std::string(relativePath) + MetaExtension);
}

// With ".png" recorded, "img/logo" becomes "img/logo.png". Without a meta file, or with one that
// cannot be read, the path comes back unchanged. The data file's own existence is not checked.
std::string Cache::GetDataFilePath(std::string_view relativePath) {
    const std::string metaPath = std::string(relativePath) + MetaExtension;
    if (!Exists(metaPath)) return std::string(relativePath);
    const auto meta = LoadFileMeta(metaPath);
    return std::string(relativePath) + (meta ? meta->fileExtension : "");
}

bool Cache::IsCachedVersionUpToDate(std::string_view relativePath, std::uint32_t requiredVersion) {
    const std::string metaPath = std::string(relativePath) + MetaExtension;
    if (!Exists(metaPath)) return false;
    const auto meta = LoadFileMeta(metaPath);
    if (!meta) {
        Log::WarningFormat("Checking version of file {0}, but it does not exist!", std::string(relativePath));
        return false;
    }
    // The data file carries the extension its download added.
    if (!Exists(std::string(relativePath) + meta->fileExtension)) return false;
    if (meta->fileVersion > requiredVersion)
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause unexpected error in future updates.",
            std::string(relativePath));
    // A newer copy also counts as current. With 3 required, a stored 2 gives false, 3 gives true,
    // and 5 gives true after the warning above.
    return meta->fileVersion >= requiredVersion;
}

std::optional<std::string> Cache::GetCachedFilePathForUrl(std::string_view remoteUrl, std::uint32_t version,
                                                          bool& isUpToDate) {
    isUpToDate = false;
    std::optional<AssetMetadata> meta;
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(remoteUrl, meta);
    // Both halves of the entry are needed. An outdated file is still returned, with isUpToDate
    // false, so callers must check the flag and not just the path.
    if (!meta || !Exists(path)) return std::nullopt;
    isUpToDate = meta->fileVersion >= version;
    if (meta->fileVersion > version)
        Log::WarningFormat(
            "Cached resource for URL '{0}' version is higher than required. It can cause unexpected error in future "
            "updates.",
            std::string(remoteUrl));
    // Handing the file out is what counts as its use for the clean-up.
    TouchLastAccessTime(path);
    return path;
}

void Cache::CreateFileMeta(std::string_view relativePath, std::uint32_t version, std::string_view mimeType,
                           std::string_view fileExtension) {
    // The data file must already be in place at exactly this path, without fileExtension added;
    // this keeps a meta file from being made for nothing.
    if (!Exists(relativePath))
        throw InvalidOperationException("Meta file cannot be created for non existing file: \"" +
                                        std::string(relativePath) + "\".");
    AssetMetadata meta{version, std::string(mimeType), std::string(fileExtension)};
    // Written directly so that a full disk reaches the caller instead of being absorbed.
    const auto status =
        FileSystem::WriteText(Global(std::string(relativePath) + MetaExtension), Json::SerializeToString(meta));
    if (!status.Ok()) FileUtility::ThrowSystemError(status.ErrorCode(), status.Error());
}

// Takes the path of the meta file itself, MetaExtension included, not the entry's base path. An
// unreadable file and a malformed one both give an empty result.
std::optional<AssetMetadata> Cache::LoadFileMeta(std::string_view fileMetaPath, TargetDirectory targetDirectory) {
    const auto text = ReadMetaText(Global(fileMetaPath, targetDirectory));
    if (!text) return std::nullopt;
    return ParseMeta(*text, fileMetaPath);
}

// Differs from LoadFileMeta in looking under the cache folder alone and in naming the URL when
// access is denied.
std::optional<AssetMetadata> Cache::LoadFileMetaForUrl(std::string_view fileMetaPath, std::string_view url) {
    const auto text = ReadMetaText(Global(fileMetaPath), url);
    if (!text) return std::nullopt;
    return ParseMeta(*text, fileMetaPath);
}

void Cache::DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories) {
    const std::string path(relativePath);
    const std::string metaPath = path + MetaExtension;
    if (Exists(metaPath)) {
        // Given the base path, the data file is the one with the recorded extension.
        const auto meta = LoadFileMeta(metaPath);
        // The meta has to be read before this point, since it is the one place that records the
        // data file's extension.
        DeleteLogged(metaPath);
        if (meta && !meta->fileExtension.empty() && Exists(path + meta->fileExtension))
            DeleteLogged(path + meta->fileExtension);
    } else if (const std::string baseMeta = WithoutExtension(path) + MetaExtension; Exists(baseMeta)) {
        DeleteLogged(baseMeta);
    }
    // Covers a path that named the data file directly. For "img/logo.png" the branch above removes
    // the meta of "img/logo", and this line removes the picture.
    if (Exists(path)) DeleteLogged(path);
    if (deleteEmptyParentDirectories) RemoveEmptyParentDirectories(path);
}

void Cache::RemoveEmptyParentDirectories(std::string_view relativePath) {
    // Climbs one level per turn. After "a/b/c.png" is deleted it tries "a/b", then "a", and stops
    // at the empty path, so the cache root itself is not removed.
    for (fs::path path{std::string(relativePath)}; !path.empty(); path = path.parent_path()) {
        std::error_code ec;
        const fs::path folder = Global(path.generic_string());
        // The path itself names the deleted file; the walk starts being about folders above it.
        if (fs::is_directory(folder, ec)) {
            // A folder with content ends the walk, because its parents cannot be empty either. An
            // error ends it too.
            if (!fs::is_empty(folder, ec) || ec) return;
            if (!fs::remove(folder, ec) || ec) return;
        }
        if (path == path.parent_path()) return;
    }
}

void Cache::MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                     TargetDirectory targetDirectory) {
    const std::string oldMeta = std::string(oldRelativePath) + MetaExtension;
    if (!FileUtility::FileExists(oldMeta, targetDirectory)) return;
    // Read before either move, as the old data file cannot be named without it. Moving "a/pic"
    // with ".png" recorded to "b/icon" yields "b/icon.png" plus its meta. If either old file is
    // missing, nothing moves.
    const auto meta = LoadFileMeta(oldMeta, targetDirectory);
    const std::string extension = meta ? meta->fileExtension : "";
    const std::string oldData = std::string(oldRelativePath) + extension;
    if (!FileUtility::FileExists(oldData, targetDirectory)) return;
    FileUtility::MoveFile(oldData, std::string(newRelativePath) + extension, targetDirectory);
    FileUtility::MoveFile(oldMeta, std::string(newRelativePath) + MetaExtension, targetDirectory);
}

::Engine::DateTime Cache::GetLastAccessTimeToFile(std::string_view relativePath, TargetDirectory targetDirectory) {
    struct stat info {};
    // A file that cannot be queried reports the epoch, the same as one last used at that moment.
    if (::stat(Global(relativePath, targetDirectory).c_str(), &info) != 0) return ::Engine::DateTime::UnixEpoch();
    return ::Engine::DateTime::FromUnixTimeMilliseconds(static_cast<std::int64_t>(info.st_atim.tv_sec) * 1000 +
                                                        info.st_atim.tv_nsec / 1'000'000);
}

void Cache::TouchLastAccessTime(std::string_view relativePath) {
    const std::int64_t now = ::Engine::DateTime::UtcNow().ToUnixTimeMilliseconds();
    // Splits milliseconds into whole seconds and nanoseconds: 1234567 ms becomes 1234 s and
    // 567000000 ns. UTIME_OMIT leaves the modification time as it was.
    const timespec times[2] = {{static_cast<time_t>(now / 1000), static_cast<long>((now % 1000) * 1'000'000)},
                               {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, Global(relativePath).c_str(), times, 0);
}

std::optional<std::vector<std::string>> Cache::GetFilesInDirectory(std::string_view relativePathToSearch) {
    std::vector<std::string> files;
    // A missing folder gives an empty list, not an empty optional.
    if (!FileUtility::DirectoryExists(relativePathToSearch, CacheTargetDirectory)) return files;
    const fs::path root = Global("");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(Global(relativePathToSearch), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Listing goes by meta files, so a data file without one does not appear. The comparison
        // sees just the last suffix of the name, dot included.
        if (!it->is_regular_file(ec) || it->path().extension() != MetaExtension) continue;
        // One unreadable entry is skipped; the rest of the cache is still listed.
        const auto text = ReadMetaText(it->path().string());
        if (!text || text->empty()) continue;
        const auto meta = ParseMeta(*text, it->path().string());
        if (!meta) continue;
        // Rebuilds the data file's path relative to the cache root, whatever subfolder was
        // searched: the meta suffix goes and the recorded extension is added.
        std::string relative = it->path().lexically_relative(root).generic_string();
        for (std::size_t at; (at = relative.find(MetaExtension)) != std::string::npos;)
            relative.erase(at, std::char_traits<char>::length(MetaExtension));
        files.push_back(relative + meta->fileExtension);
    }
    return files;
}

}  // namespace Vantorin::Assets
