/*
 * Converts text to and from percent-encoded form one byte at a time, so a multi-byte UTF-8
 * character becomes several %XX groups. The two encoders differ in which bytes they keep and in
 * how they write a blank, while both decoders run through Unescape and differ only in its flag.
 */
#include "platform/runtime/UrlEscape.h"

namespace Engine {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsAlphaNumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

void AppendEscaped(std::string& out, char c) {
    // The cast keeps bytes from 0x80 up non-negative where char is signed, so the shift gives a
    // valid digit index: 0xC3 yields "C", then "3".
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += HexDigits[b >> 4];
    out += HexDigits[b & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The test looks at the input, not at decoded output, so "%2B" yields a plus sign that
        // stays one even in form mode.
        if (c == '+' && plusIsBlank) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits; the loop's own increment passes the percent sign.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string UrlEscape::EscapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (const char c : text) {
        if (IsAlphaNumeric(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += c;
        else
            AppendEscaped(out, c);
    }
    return out;
}

std::string UrlEscape::UnescapeDataString(std::string_view text) { return Unescape(text, false); }

std::string UrlEscape::FormEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (const char c : text) {
        if (c == ' ')
            out += '+';
        else if (IsAlphaNumeric(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')')
            out += c;
        else
            AppendEscaped(out, c);
    }
    return out;
}

std::string UrlEscape::FormDecode(std::string_view text) { return Unescape(text, true); }

}  // namespace Engine
