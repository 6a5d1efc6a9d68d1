/*
 * Drops configuration nodes from the asset list and appends the nodes in use instead, so a node
 * found only among the assets is not validated, and the nodes come last.
 */
#include "sdk/foundation/config/ValidationContext.h"

namespace Vantorin {

ValidationContext::ValidationContext(std::optional<std::vector<Asset>> allAssets,
                                     std::optional<std::vector<std::shared_ptr<ConfigNode>>> usedConfigNodes) {
    if (usedConfigNodes) this->usedConfigNodes_ = std::move(*usedConfigNodes);
    if (allAssets)
        for (const Asset& asset : *allAssets)
            if (!dynamic_cast<ConfigNode*>(asset.get())) nonConfigAssets_.push_back(asset);
    this->allAssets_ = nonConfigAssets_;
    this->allAssets_.insert(this->allAssets_.end(), this->usedConfigNodes_.begin(), this->usedConfigNodes_.end());
}

}  // namespace Vantorin
