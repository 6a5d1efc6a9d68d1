/*
 * Serves the list of SDK modules shipped with the app from a JSON resource that is parsed on first
 * use. Modules() fills a process-wide cache keyed by module id, Versions() derives a second cache
 * of id to version text from it, and the key check and the sorted list read through these two. One
 * mutex guards both caches, and the returned references point into them, so they hold until
 * ResetForTests() drops the maps. Version texts stay unparsed in the cache and are turned into
 * numbers when Version() is called.
 */
#include "sdk/foundation/core/CoreModuleInfo.h"

#include "platform/storage/Resources.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/FoundationTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>

// Last: Engine inside Vantorin is Vantorin::Engine from here on.
#include "sdk/foundation/core/EngineApplication.h"

namespace Vantorin {

namespace {

// A null pointer means not loaded yet, while an empty map means loaded with nothing to offer. The
// mutex is recursive because Versions() calls Modules() while holding it, and both lock it.
struct Caches {
    std::recursive_mutex mutex;
    std::unique_ptr<InsertionOrderedMap<CoreModuleData>> modules;
    std::unique_ptr<InsertionOrderedMap<std::string>> versions;
};

// The local static is built on the first call, which the language makes thread-safe, so the mutex
// exists before anyone can lock it.
Caches& TheCaches() {
    static Caches caches;
    return caches;
}

// Accepts a whole, non-negative decimal number: "12" passes, while "", "-1", "3a" and a number too
// large for int fail. Refusing negatives keeps -1 free as the mark of a part not given.
bool ParsePart(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= 0;
}

// Empty pieces are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// The pieces are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Culture-aware order for display names: letters compare without case first, case breaks ties.
int CompareDisplayNames(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal letters so far the shorter name goes first, as "Audio" before "Audio Tools".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Here the names differ in case at most. The first differing character decides and lower case
    // wins, so "audio" precedes "Audio".
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
    return 0;
}

}  // namespace

// A revision is written only behind a build, so {1, 2, -1, 5} reads "1.2" and not "1.2.5".
std::string VersionNumber::ToString() const {
    std::string text = std::to_string(Major) + "." + std::to_string(Minor);
    if (Build >= 0) text += "." + std::to_string(Build);
    if (Build >= 0 && Revision >= 0) text += "." + std::to_string(Revision);
    return text;
}

// The result is written only after all parts have parsed, so a failed call leaves the caller's
// value as it was.
bool VersionNumber::TryParse(const std::string& text, VersionNumber& result) {
    const auto parts = Split(text, '.');
    if (parts.size() < 2 || parts.size() > 4) return false;
    int values[4] = {0, 0, -1, -1};
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!ParsePart(parts[i], values[i])) return false;
    result = VersionNumber{values[0], values[1], values[2], values[3]};
    return true;
}

VersionNumber CoreModuleData::Version() const {
    std::string_view text = version;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) text = text.substr(0, slash);
    const auto parts = Split(text, '.');
    std::string joined;
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        if (i > 0) joined += '.';
        joined += parts[i];
    }
    VersionNumber parsed;
    if (!VersionNumber::TryParse(joined, parsed)) return VersionNumber{0, 0, 0, -1};
    return parsed;
}

std::string CoreModuleInfo::FullFilePath() { return Engine::Application::DataPath() + "/" + RelativeFilePath; }

const InsertionOrderedMap<CoreModuleData>& CoreModuleInfo::Modules() {
    auto& caches = TheCaches();
    std::lock_guard lock(caches.mutex);
    if (caches.modules) return *caches.modules;
    // Kept from here on whatever follows, so a missing resource is reported once.
    caches.modules = std::make_unique<InsertionOrderedMap<CoreModuleData>>();
    auto& modules = *caches.modules;
    const auto text = ::Engine::Storage::Resources::LoadText(ResourceLoadPath);
    if (!text) {
        Log::ErrorFormat("[{0}] Could not load resource {1}", "CoreModuleInfo", ResourceLoadPath);
        return modules;
    }
    if (text->empty()) return modules;
    RegisterFoundationTypes();
    std::shared_ptr<std::vector<CoreModuleData>> list;
    try {
        list = Json::DeserializeFromString<std::vector<CoreModuleData>>(*text);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}] Could not read resource {1}: {2}", "CoreModuleInfo", ResourceLoadPath, error.what());
        return modules;
    }
    if (!list) return modules;
    for (const auto& module : *list)
        if (!modules.Add(module.id, module))
            throw std::invalid_argument("An item with the same key has already been added. Key: " + module.id);
    return modules;
}

const InsertionOrderedMap<std::string>& CoreModuleInfo::Versions() {
    auto& caches = TheCaches();
    std::lock_guard lock(caches.mutex);
    if (caches.versions) return *caches.versions;
    // Built aside and stored when complete, so an exception on the way leaves no half-filled
    // version cache.
    auto versions = std::make_unique<InsertionOrderedMap<std::string>>();
    for (const auto& [id, module] : Modules()) versions->Add(id, module.version);
    caches.versions = std::move(versions);
    return *caches.versions;
}

bool CoreModuleInfo::HasKey(const std::string& moduleId) { return Versions().Contains(moduleId); }

// Works on copies, so the cached order stays untouched. The stable sort keeps modules with
// identical names in the resource's order.
std::vector<CoreModuleData> CoreModuleInfo::ModulesSorted() {
    std::vector<CoreModuleData> sorted;
    for (const auto& entry : Modules()) sorted.push_back(entry.second);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CoreModuleData& a, const CoreModuleData& b) {
        return CompareDisplayNames(a.displayName, b.displayName) < 0;
    });
    return sorted;
}

void CoreModuleInfo::ResetForTests() {
    auto& caches = TheCaches();
    std::lock_guard lock(caches.mutex);
    caches.modules.reset();
    caches.versions.reset();
}

}  // namespace Vantorin
