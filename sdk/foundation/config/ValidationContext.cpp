#include "sdk/foundation/config/ValidationContext.h"

namespace Vantorin {

ValidationContext::ValidationContext(std::optional<std::vector<Asset>> allAssets,
                                     std::optional<std::vector<std::shared_ptr<ConfigNode>>> usedConfigNodes) {
    if (usedConfigNodes) this->usedConfigNodes = std::move(*usedConfigNodes);
    if (allAssets)
        for (const Asset& asset : *allAssets)
            if (!dynamic_cast<ConfigNode*>(asset.get())) nonConfigAssets.push_back(asset);
    this->allAssets = nonConfigAssets;
    this->allAssets.insert(this->allAssets.end(), this->usedConfigNodes.begin(), this->usedConfigNodes.end());
}

}  // namespace Vantorin
