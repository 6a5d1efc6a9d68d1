#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::Advertisements::Selectors::Patterns {

// Why a cross-promotion ad filled an ad request. The numbers are sent and stored; 5 is unused.
enum class SelectionReason : std::int32_t {
    CrossPromoNotSelected = 0,
    PreFill = 1,
    NoFill = 2,
    EcpmFill = 3,
    PatternFill = 4,
    FallbackFill = 6,
    OfflineFill = 7,
    MisconfigurationFill = 8,
};

// The member name ("PreFill"); the number for a value outside the enumeration.
std::string ToString(SelectionReason reason);

struct CrossPromoSelectionReasonExtensions {
    // The "af_sub3" value of the cross-promotion tracking ("pre-fill"); "unknown" outside the reasons.
    static std::string GetTrackingString(SelectionReason reason);
    // The analytics event of a reported fill ("cp_pre_fill"); "cp_unknown" outside the reasons.
    static std::string GetFirebaseEventName(SelectionReason reason);
    // The reasons that are reported as a missed mediation impression.
    static bool IsFallbackFill(SelectionReason reason);
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
