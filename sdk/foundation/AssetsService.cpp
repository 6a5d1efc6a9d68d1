/*
 * Holds the assets configuration and the default variants between the service's start and stop,
 * and tidies the cache at the start. The clean-up first deletes resource files that no configured
 * variant accounts for, then temporary files past their retention.
 */
#include "sdk/foundation/AssetsService.h"

#include "sdk/foundation/AssetsUtility.h"
#include "sdk/foundation/Cache.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/Log.h"

#include <algorithm>

namespace Vantorin::Assets {

void AssetsService::InitializeService() {
    const auto config = Core::Config();
    configNode = config ? config->GetDeserializedPropertyTree<Config::AssetsConfigNode>(Config::AssetsConfigNode::ConfigKey)
                        : nullptr;
    if (!configNode) configNode = std::make_shared<Config::AssetsConfigNode>();
    defaultVariants.clear();
    ClearCache(*configNode);
}

void AssetsService::DeinitializeService() {
    defaultVariants.clear();
    configNode.reset();
}

void AssetsService::ClearCache(Config::AssetsConfigNode& node) {
    // Configured files are struck from the listing and the rest is deleted: with a, b and c listed
    // and variants for a and c, b goes.
    if (auto files = Cache::GetFilesInDirectory(AssetsUtility::ResourcesRelativePath)) {
        for (const auto& resource : node.resources) {
            if (!resource) continue;
            for (const auto& variant : resource->GetVariants()) {
                if (!variant) continue;
                std::string cachePath;
                try {
                    cachePath = AssetsUtility::GetVariantCachePath(resource->identifier, variant->identifier);
                } catch (const std::exception& error) {
                    // One variant without a usable path must not stop the start-up; nothing is
                    // struck out for it.
                    Log::Warning(std::string(error.what()));
                    continue;
                }
                // A listed entry names its data file, which carries its recorded extension.
                const std::string dataFile = Cache::GetDataFilePath(cachePath);
                std::erase(*files, dataFile);
            }
        }
        for (const auto& path : *files) {
            Log::InfoFormat("Removed undefined assets resource from the cache: {0}", path);
            Cache::DeleteFile(path, true);
        }
    }
    const auto retention = node.TemporaryResourcesRetentionTimeSpan();
    // Taken once, so all files are measured against the same moment. With a retention of 48 hours,
    // a file last used exactly 48 hours ago stays and one of 49 hours goes.
    const auto now = ::Engine::DateTime::UtcNow();
    if (auto files = Cache::GetFilesInDirectory(AssetsUtility::TemporaryFilesRelativePath)) {
        for (const auto& path : *files) {
            // A retention of zero keeps nothing, even a file touched this very moment.
            if (retention.Ticks() > 0 && now - Cache::GetLastAccessTimeToFile(path) <= retention) continue;
            Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", path);
            Cache::DeleteFile(path, false);
        }
    }
}

}  // namespace Vantorin::Assets
