#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::Advertisements::Selectors::Patterns {

// One letter of an ad unit's pattern: which kind of ad source fills that ad. The numbers are the
// configuration's, so they never change.
enum class PatternEntry : std::int32_t {
    Invalid = 0,
    Mediation = 1,
    CrossPromotion = 2,
    Bidding = 3,
};

// The member name ("CrossPromotion"); the number for a value outside the enumeration.
std::string ToString(PatternEntry entry);

struct PatternEntryExtensions {
    // Case-insensitive: m mediation, c cross-promotion, b or o bidding, anything else invalid.
    static PatternEntry ToPatternEntry(char character);
    // The letter a pattern is written with; ArgumentOutOfRangeException for a value outside.
    static char GetChar(PatternEntry entry);
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
