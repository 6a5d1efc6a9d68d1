#pragma once

#include "platform/core/Event.h"
#include "studio/fennet/ConfigurationJson.h"
#include "studio/fennet/DownloadedData.h"

#include <optional>
#include <string>

namespace Fennet {

struct DownloadConfigResult {
    bool Success = false;
    Fennet::ConfigurationJson ConfigurationJson;  // empty when Success is false
};

// Fetches the configuration once, falling back to the last good backup.
class ConfigurationDownloader {
public:
    static Engine::Event<const DownloadConfigResult&> OnDownloadConfigCompleted;

    static void Download(const std::string& appKey);
    static void DownloadFromUrl(const std::string& url);
    static void OnDownloadCompleted(const EngineBehaviours::DownloadedData& downloadedData);
    // False for an empty text or one the JSON reader rejects. With doBackup, a text that reads and
    // parses becomes the backup.
    static bool LoadJson(const std::optional<std::string>& json, ConfigurationJson& configJson, bool doBackup);
};

}  // namespace Fennet
