/*
 * Forwards the static Preferences calls to one PreferenceStore shared by the whole process. A call
 * gets the store from CurrentStore, which builds or replaces it under a mutex when there is none
 * or the persistent data folder has changed, and then does its work on the store outside that
 * mutex. Reload only drops the shared pointer, so reading the file is left to the next call.
 */
#include "platform/storage/Preferences.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/storage/PersistentData.h"
#include "platform/storage/PreferenceStore.h"

namespace Engine::Storage {
namespace {

struct Shared {
    std::mutex mutex;
    std::shared_ptr<PreferenceStore> store;
    // Compared only when a store exists, so the starting 0 is not mistaken for a real folder's
    // number.
    std::uint64_t generation = 0;
};

// Earlier builds kept the preferences under another file name; it is taken over once.
constexpr std::string_view kEarlierFileName = "PlayerPrefs.txt";

// Has to run before the store for the current name is made, so that the store finds the moved
// file. A file already under the current name wins, since rename would replace it.
void AdoptEarlierFile() {
    const auto current = PersistentData::PathFor(Preferences::FileName);
    const auto earlier = PersistentData::PathFor(kEarlierFileName);
    std::error_code ec;
    if (std::filesystem::exists(current, ec) || !std::filesystem::exists(earlier, ec)) return;
    std::filesystem::rename(earlier, current, ec);
}

Shared& State() {
    static Shared shared;
    return shared;
}

// The store of the current persistent data folder.
std::shared_ptr<PreferenceStore> CurrentStore() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Read before the path is asked for: if the folder changes in between, the older number is
    // kept and the next call rebuilds the store.
    auto generation = PersistentData::Generation();
    if (!s.store || s.generation != generation) {
        AdoptEarlierFile();
        s.store = std::make_shared<PreferenceStore>(PersistentData::PathFor(Preferences::FileName));
        s.generation = generation;
    }
    return s.store;
}

// The store is thread-safe itself; holding it keeps it alive through a Reload on another thread.
template <class F>
auto WithStore(F&& use) {
    // CurrentStore has released the mutex by now, so a slow Save does not hold up other threads
    // here.
    auto store = CurrentStore();
    return use(*store);
}

}  // namespace

void Preferences::SetInt(std::string_view key, std::int32_t value) {
    WithStore([&](PreferenceStore& store) { store.SetInt(key, value); });
}
std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetInt(key, defaultValue); });
}
std::optional<std::int32_t> Preferences::TryGetInt(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.TryGetInt(key); });
}
void Preferences::SetFloat(std::string_view key, float value) {
    WithStore([&](PreferenceStore& store) { store.SetFloat(key, value); });
}
float Preferences::GetFloat(std::string_view key, float defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetFloat(key, defaultValue); });
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    WithStore([&](PreferenceStore& store) { store.SetString(key, value); });
}
std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetString(key, defaultValue); });
}
bool Preferences::HasKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.HasKey(key); });
}
void Preferences::DeleteKey(std::string_view key) {
    WithStore([&](PreferenceStore& store) { store.DeleteKey(key); });
}
void Preferences::DeleteAll() {
    WithStore([](PreferenceStore& store) { store.DeleteAll(); });
}
Status Preferences::Save() {
    return WithStore([](PreferenceStore& store) { return store.Save(); });
}

void Preferences::Reload() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // A null store makes CurrentStore build a new one even though the generation is unchanged.
    s.store.reset();
}

}  // namespace Engine::Storage
