#pragma once

#include "sdk/foundation/CoreServiceContracts.h"

#include <string>
#include <vector>

namespace Vantorin::Assets {

class IAssetsService : public virtual ICoreService {
public:
    // Duplicates are kept.
    virtual void AddDefaultVariant(const std::string& variantIdentifier) = 0;
    // The live list, in the order added.
    virtual std::vector<std::string>& GetDefaultVariants() = 0;
};

}  // namespace Vantorin::Assets
