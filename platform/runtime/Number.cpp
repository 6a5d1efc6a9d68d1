/*
 * Parses text into integers and floating-point values under style flags and culture symbols, and
 * passes formatting on to NumberFormatter. Decimal text first goes through ParseNumberText, which
 * reduces it to a sign, significant digits and a decimal scale; the integer and floating-point
 * parsers then convert that buffer. Hexadecimal integers bypass the buffer, and NaN and infinity
 * names are tried only after the numeric scan has failed. The parsers report failure by status or
 * bool, and ThrowParseError turns a status into an exception.
 */
#include "platform/runtime/Number.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/NumberFormatter.h"
#include "platform/runtime/TextInfo.h"

#include <charconv>
#include <cmath>

namespace Engine {

namespace {

// Bounds the buffer for very long input; non-zero digits past it are summed up by a single
// trailing '1'.
constexpr std::size_t MaxKeptDigits = 800;

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An empty token never matches; otherwise the scanning loops would advance by zero and never end.
// `pos` may equal the text's length but not exceed it, since substr would throw.
bool Matches(std::string_view text, std::size_t pos, std::string_view token) {
    return !token.empty() && text.substr(pos, token.size()) == token;
}

// No-break and narrow no-break space. Where one of them is the group separator, an ordinary typed
// space is accepted in its place.
bool IsSpaceLike(std::string_view separator) { return separator == "\u00A0" || separator == "\u202F"; }

// Matches a sign at `pos`: the culture's signs, and always the ASCII '-' and '+'.
std::size_t MatchSign(std::string_view text, std::size_t pos, const NumberFormatInfo& info, bool& negative) {
    // Culture signs can take several bytes, as U+2212 does in UTF-8, so the result is the byte
    // count to skip, with 0 for no sign. `negative` is only ever set here, never cleared.
    if (Matches(text, pos, info.NegativeSign)) {
        negative = true;
        return info.NegativeSign.size();
    }
    if (Matches(text, pos, info.PositiveSign)) return info.PositiveSign.size();
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        return 1;
    }
    if (pos < text.size() && text[pos] == '+') return 1;
    return 0;
}

}  // namespace

// The buffer means 0.digits times ten to the power of scale: "1,234.50" with groups and a decimal
// point allowed gives digits "123450" and scale 4. The scan has four stages: prefix, digits,
// exponent, suffix. `number` is overwritten even when the result is false.
bool Number::ParseNumberText(std::string_view text, NumberStyles styles, const NumberFormatInfo& info,
                             NumberBuffer& number) {
    number = NumberBuffer{};
    std::size_t pos = 0;
    bool signSeen = false, parentheses = false, currencySeen = false;

    while (pos < text.size()) {
        // Blanks may come before the sign but not after it: " -5" passes, while "- 5" stops here
        // and then fails for want of a digit.
        if (HasFlag(styles, NumberStyles::AllowLeadingWhite) && IsWhite(text[pos]) && !signSeen) {
            ++pos;
            continue;
        }
        if (HasFlag(styles, NumberStyles::AllowLeadingSign) && !signSeen) {
            if (const std::size_t n = MatchSign(text, pos, info, number.negative)) {
                pos += n;
                signSeen = true;
                continue;
            }
        }
        if (HasFlag(styles, NumberStyles::AllowParentheses) && !signSeen && text[pos] == '(') {
            ++pos;
            // The parenthesis counts as the sign, so "(-5)" and "-(5)" are both rejected.
            signSeen = parentheses = true;
            number.negative = true;
            continue;
        }
        if (HasFlag(styles, NumberStyles::AllowCurrencySymbol) && !currencySeen &&
            Matches(text, pos, info.CurrencySymbol)) {
            pos += info.CurrencySymbol.size();
            currencySeen = true;
            continue;
        }
        break;
    }

    bool digitSeen = false, decimalSeen = false, truncated = false;
    const bool allowGroups = HasFlag(styles, NumberStyles::AllowThousands);
    while (pos < text.size()) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            // Leading zeros are not stored. After the decimal point each one lowers the scale
            // instead: "0.05" gives digits "5" and scale -1.
            if (number.digits.empty() && c == '0') {
                if (decimalSeen) --number.scale;
            } else {
                if (number.digits.size() < MaxKeptDigits)
                    number.digits += c;
                else if (c != '0')
                    truncated = true;
                // Counted for dropped digits too, so a very long integer part keeps its magnitude.
                if (!decimalSeen) ++number.scale;
            }
            ++pos;
        } else if (HasFlag(styles, NumberStyles::AllowDecimalPoint) && !decimalSeen &&
                   Matches(text, pos, info.NumberDecimalSeparator)) {
            decimalSeen = true;
            pos += info.NumberDecimalSeparator.size();
        } else if (allowGroups && digitSeen && !decimalSeen && Matches(text, pos, info.NumberGroupSeparator)) {
            pos += info.NumberGroupSeparator.size();
        } else if (allowGroups && digitSeen && !decimalSeen && c == ' ' && IsSpaceLike(info.NumberGroupSeparator)) {
            ++pos;
        } else {
            break;
        }
    }
    if (!digitSeen) return false;
    if (truncated) number.digits += '1';  // keeps a dropped non-zero tail visible to correct rounding

    if (HasFlag(styles, NumberStyles::AllowExponent) && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // The exponent is read ahead with a separate index and taken only if a digit follows. For
        // "1e+" the position stays on the 'e', which is left to the suffix scan.
        std::size_t probe = pos + 1;
        bool exponentNegative = false;
        probe += MatchSign(text, probe, info, exponentNegative);
        if (probe < text.size() && text[probe] >= '0' && text[probe] <= '9') {
            int exponent = 0;
            while (probe < text.size() && text[probe] >= '0' && text[probe] <= '9') {
                // Stops growing at six digits, so the int cannot overflow; the remaining digits
                // are still consumed.
                if (exponent < 100000) exponent = exponent * 10 + (text[probe] - '0');
                ++probe;
            }
            number.scale += exponentNegative ? -exponent : exponent;
            pos = probe;
        }
    }

    while (pos < text.size()) {
        if (HasFlag(styles, NumberStyles::AllowTrailingWhite) && IsWhite(text[pos])) {
            ++pos;
            continue;
        }
        // A trailing sign is taken only if no sign or parenthesis came before the digits.
        if (HasFlag(styles, NumberStyles::AllowTrailingSign) && !signSeen) {
            if (const std::size_t n = MatchSign(text, pos, info, number.negative)) {
                pos += n;
                signSeen = true;
                continue;
            }
        }
        if (parentheses && text[pos] == ')') {
            ++pos;
            // Cleared on closing, so a second ')' ends the scan, and a flag still set at the end
            // means the parenthesis was never closed.
            parentheses = false;
            continue;
        }
        if (HasFlag(styles, NumberStyles::AllowCurrencySymbol) && !currencySeen &&
            Matches(text, pos, info.CurrencySymbol)) {
            pos += info.CurrencySymbol.size();
            currencySeen = true;
            continue;
        }
        break;
    }
    while (pos < text.size() && text[pos] == '\0') ++pos;
    // Trailing NUL characters were skipped above; anything else left over makes the text invalid.
    return !parentheses && pos == text.size();
}

std::string Number::ToString(double value, std::string_view format, const CultureInfo& culture) {
    return NumberFormatter::FormatDouble(value, format, culture.NumberFormat());
}

std::string Number::ToString(float value, std::string_view format, const CultureInfo& culture) {
    return NumberFormatter::FormatFloat(value, format, culture.NumberFormat());
}

std::string Number::FormatInteger(std::uint64_t magnitude, bool negative, int bits, std::string_view format,
                                  const CultureInfo& culture) {
    return NumberFormatter::FormatInteger(magnitude, negative, bits, format, culture.NumberFormat());
}

// `raw` receives the value as bits and is written only when the status is Ok. A non-zero fraction
// such as "1.5" counts as Overflow, not BadFormat.
Number::ParseStatus Number::ParseInteger(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                                         bool isSigned, int bits, std::uint64_t& raw) {
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for full width.
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if (HasFlag(styles, NumberStyles::AllowHexSpecifier)) {
        std::size_t pos = 0, end = text.size();
        if (HasFlag(styles, NumberStyles::AllowLeadingWhite))
            while (pos < end && IsWhite(text[pos])) ++pos;
        if (HasFlag(styles, NumberStyles::AllowTrailingWhite))
            while (end > pos && IsWhite(text[end - 1])) --end;
        if (pos == end) return ParseStatus::BadFormat;
        std::uint64_t value = 0;
        // Overflow is only noted while scanning, so an invalid character later in the text still
        // yields BadFormat.
        bool overflow = false;
        for (; pos < end; ++pos) {
            const char c = text[pos];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return ParseStatus::BadFormat;
            // Tests whether another digit would push bits out of the type. For 8 bits the bound is
            // 0x0F: "0FF" passes, but "1FF" has reached 0x1F before its last digit and overflows.
            if (value > (mask >> 4)) overflow = true;
            value = (value << 4) | static_cast<std::uint64_t>(digit);
        }
        if (overflow) return ParseStatus::Overflow;
        // Hex digits are the bit pattern itself, so "FF" is valid for a signed 8-bit type as well.
        raw = value;
        return ParseStatus::Ok;
    }

    NumberBuffer number;
    if (!ParseNumberText(text, styles, culture.NumberFormat(), number)) return ParseStatus::BadFormat;
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    // Without this, "0.000" would keep scale -3 and be mistaken for a fraction by the next check.
    if (number.digits.empty()) number.scale = 0;
    // Digits right of the decimal point must all be zero; they were trimmed, so any left over is a fraction.
    if (number.scale < static_cast<int>(number.digits.size())) return ParseStatus::Overflow;
    // The largest 64-bit value has 20 digits. This also keeps a huge exponent from driving the
    // loop below.
    if (number.scale > 20) return ParseStatus::Overflow;
    std::uint64_t magnitude = 0;
    // Positions past the stored digits are the trimmed zeros: "1200" is digits "12" with scale 4.
    for (int i = 0; i < number.scale; ++i) {
        const int digit =
            i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(i)] - '0' : 0;
        // Checked before multiplying, because unsigned arithmetic would wrap silently.
        if (magnitude > (~std::uint64_t{0} - static_cast<std::uint64_t>(digit)) / 10) return ParseStatus::Overflow;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit);
    }
    if (isSigned) {
        // The negative range reaches one further: for 8 bits the limit is 127, or 128 with a minus
        // sign.
        const std::uint64_t limit = (mask >> 1) + (number.negative ? 1 : 0);
        if (magnitude > limit) return ParseStatus::Overflow;
        // Two's complement over all 64 bits, whatever `bits` is: -1 sets every bit of `raw`.
        raw = number.negative ? (~magnitude + 1) : magnitude;
    } else {
        // "-0" is accepted for unsigned types, any other negative value is an overflow.
        if (magnitude > mask || (number.negative && magnitude != 0)) return ParseStatus::Overflow;
        raw = magnitude;
    }
    return ParseStatus::Ok;
}

namespace {

// Matches the whole text, less permitted blanks, against the culture's symbols and a fixed set of
// names, ignoring case.
template <class T>
bool ParseSpecialSymbol(std::string_view text, NumberStyles styles, const NumberFormatInfo& info, T& result) {
    std::size_t pos = 0, end = text.size();
    if (HasFlag(styles, NumberStyles::AllowLeadingWhite))
        while (pos < end && IsWhite(text[pos])) ++pos;
    if (HasFlag(styles, NumberStyles::AllowTrailingWhite))
        while (end > pos && IsWhite(text[end - 1])) --end;
    const std::string_view body = text.substr(pos, end - pos);
    const auto is = [&](std::string_view symbol) {
        // A culture symbol may be empty; without this test it would match blank text.
        return !symbol.empty() && TextInfo::EqualsIgnoreCaseInvariant(body, symbol);
    };
    if (is(info.NaNSymbol) || is("NaN") || is("-NaN") || is("+NaN")) {
        result = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    if (is(info.PositiveInfinitySymbol) || is("Infinity") || is("+Infinity") || is("\u221E") || is("+\u221E")) {
        result = std::numeric_limits<T>::infinity();
        return true;
    }
    if (is(info.NegativeInfinitySymbol) || is("-Infinity") || is("-\u221E")) {
        result = -std::numeric_limits<T>::infinity();
        return true;
    }
    return false;
}

// Falls back to the special names when the numeric scan fails, so that their result decides
// between success and failure.
template <class T>
bool ParseBinaryFloat(std::string_view text, NumberStyles styles, const NumberFormatInfo& info, T& result) {
    NumberBuffer number;
    if (!Number::ParseNumberText(text, styles, info, number)) return ParseSpecialSymbol(text, styles, info, result);
    if (number.digits.empty()) {
        // Zero keeps its sign, so "-0" gives negative zero.
        result = number.negative ? -T(0) : T(0);
        return true;
    }
    // Rebuilt in one plain form, such as "0.12345e4", because from_chars ignores locale and knows
    // no group separators or currency signs.
    const std::string literal = "0." + number.digits + "e" + std::to_string(number.scale);
    T value{};
    const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves `value` unchanged when out of range, so the scale tells the two cases
        // apart: "1e400" has scale 401 and becomes infinity, "1e-400" has scale -399 and becomes
        // zero. Neither is reported as a failure.
        value = number.scale > 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (ec != std::errc() || ptr != literal.data() + literal.size()) {
        return false;
    }
    result = number.negative ? -value : value;
    return true;
}

}  // namespace

bool Number::ParseDouble(std::string_view text, NumberStyles styles, const CultureInfo& culture, double& result) {
    return ParseBinaryFloat(text, styles, culture.NumberFormat(), result);
}

bool Number::ParseFloat(std::string_view text, NumberStyles styles, const CultureInfo& culture, float& result) {
    return ParseBinaryFloat(text, styles, culture.NumberFormat(), result);
}

// Always throws; any status other than Overflow is treated as a format error.
void Number::ThrowParseError(std::string_view text, ParseStatus status) {
    if (status == ParseStatus::Overflow)
        throw OverflowException("Value was either too large or too small for the type: '" + std::string(text) + "'");
    throw FormatException("The input string '" + std::string(text) + "' was not in a correct format.");
}

}  // namespace Engine
