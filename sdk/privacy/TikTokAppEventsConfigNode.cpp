/*
 * Yields one warning in the prebuild results while debug mode is on, and an empty list when it is
 * off.
 */
#include "sdk/privacy/TikTokAppEventsConfigNode.h"

namespace Vantorin::TikTokAppEvents {

std::vector<ValidationResult> TikTokAppEventsConfigNode::ValidatePrebuild() {
    std::vector<ValidationResult> results;
    if (enableDebugMode)
        results.emplace_back(ValidationSeverity::Warning, "Debug mode is enabled. Disable before release.");
    return results;
}

}  // namespace Vantorin::TikTokAppEvents
