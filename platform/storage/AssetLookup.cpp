#include "platform/storage/AssetLookup.h"

#include <system_error>

namespace Engine::Storage::Detail {

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> ResolveAsset(const std::filesystem::path& root, std::string_view name,
                                                  std::string& problem) {
    problem.clear();
    if (root.empty()) return std::nullopt;
    if (!IsSafeAssetName(name)) {
        problem = "'" + std::string(name) + "' is not a valid name (relative, '/'-separated, no '..')";
        return std::nullopt;
    }
    std::error_code ec;
    auto exact = root / name;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;

    auto folder = exact.parent_path();
    auto stem = exact.filename().string();
    if (stem.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    std::optional<std::filesystem::path> found;
    std::filesystem::directory_iterator it(folder, ec), end;
    if (ec) {
        problem = "cannot list '" + folder.filename().string() + "': " + ec.message();
        return std::nullopt;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        auto candidate = it->path().filename().string();
        if (candidate.size() <= stem.size() + 1 || !candidate.starts_with(stem) || candidate[stem.size()] != '.') continue;
        if (candidate.find('.', stem.size() + 1) != std::string::npos) continue;  // more than one extension
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (found) {
            problem = "'" + std::string(name) + "' is ambiguous: " + found->filename().string() + " and " + candidate;
            return std::nullopt;
        }
        found = it->path();
    }
    if (ec) {
        problem = "cannot list '" + folder.filename().string() + "': " + ec.message();
        return std::nullopt;
    }
    return found;
}

}  // namespace Engine::Storage::Detail
