#pragma once

#include <string>

namespace Vantorin::Privacy::UserAgeRange {

// Reports each age answer to Firebase analytics.
class UserAgeRangeAnalytics {
public:
    static constexpr const char* Granted = "Granted";
    static constexpr const char* Denied = "Denied";
    static constexpr const char* Declined = "Declined";
    static constexpr const char* Unknown = "Unknown";

    // One event with the parameter "reason" for the four status texts (compared exactly); nothing
    // for any other text, or without the analytics service.
    static void LogAgeComplianceResult(const std::string& ageRangeStatus, const std::string& reason);
};

}  // namespace Vantorin::Privacy::UserAgeRange
