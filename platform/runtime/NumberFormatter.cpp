/*
 * Writes integers, doubles and floats as text by way of a NumberBuffer, which holds a sign,
 * decimal digits and a scale: digits "12345" with scale 3 mean 123.45. The value is first turned
 * into such a buffer; then a format of one letter with an optional precision goes to the standard
 * writer, and any other non-empty format to the custom one. Both round the caller's buffer in
 * place, so a buffer serves for one formatting. The sign is decided after rounding, which lets a
 * negative value that rounds to zero come out without a minus. Default precisions, separators,
 * group sizes and sign patterns come from the NumberFormatInfo passed in.
 */
#include "platform/runtime/NumberFormatter.h"

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

// ParseStandard throws above this limit instead of treating the text as a custom format.
constexpr int MaxPrecision = 999;

const char* const InvalidSpecifier = "Format specifier was invalid.";

std::string_view PerMille() { return "\u2030"; }

// The scale counts from the left end of the digits, so trimming leaves it alone: "1200" and "12",
// both with scale 4, are 1200.
void TrimTrailingZeros(NumberBuffer& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
}

// Reads the mantissa digits and exponent of to_chars' scientific output ("1.2345e-07").
template <class T>
NumberBuffer FromScientific(T value, int significantDigits) {
    NumberBuffer number;
    number.kind = NumberKind::FloatingPoint;
    number.negative = std::signbit(value);
    // Zero is an empty digit string, which IsZero tests. The sign of -0.0 stays set here, so the
    // writers check IsZero before they write a minus.
    if (value == 0) return number;
    // At most 40 digits, a point and the exponent are written, so the conversion fits and its
    // error code needs no check.
    char buffer[64];
    const T magnitude = std::fabs(value);
    // The precision of to_chars counts digits after the point, hence the minus one. Without a
    // precision it gives the shortest digits that read back to the same value.
    const auto result = significantDigits > 0
                            ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                            std::min(significantDigits, 40) - 1)
                            : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') number.digits += text[i];
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // The text has one digit before its point while the scale puts the point before the first
    // digit, hence the plus one: "1.2345e-07" becomes "12345" with scale -6.
    number.scale = exponent + 1;
    TrimTrailingZeros(number);
    return number;
}

// Past the end it gives '0' and leaves the index alone. This restores trimmed zeros and pads to
// the requested precision.
char DigitAt(const NumberBuffer& number, std::size_t& index) {
    return index < number.digits.size() ? number.digits[index++] : '0';
}

bool IsZero(const NumberBuffer& number) { return number.digits.empty(); }

// Works on integer digits without a sign; a null size list means no grouping. With sizes {3, 2},
// "1234567" is cut at 4 and then at 2, giving "12,34,567".
void AppendGrouped(std::string& out, const std::string& integerDigits, const std::vector<int>* groupSizes,
                   const std::string& groupSeparator) {
    if (groupSizes == nullptr || groupSizes->empty() || groupSeparator.empty()) {
        out += integerDigits;
        return;
    }
    // Cut from the right: the sizes in order, the last one repeating; a size of 0 ends the grouping.
    std::vector<std::size_t> cuts;
    std::size_t remaining = integerDigits.size();
    std::size_t index = 0;
    while (true) {
        const int size = (*groupSizes)[std::min(index, groupSizes->size() - 1)];
        // A group as long as what remains also stops the loop, otherwise "123" would get a
        // separator in front.
        if (size <= 0 || static_cast<std::size_t>(size) >= remaining) break;
        remaining -= static_cast<std::size_t>(size);
        cuts.push_back(remaining);
        ++index;
    }
    std::size_t start = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        out.append(integerDigits, start, *it - start);
        out += groupSeparator;
        start = *it;
    }
    out.append(integerDigits, start, std::string::npos);
}

// Expects a number already rounded to `precision` decimals, because it cuts off further digits
// without rounding. The sign is left to the caller.
void FormatFixed(std::string& out, const NumberBuffer& number, int precision, const std::vector<int>* groupSizes,
                 const std::string& decimalSeparator, const std::string& groupSeparator) {
    int digPos = number.scale;
    std::size_t index = 0;
    if (digPos > 0 && !IsZero(number)) {
        std::string integerDigits;
        integerDigits.reserve(static_cast<std::size_t>(digPos));
        for (int i = 0; i < digPos; ++i) integerDigits += DigitAt(number, index);
        AppendGrouped(out, integerDigits, groupSizes, groupSeparator);
    } else {
        out += '0';
        if (IsZero(number)) digPos = 0;
    }
    if (precision > 0) {
        out += decimalSeparator;
        // A negative scale stands for zeros between the point and the first digit. Digits "12"
        // with scale -2 and precision 4 give two zeros and then "12": "0.0012".
        if (digPos < 0) {
            const int zeros = std::min(-digPos, precision);
            out.append(static_cast<std::size_t>(zeros), '0');
            precision -= zeros;
        }
        for (; precision > 0; --precision) out += DigitAt(number, index);
    }
}

// A negative exponent gets its sign in either case, a positive one only on request. `minDigits`
// pads with zeros and never cuts: 7 with 3 digits and a sign gives "E+007".
void FormatExponent(std::string& out, const NumberFormatInfo& info, int exponent, char expChar, int minDigits,
                    bool positiveSign) {
    out += expChar;
    if (exponent < 0) {
        out += info.NegativeSign;
        exponent = -exponent;
    } else if (positiveSign) {
        out += info.PositiveSign;
    }
    const std::string digits = std::to_string(exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

// `maxDigits` includes the digit before the point. 12345 rounded to 3 digits is "123" with scale
// 5, written "1.23E+004".
void FormatScientific(std::string& out, const NumberBuffer& number, int maxDigits, const NumberFormatInfo& info,
                      char expChar) {
    std::size_t index = 0;
    out += DigitAt(number, index);
    if (maxDigits != 1) out += info.NumberDecimalSeparator;
    while (--maxDigits > 0) out += DigitAt(number, index);
    FormatExponent(out, info, IsZero(number) ? 0 : number.scale - 1, expChar, 3, true);
}

void FormatGeneral(std::string& out, const NumberBuffer& number, int maxDigits, const NumberFormatInfo& info,
                   char expChar, bool suppressScientific) {
    int digPos = number.scale;
    bool scientific = false;
    // The exponent form starts when the integer part needs more than `maxDigits` digits or more
    // than three zeros follow the point: 0.0001 has scale -3 and stays as it is, 0.00001 has scale
    // -4 and becomes "1E-05".
    if (!suppressScientific && !IsZero(number) && (digPos > maxDigits || digPos < -3)) {
        digPos = 1;
        scientific = true;
    }
    std::size_t index = 0;
    if (digPos > 0 && !IsZero(number)) {
        do out += DigitAt(number, index);
        while (--digPos > 0);
    } else {
        out += '0';
    }
    // A zero that still has a negative scale gets its fractional zeros here: no digits with scale
    // -2 give "0.00".
    if (index < number.digits.size() || digPos < 0) {
        out += info.NumberDecimalSeparator;
        for (; digPos < 0; ++digPos) out += '0';
        out.append(number.digits, index, std::string::npos);
    }
    if (scientific) FormatExponent(out, info, number.scale - 1, expChar, 2, true);
}

// Puts the finished number, which carries no sign, in place of '#'. Percent signs are replaced
// only for percent patterns and are copied otherwise.
void AppendPattern(std::string& out, std::string_view pattern, const std::string& number, const NumberFormatInfo& info,
                   bool percent) {
    for (char c : pattern) {
        if (c == '#')
            out += number;
        else if (c == '-')
            out += info.NegativeSign;
        else if (c == '%' && percent)
            out += info.PercentSymbol;
        else
            out += c;
    }
}

// The culture's pattern number is the index, so the order of the table matters. A number out of
// range falls back to "-#".
std::string_view NegativeNumberPattern(int index) {
    static constexpr std::string_view patterns[] = {"(#)", "-#", "- #", "#-", "# -"};
    return patterns[(index >= 0 && index < 5) ? index : 1];
}

std::string_view PercentPattern(bool negative, int index) {
    static constexpr std::string_view positive[] = {"# %", "#%", "%#", "% #"};
    static constexpr std::string_view negativePatterns[] = {"-# %", "-#%",  "-%#",  "%-#",  "%#-",  "#-%",
                                                            "#%-",  "-% #", "# %-", "% #-", "% -#", "#- %"};
    if (negative) return negativePatterns[(index >= 0 && index < 12) ? index : 0];
    return positive[(index >= 0 && index < 4) ? index : 0];
}

// Reading past the end gives '\0', which ends the scanning loops and makes look-ahead possible
// without bounds checks. A real '\0' in a format ends its section as well.
char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

// The sign takes three bytes in UTF-8, so callers that have read the first byte test at `src - 1`
// and then skip two more.
bool IsPerMilleAt(std::string_view s, std::size_t i) { return s.substr(i, 3) == PerMille(); }

// Steps past the quoted literal or the escaped character that `ch`, just read, opens; false when it opens neither.
bool SkipLiteral(std::string_view format, char ch, std::size_t& src) {
    if (ch == '\'' || ch == '"') {
        // A quote that is never closed runs to the end of the format.
        while (src < format.size() && format[src++] != ch) {}
        return true;
    }
    if (ch == '\\') {
        if (src < format.size()) ++src;
        return true;
    }
    return false;
}

// Start of the custom-format section for positive (0), negative (1) or zero (2) values; 0 when the
// section is missing or empty.
std::size_t FindSection(std::string_view format, int section) {
    // Falling back to 0 means the first section is used. In "0;(0)" the negative section starts at
    // 2 and the zero section gives 0; semicolons inside quotes or after a backslash do not count.
    if (section == 0) return 0;
    std::size_t src = 0;
    while (true) {
        if (src >= format.size()) return 0;
        const char ch = format[src++];
        if (SkipLiteral(format, ch, src)) continue;
        switch (ch) {
            case ';':
                if (--section != 0) break;
                if (src < format.size() && format[src] != ';') return src;
                return 0;
            default: break;
        }
    }
}

std::string HexDigits(std::uint64_t value, bool upper) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The loop runs at least once so that zero gives "0". The lowest digit comes out first, hence
    // the reversal.
    do {
        out += alphabet[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

NumberBuffer NumberFormatter::FromDouble(double value, int significantDigits) {
    return FromScientific(value, significantDigits);
}

// The value stays a float because the shortest form depends on the type: 0.1f needs just the digit
// 1 as a float but many more as a double.
NumberBuffer NumberFormatter::FromFloat(float value, int significantDigits) {
    return FromScientific(value, significantDigits);
}

NumberBuffer NumberFormatter::FromMagnitude(std::uint64_t magnitude, bool negative) {
    NumberBuffer number;
    number.kind = NumberKind::Integer;
    number.negative = negative && magnitude != 0;
    if (magnitude == 0) return number;
    number.digits = std::to_string(magnitude);
    // The scale must be taken before trimming: 1200 has scale 4, and its digits then shrink to
    // "12".
    number.scale = static_cast<int>(number.digits.size());
    TrimTrailingZeros(number);
    return number;
}

// False means the text is to be read as a custom format, and the outputs are then untouched. The
// letter itself is not checked, so "Q" returns true and the caller's switch throws. Without digits
// the precision is -1, which callers replace by a default.
bool NumberFormatter::ParseStandard(std::string_view format, char& letter, int& precision) {
    if (format.empty()) return false;
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    // This leaves at most nine digits after the letter, so the value cannot overflow an int.
    // Longer texts count as custom formats.
    if (format.size() > 10) return false;
    int value = -1;
    for (std::size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return false;
        value = (value < 0 ? 0 : value * 10) + (format[i] - '0');
    }
    if (value > MaxPrecision) throw FormatException("Precision specified for the numeric format is too large.");
    letter = c;
    precision = value;
    return true;
}

// Keeps the first `pos` digits, rounding half away from zero, and drops trailing zeros. "2675"
// with scale 1 and pos 3 sees the '5', raises the '7' and leaves "268", which is 2.68. A negative
// `pos` lies left of the first digit's neighbour and leaves zero.
void NumberFormatter::RoundNumber(NumberBuffer& number, int pos) {
    std::string& digits = number.digits;
    int i = 0;
    while (i < pos && i < static_cast<int>(digits.size())) ++i;
    if (i == pos && i < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(i)] >= '5') {
        while (i > 0 && digits[static_cast<std::size_t>(i) - 1] == '9') --i;
        if (i > 0) {
            ++digits[static_cast<std::size_t>(i) - 1];
        } else {
            // The carry ran through all kept digits, so the number gains a place: "9996" with
            // scale 1 and pos 3 becomes "1" with scale 2, which is 10. With pos 0 the same step
            // turns 0.6 into 1.
            ++number.scale;
            digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && digits[static_cast<std::size_t>(i) - 1] == '0') --i;
    }
    digits.resize(static_cast<std::size_t>(std::max(i, 0)));
    // Nothing is left, so the old scale must not lead to fractional zeros or an exponent later on.
    if (digits.empty()) number.scale = 0;
}

// Rounds `number` in place. A negative precision selects the default of the letter; `gMaxDigits`
// and `suppressScientific` matter to "G" only.
std::string NumberFormatter::FormatStandard(NumberBuffer& number, char letter, int precision, int gMaxDigits,
                                            bool suppressScientific, const NumberFormatInfo& info) {
    std::string out;
    switch (letter) {
        case 'F':
        case 'f': {
            if (precision < 0) precision = info.NumberDecimalDigits;
            // The scale is the count of integer digits, so adding the decimals gives the digits to
            // keep: 123.456 with two decimals keeps 3 + 2 = 5.
            RoundNumber(number, number.scale + precision);
            if (number.negative && !IsZero(number)) out += info.NegativeSign;
            FormatFixed(out, number, precision, nullptr, info.NumberDecimalSeparator, info.NumberGroupSeparator);
            return out;
        }
        case 'N':
        case 'n': {
            if (precision < 0) precision = info.NumberDecimalDigits;
            RoundNumber(number, number.scale + precision);
            std::string body;
            FormatFixed(body, number, precision, &info.NumberGroupSizes, info.NumberDecimalSeparator,
                        info.NumberGroupSeparator);
            // The body has no sign; the pattern brings it, so -5 with no decimals can become "(5)"
            // or "5-".
            if (number.negative && !IsZero(number))
                AppendPattern(out, NegativeNumberPattern(info.NumberNegativePattern), body, info, false);
            else
                out = std::move(body);
            return out;
        }
        case 'E':
        case 'e': {
            if (precision < 0) precision = 6;
            // The precision counts decimals, while rounding and FormatScientific count the digit
            // before the point too.
            ++precision;
            RoundNumber(number, precision);
            if (number.negative && !IsZero(number)) out += info.NegativeSign;
            FormatScientific(out, number, precision, info, letter);
            return out;
        }
        case 'P':
        case 'p': {
            if (precision < 0) precision = info.PercentDecimalDigits;
            // Raising the scale by two multiplies by 100 without touching the digits, and it must
            // come before rounding: 0.1234 with one decimal has scale 2, keeps three digits and
            // gives "12.3".
            if (!IsZero(number)) number.scale += 2;
            RoundNumber(number, number.scale + precision);
            std::string body;
            FormatFixed(body, number, precision, &info.PercentGroupSizes, info.PercentDecimalSeparator,
                        info.PercentGroupSeparator);
            const bool negative = number.negative && !IsZero(number);
            AppendPattern(
                out, PercentPattern(negative, negative ? info.PercentNegativePattern : info.PercentPositivePattern),
                body, info, true);
            return out;
        }
        case 'G':
        case 'g': {
            // Without a limit no digit is rounded away, and the digit count becomes the threshold
            // for the exponent form. 1200 is held as "12" with scale 4, so it would turn
            // scientific unless that is suppressed.
            if (gMaxDigits < 1) {
                gMaxDigits = static_cast<int>(number.digits.size());
            } else {
                RoundNumber(number, gMaxDigits);
            }
            if (number.negative && !IsZero(number)) out += info.NegativeSign;
            FormatGeneral(out, number, gMaxDigits, info, letter == 'G' ? 'E' : 'e', suppressScientific);
            return out;
        }
        default: throw FormatException(InvalidSpecifier);
    }
}

namespace {

// What one section of a custom pattern asks for, read before any digit is written.
struct CustomSection {
    // Counts '0' and '#' together. "#,##0.0#" has digitCount 6, decimalPos 4, firstDigit 3 and
    // lastDigit 5.
    int digitCount = 0;
    int decimalPos = -1;
    // The index of the first '0' among the placeholders; the large start value means that none was
    // found.
    int firstDigit = 0x7FFFFFFF;
    int lastDigit = 0;
    // Power of ten applied to the value: plus 2 for each percent sign, plus 3 for each per mille
    // sign, minus 3 for each scaling comma.
    int scaleAdjust = 0;
    bool thousandSeps = false;
    bool scientific = false;
};

// Writes nothing, but must step over literals and exponents just as FormatCustom does, otherwise
// the counts would not match the placeholders met while writing.
CustomSection ScanCustomSection(std::string_view format, std::size_t section) {
    CustomSection pattern;
    int thousandPos = -1, thousandCount = 0;
    std::size_t src = section;
    char ch;
    while ((ch = At(format, src)) != '\0' && ch != ';') {
        ++src;
        if (SkipLiteral(format, ch, src)) continue;
        switch (ch) {
            case '#': ++pattern.digitCount; break;
            case '0':
                if (pattern.firstDigit == 0x7FFFFFFF) pattern.firstDigit = pattern.digitCount;
                ++pattern.digitCount;
                pattern.lastDigit = pattern.digitCount;
                break;
            case '.':
                if (pattern.decimalPos < 0) pattern.decimalPos = pattern.digitCount;
                break;
            case ',':
                // A comma counts only after a placeholder and before the point. In "0,," both
                // commas share position 1, so the count is 2 and the scale drops by 6: 12345678
                // gives "12". In "#,##0," the second comma sits elsewhere, so the first one groups
                // and the last one scales.
                if (pattern.digitCount > 0 && pattern.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == pattern.digitCount) {
                            ++thousandCount;
                            break;
                        }
                        pattern.thousandSeps = true;
                    }
                    thousandPos = pattern.digitCount;
                    thousandCount = 1;
                }
                break;
            case '%': pattern.scaleAdjust += 2; break;
            case 'E':
            case 'e':
                // An 'E' asks for an exponent only with a zero behind it, or a sign and then a
                // zero; otherwise it is plain text.
                if (At(format, src) == '0' ||
                    ((At(format, src) == '+' || At(format, src) == '-') && At(format, src + 1) == '0')) {
                    while (At(format, ++src) == '0') {}
                    pattern.scientific = true;
                }
                break;
            default:
                if (IsPerMilleAt(format, src - 1)) {
                    pattern.scaleAdjust += 3;
                    src += 2;
                }
                break;
        }
    }
    if (pattern.decimalPos < 0) pattern.decimalPos = pattern.digitCount;
    // Commas right before the decimal point scale by thousands; anywhere else they group.
    if (thousandPos >= 0) {
        if (thousandPos == pattern.decimalPos)
            pattern.scaleAdjust -= thousandCount * 3;
        else
            pattern.thousandSeps = true;
    }
    return pattern;
}

// Positions (counted in digits left of the decimal point) after which a group separator goes.
std::vector<int> GroupSeparatorPositions(const NumberFormatInfo& info, int firstDigit, int digPos, int adjust) {
    std::vector<int> positions;
    if (info.NumberGroupSeparator.empty() || info.NumberGroupSizes.empty()) return positions;
    const std::vector<int>& sizes = info.NumberGroupSizes;
    std::size_t sizeIndex = 0;
    int total = sizes[0];
    int size = total;
    // A negative `adjust` means the number has fewer integer digits than the pattern has places.
    // Only real digits and forced zeros count, so 12 with "#,##0" gets no separator while "0,000"
    // gives "0,012".
    const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
    const int numDigits = std::max(firstDigit, totalDigits);
    // With sizes {3} and seven digits the positions are 3 and 6. The last size repeats, and a size
    // of 0 ends the grouping.
    while (numDigits > total && size != 0) {
        positions.push_back(total);
        if (sizeIndex < sizes.size() - 1) size = sizes[++sizeIndex];
        total += size;
    }
    return positions;
}

}  // namespace

std::string NumberFormatter::FormatCustom(NumberBuffer& number, std::string_view format, const NumberFormatInfo& info) {
    std::size_t section = FindSection(format, IsZero(number) ? 2 : number.negative ? 1 : 0);

    // The section for the value's sign; a value that rounds to zero takes the zero section instead.
    CustomSection pattern;
    while (true) {
        pattern = ScanCustomSection(format, section);
        if (!IsZero(number)) {
            number.scale += pattern.scaleAdjust;
            // An exponent pattern keeps one digit per placeholder. Otherwise the integer digits
            // and the decimal places are kept: 12.345 with "0.0" keeps 2 + 1 digits.
            const int pos =
                pattern.scientific ? pattern.digitCount : number.scale + pattern.digitCount - pattern.decimalPos;
            RoundNumber(number, pos);
            if (IsZero(number)) {
                const std::size_t zeroSection = FindSection(format, 2);
                // The second pass finds a zero and leaves the loop, so there are at most two.
                // -0.001 with "0.00;(0.00);nil" rounds to nothing in the negative section and ends
                // up as "nil".
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            number.scale = 0;
        }
        break;
    }
    const int digitCount = pattern.digitCount, decimalPos = pattern.decimalPos;
    const bool thousandSeps = pattern.thousandSeps;
    bool scientific = pattern.scientific;

    // Both bounds now count places from the decimal point. Zeros are forced from place
    // `firstDigit` down, and after the digits run out for places above `lastDigit`; "0.0#" gives 1
    // and -1.
    const int firstDigit = pattern.firstDigit < decimalPos ? decimalPos - pattern.firstDigit : 0;
    const int lastDigit = pattern.lastDigit > decimalPos ? decimalPos - pattern.lastDigit : 0;
    // `digPos` is the place to be written next: 1 is the units, 0 the first decimal. `adjust` is
    // the surplus of integer digits over integer placeholders, negative when digits are missing.
    int digPos, adjust;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        digPos = std::max(number.scale, decimalPos);
        adjust = number.scale - decimalPos;
    }

    const std::vector<int> separatorPositions =
        thousandSeps ? GroupSeparatorPositions(info, firstDigit, digPos, adjust) : std::vector<int>();
    int separatorIndex = static_cast<int>(separatorPositions.size()) - 1;
    // Must run after a digit is written and before `digPos` drops: with a separator at 3, it
    // follows the digit at place 4. The positions are used up from the largest down.
    const auto maybeSeparator = [&](std::string& out) {
        if (thousandSeps && digPos > 1 && separatorIndex >= 0 &&
            digPos == separatorPositions[static_cast<std::size_t>(separatorIndex)] + 1) {
            out += info.NumberGroupSeparator;
            --separatorIndex;
        }
    };

    std::string out;
    // A separate negative section writes its own sign, so -5 with "0;(0)" is "(5)". The culture's
    // sign is added only when the first section serves.
    if (number.negative && section == 0 && !IsZero(number)) out += info.NegativeSign;

    bool decimalWritten = false;
    std::size_t digitIndex = 0;
    const auto hasMoreDigits = [&] { return digitIndex < number.digits.size(); };
    std::size_t src = section;
    char ch;
    while ((ch = At(format, src)) != '\0' && ch != ';') {
        ++src;
        // Surplus digits go out at the first placeholder or point, so none are lost: 1234 with "0"
        // writes "123" here and the placeholder writes the 4.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            while (adjust > 0) {
                out += hasMoreDigits() ? number.digits[digitIndex++] : '0';
                maybeSeparator(out);
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char digit;
                // No real digit has been reached yet. 7 with "#00" skips place 3, writes '0' at
                // place 2 and then the 7, giving "07". Places right of the point get a '0' too,
                // since `firstDigit` is never negative.
                if (adjust < 0) {
                    ++adjust;
                    digit = digPos <= firstDigit ? '0' : '\0';
                } else {
                    // Once the digits run out, zeros continue down to the last '0' of the pattern
                    // and '#' writes nothing: 1 with "0.0#" gives "1.0".
                    digit = hasMoreDigits() ? number.digits[digitIndex++] : digPos > lastDigit ? '0' : '\0';
                }
                if (digit != '\0') {
                    out += digit;
                    maybeSeparator(out);
                }
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;
                // The point appears only if a forced zero or a remaining digit follows: 5 with
                // "0.##" is "5", while 5.2 is "5.2".
                if (lastDigit < 0 || (decimalPos < digitCount && hasMoreDigits())) {
                    out += info.NumberDecimalSeparator;
                    decimalWritten = true;
                }
                break;
            case '%': out += info.PercentSymbol; break;
            case ',': break;
            case '\'':
            case '"':
                while (src < format.size() && format[src] != ch) out += format[src++];
                if (src < format.size()) ++src;
                break;
            case '\\':
                if (src < format.size()) out += format[src++];
                break;
            case 'E':
            case 'e': {
                bool positiveSign = false;
                int minDigits = 0;
                // Only the first valid exponent in the section is written as one, because the flag
                // is cleared afterwards; later ones are copied as text.
                if (scientific) {
                    if (At(format, src) == '0') {
                        ++minDigits;
                    } else if (At(format, src) == '+' && At(format, src + 1) == '0') {
                        positiveSign = true;
                    } else if (At(format, src) == '-' && At(format, src + 1) == '0') {
                    } else {
                        out += ch;
                        break;
                    }
                    while (At(format, ++src) == '0') ++minDigits;
                    minDigits = std::min(minDigits, 10);
                    // The mantissa takes `decimalPos` digits before the point, and the exponent
                    // makes up for them: 1234 with "0.0E+0" has scale 4, so the exponent is 3 and
                    // the result "1.2E+3".
                    const int exponent = IsZero(number) ? 0 : number.scale - decimalPos;
                    FormatExponent(out, info, exponent, ch, minDigits, positiveSign);
                    scientific = false;
                } else {
                    // The sign and zeros are copied along with the letter, otherwise the zeros
                    // would be taken for placeholders.
                    out += ch;
                    if (At(format, src) == '+' || At(format, src) == '-') out += format[src++];
                    while (At(format, src) == '0') out += format[src++];
                }
                break;
            }
            default:
                if (IsPerMilleAt(format, src - 1)) {
                    out += info.PerMilleSymbol;
                    src += 2;
                } else {
                    out += ch;
                }
                break;
        }
    }
    return out;
}

namespace {

// Whether the digits, read as a number of the value's type, give the value back.
template <class T>
bool ReadsBack(T value, const NumberBuffer& number) {
    if (number.digits.empty()) return value == 0;
    // The exponent is lowered by the digit count because the digits are written as a whole number:
    // "12345" with scale 3 becomes "12345e-2".
    const std::string text =
        number.digits + "e" + std::to_string(number.scale - static_cast<int>(number.digits.size()));
    T read{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    // Digits rounded up past the largest value of the type fail to read, which also counts as not
    // reading back. The digits carry no sign, so the comparison uses the absolute value.
    return result.ec == std::errc() && read == std::fabs(value);
}

template <class T>
std::string FormatBinaryFloat(T value, std::string_view format, const NumberFormatInfo& info, int precisionDigits,
                              int maxRoundTripDigits) {
    // NaN and the infinities have no digits, so they return before the format is looked at; even
    // an invalid format does not throw for them.
    if (std::isnan(value)) return info.NaNSymbol;
    if (std::isinf(value)) return value > 0 ? info.PositiveInfinitySymbol : info.NegativeInfinitySymbol;
    char letter = 'G';
    int precision = -1;
    if (!format.empty() && !NumberFormatter::ParseStandard(format, letter, precision)) {
        NumberBuffer number = FromScientific(value, precisionDigits);
        return NumberFormatter::FormatCustom(number, format, info);
    }
    switch (letter) {
        case 'R':
        case 'r': {
            // The default digits when they read back to the same value, else the full width.
            NumberBuffer number = FromScientific(value, precisionDigits);
            int maxDigits = precisionDigits;
            if (!ReadsBack(value, number)) {
                number = FromScientific(value, maxRoundTripDigits);
                maxDigits = maxRoundTripDigits;
            }
            return NumberFormatter::FormatStandard(number, letter == 'R' ? 'G' : 'g', -1, maxDigits, false, info);
        }
        case 'G':
        case 'g': {
            if (precision <= 0) {
                NumberBuffer number = FromScientific(value, precisionDigits);
                return NumberFormatter::FormatStandard(number, letter, -1, precisionDigits, false, info);
            }
            // More digits are fetched only when the precision asks for them, so 0.1 with "G17"
            // gives "0.10000000000000001". A larger precision adds no digits but still raises the
            // threshold for the exponent form.
            NumberBuffer number = FromScientific(
                value, precision <= precisionDigits ? precisionDigits : std::min(precision, maxRoundTripDigits));
            return NumberFormatter::FormatStandard(number, letter, precision, precision, false, info);
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n':
        case 'E':
        case 'e':
        case 'P':
        case 'p': {
            NumberBuffer number = FromScientific(value, precisionDigits);
            return NumberFormatter::FormatStandard(number, letter, precision, 0, false, info);
        }
        default: throw FormatException(InvalidSpecifier);
    }
}

}  // namespace

std::string NumberFormatter::FormatDouble(double value, std::string_view format, const NumberFormatInfo& info) {
    // 17 significant digits identify every double, so the wider "R" result needs no second check;
    // 9 do the same for a float.
    return FormatBinaryFloat(value, format, info, DoublePrecision, 17);
}

std::string NumberFormatter::FormatFloat(float value, std::string_view format, const NumberFormatInfo& info) {
    return FormatBinaryFloat(value, format, info, FloatPrecision, 9);
}

// The sign comes apart from the magnitude so that the most negative 64-bit value, whose magnitude
// is 2^63, fits. `bits` is the width of the source type and matters to hexadecimal only.
std::string NumberFormatter::FormatInteger(std::uint64_t magnitude, bool negative, int bits, std::string_view format,
                                           const NumberFormatInfo& info) {
    const auto plain = [&] {
        std::string out;
        if (negative && magnitude != 0) out += info.NegativeSign;
        out += std::to_string(magnitude);
        return out;
    };
    if (format.empty()) return plain();
    char letter = 'G';
    int precision = -1;
    if (!ParseStandard(format, letter, precision)) {
        NumberBuffer number = FromMagnitude(magnitude, negative);
        return FormatCustom(number, format, info);
    }
    switch (letter) {
        case 'G':
        case 'g':
            // Without a precision an integer is written in full, never with an exponent; with one
            // it is rounded, so 12345 with "G3" gives "1.23E+04".
            if (precision <= 0) return plain();
            {
                NumberBuffer number = FromMagnitude(magnitude, negative);
                return FormatStandard(number, letter, precision, precision, false, info);
            }
        case 'D':
        case 'd': {
            std::string digits = std::to_string(magnitude);
            // The precision counts digits without the sign: -5 with "D3" is "-005".
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return (negative && magnitude != 0 ? info.NegativeSign : std::string()) + digits;
        }
        case 'X':
        case 'x': {
            std::uint64_t value = magnitude;
            // Rebuilds the two's complement bits from the magnitude, then cuts them to the type's
            // width: -1 in 8 bits gives "FF". The width test is needed because shifting a 64-bit
            // value by 64 is undefined.
            if (negative) value = ~magnitude + 1;
            if (bits < 64) value &= (std::uint64_t{1} << bits) - 1;
            std::string digits = HexDigits(value, letter == 'X');
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return digits;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n':
        case 'E':
        case 'e':
        case 'P':
        case 'p': {
            // The buffer holds the exact integer, so unlike the floating point path no digits are
            // cut before the format rounds.
            NumberBuffer number = FromMagnitude(magnitude, negative);
            return FormatStandard(number, letter, precision, 0, false, info);
        }
        default: throw FormatException(InvalidSpecifier);
    }
}

}  // namespace Engine
