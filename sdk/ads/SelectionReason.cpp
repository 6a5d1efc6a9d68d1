/*
 * Maps each selection reason to its three texts through one lookup, TextsOf, which yields a row or
 * null for a number outside the enumeration. The string functions each take one column of that row
 * and supply their own fallback for null. IsFallbackFill does not use the rows but keeps its own
 * list, so a new reason has to be considered in both switches.
 */
#include "sdk/ads/SelectionReason.h"

namespace Vantorin::Advertisements::Selectors::Patterns {

namespace {

struct ReasonTexts {
    const char* name;
    const char* tracking;
    const char* event;
};

// The rows are static, so the returned pointer stays valid after the call and callers need not
// free it.
const ReasonTexts* TextsOf(SelectionReason reason) {
    static const ReasonTexts notSelected{"CrossPromoNotSelected", "unknown", "cp_unknown"};
    static const ReasonTexts preFill{"PreFill", "pre-fill", "cp_pre_fill"};
    static const ReasonTexts noFill{"NoFill", "no-fill", "cp_no_fill"};
    static const ReasonTexts ecpmFill{"EcpmFill", "ecpm-fill", "cp_ecpm_fill"};
    static const ReasonTexts patternFill{"PatternFill", "pattern-fill", "cp_pattern_fill"};
    static const ReasonTexts fallbackFill{"FallbackFill", "fallback-fill", "cp_fallback_fill"};
    static const ReasonTexts offlineFill{"OfflineFill", "offline-fill", "cp_offline_fill"};
    static const ReasonTexts misconfigurationFill{"MisconfigurationFill", "misconfiguration-fill",
                                                  "cp_misconfiguration_fill"};
    // Without a default branch, a compiler that warns about unhandled enumerators can point out a
    // new reason that has no row.
    switch (reason) {
        case SelectionReason::CrossPromoNotSelected: return &notSelected;
        case SelectionReason::PreFill: return &preFill;
        case SelectionReason::NoFill: return &noFill;
        case SelectionReason::EcpmFill: return &ecpmFill;
        case SelectionReason::PatternFill: return &patternFill;
        case SelectionReason::FallbackFill: return &fallbackFill;
        case SelectionReason::OfflineFill: return &offlineFill;
        case SelectionReason::MisconfigurationFill: return &misconfigurationFill;
    }
    // Reached by a value cast from a number with no member, such as 5.
    return nullptr;
}

}  // namespace

std::string ToString(SelectionReason reason) {
    const auto* texts = TextsOf(reason);
    // A cast 5 gives "5", so an unknown stored number stays recognisable in the text.
    return texts ? texts->name : std::to_string(static_cast<std::int32_t>(reason));
}

std::string CrossPromoSelectionReasonExtensions::GetTrackingString(SelectionReason reason) {
    const auto* texts = TextsOf(reason);
    // A number without a row gives "unknown" here, not its digits as ToString does.
    return texts && reason != SelectionReason::CrossPromoNotSelected ? texts->tracking : "unknown";
}

std::string CrossPromoSelectionReasonExtensions::GetFirebaseEventName(SelectionReason reason) {
    const auto* texts = TextsOf(reason);
    return texts && reason != SelectionReason::CrossPromoNotSelected ? texts->event : "cp_unknown";
}

bool CrossPromoSelectionReasonExtensions::IsFallbackFill(SelectionReason reason) {
    switch (reason) {
        case SelectionReason::PreFill:
        case SelectionReason::NoFill:
        case SelectionReason::FallbackFill:
        case SelectionReason::OfflineFill:
        case SelectionReason::MisconfigurationFill: return true;
        // EcpmFill and PatternFill land here, as do CrossPromoNotSelected and numbers outside the
        // enumeration.
        default: return false;
    }
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
