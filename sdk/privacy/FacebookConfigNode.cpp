/*
 * Checks the two Facebook ids before a build and returns one warning for each that is empty; an
 * empty list means both are filled in, not that Facebook accepts them.
 */
#include "sdk/privacy/FacebookConfigNode.h"

namespace Vantorin::Facebook {

std::vector<ValidationResult> FacebookConfigNode::ValidatePrebuild() {
    std::vector<ValidationResult> results;
    if (appId.empty())
        results.emplace_back(ValidationSeverity::Warning,
                             "'appId' is missing. Please provide a valid Facebook App ID.");
    if (clientToken.empty())
        results.emplace_back(ValidationSeverity::Warning,
                             "'clientToken' is missing. Please provide a valid Facebook Client Token.");
    return results;
}

}  // namespace Vantorin::Facebook
