#pragma once

#include "platform/core/Task.h"

#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Attribution {

using AdditionalData = std::vector<std::pair<std::string, std::string>>;

// Extra data sent with the attribution provider's start; implemented by other modules and created
// by type, without arguments.
class IAttributionAdditionalDataSource {
public:
    virtual ~IAttributionAdditionalDataSource() = default;
    // Only enabled sources are asked.
    virtual bool Enabled() const = 0;
    // Called once, just before the data is requested.
    virtual void Initialize() = 0;
    // May complete on any thread.
    virtual ::Engine::Task<AdditionalData> GetAdditionalDataAsync() = 0;
};

// A source that can also answer at once when the attribution service stops waiting for it.
class IAttributionAdditionalDataSourceWithTimeout {
public:
    virtual ~IAttributionAdditionalDataSourceWithTimeout() = default;
    virtual AdditionalData GetAdditionalDataAfterTimeout() = 0;
};

}  // namespace Vantorin::Attribution
