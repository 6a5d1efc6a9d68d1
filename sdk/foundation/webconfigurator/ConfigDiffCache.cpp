/*
 * Keeps a single diff as a text file in the persistent data folder; saving, reading and clearing
 * share nothing but that file's path.
 */
#include "sdk/foundation/webconfigurator/ConfigDiffCache.h"

#include "sdk/foundation/utility/FileUtility.h"

namespace Vantorin::WebConfigurator {

using Utility::FileUtility;
using Utility::TargetDirectory;

std::optional<std::string> ConfigDiffCache::GetCachedConfigDiff() const {
    // A missing file is an ordinary state and gives nullopt, so the read is not attempted without
    // a file.
    if (!FileUtility::FileExists(DiffCacheFilePath, TargetDirectory::PersistentDataPath)) return std::nullopt;
    return FileUtility::ReadTextFile(DiffCacheFilePath, TargetDirectory::PersistentDataPath);
}

void ConfigDiffCache::SaveConfigDiffCache(std::string_view configDiff) {
    FileUtility::WriteTextFile(DiffCacheFilePath, configDiff, TargetDirectory::PersistentDataPath);
}

void ConfigDiffCache::ClearCache() {
    if (FileUtility::FileExists(DiffCacheFilePath, TargetDirectory::PersistentDataPath))
        FileUtility::DeleteFile(DiffCacheFilePath, TargetDirectory::PersistentDataPath);
}

}  // namespace Vantorin::WebConfigurator
