#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// File helpers that report failures instead of throwing. Writes are atomic: the data goes to a
// temporary file beside the target, is flushed to the device, and only then replaces the target,
// so a crash or a failed write leaves either the old file or the new one, never a mix.
class FileSystem {
public:
    static bool Exists(const std::filesystem::path& path);  // a file or a folder
    static bool FileExists(const std::filesystem::path& path);
    static bool DirectoryExists(const std::filesystem::path& path);

    // The whole file; a leading UTF-8 byte-order mark is dropped from text.
    static Result<std::string> ReadText(const std::filesystem::path& path);
    static Result<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

    // The parent folder must exist.
    static Status WriteText(const std::filesystem::path& path, std::string_view text);
    static Status WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

    // Deletes one file; a file that is not there counts as deleted.
    static Status Delete(const std::filesystem::path& path);
    // Renames a file within its file system; fails rather than replace an existing `to`.
    static Status Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Creates the folder and its missing parents; an existing folder is fine.
    static Status CreateDirectories(const std::filesystem::path& path);
    // Regular files in the folder (and below it when recursive), sorted by path.
    static Result<std::vector<std::filesystem::path>> ListFiles(const std::filesystem::path& folder,
                                                                bool recursive = false);
    static Result<std::chrono::system_clock::time_point> ModificationTime(const std::filesystem::path& path);

    // Temporary files that writes of `target` left behind when they were cut short (a crash, a
    // kill), sorted by path. Only call it while no write of `target` is running.
    static std::vector<std::filesystem::path> LeftoverTemporaryFiles(const std::filesystem::path& target);
};

}  // namespace Engine::Storage
