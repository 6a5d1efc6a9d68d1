/*
 * Turns pattern text into a fixed list of entries and keeps a position in it. Moves made by Reset
 * and AdvanceStep go through SetIndex, which brings the position into range and then raises the
 * step event.
 */
#include "sdk/ads/PatternEntryPlayer.h"

#include "sdk/foundation/logging/Log.h"

#include <cctype>

namespace Vantorin::Advertisements::Selectors::Patterns {

PatternEntryPlayer::PatternEntryPlayer(std::string name, const std::string& pattern, bool loop)
    : name_(std::move(name)), loop_(loop) {
    if (pattern.empty()) Log::Warning("[PatternSelector] null pattern string provided, using \"m\" as a fallback.");
    // The conditional yields a temporary string, which this reference keeps alive to the end of
    // the constructor.
    const std::string& text = pattern.empty() ? std::string(FallbackPattern) : pattern;
    patternString_.reserve(text.size());
    for (const char c : text) patternString_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char c : patternString_) {
        const PatternEntry entry = PatternEntryExtensions::ToPatternEntry(c);
        if (entry == PatternEntry::Invalid)
            Log::ErrorFormat("Invalid pattern entry character \"{0}\".", std::string(1, c));
        // An invalid letter keeps its slot, so positions still match the text.
        entries_.push_back(entry);
    }
}

PatternEntry PatternEntryPlayer::CurrentStep() const {
    if (index_ < 0 || index_ >= static_cast<int>(entries_.size())) return PatternEntry::Mediation;
    return entries_[static_cast<std::size_t>(index_)];
}

void PatternEntryPlayer::SetIndex(int value) {
    const int count = static_cast<int>(entries_.size());
    // With three entries, 3 becomes 0 when looping and 2 otherwise.
    if (value < count)
        index_ = value < 0 ? 0 : value;
    else
        index_ = loop_ || count == 0 ? 0 : count - 1;
    onStepChanged_.Raise();
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
