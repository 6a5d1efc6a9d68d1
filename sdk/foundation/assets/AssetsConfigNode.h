#pragma once

#include "platform/runtime/DateTime.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/EditorAttributes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::Assets {
class AssetRequest;
}

namespace Vantorin::Assets::Config {

class AssetsServerConfig {
public:
    std::string url;
};

class AssetsResourceVariant {
public:
    std::string identifier;
    std::string resourceName;
    std::uint32_t requiredVersion = 0;
    std::string serverRelativePath;
    std::shared_ptr<AssetsServerConfig> customServerConfig;
    std::string streamingAssetsPath;
    std::uint32_t versionInStreamingAssets = 0;

    // Run-time state, never read from or written to the configuration.
    std::shared_ptr<AssetRequest> DownloadRequest;
    bool IsDownloading() const { return DownloadRequest != nullptr; }
};

class AssetsResource {
public:
    std::string identifier;
    std::shared_ptr<AssetsResourceVariant> defaultVariant;
    std::vector<std::shared_ptr<AssetsResourceVariant>> variants;

    const std::string& Identifier() const { return identifier; }
    const std::vector<std::shared_ptr<AssetsResourceVariant>>& Variants() const { return variants; }
    bool HasVariants() const { return !variants.empty(); }
    // The named variants, or the default one alone when there are none.
    std::vector<std::shared_ptr<AssetsResourceVariant>> GetVariants();
    // The default variant, or the first named one listed among the running service's default variants.
    std::shared_ptr<AssetsResourceVariant> GetVariant();
    std::shared_ptr<AssetsResourceVariant> GetVariant(std::string_view variantIdentifier);
    // The choice among the named variants by a list of preferred identifiers.
    std::shared_ptr<AssetsResourceVariant> GetVariant(const std::vector<std::string>& defaultVariants);
};

// The "CoreAssets" section.
class AssetsConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "CoreAssets";
    static constexpr const char* DefaultNodeFileName = "Assets Config Node";

    std::int32_t timeout = 60000;
    std::int32_t temporaryResourcesRetention = 7;
    std::shared_ptr<AssetsServerConfig> serverConfig;
    std::vector<std::shared_ptr<AssetsResource>> resources;

    std::string Key() const override { return ConfigKey; }
    ::Engine::TimeSpan TemporaryResourcesRetentionTimeSpan();
    // The first resource of that identifier; an argument error when there is none.
    std::shared_ptr<AssetsResource> FindResource(std::string_view resourceName) const;

private:
    ::Engine::TimeSpan retentionTimeSpan_ = ::Engine::TimeSpan::MinValue();
};

// Kept for configurations written against the earlier name.
class AssetsConfig : public AssetsConfigNode {};

// Editor drop-downs; nothing at run time.
class AssetsResourceSelectorAttribute : public ConfigValueSelectorAttribute {
public:
    AssetsResourceSelectorAttribute() : ConfigValueSelectorAttribute("CoreAssets/resources", "identifier") {}
};
class AssetsResourceVariantSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override {
        if (!variantNames_) variantNames_.emplace();
        return *variantNames_;
    }

private:
    mutable std::optional<std::vector<std::string>> variantNames_;
};

}  // namespace Vantorin::Assets::Config
