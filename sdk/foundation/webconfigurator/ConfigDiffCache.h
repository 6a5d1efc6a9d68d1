#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vantorin::WebConfigurator {

// The last downloaded diff, kept as received in the persistent data folder.
class ConfigDiffCache {
public:
    static constexpr const char* DiffCacheFilePath = "WebConfiguratorDiffCache";

    std::optional<std::string> GetCachedConfigDiff() const;
    void SaveConfigDiffCache(std::string_view configDiff);
    static void ClearCache();
};

}  // namespace Vantorin::WebConfigurator
