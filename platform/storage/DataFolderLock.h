#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// Holds a folder for this process, so that two runs never write the same saves: while one lock on
// a folder lives, every other attempt to take it (from any process) is refused. The lock is the
// operating system's and goes with the process, so a crash or a kill never leaves a folder held.
// Taking it also proves the folder can be written: the lock file gets the holder's process id.
class DataFolderLock {
public:
    static constexpr const char* FileName = ".lock";

    // Fails when another lock holds the folder (the error names the holder's process id when it is
    // known) or when the folder cannot be written.
    [[nodiscard]] static Result<DataFolderLock> Acquire(const std::filesystem::path& folder);

    DataFolderLock(DataFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // The error code of a refusal because another lock holds the folder.
    static constexpr int InUse = -1;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace Engine::Storage
