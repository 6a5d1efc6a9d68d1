/*
 * Turns the platform's textual answer into a status once, at construction; a lower-case "granted"
 * or an empty text becomes Declined.
 */
#include "sdk/privacy/UserAgeRangeResult.h"

namespace Vantorin::Privacy::UserAgeRange {

UserAgeRangeResult::UserAgeRangeResult(const std::string& statusText)
    : status_(statusText == "Granted"  ? UserAgeRangeStatus::Granted
              : statusText == "Denied" ? UserAgeRangeStatus::Denied
                                       : UserAgeRangeStatus::Declined) {}

}  // namespace Vantorin::Privacy::UserAgeRange
