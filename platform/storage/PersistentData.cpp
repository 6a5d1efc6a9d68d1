/*
 * Keeps one process-wide folder and a counter that goes up with each successful SetPath, both
 * behind one mutex, so that other code can compare counters to notice a change of folder.
 */
#include "platform/storage/PersistentData.h"

#include "platform/core/Application.h"

#include <mutex>
#include <system_error>

namespace Engine::Storage {
namespace {
struct State {
    std::mutex mutex;
    std::filesystem::path path;
    std::uint64_t generation = 0;
};
State& Shared() {
    static State state;
    return state;
}
}  // namespace

Status PersistentData::SetPath(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::Failure("persistent data folder: empty path");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        return Status::Failure("persistent data folder '" + folder.string() +
                                   "' cannot be created: " + (ec ? ec.message() : std::string("not a folder")),
                               ec.value());
    }
    auto absolute = std::filesystem::absolute(folder, ec);
    auto& s = Shared();
    // Held through the Application call below, so concurrent calls pass folders on in the order
    // they store them. The mutex is not recursive: nothing run from there may call back into this
    // class.
    std::lock_guard lock(s.mutex);
    // An absolute path keeps its meaning if the working directory changes later.
    s.path = ec ? folder : absolute.lexically_normal();
    ++s.generation;
    // One folder for the whole engine: what reads the application's path sees the same place.
    Application::SetPersistentDataPath(s.path.string());
    return Status::Success();
}

std::filesystem::path PersistentData::Path() {
    auto& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.path;
}

std::filesystem::path PersistentData::PathFor(std::string_view relative) {
    auto base = Path();
    if (base.empty()) return {};
    // An absolute name would replace the folder in this join.
    return base / relative;
}

std::uint64_t PersistentData::Generation() {
    auto& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

}  // namespace Engine::Storage
