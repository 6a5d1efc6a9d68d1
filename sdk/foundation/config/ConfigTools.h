#pragma once

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/utility/FileUtility.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Vantorin {

// Makes the running configuration: the shipped text, checked against its build digest, with the
// last stored remote patch re-applied; and applies new patches, each stored with the counter-patch
// that undoes it, so the running configuration is always the shipped one plus exactly one patch.
class ConfigTools {
public:
    static constexpr const char* LastPatchFilename = "lastPatch.json";
    static constexpr const char* LastCounterPatchFilename = "lastCounterPatch.json";
    static constexpr const char* LastPatchIdKey = "Core_LastPatchId";
    static constexpr const char* PatchedConfigHashKey = "Core_PatchedConfigHash";
    static constexpr Utility::TargetDirectory ConfigTargetDirectory = Utility::TargetDirectory::PersistentDataPath;

    static std::shared_ptr<Config> LoadConfig(bool forceReload = false);
    static std::shared_ptr<Config> LoadConfigFromFile();
    // Builds from the text and applies the stored patch; no text gives an empty configuration.
    static std::shared_ptr<Config> LoadConfig(const std::optional<std::string>& configText);
    static std::shared_ptr<Config> LoadConfig(const char* configText) {
        return LoadConfig(std::optional<std::string>(configText));
    }
    static std::optional<std::string> LoadConfigText(bool checkStreamingAssets);
    static void ResetConfigCache();

    // Into Core::Config (loaded first when the core holds none). A malformed patch, or one that is not
    // a complete JSON object, raises InvalidJsonFormatException; nothing has changed then.
    static void ApplyPatch(std::string_view patchText, bool permanent);
    static void DeleteLastConfigPatch();

    static std::string GetConfigHash();
    static std::string GetChecksum(std::string_view data);
    static bool ValidateHash(std::string_view configText) { return GetChecksum(configText) == GetConfigHash(); }
    static bool IsConfigFileUnchanged();
    static bool IsHashValid() { return IsConfigFileUnchanged(); }

    // The counter-patch of `source`: for each key it names, the value in firstCheck, else in
    // secondCheck, else JSON null.
    static std::shared_ptr<PropertyTree> ThreeWayMerge(const PropertyTree& source, const PropertyTree* firstCheck,
                                                       const PropertyTree* secondCheck);
};

}  // namespace Vantorin
