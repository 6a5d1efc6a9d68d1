#pragma once

#include "sdk/foundation/logging/Severity.h"

#include <array>
#include <cstdint>
#include <string>

namespace Vantorin::FilteredLogger {

// A filter for calls whose categories contain `category` (a dotted prefix of namespace, class and method).
struct CategoryConfig {
    std::string category;
    Severity logTypeFilter = SeverityFilterAll;
    std::uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;  // for configuration editors only

    static Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
    static Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags);
};

}  // namespace Vantorin::FilteredLogger
