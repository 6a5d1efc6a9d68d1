/*
 * Offers one process-wide preference store through static calls. Each accessor passes a small
 * callback to WithStore, which locks the shared state, creates or replaces the PreferenceStore
 * when needed, and runs the callback on it. The store follows the persistent data folder by
 * comparing generations.
 */
#include "platform/storage/PlayerPrefs.h"

#include <memory>
#include <mutex>

#include "platform/storage/PersistentData.h"
#include "platform/storage/PreferenceStore.h"

namespace Engine::Storage {
namespace {

struct Shared {
    std::mutex mutex;
    std::unique_ptr<PreferenceStore> store;
    std::uint64_t generation = 0;
};

Shared& State() {
    static Shared shared;
    return shared;
}

template <class F>
auto WithStore(F&& use) {
    auto& s = State();
    // Held while the callback runs, so Reload or a folder change cannot destroy the store in use.
    // A callback must not call PlayerPrefs again, as the mutex is not recursive.
    std::lock_guard lock(s.mutex);
    // Read before the path: if the folder changes in between, the old number is stored with the
    // new path and the next call rebuilds. The other order could stay on the old folder.
    auto generation = PersistentData::Generation();
    if (!s.store || s.generation != generation) {
        // Replacing the store drops its unsaved values. With no folder set the path is empty and
        // values live in memory only.
        s.store = std::make_unique<PreferenceStore>(PersistentData::PathFor(PlayerPrefs::FileName));
        s.generation = generation;
    }
    return use(*s.store);
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    WithStore([&](PreferenceStore& store) { store.SetInt(key, value); });
}
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetInt(key, defaultValue); });
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    WithStore([&](PreferenceStore& store) { store.SetFloat(key, value); });
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetFloat(key, defaultValue); });
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    WithStore([&](PreferenceStore& store) { store.SetString(key, value); });
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetString(key, defaultValue); });
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.HasKey(key); });
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    WithStore([&](PreferenceStore& store) { store.DeleteKey(key); });
}
void PlayerPrefs::DeleteAll() {
    WithStore([](PreferenceStore& store) { store.DeleteAll(); });
}
Status PlayerPrefs::Save() {
    return WithStore([](PreferenceStore& store) { return store.Save(); });
}

void PlayerPrefs::Reload() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The next call sees no store and builds a new one, which reads the file again.
    s.store.reset();
}

}  // namespace Engine::Storage
