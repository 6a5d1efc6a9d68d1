/*
 * Brings country and region codes into the form the age check compares, and orders the rules
 * unless the predefined order is kept. Changes to the list do not affect the result, which comes
 * from the base class.
 */
#include "sdk/privacy/UserAgeRangeConfigNode.h"

#include "platform/runtime/TextInfo.h"

#include <algorithm>

namespace Vantorin::Privacy::UserAgeRange::Configuration {

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos; }

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    // For " br " first is 1 and last is 2, so two characters remain.
    return text.substr(first, last - first + 1);
}

}  // namespace

bool UserAgeRangeConfigNode::Validate() {
    std::erase_if(regulations, [](const UserAgeRangeRegulation& rule) { return IsBlank(rule.countryCode); });
    for (auto& rule : regulations) {
        rule.countryCode = ::Engine::TextInfo::ToUpperInvariant(Trimmed(rule.countryCode));
        if (!IsBlank(rule.regionCode)) rule.regionCode = ::Engine::TextInfo::ToUpperInvariant(Trimmed(rule.regionCode));
    }
    // A stable sort keeps rules with equal codes in their configured order, so the earlier one
    // still wins.
    if (!usePredefinedSetup)
        std::stable_sort(regulations.begin(), regulations.end(),
                         [](const UserAgeRangeRegulation& a, const UserAgeRangeRegulation& b) {
                             if (a.countryCode != b.countryCode) return a.countryCode < b.countryCode;
                             const bool aRegional = !a.regionCode.empty(), bRegional = !b.regionCode.empty();
                             // Puts US with USTX ahead of US without a region, which would
                             // otherwise match first and hide it.
                             if (aRegional != bRegional) return aRegional;
                             return a.regionCode < b.regionCode;
                         });
    return ConfigNode::Validate();
}

}  // namespace Vantorin::Privacy::UserAgeRange::Configuration
