/*
 * Resolves paths against the SDK's base folders and carries out file operations on them, deciding
 * in one place which failures a caller gets to see. Reads and changes in the writable folders run
 * inside Guarded: Check or ThrowSystemError turns a platform error into an exception, and
 * HandleIoException then absorbs or rethrows it. Packaged assets take another route, where
 * FindPackagedAsset maps a jar-style path to a plain file that is read directly, and changes to
 * them are refused with a log line. No state is kept between calls. Asynchronous writes prepare
 * the folder on the calling thread and only log what fails later on the pool.
 */
#include "sdk/foundation/utility/FileUtility.h"

#include "platform/runtime/Exceptions.h"
#include "platform/storage/FileSystem.h"
#include "sdk/foundation/logging/Log.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "platform/runtime/ThreadPool.h"

// Last: from here on, Engine inside Vantorin is Vantorin::Engine.
#include "sdk/foundation/core/EngineApplication.h"

namespace Vantorin::Utility {
namespace {

namespace fs = std::filesystem;
using ::Engine::Storage::FileSystem;

// The platform's error numbers as the system error numbers the policy is written in.
int SystemErrorNumber(int errorNumber) {
    // The result decides both the exception type in ThrowSystemError and the verdict of
    // IsAbsorbedCode, so moving a case to another number can change whether callers see that
    // failure.
    switch (errorNumber) {
        case 0: return 0;
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case ENOMEM: return 14;
        case EBUSY:
        case ETXTBSY: return 32;
        case ENOSPC:
        case EDQUOT: return 112;
        case EEXIST: return 183;
        case ENAMETOOLONG: return 206;
        case EINVAL: return 87;
        default: return 1117;  // an I/O error of the device
    }
}

// Codes 2 and 3 are not listed because ThrowSystemError gives them exception types of their own,
// which HandleIoException absorbs without looking at the number.
bool IsAbsorbedCode(int code) {
    return code == 0 || code == 5 || code == 14 || code == 32 || code == 39 || code == 112;
}

const char* const StreamingAssetsModify = "You can't modify Streaming Assets in runtime!";

// Runs an operation under the failure policy; the empty result when the failure is absorbed.
template <class R, class F>
R Guarded(F&& operation, R empty = R()) {
    // The operation must return something convertible to R, which is why operations without a
    // result return a dummy 0 through Guarded<int>.
    try {
        return operation();
    } catch (...) {
        // Leaves by exception when the failure is not absorbed, so the return below is reached
        // only for absorbed ones.
        FileUtility::HandleIoException(std::current_exception());
        return empty;
    }
}

// Turns a failed status into an exception, the only form in which Guarded can apply the policy to
// it.
void Check(const ::Engine::Storage::Status& status) {
    if (!status.Ok()) FileUtility::ThrowSystemError(status.ErrorCode(), status.Error());
}

// The packaged assets on this platform: the files of the streaming-assets folder, where the
// package path "jar:file://…!/assets/x" names the file x.
std::optional<fs::path> PackagedFile(const std::string& path) {
    const std::string marker = "!/assets";
    const auto at = path.find(marker);
    if (at == std::string::npos) return fs::path(path);
    std::string relative = path.substr(at + marker.size());
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    // The leading slashes had to go first: joining a rooted path would discard the
    // streaming-assets folder.
    return fs::path(Engine::Application::StreamingAssetsPath()) / relative;
}

// The asset as built, else the same asset in the base package of a split installation.
std::optional<fs::path> FindPackagedAsset(const std::string& path) {
    // The order matters: the first candidate that is a regular, non-empty file wins.
    for (const auto& candidate : {path, FileUtility::GetFilePathInBaseApk(path)}) {
        const auto file = PackagedFile(candidate);
        // On an error file_size returns the largest unsigned value, which passes the "> 0" test,
        // so ec has to be tested after it.
        std::error_code ec;
        // An empty asset counts as missing.
        if (file && fs::is_regular_file(*file, ec) && fs::file_size(*file, ec) > 0 && !ec) return file;
    }
    return std::nullopt;
}

// Read to the end of the stream, however the platform hands it out.
std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every line followed by a line feed, lines ending at "\n", "\r" or "\r\n".
std::string AsLines(std::string_view text) {
    // "a\r\nb" becomes "a\nb\n": the "\r" ends the first line, the "\n" after it is skipped, and
    // the unfinished last line gets a line feed too. Empty text stays empty.
    std::string result;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        result.append(text.substr(start, i - start)).push_back('\n');
        // Without this skip "\r\n" would count as two line ends and add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) result.append(text.substr(start)).push_back('\n');
    return result;
}

// Fills absolute and makes sure of its folder before a write. False means the write was refused
// and the reason logged.
bool PrepareWrite(std::string_view relativePath, TargetDirectory targetDirectory, std::string& absolute) {
    if (targetDirectory == TargetDirectory::StreamingAssets) {
        Log::Error("You can't write to Streaming assets in runtime!");
        return false;
    }
    absolute = FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
    const fs::path parent = fs::path(absolute).parent_path();
    // A bare name such as "a.txt" with TargetDirectory::Global has no parent and is refused.
    if (parent.empty()) {
        Log::Error("Can't get parent directory of target path " + absolute);
        return false;
    }
    std::error_code ec;
    // The parent is already resolved, hence Global. CreateDirectory absorbs some failures itself,
    // so true does not prove that the folder exists; the write that follows then meets the error.
    if (!fs::is_directory(parent, ec)) FileUtility::CreateDirectory(parent.string(), TargetDirectory::Global);
    return true;
}

}  // namespace

// ENOSPC, for example, maps to 112 and travels as result code 0x80070070 in an IOException;
// HandleIoException gets 112 back from it and absorbs it. EEXIST maps to 183, which is not on the
// absorbed list, and reaches the caller.
void FileUtility::ThrowSystemError(int errorNumber, const std::string& what) {
    const int code = SystemErrorNumber(errorNumber);
    const std::int32_t hResult = GetHResultFromErrorCode(code);
    if (code == 2) throw FileNotFoundException(what, hResult);
    if (code == 3) throw DirectoryNotFoundException(what, hResult);
    if (code == 5) throw UnauthorizedAccessException(what);
    throw IOException(what, hResult);
}

// The handlers are tried in order, so the two not-found types must stand before their base
// IOException; otherwise their codes 2 and 3 would be rethrown.
void FileUtility::HandleIoException(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UnauthorizedAccessException&) {
    } catch (const FileNotFoundException&) {
    } catch (const DirectoryNotFoundException&) {
    } catch (const IOException& error) {
        // A throw inside a handler is not caught by the handlers beside it, so the catch-all below
        // does not swallow this one.
        if (!IsAbsorbedCode(GetErrorCodeFromHresult(error.HResult))) throw;
    } catch (...) {
        // Anything that is not an I/O failure is absorbed.
    }
}

// Global paths come back unchanged. The other folders are joined in front, and a value outside the
// enum throws.
std::string FileUtility::GetGlobalPathToFile(std::string_view relativeFilePath, TargetDirectory targetDirectory) {
    std::string base;
    switch (targetDirectory) {
        case TargetDirectory::Global: return std::string(relativeFilePath);
        case TargetDirectory::DataPath: base = Engine::Application::DataPath(); break;
        case TargetDirectory::PersistentDataPath: base = Engine::Application::PersistentDataPath(); break;
        case TargetDirectory::Cache: base = Engine::Application::TemporaryCachePath(); break;
        case TargetDirectory::StreamingAssets:
            // The "!/assets" part is the marker PackagedFile searches for, so the two must change
            // together.
            base = "jar:file://" + Engine::Application::DataPath() + "!/assets";
            break;
        default:
            throw ::Engine::ArgumentOutOfRangeException("targetDirectory",
                                                        "Specified argument was out of the range of valid values.");
    }
    // A rooted relative path replaces the base.
    return (fs::path(base) / fs::path(relativeFilePath)).string();
}

// A packaged asset of zero bytes is reported as missing, because FindPackagedAsset skips empty
// files.
bool FileUtility::FileExists(std::string_view relativePath, TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    if (targetDirectory == TargetDirectory::StreamingAssets) return FindPackagedAsset(path).has_value();
    return FileSystem::FileExists(path);
}

std::optional<std::string> FileUtility::GetPackagedAssetFile(std::string_view relativePath) {
    const auto file = FindPackagedAsset(GetGlobalPathToFile(relativePath, TargetDirectory::StreamingAssets));
    if (!file) return std::nullopt;
    return file->string();
}

bool FileUtility::DirectoryExists(std::string_view relativeDirectory, TargetDirectory targetDirectory) {
    return FileSystem::DirectoryExists(GetGlobalPathToFile(relativeDirectory, targetDirectory));
}

// The empty optional stands for a missing file as well as for an absorbed failure, so a caller
// cannot tell the two apart. An existing empty file in a writable folder gives an empty vector
// instead.
std::optional<std::vector<std::uint8_t>> FileUtility::ReadBinaryFile(std::string_view relativePath,
                                                                     TargetDirectory targetDirectory) {
    const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
    if (targetDirectory == TargetDirectory::StreamingAssets) {
        const auto file = FindPackagedAsset(path);
        return file ? ReadWhole(*file) : std::nullopt;
    }
    return Guarded<std::optional<std::vector<std::uint8_t>>>([&]() -> std::optional<std::vector<std::uint8_t>> {
        // Answers the ordinary missing file without raising an exception.
        if (!FileSystem::FileExists(path)) return std::nullopt;
        auto bytes = FileSystem::ReadBytes(path);
        // A file that vanishes or is denied after the check above still fails here, and goes
        // through the policy.
        if (!bytes) ThrowSystemError(bytes.ErrorCode(), bytes.Error());
        return std::move(bytes).Value();
    });
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view relativePath, TargetDirectory targetDirectory) {
    // Packaged text gets uniform "\n" line ends and a final one; text from the other folders keeps
    // its line ends as stored.
    if (targetDirectory == TargetDirectory::StreamingAssets) {
        const auto bytes = ReadBinaryFile(relativePath, targetDirectory);
        if (!bytes) return std::nullopt;
        return AsLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    const auto bytes = ReadBinaryFile(relativePath, targetDirectory);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Drops the three bytes of a UTF-8 byte order mark, which would otherwise be part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

// Nothing tells the caller about a refused or absorbed write; only an I/O failure outside the
// absorbed codes leaves as an exception.
void FileUtility::WriteBinaryFile(std::string_view relativePath, std::span<const std::uint8_t> data,
                                  TargetDirectory targetDirectory) {
    Guarded<int>([&] {
        std::string absolute;
        if (PrepareWrite(relativePath, targetDirectory, absolute)) Check(FileSystem::WriteBytes(absolute, data));
        return 0;
    });
}

// Writes the bytes of the text unchanged, with no byte order mark and no conversion of line ends.
void FileUtility::WriteTextFile(std::string_view relativePath, std::string_view data, TargetDirectory targetDirectory) {
    WriteBinaryFile(relativePath, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                    targetDirectory);
}

void FileUtility::WriteBinaryFileAsync(std::string_view relativePath, std::vector<std::uint8_t> data,
                                       TargetDirectory targetDirectory, std::function<void()> callback) {
    // Path and folder are settled on the calling thread, so an unabsorbed failure here still
    // reaches the caller. From the queueing on, failures go only to the log.
    std::string absolute;
    const bool ready = Guarded<bool>([&] { return PrepareWrite(relativePath, targetDirectory, absolute); }, false);
    if (!ready) return;
    // On the pool, which finishes queued work before it shuts down, so a write started at quit still lands.
    ::Engine::ThreadPool::QueueUserWorkItem(
        [absolute = std::move(absolute), data = std::move(data), callback = std::move(callback)] {
            // Guarded like every other write: a failure here must not end the process.
            try {
                // Check throws for every failed status, so even failures the synchronous writes
                // absorb, such as a full disk, are logged here and skip the callback.
                Check(FileSystem::WriteBytes(absolute, data));
            } catch (const std::exception& error) {
                Log::Error(std::string("Could not write file asynchronously: ") + error.what());
                return;
            }
            // Called outside the try, so an exception from the callback is not logged as a failed
            // write.
            if (callback) callback();
        });
}

// Copies the text into a vector, since the view may no longer be valid when the pool gets to the
// write.
void FileUtility::WriteTextFileAsync(std::string_view relativePath, std::string_view data,
                                     TargetDirectory targetDirectory, std::function<void()> callback) {
    WriteBinaryFileAsync(relativePath, std::vector<std::uint8_t>(data.begin(), data.end()), targetDirectory,
                         std::move(callback));
}

// Does nothing when the folder is already there. PrepareWrite and MoveFile call it with Global for
// missing parent folders.
void FileUtility::CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (targetDirectory == TargetDirectory::StreamingAssets) return Log::Error(StreamingAssetsModify);
    Guarded<int>([&] {
        const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
        if (!FileSystem::DirectoryExists(path)) Check(FileSystem::CreateDirectories(path));
        return 0;
    });
}

// Deleting a file that does not exist is a quiet no-op.
void FileUtility::DeleteFile(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (targetDirectory == TargetDirectory::StreamingAssets) return Log::Error(StreamingAssetsModify);
    Guarded<int>([&] {
        const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
        if (FileSystem::FileExists(path)) Check(FileSystem::Delete(path));
        return 0;
    });
}

// Removes the folder with everything in it. A path that names a plain file is left alone.
void FileUtility::DeleteDirectory(std::string_view relativePath, TargetDirectory targetDirectory) {
    if (targetDirectory == TargetDirectory::StreamingAssets) return Log::Error(StreamingAssetsModify);
    Guarded<int>([&] {
        const std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
        std::error_code ec;
        if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
        // For a missing folder the directory test can itself leave ENOENT in ec; that becomes a
        // FileNotFoundException, which Guarded absorbs.
        if (ec) ThrowSystemError(ec.value(), "cannot delete folder " + path + ": " + ec.message());
        return 0;
    });
}

// Both paths are relative to the same base folder. A missing source ends the move without a log
// entry, while an occupied target is logged.
void FileUtility::MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                           TargetDirectory targetDirectory) {
    if (targetDirectory == TargetDirectory::StreamingAssets) return Log::Error(StreamingAssetsModify);
    Guarded<int>([&] {
        const std::string from = GetGlobalPathToFile(oldRelativePath, targetDirectory);
        const std::string to = GetGlobalPathToFile(newRelativePath, targetDirectory);
        if (!FileSystem::FileExists(from)) return 0;
        // Needed because rename would replace an existing file at the target.
        if (FileSystem::FileExists(to)) {
            Log::Error("Cannot move file to the occupied path.");
            return 0;
        }
        const fs::path parent = fs::path(to).parent_path();
        if (parent.empty()) {
            Log::Error("Can't get parent directory of target path " + to);
            return 0;
        }
        std::error_code ec;
        if (!fs::is_directory(parent, ec)) CreateDirectory(parent.string(), TargetDirectory::Global);
        // Rename sets ec afresh, so a code left by the directory test above does not count as a
        // failed move.
        fs::rename(from, to, ec);
        // A move across file systems fails with EXDEV, which falls to the default code 1117 and
        // therefore reaches the caller.
        if (ec) ThrowSystemError(ec.value(), "cannot move " + from + ": " + ec.message());
        return 0;
    });
}

// Joins "a", "b/" and "c" to "a/b/c". Leading slashes are not trimmed, so "a" and "/b" give
// "a//b".
std::string FileUtility::CombinePath(std::initializer_list<std::string_view> paths) {
    std::string result;
    std::size_t index = 0;
    for (const std::string_view part : paths) {
        // Counts empty parts too: "a" followed by an empty part gives "a/", because "a" is not the
        // last one.
        const bool last = ++index == paths.size();
        if (part.empty()) continue;
        result.append(part);
        if (!last && part.back() != '/') result += '/';
    }
    return result;
}

std::string FileUtility::FixPathFileProtocol(std::string_view filePath) {
    if (filePath.find("://") != std::string_view::npos) return std::string(filePath);
    return CombinePath("file://", filePath);
}

std::string FileUtility::GetFilePathInBaseApk(std::string_view path) {
    // Each run of [A-Za-z0-9_.] that follows a "/" and is followed by ".apk" becomes "base".
    auto nameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    };
    // "/app/split_x.apk!/assets" becomes "/app/base.apk!/assets": the run "split_x.apk" starts
    // after a slash, and the search from its end finds ".apk" behind "split_x".
    std::string result;
    std::size_t i = 0;
    while (i < path.size()) {
        if (i > 0 && path[i - 1] == '/') {
            // The longest run that can still be followed by ".apk"; the regular expression backtracks
            // to the last ".apk" inside the run.
            std::size_t end = i;
            while (end < path.size() && nameChar(path[end])) ++end;
            std::size_t match = std::string_view::npos;
            for (std::size_t k = end; k + 1 > i; --k) {
                if (path.substr(k, 4) == ".apk") {
                    match = k;
                    break;
                }
                if (k == i) break;
            }
            if (match != std::string_view::npos) {
                result += "base";
                // Continues at the dot, so ".apk" itself is copied by the ordinary step below.
                i = match;
                continue;
            }
        }
        result += path[i++];
    }
    return result;
}

}  // namespace Vantorin::Utility
