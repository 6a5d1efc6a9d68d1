#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Storage {

// The app's built-in resources: files under one root folder, addressed by relative path with '/'
// separators. A name without extension finds the one file of that name with a single extension
// ("Saves/InitialSave" finds Saves/InitialSave.txt); a name that matches a file exactly
// ("Core/config.json") is taken as given. A missing resource reads as empty; damaged names,
// ambiguous names and unreadable files also log an error line. Typed assets are handed out as
// text for their callers to parse.
class Resources {
public:
    static void SetRoot(const std::filesystem::path& folder);
    static std::filesystem::path Root();

    static bool Exists(std::string_view name);
    // Text drops a leading UTF-8 byte-order mark.
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
    // Every file under the folder and its subfolders ("" for the whole root), as root-relative
    // names with their extensions, sorted; each loads as given.
    static std::vector<std::string> LoadAll(std::string_view folder);
    // The file a name stands for, when there is one.
    static std::optional<std::filesystem::path> Resolve(std::string_view name);
};

}  // namespace Engine::Storage
