/*
 * Changes the case of UTF-8 texts, detects right-to-left characters, trims and shortens, and also
 * hashes and counts identifiers upwards. Text is walked one code point at a time, so the
 * byte-based strings are not cut inside a character. The right-to-left checks first turn the text
 * into UTF-16 units, because their positions count those units and because malformed bytes must
 * show up as unpaired surrogates. ToCase is the entry that picks among the case conversions.
 * Nothing here keeps state between calls.
 */
#include "platform/runtime/BidiClass.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/TextInfo.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/utility/CryptographyUtility.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/utility/SimpleGuid.h"
#include "sdk/foundation/utility/TextUtility.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace Vantorin::Utility {
namespace {

const Engine::CultureInfo& CultureOrCurrent(const Engine::CultureInfo* culture) {
    return culture ? *culture : Engine::CultureInfo::CurrentCulture();
}

// These are the code points with Unicode's White_Space property; the zero-width space U+200B is
// not among them.
bool IsWhite(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimWhite(std::string_view text) {
    while (!text.empty()) {
        std::size_t at = 0;
        if (!IsWhite(Engine::Utf8::Next(text, at))) break;
        text.remove_prefix(at);
    }
    while (!text.empty()) {
        // Steps back over continuation bytes (binary 10xxxxxx) to the start of the last character.
        // For a trailing U+3000, bytes E3 80 80, it moves back two bytes to E3, and all three are
        // removed together.
        std::size_t from = text.size() - 1;
        while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
        std::size_t at = from;
        if (!IsWhite(Engine::Utf8::Next(text, at))) break;
        text.remove_suffix(text.size() - from);
    }
    return text;
}

// The text as UTF-16 units; unpaired surrogates cannot come from valid UTF-8, so bytes that are not
// UTF-8 stand for them here (each such byte becomes a lone low surrogate).
std::u16string ToUnits(std::string_view text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const char32_t c = Engine::Utf8::Next(text, i);
        // A genuine U+FFFD in the text also decodes to the replacement character, but it takes
        // three valid bytes; this test tells it from malformed input. A stray byte FF becomes the
        // unit DCFF.
        if (c == Engine::Utf8::ReplacementCharacter &&
            !(i - from == 3 && Engine::Utf8::IsValid(text.substr(from, 3)))) {
            units.push_back(static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(text[from])));
        } else if (c >= 0x10000) {
            // For U+1F600 the offset is F600: its upper bits give 3D, so D83D, and its low ten
            // bits give 200, so DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

// The code point at a UTF-16 position; false for an unpaired surrogate.
bool CodePointAt(const std::u16string& units, std::size_t at, char32_t& codePoint, std::size_t& width) {
    const char16_t unit = units[at];
    width = 1;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate needs a low one right after it; the bounds test comes first so the last
        // unit is not read past.
        if (at + 1 >= units.size() || units[at + 1] < 0xDC00 || units[at + 1] > 0xDFFF) return false;
        // Undoes the split made in ToUnits: D83D DE00 gives F400 + 200 + 10000 = 1F600, all in
        // hex.
        codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[at + 1]) - 0xDC00);
        width = 2;
        return true;
    }
    // Reached for a lone low surrogate, for a unit standing for a malformed byte, and for a
    // position on the second half of a pair.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    codePoint = unit;
    return true;
}

// R and AL end at U+10B7F for this check.
bool IsRightToLeftCodePoint(char32_t c) { return c <= 0x10B7F && Engine::BidiClass::IsRightToLeft(c); }

}  // namespace

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format, const Engine::CultureInfo* culture) {
    const auto& info = CultureOrCurrent(culture).TextInfo();
    switch (format) {
        case TextCaseFormat::Raw: return std::string(item);
        case TextCaseFormat::UpperCase: return info.ToUpper(item);
        case TextCaseFormat::LowerCase: return info.ToLower(item);
        case TextCaseFormat::SentenceCase: return ToSentenceCase(item, ".", culture);
        case TextCaseFormat::TitleCase: return ToTitleCase(item, culture);
    }
    // Reached only by a value cast from outside the enumerators, since each of them returns above.
    throw Engine::ArgumentOutOfRangeException("format", "Unsupported TextCaseFormat");
}

// Trims the text, splits it at the delimiter, and in each piece raises the first non-white
// character and lowers the rest. With ".", " hELLO. wORLD. " is trimmed and split into "hELLO", "
// wORLD" and an empty tail, and comes out as "Hello. World.".
std::string TextUtility::ToSentenceCase(std::string_view item, std::string_view delimiter,
                                        const Engine::CultureInfo* culture) {
    if (item.empty()) return std::string(item);
    const std::string_view text = TrimWhite(item);
    // An empty delimiter would match at the same place forever in the loop below, so the trimmed
    // text is returned with its case unchanged.
    if (text.empty() || delimiter.empty()) return std::string(text);
    const auto& info = CultureOrCurrent(culture).TextInfo();
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const auto at = text.find(delimiter, from);
        pieces.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + delimiter.size();
    }
    const bool endsWithDelimiter =
        text.size() >= delimiter.size() && text.substr(text.size() - delimiter.size()) == delimiter;
    // The empty piece after a closing "." is dropped; the flag makes the loop put that delimiter
    // back after the last real piece.
    if (endsWithDelimiter) pieces.pop_back();
    std::string result;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::string_view piece = pieces[p];
        std::size_t first = 0;
        while (first < piece.size()) {
            std::size_t next = first;
            if (!IsWhite(Engine::Utf8::Next(piece, next))) break;
            first = next;
        }
        // A piece of nothing but white space adds no text, only its delimiter: "a. .b" becomes
        // "A..B".
        if (first < piece.size()) {
            std::size_t next = first;
            const char32_t head = Engine::Utf8::Next(piece, next);
            result.append(piece.substr(0, first));
            Engine::Utf8::Append(result, info.ToUpper(head));
            result += info.ToLower(piece.substr(next));
        }
        if (p + 1 < pieces.size() || endsWithDelimiter) result.append(delimiter);
    }
    return result;
}

std::string TextUtility::ToTitleCase(std::string_view item, const Engine::CultureInfo* culture) {
    const std::string lower = CultureOrCurrent(culture).TextInfo().ToLower(item);
    return Engine::CultureInfo::CurrentCulture().TextInfo().ToTitleCase(lower);
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool, TextCaseFormat caseFormat,
                                                                const Engine::CultureInfo* cultureInfo) {
    return ToCase(text, caseFormat, cultureInfo);
}

bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    if (text.empty()) return false;
    const std::u16string units = ToUnits(text);
    for (std::size_t at = 0; at < units.size();) {
        char32_t codePoint = 0;
        std::size_t width = 1;
        if (!CodePointAt(units, at, codePoint, width)) {
            // The dump lists every unit in hex, so the broken one can be found: "A" followed by a
            // stray byte FF gives "41 DCFF".
            std::string dump;
            for (const char16_t unit : units) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(unit));
                if (!dump.empty()) dump += ' ';
                dump += hex;
            }
            Exceptions::Throw(
                std::runtime_error("Exception in Right-To-Left text validation.\nOriginal string:\n" +
                                   std::string(text) + "\nHex string dump:\n" + dump +
                                   "\nInner exception:\nFound a surrogate char that is not part of a pair."));
            // Gives the answer "not right-to-left" if Throw returns.
            return false;
        }
        // The scan stops at the first match, so a malformed byte after it is not reported.
        if (IsRightToLeftCodePoint(codePoint)) return true;
        at += width;
    }
    return false;
}

bool TextUtility::IsCharacterRAndAlCat(std::string_view text, std::size_t positionInText) {
    const std::u16string units = ToUnits(text);
    // An empty text has no valid position, so it throws for any index.
    if (positionInText >= units.size())
        throw Engine::ArgumentOutOfRangeException("positionInText", "Index was out of range.");
    char32_t codePoint = 0;
    std::size_t width = 1;
    return CodePointAt(units, positionInText, codePoint, width) && IsRightToLeftCodePoint(codePoint);
}

std::string TextUtility::RemoveWhitespaces(std::string_view input) {
    std::string result;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t from = i;
        // Copies the original bytes rather than re-encoding the character, so malformed bytes pass
        // through unchanged.
        if (!IsWhite(Engine::Utf8::Next(input, i))) result.append(input.substr(from, i - from));
    }
    return result;
}

std::string TextUtility::Truncate(std::string_view input, std::size_t maxChars) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t from = i;
        const char32_t c = Engine::Utf8::Next(input, i);
        const std::size_t width = c >= 0x10000 ? 2 : 1;
        // A character beyond U+FFFF costs two units and is kept whole or dropped. "a" plus U+1F600
        // with a limit of 2 needs 3 units, so only "a" remains.
        if (units + width > maxChars) return std::string(input.substr(0, from));
        units += width;
    }
    return std::string(input);
}

std::string CryptographyUtility::MD5(std::string_view input) { return Engine::Md5::HashHex(input); }
std::string CryptographyUtility::MD5(std::span<const std::uint8_t> data) { return Engine::Md5::HashHex(data); }

std::string SimpleGuid::NewGuid(std::size_t length) {
    std::mt19937 random(std::random_device{}());
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, Chars.size() - 1);
    std::string guid(length, '0');
    for (char& c : guid) c = Chars[pick(random)];
    return guid;
}

// Counts like an odometer from the right: trailing "z"s are skipped, the next character moves up
// one, and all after it return to "0". "A9z" becomes "AA0".
std::string SimpleGuid::NextGuid(std::string_view previousGuid, std::size_t maxLength) {
    if (previousGuid.empty()) return "0";
    std::string guid(previousGuid);
    for (std::size_t i = guid.size(); i-- > 0;) {
        if (guid[i] == 'z') continue;
        const auto at = Chars.find(guid[i]);
        // "z" was skipped above, so the index plus one stays inside Chars. A character not in
        // Chars becomes "0" and ends the search.
        guid[i] = at == std::string_view::npos ? '0' : Chars[at + 1];
        for (std::size_t k = i + 1; k < guid.size(); ++k) guid[k] = '0';
        return guid;
    }
    if (maxLength >= 1 && guid.size() >= maxLength)
        throw std::invalid_argument("Unable to create next guid within provided length.");
    // Every character was "z", so counting goes on one longer: "zz" is followed by "000".
    return std::string(guid.size() + 1, '0');
}

std::string SimpleGuid::NextGuidOfLength(std::string_view previousGuid, std::size_t length) {
    // A shorter predecessor belongs to an earlier length, so counting restarts at zeros of the
    // wanted length.
    if (previousGuid.empty() || previousGuid.size() < length) return FirstGuid(length);
    return NextGuid(previousGuid, length);
}

}  // namespace Vantorin::Utility
