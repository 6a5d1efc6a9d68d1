#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::Utility {

enum class TargetDirectory : std::int32_t {
    Global = 0,
    DataPath = 1,
    PersistentDataPath = 2,
    Cache = 3,
    StreamingAssets = 4
};

// A failed file operation and its result code (0x80070000 | the error number).
class IOException : public std::runtime_error {
public:
    IOException(const std::string& message, std::int32_t hResult) : std::runtime_error(message), HResult(hResult) {}
    std::int32_t HResult;
};
class FileNotFoundException : public IOException {
public:
    using IOException::IOException;
};
class DirectoryNotFoundException : public IOException {
public:
    using IOException::IOException;
};
// Access denied; not an IOException.
class UnauthorizedAccessException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SDK's files, named by a path relative to one of five base folders. Missing files, denied
// access and a full disk are absorbed (the operation answers its empty result); other I/O failures
// reach the caller. The packaged assets (StreamingAssets) are read-only.
class FileUtility {
public:
    static constexpr std::uint32_t HResultFamily = 0x80070000u;

    static std::string GetGlobalPathToFile(std::string_view relativeFilePath, TargetDirectory targetDirectory);
    static bool FileExists(std::string_view relativePath, TargetDirectory targetDirectory);
    static bool DirectoryExists(std::string_view relativeDirectory, TargetDirectory targetDirectory);
    static std::optional<std::vector<std::uint8_t>> ReadBinaryFile(std::string_view relativePath,
                                                                   TargetDirectory targetDirectory);
    static std::optional<std::string> ReadTextFile(std::string_view relativePath, TargetDirectory targetDirectory);
    static void WriteBinaryFile(std::string_view relativePath, std::span<const std::uint8_t> data,
                                TargetDirectory targetDirectory);
    static void WriteTextFile(std::string_view relativePath, std::string_view data, TargetDirectory targetDirectory);
    // The callback runs on the writing thread once the file is written and closed; never after a refusal.
    static void WriteBinaryFileAsync(std::string_view relativePath, std::vector<std::uint8_t> data,
                                     TargetDirectory targetDirectory, std::function<void()> callback = {});
    static void WriteTextFileAsync(std::string_view relativePath, std::string_view data,
                                   TargetDirectory targetDirectory, std::function<void()> callback = {});
    static void CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory);
    static void DeleteFile(std::string_view relativePath, TargetDirectory targetDirectory);
    static void DeleteDirectory(std::string_view relativePath, TargetDirectory targetDirectory);
    static void MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                         TargetDirectory targetDirectory);

    static std::string CombinePath(std::initializer_list<std::string_view> paths);
    template <class... P>
    static std::string CombinePath(const P&... paths) {
        return CombinePath({std::string_view(paths)...});
    }
    static std::string FixPathFileProtocol(std::string_view filePath);
    static std::string GetFilePathInBaseApk(std::string_view streamingAssetsFilePath);
    // The file a packaged asset is read from on this platform (engine loads that take a plain file
    // path need it); none when the asset is missing.
    static std::optional<std::string> GetPackagedAssetFile(std::string_view relativePath);

    static std::int32_t GetHResultFromErrorCode(std::int32_t code) {
        return static_cast<std::int32_t>(code | HResultFamily);
    }
    static std::int32_t GetErrorCodeFromHresult(std::int32_t hResult) {
        return static_cast<std::int32_t>(hResult ^ HResultFamily);
    }
    // The failure policy: returns when the failure is absorbed, rethrows it otherwise.
    static void HandleIoException(std::exception_ptr failure);
    // The failure of an operation as the policy sees it, from the platform's error number.
    [[noreturn]] static void ThrowSystemError(int errorNumber, const std::string& what);
};

}  // namespace Vantorin::Utility
