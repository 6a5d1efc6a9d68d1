/*
 * Finds and reads resource files below one root folder that the whole process shares. Loads turn a
 * name into a path with Resolve and then read that path, while LoadAll lists names that can be
 * passed back to the loads. The root is guarded by a mutex and copied out for each use, so no file
 * access happens under the lock.
 */
#include "platform/storage/Resources.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "platform/core/Debug.h"
#include "platform/storage/AssetLookup.h"
#include "platform/storage/FileSystem.h"

namespace Engine::Storage {
namespace {
std::mutex& RootMutex() {
    static std::mutex m;
    return m;
}
// Touch this only with RootMutex held.
std::filesystem::path& RootPath() {
    static std::filesystem::path root;
    return root;
}
}  // namespace

void Resources::SetRoot(const std::filesystem::path& folder) {
    std::lock_guard lock(RootMutex());
    RootPath() = folder;
}

// Returns a copy, since a reference would be read after the lock is gone.
std::filesystem::path Resources::Root() {
    std::lock_guard lock(RootMutex());
    return RootPath();
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view name) {
    std::string problem;
    auto path = Detail::ResolveAsset(Root(), name, problem);
    // A missing file leaves problem empty and is not logged; only bad or ambiguous names get a
    // line.
    if (!problem.empty()) Debug::LogError("Resources: " + problem);
    return path;
}

bool Resources::Exists(std::string_view name) { return Resolve(name).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto path = Resolve(name);
    if (!path) return std::nullopt;
    auto text = FileSystem::ReadText(*path);
    if (!text) {
        Debug::LogError("Resources: " + text.Error());
        return std::nullopt;
    }
    // The move selects the rvalue overload of Value, so the text is moved out and not copied.
    return std::move(text).Value();
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name) {
    auto path = Resolve(name);
    if (!path) return std::nullopt;
    auto bytes = FileSystem::ReadBytes(*path);
    if (!bytes) {
        Debug::LogError("Resources: " + bytes.Error());
        return std::nullopt;
    }
    return std::move(bytes).Value();
}

std::vector<std::string> Resources::LoadAll(std::string_view folder) {
    std::vector<std::string> names;
    // One copy serves the whole call, so the names stay relative to the folder that was listed
    // even if SetRoot runs meanwhile.
    auto root = Root();
    if (root.empty()) return names;
    // Checked before joining, because an absolute right-hand side would replace the root.
    if (!folder.empty() && !Detail::IsSafeAssetName(folder)) {
        Debug::LogError("Resources: '" + std::string(folder) + "' is not a valid folder name");
        return names;
    }
    auto base = folder.empty() ? root : root / folder;
    if (!FileSystem::DirectoryExists(base)) return names;
    auto files = FileSystem::ListFiles(base, true);
    if (!files) {
        Debug::LogError("Resources: " + files.Error());
        return names;
    }
    // Relative to the root and not to folder: listing "Saves" gives "Saves/InitialSave.txt", which
    // LoadText accepts as it is.
    for (const auto& file : files.Value()) names.push_back(file.lexically_relative(root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Engine::Storage
