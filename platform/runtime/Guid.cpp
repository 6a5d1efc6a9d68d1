/*
 * Creates, prints and parses 128-bit identifiers held as 16 bytes in text order. Printing and
 * parsing both walk the bytes from first to last and place hyphens before bytes 4, 6, 8 and 10, so
 * the two must stay in step for text to round-trip. Parse is a throwing wrapper around TryParse.
 */
#include "platform/runtime/Guid.h"

#include "platform/runtime/Exceptions.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace Engine {

namespace {

// Returns -1 for a non-hex character, which TryParse relies on to reject misplaced hyphens as
// well.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Guid Guid::NewGuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("The system random generator failed to produce a GUID.");
    // The high half of byte 6 becomes the version, 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the variant: 0xFF turns into 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(bytes);
}

std::string Guid::ToString(std::string_view format, const CultureInfo&) const {
    // A format longer than one character maps to '?', which falls through to the exception below.
    const char letter = format.empty() ? 'D' : (format.size() == 1 ? format[0] : '?');
    bool hyphens = true;
    const char* open = "";
    const char* close = "";
    switch (letter) {
        case 'D':
        case 'd': break;
        case 'N':
        case 'n': hyphens = false; break;
        case 'B':
        case 'b': open = "{", close = "}"; break;
        case 'P':
        case 'p': open = "(", close = ")"; break;
        default:
            throw FormatException(
                "Format string can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = open;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0xF];
    }
    out += close;
    return out;
}

bool Guid::TryParse(std::string_view text, Guid& result) {
    const auto isWhite = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    // 38 is 36 characters plus a matching pair of brackets, so the 32-digit form is not accepted
    // inside brackets.
    if (text.size() == 38 &&
        ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, 36);
    bool hyphens;
    if (text.size() == 36)
        hyphens = true;
    else if (text.size() == 32)
        hyphens = false;
    else
        return false;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t pos = 0;
    // The length check above keeps every index in range: 16 digit pairs, plus four hyphens in the
    // long form, use exactly 32 or 36 characters.
    for (std::size_t i = 0; i < 16; ++i) {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (text[pos] != '-') return false;
            ++pos;
        }
        const int high = HexValue(text[pos]);
        const int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
    }
    // Assigned only after all bytes parsed, so a failed call leaves the caller's value untouched.
    result = Guid(bytes);
    return true;
}

Guid Guid::Parse(std::string_view text) {
    Guid result;
    if (!TryParse(text, result)) throw FormatException("Unrecognized Guid format: '" + std::string(text) + "'");
    return result;
}

}  // namespace Engine
