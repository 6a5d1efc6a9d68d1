/*
 * Judges the section twice: a validity test over the two rule sets that age picks between, and a
 * pre-build pass that collects its findings in a list, empty when there is nothing to report.
 */
#include "sdk/privacy/UsercentricsConfigNode.h"

#include "sdk/foundation/core/CoreModuleInfo.h"

namespace Vantorin::Privacy::Usercentrics::Configuration {

bool UsercentricsConfigNode::IsValid() const {
    return !ageRestrictedRuleSetId.empty() && !generalRuleSetId.empty() && ConfigNode::IsValid();
}

std::vector<ValidationResult> UsercentricsConfigNode::ValidatePrebuild() {
    std::vector<ValidationResult> results;
    if (ruleSetId.empty()) results.emplace_back(ValidationSeverity::Warning, "Rule set ID is not set.");
    // Either mismatch blocks the build: the flag on without the module, or off with it.
    if (useGeneralRuleSetRegardlessOfAge != CoreModuleInfo::HasKey(AdMobMediationModuleId))
        results.emplace_back(
            ValidationSeverity::BuildBlockingError,
            "Use General Rule Set Regardless Of Age must be enabled when AdMob Mediation is installed and disabled "
            "when AdMob Mediation is not installed.");
    return results;
}

}  // namespace Vantorin::Privacy::Usercentrics::Configuration
