#include "platform/storage/AssetLookup.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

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

namespace {

// One listing of a folder: its files' names, and why it could not be listed.
struct Listing {
    std::filesystem::file_time_type stamp;  // the folder's modification time when listed
    bool trusted = false;                   // listed long enough after that time that a later change moves it
    std::vector<std::string> files;
    std::string problem;
};

// A scene load resolves hundreds of names in a handful of folders: each folder is listed once and
// listed again only when its modification time moves. A folder changed just before it was listed
// may change again within the clock's granularity without moving the time, so such a listing is
// not kept.
constexpr auto kSettledFor = std::chrono::seconds(2);
std::mutex listingsMutex;
std::unordered_map<std::string, Listing> listings;

Listing ListFolder(const std::filesystem::path& folder, std::filesystem::file_time_type stamp) {
    Listing listing;
    listing.stamp = stamp;
    listing.trusted = std::filesystem::file_time_type::clock::now() - stamp > kSettledFor;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) listing.files.push_back(it->path().filename().string());
    }
    if (ec) listing.problem = "cannot list '" + folder.filename().string() + "': " + ec.message();
    return listing;
}

// The folder's listing, from the cache while the folder is unchanged; none when it is not a folder.
std::optional<Listing> FilesIn(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    const auto stamp = std::filesystem::last_write_time(folder, ec);
    if (ec) return ListFolder(folder, {});
    const std::string key = folder.string();
    {
        std::lock_guard lock(listingsMutex);
        if (auto it = listings.find(key); it != listings.end() && it->second.trusted && it->second.stamp == stamp)
            return it->second;
    }
    Listing listing = ListFolder(folder, stamp);
    std::lock_guard lock(listingsMutex);
    if (listing.trusted && listing.problem.empty())
        listings[key] = listing;
    else
        listings.erase(key);
    return listing;
}

}  // namespace

std::optional<std::filesystem::path> ResolveAsset(const std::filesystem::path& root, std::string_view name,
                                                  std::string& problem) {
    problem.clear();
    if (root.empty()) return std::nullopt;
    if (!IsSafeAssetName(name)) {
        problem = "'" + std::string(name) + "' is not a valid name (relative, '/'-separated, no '..')";
        return std::nullopt;
    }
    const auto exact = root / name;
    const auto folder = exact.parent_path();
    const auto stem = exact.filename().string();
    if (stem.empty()) return std::nullopt;
    const auto listing = FilesIn(folder);
    if (!listing) return std::nullopt;
    if (!listing->problem.empty()) {
        problem = listing->problem;
        return std::nullopt;
    }
    std::optional<std::filesystem::path> found;
    for (const auto& candidate : listing->files) {
        if (candidate == stem) return exact;
        if (candidate.size() <= stem.size() + 1 || !candidate.starts_with(stem) || candidate[stem.size()] != '.')
            continue;
        if (candidate.find('.', stem.size() + 1) != std::string::npos) continue;  // more than one extension
        if (found && found->filename() != candidate) {
            problem = "'" + std::string(name) + "' is ambiguous: " + found->filename().string() + " and " + candidate;
            found.reset();
            // The exact name still wins when it comes later in the listing.
            if (std::find(listing->files.begin(), listing->files.end(), stem) != listing->files.end()) {
                problem.clear();
                return exact;
            }
            return std::nullopt;
        }
        found = folder / candidate;
    }
    return found;
}

}  // namespace Engine::Storage::Detail
