#pragma once

// Name-to-file rules shared by the built-in resources and the addressable content. Not for use
// outside platform/storage.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Storage::Detail {

// A name is a relative path with '/' separators; absolute names and ".." parts are refused so a
// name can never reach outside the root.
bool IsSafeAssetName(std::string_view name);

// The file a name stands for under root: the name as given when such a file exists, else the one
// file whose name is the last part of the name plus a single extension. Ambiguity, an unsafe name
// or an unreadable folder is reported through problem (left empty for a plain miss).
std::optional<std::filesystem::path> ResolveAsset(const std::filesystem::path& root, std::string_view name,
                                                  std::string& problem);

}  // namespace Engine::Storage::Detail
