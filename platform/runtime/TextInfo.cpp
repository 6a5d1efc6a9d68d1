/*
 * Changes the case of UTF-8 text and compares it without regard to case, replacing one code point
 * with one code point. Each decoded character first passes the casing rule, which settles the
 * dotted and dotless i, and then a fixed arithmetic mapping for Latin up to U+017F and parts of
 * Greek and Cyrillic; other characters come back unchanged. Instance methods take the rule from
 * casing_, while the static ones use Invariant. Title casing builds on the same mappings but first
 * splits the text into words.
 */
#include "platform/runtime/TextInfo.h"

#include "platform/runtime/Utf8.h"

namespace Engine {

namespace {

// A character with no one-to-one capital here, such as U+00DF, is returned as it is; IsCased
// relies on that when it compares the result with its input.
char32_t SimpleUpper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // U+00F7 is the division sign, which sits among the small letters but has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131) return 'I';
        // In these runs the capital is even and its small letter is the next odd number: 0x101
        // gives 0x100, and 0x100 stays.
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c - 1 : c;
        // Parity is reversed in these runs, the capital being odd: 0x13A gives 0x139. Merging them
        // with the runs above would turn letters into their neighbours.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
        return c;
    }
    // Final sigma U+03C2 shares the capital U+03A3 with U+03C3; subtracting 0x20 would give the
    // unassigned U+03A2. Lowering that capital gives U+03C3, so the final form does not survive a
    // round trip.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0x460 && c <= 0x481) return (c & 1) ? c - 1 : c;
    if (c >= 0x48A && c <= 0x4BF) return (c & 1) ? c - 1 : c;
    return c;
}

char32_t SimpleLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c : c + 1;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        return c;
    }
    // U+03A2 is an unassigned gap between the capitals, so it is left alone.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x460 && c <= 0x481) return (c & 1) ? c : c + 1;
    if (c >= 0x48A && c <= 0x4BF) return (c & 1) ? c : c + 1;
    return c;
}

// Special cases must come before SimpleUpper, which knows no culture. Turkic pairs i with U+0130,
// and Invariant leaves U+0131 alone where the other rules give I.
char32_t Upper(char32_t c, TextInfo::Casing casing) {
    switch (casing) {
        case TextInfo::Casing::Turkic:
            if (c == 'i') return 0x130;
            break;
        case TextInfo::Casing::Invariant:
            if (c == 0x131) return c;
            break;
        case TextInfo::Casing::Default: break;
    }
    return SimpleUpper(c);
}

char32_t Lower(char32_t c, TextInfo::Casing casing) {
    switch (casing) {
        case TextInfo::Casing::Turkic:
            if (c == 'I') return 0x131;
            break;
        case TextInfo::Casing::Invariant:
            if (c == 0x130) return c;
            break;
        case TextInfo::Casing::Default: break;
    }
    return SimpleLower(c);
}

template <class Map>
std::string MapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size() + 4);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            const char32_t mapped = map(b);  // Turkish i and I map outside ASCII
            if (mapped < 0x80)
                out += static_cast<char>(mapped);
            else
                Utf8::Append(out, mapped);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = Utf8::Next(text, pos);
        // A genuine U+FFFD in the text takes three bytes, so a replacement that consumed only one
        // marks an undecodable byte.
        if (cp == Utf8::ReplacementCharacter && pos - start == 1) {
            out += text[start];  // keep stray bytes as they are rather than inventing characters
            continue;
        }
        Utf8::Append(out, map(cp));
    }
    return out;
}

bool IsCased(char32_t c) { return SimpleUpper(c) != c || SimpleLower(c) != c || c == 0x130 || c == 0x131; }

bool IsWordCharacter(char32_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // Apostrophes belong to the word, so "don't" becomes "Don't" and not "Don'T".
    if (c == '\'' || c == 0x2019) return true;
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    // Beyond Latin-1, punctuation and symbols are the blocks at U+2000 and up to the CJK ideographs.
    return c < 0x2000 || c >= 0x3040;
}

}  // namespace

char32_t TextInfo::ToUpper(char32_t c) const { return Upper(c, casing_); }
char32_t TextInfo::ToLower(char32_t c) const { return Lower(c, casing_); }

std::string TextInfo::ToUpper(std::string_view text) const {
    return MapText(text, [this](char32_t c) { return Upper(c, casing_); });
}

std::string TextInfo::ToLower(std::string_view text) const {
    return MapText(text, [this](char32_t c) { return Lower(c, casing_); });
}

std::string TextInfo::ToUpperInvariant(std::string_view text) {
    return MapText(text, [](char32_t c) { return Upper(c, Casing::Invariant); });
}

std::string TextInfo::ToLowerInvariant(std::string_view text) {
    return MapText(text, [](char32_t c) { return Lower(c, Casing::Invariant); });
}

// Upper-casing both sides makes the two small sigmas equal, while U+0131 still differs from I.
bool TextInfo::EqualsIgnoreCaseInvariant(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = Utf8::Next(a, i);
        const char32_t y = Utf8::Next(b, j);
        if (x != y && Upper(x, Casing::Invariant) != Upper(y, Casing::Invariant)) return false;
    }
    // Both texts must be used up, otherwise "ab" would equal "abc".
    return i == a.size() && j == b.size();
}

// Capitalises the first cased character of each word and lowers the rest, but leaves a word whose
// cased letters are all capitals: "hello NASA" gives "Hello NASA".
std::string TextInfo::ToTitleCase(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t wordStart = pos;
        std::size_t probe = pos;
        if (!IsWordCharacter(Utf8::Next(text, probe))) {
            out.append(text.substr(wordStart, probe - wordStart));
            pos = probe;
            continue;
        }
        // Scanning restarts at the word's first character so that it counts in the capitals test;
        // it is known to be a word character, so pos always moves forward.
        std::size_t wordEnd = pos;
        bool allUpper = true;
        bool anyCased = false;
        while (wordEnd < text.size()) {
            std::size_t next = wordEnd;
            const char32_t c = Utf8::Next(text, next);
            if (!IsWordCharacter(c)) break;
            if (IsCased(c)) {
                anyCased = true;
                if (Upper(c, casing_) != c) allUpper = false;
            }
            wordEnd = next;
        }
        const std::string_view word = text.substr(wordStart, wordEnd - wordStart);
        if (anyCased && allUpper) {
            out.append(word);
        } else {
            bool first = true;
            std::size_t w = 0;
            while (w < word.size()) {
                const char32_t c = Utf8::Next(word, w);
                if (first && IsCased(c)) {
                    Utf8::Append(out, Upper(c, casing_));
                    first = false;
                } else {
                    // Until a cased character is found, digits and apostrophes pass through
                    // without using up the capital: "3rd" gives "3Rd".
                    Utf8::Append(out, first ? c : Lower(c, casing_));
                }
            }
        }
        pos = wordEnd;
    }
    return out;
}

}  // namespace Engine
