/*
 * Converts pattern entries to and from text: a name for logs, and one letter for patterns. Reading
 * accepts more letters than writing gives back, so 'o' becomes Bidding and is written as 'b'.
 */
#include "sdk/ads/PatternEntry.h"

#include "platform/runtime/Exceptions.h"

namespace Vantorin::Advertisements::Selectors::Patterns {

std::string ToString(PatternEntry entry) {
    switch (entry) {
        case PatternEntry::Invalid: return "Invalid";
        case PatternEntry::Mediation: return "Mediation";
        case PatternEntry::CrossPromotion: return "CrossPromotion";
        case PatternEntry::Bidding: return "Bidding";
    }
    // A number cast from outside the enumeration ends up here: 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(entry));
}

PatternEntry PatternEntryExtensions::ToPatternEntry(char character) {
    switch (character) {
        case 'm':
        case 'M': return PatternEntry::Mediation;
        case 'c':
        case 'C': return PatternEntry::CrossPromotion;
        case 'b':
        case 'B':
        case 'o':
        case 'O': return PatternEntry::Bidding;
        default: return PatternEntry::Invalid;
    }
}

char PatternEntryExtensions::GetChar(PatternEntry entry) {
    switch (entry) {
        case PatternEntry::Invalid: return 'i';
        case PatternEntry::Mediation: return 'm';
        case PatternEntry::CrossPromotion: return 'c';
        case PatternEntry::Bidding: return 'b';
    }
    // The four members return above, so only a value cast from outside the enumeration gets this
    // far.
    throw ::Engine::ArgumentOutOfRangeException("entry", "The value is not a pattern entry.");
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
