/*
 * Takes an advisory flock on a file inside the folder and keeps the descriptor open for as long as
 * the lock is held. Acquire opens the file, locks it without waiting, then records the process id
 * that a refused process reads back through HolderOf. Closing the descriptor gives the lock up,
 * while the file itself stays in the folder.
 */
#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Engine::Storage {
namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The process id the holder wrote, or empty.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string id(text, static_cast<std::size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id.find_first_not_of("0123456789") == std::string::npos ? id : std::string();
}

}  // namespace

Result<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder) {
    const auto path = folder / FileName;
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and with it
    // the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        return Status::Failure("the folder " + Quoted(folder) + " cannot be written: " + std::strerror(error), error);
    }
    // Owns the descriptor from here on, so each failure return below closes it.
    DataFolderLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK)
            return Status::Failure("cannot lock the folder " + Quoted(folder) + ": " + std::strerror(error), error);
        const std::string holder = HolderOf(fd);
        return Status::Failure("the folder " + Quoted(folder) + " is in use by another run" +
                                   (holder.empty() ? std::string() : " (process " + holder + ")"),
                               InUse);
    }
    // Writing and flushing the id is the proof that saves can reach the disk (a full disk fails here).
    const std::string id = std::to_string(::getpid()) + "\n";
    // Emptied first, since writing "99\n" over "12345\n" would leave "99\n45\n", which HolderOf
    // rejects.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()) ||
        ::fsync(fd) != 0) {
        const int error = errno;
        return Status::Failure("the folder " + Quoted(folder) + " cannot be written: " + std::strerror(error), error);
    }
    return lock;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // The source is left with -1, so the descriptor is closed only once.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace Engine::Storage
