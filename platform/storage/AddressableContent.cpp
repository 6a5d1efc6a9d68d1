/*
 * Keeps loaded files in one process-wide catalogue guarded by a mutex. Handles carry only an id,
 * and every query looks that id up, so releasing one copy invalidates all the others. A second
 * table maps each key to its shared content and a reference count. Load adds a handle and, on
 * success, a reference; Release takes both away and drops the content with the last reference.
 */
#include "platform/storage/AddressableContent.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/Debug.h"
#include "platform/storage/AssetLookup.h"
#include "platform/storage/FileSystem.h"

namespace Engine::Storage {
namespace {

// The state behind one handle. A failed load has an error and no asset, and still occupies an
// entry until it is released.
struct LoadState {
    std::string key;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    std::string error;
    std::shared_ptr<const AddressableAsset> asset;
};

// The references count successful handles, not holders of the shared pointer.
struct Loaded {
    std::shared_ptr<const AddressableAsset> asset;
    int references = 0;
};

struct Catalogue {
    std::mutex mutex;
    std::filesystem::path root;
    // Starts at 1 because a default handle has id 0, which therefore never matches an entry.
    std::uint64_t nextId = 1;
    std::unordered_map<std::uint64_t, LoadState> handles;
    std::unordered_map<std::string, Loaded> loaded;
};

Catalogue& Content() {
    static Catalogue catalogue;
    return catalogue;
}

}  // namespace

bool AddressableHandle::IsValid() const {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    return c.handles.contains(id_);
}

AsyncOperationStatus AddressableHandle::Status() const {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    auto it = c.handles.find(id_);
    return it == c.handles.end() ? AsyncOperationStatus::None : it->second.status;
}

// The caller shares ownership, so content obtained here stays usable after the handle is released.
std::shared_ptr<const AddressableAsset> AddressableHandle::Result() const {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    auto it = c.handles.find(id_);
    return it == c.handles.end() ? nullptr : it->second.asset;
}

std::string AddressableHandle::Key() const {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    auto it = c.handles.find(id_);
    return it == c.handles.end() ? std::string() : it->second.key;
}

std::string AddressableHandle::Error() const {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    auto it = c.handles.find(id_);
    return it == c.handles.end() ? std::string() : it->second.error;
}

void AddressableContent::SetRoot(const std::filesystem::path& folder) {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    c.root = folder;
}

std::filesystem::path AddressableContent::Root() {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    return c.root;
}

AddressableHandle AddressableContent::Load(std::string_view key) {
    auto& c = Content();
    std::string keyText(key);
    LoadState state;
    state.key = keyText;
    {
        std::lock_guard lock(c.mutex);
        auto it = c.loaded.find(keyText);
        if (it != c.loaded.end()) {
            // A key already loaded is served from memory without touching the file, but still gets
            // its own handle and reference.
            ++it->second.references;
            state.status = AsyncOperationStatus::Succeeded;
            state.asset = it->second.asset;
            auto id = c.nextId++;
            c.handles.emplace(id, std::move(state));
            return AddressableHandle(id);
        }
    }

    // Read outside the lock so other keys are not held up by a slow file.
    std::string problem;
    // Root takes the same non-recursive mutex, so calling it with the lock held would deadlock.
    auto path = Detail::ResolveAsset(Root(), key, problem);
    std::shared_ptr<AddressableAsset> asset;
    if (!path) {
        state.error = problem.empty() ? "no addressable content with key '" + keyText + "'" : problem;
    } else if (auto bytes = FileSystem::ReadBytes(*path); !bytes) {
        state.error = bytes.Error();
    } else {
        asset = std::make_shared<AddressableAsset>();
        asset->key = keyText;
        asset->path = *path;
        asset->data.assign(bytes.Value().begin(), bytes.Value().end());
    }

    std::lock_guard lock(c.mutex);
    if (asset) {
        // Another thread may have loaded the same key meanwhile: share its copy.
        auto [it, added] = c.loaded.try_emplace(keyText, Loaded{asset, 0});
        // Entries are inserted with a count of 0, so this one increment fits both cases: a new key
        // goes to 1, and a key that another thread loaded first goes from 1 to 2.
        ++it->second.references;
        state.asset = it->second.asset;
        state.status = AsyncOperationStatus::Succeeded;
    } else {
        // Failures are not stored under the key, so the next Load tries the file again.
        state.status = AsyncOperationStatus::Failed;
    }
    auto id = c.nextId++;
    c.handles.emplace(id, std::move(state));
    return AddressableHandle(id);
}

void AddressableContent::Release(const AddressableHandle& handle) {
    auto& c = Content();
    std::unique_lock lock(c.mutex);
    auto it = c.handles.find(handle.id_);
    if (it == c.handles.end()) {
        // Unlocks first, so logging does not run while the catalogue is held.
        lock.unlock();
        Debug::LogWarning("AddressableContent: release of a handle that is not valid (released twice?)");
        return;
    }
    // Only successful loads took a reference; counting down for a failed one could drop content
    // that other handles still use. With two handles the count goes 2, 1, 0, and the entry is
    // erased at 0.
    if (it->second.status == AsyncOperationStatus::Succeeded) {
        auto loaded = c.loaded.find(it->second.key);
        if (loaded != c.loaded.end() && --loaded->second.references <= 0) c.loaded.erase(loaded);
    }
    c.handles.erase(it);
}

// Only resolves the key to a path; nothing is read and no reference is taken.
bool AddressableContent::Exists(std::string_view key) {
    std::string problem;
    return Detail::ResolveAsset(Root(), key, problem).has_value();
}

int AddressableContent::ReferenceCount(std::string_view key) {
    auto& c = Content();
    std::lock_guard lock(c.mutex);
    auto it = c.loaded.find(std::string(key));
    return it == c.loaded.end() ? 0 : it->second.references;
}

}  // namespace Engine::Storage
