/*
 * Puts the start-up values into Application: names from a JSON resource, and paths derived from
 * two folders. The steps report problems instead of throwing them for bad content, and a value
 * that cannot be read leaves the earlier one in place.
 */
#include "platform/storage/ApplicationSetup.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

#include <string>
#include <system_error>

namespace Engine::Storage {

bool ApplicationSetup::LoadSettings() {
    const std::string label(SettingsResource);
    auto text = Resources::LoadText(SettingsResource);
    if (!text) {
        Debug::LogError(label + ": missing; the built-in product name, version and identifier stay");
        return false;
    }
    // The false turns parse exceptions off; malformed text then yields a discarded document, which
    // the next line tests.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogError(label + ": not a JSON object; the built-in product name, version and identifier stay");
        return false;
    }
    // A missing key is skipped silently, while an empty or non-text value is logged. Each key is
    // handled alone, so a bad version does not stop the identifier from being set.
    auto read = [&](const char* key, void (*set)(std::string)) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Debug::LogError(label + ": '" + key + "' must be a non-empty text; the built-in value stays");
            return;
        }
        set(it->get<std::string>());
    };
    read("productName", &Application::SetProductName);
    read("version", &Application::SetVersion);
    read("identifier", &Application::SetIdentifier);
    return true;
}

Status ApplicationSetup::SetFolders(const std::filesystem::path& content, const std::filesystem::path& persistent) {
    std::error_code ec;
    const auto data = std::filesystem::absolute(content, ec).lexically_normal();
    Application::SetDataPath(data.string());
    Application::SetStreamingAssetsPath((data / StreamingAssetsFolder).string());
    const auto cache = std::filesystem::absolute(persistent / CacheFolder, ec).lexically_normal();
    // An existing folder is no error here, so repeated starts succeed.
    std::filesystem::create_directories(cache, ec);
    if (ec || !std::filesystem::is_directory(cache)) {
        // Clears any earlier cache path. The data and streaming paths set above stay in force even
        // though a failure is returned.
        Application::SetTemporaryCachePath({});
        return Status::Failure("temporary cache folder '" + cache.string() +
                               "' cannot be created: " + (ec ? ec.message() : std::string("not a folder")));
    }
    Application::SetTemporaryCachePath(cache.string());
    return Status::Success();
}

}  // namespace Engine::Storage
