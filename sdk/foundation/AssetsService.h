#pragma once

#include "sdk/foundation/AssetsConfigNode.h"
#include "sdk/foundation/CoreService.h"
#include "sdk/foundation/IAssetsService.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Assets {

// Kept for code written against the module form of the service.
class AssetsModule {
public:
    virtual ~AssetsModule() = default;
};

// Fetches files from the content servers into the cache in the persistent data folder.
class AssetsService : public CoreService, public virtual IAssetsService, public AssetsModule {
public:
    void AddDefaultVariant(const std::string& variantIdentifier) override { defaultVariants.push_back(variantIdentifier); }
    std::vector<std::string>& GetDefaultVariants() override { return defaultVariants; }

    const std::shared_ptr<Config::AssetsConfigNode>& ConfigNode() const { return configNode; }

    // The start-up clean-up: entries of resources no longer configured, and temporary files unused
    // for longer than the retention.
    static void ClearCache(Config::AssetsConfigNode& node);

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    std::shared_ptr<Config::AssetsConfigNode> configNode;
    std::vector<std::string> defaultVariants;
};

}  // namespace Vantorin::Assets
