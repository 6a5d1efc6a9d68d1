#pragma once

#include "platform/runtime/CultureInfo.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

// Which parts a number text may have when it is read.
enum class NumberStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    AllowHexSpecifier = 512,
    Integer = 7,
    HexNumber = 515,
    Number = 111,
    Float = 167,
    Currency = 383,
    Any = 511,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(NumberStyles styles, NumberStyles flag) {
    return (static_cast<unsigned>(styles) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

struct NumberBuffer;

template <class T>
concept FormattableInteger = std::integral<T> && !std::same_as<T, bool>;

// Writing and reading numbers. Every operation is culture-invariant unless a culture is passed.
//
// Formats: standard "G"/"R"/"F"/"N"/"E"/"P" with an optional precision ("F2", "N0", "G17"), for integers
// also "D" and "X"/"x"; anything else is a custom format ("0.00", "0.##", "#,0", "00", "0.0E+0",
// "pos;neg;zero"). The default and "G" write a double from 15 and a float from 7 significant digits
// (1.0000001f -> "1"); "R" writes those digits when they read back to the value, else 17 for a double
// and 9 for a float (1.0 / 3 -> "0.33333333333333331"). Before any other format rounds, a double is cut
// to 15 and a float to 7 significant digits; the format then rounds half away from zero (the float
// 0.125f with "0.00" -> "0.13", the double 2.675 with "F2" -> "2.68").
// A value that rounds to zero is written without a minus sign. Bad formats throw FormatException.
class Number {
public:
    template <FormattableInteger T>
    static std::string ToString(T value, std::string_view format = {},
                                const CultureInfo& culture = CultureInfo::InvariantCulture()) {
        if constexpr (std::is_signed_v<T>) {
            const auto wide = static_cast<std::int64_t>(value);
            const std::uint64_t magnitude =
                wide < 0 ? ~static_cast<std::uint64_t>(wide) + 1 : static_cast<std::uint64_t>(wide);
            return FormatInteger(magnitude, wide < 0, sizeof(T) * 8, format, culture);
        } else {
            return FormatInteger(static_cast<std::uint64_t>(value), false, sizeof(T) * 8, format, culture);
        }
    }
    static std::string ToString(double value, std::string_view format = {},
                                const CultureInfo& culture = CultureInfo::InvariantCulture());
    static std::string ToString(float value, std::string_view format = {},
                                const CultureInfo& culture = CultureInfo::InvariantCulture());

    // Reading. Defaults: integers NumberStyles::Integer, floating point Float | AllowThousands; invariant
    // culture. Integers fail on overflow and on a non-zero fraction; floating point reads the symbols
    // "NaN", "Infinity", "-Infinity" (and the culture's), case-insensitive, and rounds correctly.
    template <class T>
    static bool TryParse(std::string_view text, T& result) {
        return TryParse(text, DefaultStyles<T>(), CultureInfo::InvariantCulture(), result);
    }
    template <class T>
    static bool TryParse(std::string_view text, NumberStyles styles, const CultureInfo& culture, T& result) {
        if constexpr (std::is_same_v<T, double>) {
            return ParseDouble(text, styles, culture, result);
        } else if constexpr (std::is_same_v<T, float>) {
            return ParseFloat(text, styles, culture, result);
        } else {
            static_assert(FormattableInteger<T>, "TryParse reads integers and floating point numbers");
            std::uint64_t raw = 0;
            if (ParseInteger(text, styles, culture, std::is_signed_v<T>, sizeof(T) * 8, raw) != ParseStatus::Ok)
                return false;
            result = static_cast<T>(raw);
            return true;
        }
    }
    // Throws FormatException when the text is not a number, OverflowException when an integer does not fit.
    template <class T>
    static T Parse(std::string_view text, NumberStyles styles = DefaultStyles<T>(),
                   const CultureInfo& culture = CultureInfo::InvariantCulture()) {
        T result{};
        if constexpr (std::is_floating_point_v<T>) {
            if (!TryParse(text, styles, culture, result)) ThrowParseError(text, ParseStatus::BadFormat);
        } else {
            static_assert(FormattableInteger<T>, "Parse reads integers and floating point numbers");
            std::uint64_t raw = 0;
            const ParseStatus status = ParseInteger(text, styles, culture, std::is_signed_v<T>, sizeof(T) * 8, raw);
            if (status != ParseStatus::Ok) ThrowParseError(text, status);
            result = static_cast<T>(raw);
        }
        return result;
    }

    template <class T>
    static constexpr NumberStyles DefaultStyles() {
        return std::is_floating_point_v<T> ? (NumberStyles::Float | NumberStyles::AllowThousands)
                                           : NumberStyles::Integer;
    }

    // Splits number text into digits (trailing zeros kept), scale and sign according to the styles; used
    // by the readers here and by Decimal. A zero has no digits and a scale of minus its fractional zeros.
    // False when the text is not a number in that form.
    static bool ParseNumberText(std::string_view text, NumberStyles styles, const NumberFormatInfo& info,
                                NumberBuffer& number);

private:
    enum class ParseStatus { Ok, BadFormat, Overflow };

    static std::string FormatInteger(std::uint64_t magnitude, bool negative, int bits, std::string_view format,
                                     const CultureInfo& culture);
    // `raw` receives the value's bits (two's complement for negative signed values).
    static ParseStatus ParseInteger(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                                    bool isSigned, int bits, std::uint64_t& raw);
    static bool ParseDouble(std::string_view text, NumberStyles styles, const CultureInfo& culture, double& result);
    static bool ParseFloat(std::string_view text, NumberStyles styles, const CultureInfo& culture, float& result);
    [[noreturn]] static void ThrowParseError(std::string_view text, ParseStatus status);
};

}  // namespace Engine
