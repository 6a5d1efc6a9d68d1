#pragma once

#include "platform/storage/Result.h"

#include <filesystem>
#include <string_view>

namespace Engine::Storage {

// Fills the application's values at start-up: the app and the test hosts call it once their
// folders are known.
class ApplicationSetup {
public:
    // The one place in the shipped content that names the app, a resource of the content root:
    //   {"productName": "Tollmere", "version": "1.0.0", "identifier": "com.vorlgames.tollmere"}
    static constexpr std::string_view SettingsResource = "Application.json";
    // Folder of the packaged files read as they are, under the data folder.
    static constexpr std::string_view StreamingAssetsFolder = "StreamingAssets";
    // Folder of the temporary cache, under the persistent data folder.
    static constexpr std::string_view CacheFolder = "Cache";

    // Product name, version and identifier from the settings resource. A missing or malformed file,
    // or a value that is not text, keeps the built-in value with an error line. False when the file
    // could not be read or parsed.
    static bool LoadSettings();
    // Data path = the content folder; streaming assets under it; the temporary cache under the
    // persistent folder (created when missing; a failure leaves it unset and is returned).
    static Status SetFolders(const std::filesystem::path& content, const std::filesystem::path& persistent);
};

}  // namespace Engine::Storage
