#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::Privacy::UserAgeRange {

// The platform's age answer: Declined is neither a grant nor a denial.
enum class UserAgeRangeStatus : std::int32_t { Granted = 0, Denied = 1, Declined = 2 };

class UserAgeRangeResult {
public:
    explicit UserAgeRangeResult(UserAgeRangeStatus status) : status_(status) {}
    // "Granted" and "Denied" exactly (case matters); any other text is Declined.
    explicit UserAgeRangeResult(const std::string& statusText);

    UserAgeRangeStatus Status() const { return status_; }

private:
    UserAgeRangeStatus status_;
};

}  // namespace Vantorin::Privacy::UserAgeRange
