#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// A file-backed key-value store of ints, floats and strings. Values live in memory; the file is
// read at the first access (or by Load) and written, atomically, by Save. A damaged file is
// reported with one error line and the store starts empty. Reading a key as another kind than it
// holds gives the default. Thread-safe.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path file);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    const std::filesystem::path& FilePath() const { return file_; }

    // Reads the file now, dropping unsaved changes. A missing file is an empty store.
    Status Load();
    // Writes the file when something changed since it was read or written; failures are logged too.
    Status Save();
    bool HasUnsavedChanges() const;

    void SetInt(std::string_view key, std::int32_t value);
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    // Nothing when the key is absent or holds another kind.
    std::optional<std::int32_t> TryGetInt(std::string_view key) const;
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    void EnsureLoaded() const;
    Status LoadLocked() const;
    template <class T>
    void Put(std::string_view key, T value);
    template <class T, class D>
    T Read(std::string_view key, D&& defaultValue) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::mutex saveMutex_;
    mutable std::map<std::string, Value, std::less<>> values_;
    mutable bool loaded_ = false;
    mutable bool dirty_ = false;
};

}  // namespace Engine::Storage
