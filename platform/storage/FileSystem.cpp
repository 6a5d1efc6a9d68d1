/*
 * Wraps POSIX calls and std::filesystem so that file operations report failures as Status or
 * Result values, while the yes-or-no queries answer false. Both readers go through ReadWhole and
 * both writers through WriteAtomically, which fills a uniquely named temporary file and renames it
 * over the target. A write that is cut short can leave that file behind; LeftoverTemporaryFiles
 * finds it by the name pattern of TemporaryPathFor, so the two must change together. The counter
 * in those names is the one state kept between calls.
 */
#include "platform/storage/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Engine::Storage {
namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The error comes in as a parameter because building the message may change errno, and so that
// callers can pass a code no system call set, such as EISDIR.
Status SystemFailure(const std::string& what, const std::filesystem::path& path, int error) {
    return Status::Failure(what + " " + Quoted(path) + ": " + std::strerror(error), error);
}

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closing can report a deferred write error, so the writer checks it.
    int Close() {
        int result = ::close(fd_);
        // Cleared even when close fails, so the destructor cannot close a number that may by then
        // belong to another file.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

template <class Buffer>
Result<Buffer> ReadWhole(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return SystemFailure("cannot open", path, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return SystemFailure("cannot read", path, errno);
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) return SystemFailure("cannot read", path, EISDIR);
    Buffer data;
    // The size is only a hint to avoid regrowth: the file may change while it is read, and some
    // special files report 0. The loop below reads until end of file whatever the size says.
    if (info.st_size > 0) data.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
        if (n < 0) {
            // A signal arrived before any data was read; nothing is lost by trying again.
            if (errno == EINTR) continue;
            return SystemFailure("cannot read", path, errno);
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

constexpr std::string_view kTemporarySuffix = ".tmp";

// "." + file name + "." + process id + "." + counter + ".tmp", beside the target.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
    // Atomic, so threads writing the same target at once get different names; the process id
    // separates processes. For target a.dat, process 412 and counter 0 the name is
    // .a.dat.412.0.tmp.
    static std::atomic<std::uint64_t> counter{0};
    auto name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + std::string(kTemporarySuffix);
    return target.parent_path() / name;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsTemporaryOf(std::string_view name, std::string_view targetName) {
    const std::string prefix = "." + std::string(targetName) + ".";
    if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return false;
    // For target a.dat, ".a.dat.412.0.tmp" leaves "412.0", which splits into two digit runs. For
    // ".a.dat.tmp" prefix and suffix share a dot and the length wraps round, but substr clamps it
    // to "tmp", which has no dot and is rejected.
    std::string_view numbers = name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
    const auto dot = numbers.find('.');
    // Requiring exactly two digit runs keeps out temporaries of longer names: for target "a",
    // ".a.dat.412.0.tmp" leaves "dat.412.0", and "dat" is not a number.
    return dot != std::string_view::npos && AllDigits(numbers.substr(0, dot)) && AllDigits(numbers.substr(dot + 1));
}

Status WriteAtomically(const std::filesystem::path& target, const char* data, std::size_t size) {
    if (target.filename().empty()) return Status::Failure("cannot write " + Quoted(target) + ": no file name");
    auto temporary = TemporaryPathFor(target);
    // O_EXCL refuses a name that already exists, so two writers never share a temporary file.
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0) return SystemFailure("cannot write", target, errno);

    // Takes errno by value, before unlink can overwrite it. The message names the target, since
    // the caller knows nothing of the temporary file.
    auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return SystemFailure("cannot write", target, error);
    };
    std::size_t written = 0;
    // One write may accept only part of the data: if 60 of 100 bytes go out, the next round sends
    // 40 from offset 60.
    while (written < size) {
        ssize_t n = ::write(file.Get(), data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the target's name on data that
    // never reached the device.
    if (::fsync(file.Get()) != 0) return fail(errno);
    if (file.Close() != 0) return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

    // The rename itself must reach the device too; failing here no longer endangers either file.
    auto folder = target.parent_path();
    FileDescriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) ::fsync(directory.Get());
    return Status::Success();
}

}  // namespace

bool FileSystem::Exists(const std::filesystem::path& path) {
    // The error_code overload does not throw for a path whose status cannot be read; the answer is
    // then false.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool FileSystem::FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool FileSystem::DirectoryExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

Result<std::string> FileSystem::ReadText(const std::filesystem::path& path) {
    auto text = ReadWhole<std::string>(path);
    if (text && text.Value().starts_with("\xEF\xBB\xBF")) text.Value().erase(0, 3);
    return text;
}

Result<std::vector<std::uint8_t>> FileSystem::ReadBytes(const std::filesystem::path& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

Status FileSystem::WriteText(const std::filesystem::path& path, std::string_view text) {
    return WriteAtomically(path, text.data(), text.size());
}

Status FileSystem::WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return WriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Status FileSystem::Delete(const std::filesystem::path& path) {
    std::error_code ec;
    // Checked first so that a folder always gives EISDIR, whatever error unlink would choose for
    // it.
    if (std::filesystem::is_directory(path, ec)) return SystemFailure("cannot delete", path, EISDIR);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return SystemFailure("cannot delete", path, errno);
    return Status::Success();
}

// Adds the new name before removing the old one, so the data has a name at every moment. If the
// second step fails, both names remain and the failure is reported.
Status FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A hard link never replaces its target, so an existing file is never lost to the rename.
    if (::link(from.c_str(), to.c_str()) != 0) return SystemFailure("cannot rename " + Quoted(from) + " to", to, errno);
    if (::unlink(from.c_str()) != 0) return SystemFailure("cannot remove the old name", from, errno);
    return Status::Success();
}

Status FileSystem::CreateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return Status::Failure("cannot create folder " + Quoted(path) + ": " + ec.message(), ec.value());
    // Catches a path that exists but is not a folder, should create_directories report no error
    // for it.
    if (!std::filesystem::is_directory(path, ec)) return SystemFailure("cannot create folder", path, ENOTDIR);
    return Status::Success();
}

std::vector<std::filesystem::path> FileSystem::LeftoverTemporaryFiles(const std::filesystem::path& target) {
    std::vector<std::filesystem::path> leftovers;
    if (target.filename().empty()) return leftovers;
    auto folder = target.parent_path();
    auto files = ListFiles(folder.empty() ? std::filesystem::path(".") : folder);
    // A folder that cannot be listed gives an empty result, not an error.
    if (!files) return leftovers;
    const std::string targetName = target.filename().string();
    for (const auto& file : files.Value())
        if (IsTemporaryOf(file.filename().string(), targetName)) leftovers.push_back(file);
    return leftovers;
}

Result<std::vector<std::filesystem::path>> FileSystem::ListFiles(const std::filesystem::path& folder, bool recursive) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    auto collect = [&](auto iterator) -> Status {
        for (auto end = decltype(iterator)(); iterator != end; iterator.increment(ec)) {
            if (ec) break;
            // Kept apart from ec so that one entry whose type cannot be read is skipped instead of
            // ending the whole listing.
            std::error_code typeError;
            if (iterator->is_regular_file(typeError)) files.push_back(iterator->path());
        }
        // A failed increment can also turn the iterator into the end iterator, which leaves the
        // loop without reaching the break, so ec is tested again here.
        if (ec) return Status::Failure("cannot list " + Quoted(folder) + ": " + ec.message(), ec.value());
        return Status::Success();
    };
    Status status;
    if (recursive) {
        std::filesystem::recursive_directory_iterator it(folder, ec);
        if (ec) return Status::Failure("cannot list " + Quoted(folder) + ": " + ec.message(), ec.value());
        status = collect(std::move(it));
    } else {
        std::filesystem::directory_iterator it(folder, ec);
        if (ec) return Status::Failure("cannot list " + Quoted(folder) + ": " + ec.message(), ec.value());
        status = collect(std::move(it));
    }
    if (!status) return status;
    std::sort(files.begin(), files.end());
    return files;
}

Result<std::chrono::system_clock::time_point> FileSystem::ModificationTime(const std::filesystem::path& path) {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return Status::Failure("cannot read the time of " + Quoted(path) + ": " + ec.message(), ec.value());
    // The file clock may have another epoch and tick length than the system clock, hence both a
    // conversion and a cast.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
}

}  // namespace Engine::Storage
