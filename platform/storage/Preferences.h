#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// The app's preference store: a PreferenceStore on the file Preferences.txt in the persistent data
// folder. Values are kept in memory and reach the disk with Save, which the app also calls when it
// quits. When the persistent data folder changes (a test's new temporary folder), the next call
// drops the in-memory values and reads the new folder's file.
class Preferences {
public:
    static constexpr std::string_view FileName = "Preferences.txt";

    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    // Nothing when the key is absent or holds another kind.
    static std::optional<std::int32_t> TryGetInt(std::string_view key);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static Status Save();

    // Drops the in-memory values, unsaved changes included; the next call reads the file again
    // (what a restart of the app does).
    static void Reload();
};

}  // namespace Engine::Storage
