/*
 * Maps an age status text to an analytics event name and sends it with the reason. An unrecognised
 * text ends the call before the service is looked up.
 */
#include "sdk/privacy/UserAgeRangeAnalytics.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseService.h"

namespace Vantorin::Privacy::UserAgeRange {

void UserAgeRangeAnalytics::LogAgeComplianceResult(const std::string& ageRangeStatus, const std::string& reason) {
    // The left side is a std::string, so == compares characters rather than pointers; "granted" in
    // lower case matches nothing.
    const char* eventName = ageRangeStatus == Granted    ? "age_compliance_granted"
                            : ageRangeStatus == Denied   ? "age_compliance_denied"
                            : ageRangeStatus == Declined ? "age_compliance_declined"
                            : ageRangeStatus == Unknown  ? "age_compliance_unknown"
                                                         : nullptr;
    if (!eventName) return;
    const auto firebase = Core::GetService<Firebase::IFirebaseService>();
    if (!firebase) return;
    firebase->LogEvent(eventName, Firebase::EventParameters{{"reason", reason}});
}

}  // namespace Vantorin::Privacy::UserAgeRange
