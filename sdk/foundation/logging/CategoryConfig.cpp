/*
 * Builds a severity filter by or-ing in one flag per enabled severity, starting from None; the
 * array form reads its flags as info, warning, error in that order.
 */
#include "sdk/foundation/logging/CategoryConfig.h"

namespace Vantorin::FilteredLogger {

Severity CategoryConfig::EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    Severity filter = Severity::None;
    if (logInfo) filter = filter | Severity::Info;
    if (logWarning) filter = filter | Severity::Warning;
    if (logError) filter = filter | Severity::Error;
    return filter;
}

Severity CategoryConfig::EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
    return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
}

}  // namespace Vantorin::FilteredLogger
