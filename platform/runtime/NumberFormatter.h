#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

struct NumberFormatInfo;

enum class NumberKind { Integer, FloatingPoint, Decimal };

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. Zero has no digits.
struct NumberBuffer {
    std::string digits;
    int scale = 0;
    bool negative = false;
    NumberKind kind = NumberKind::Integer;
};

// The formatting engine behind Number, Decimal and the composite formatter. Every standard and custom
// numeric format works on a NumberBuffer: a double is first cut to 15 significant digits and a float to 7
// (correctly rounded from the binary value), then the format rounds the digits half away from zero.
// So "0.00" of 2.675 is "2.68" and "F2" of 1.005 is "1.01", as the platform this code stands in for writes them.
class NumberFormatter {
public:
    static constexpr int DoublePrecision = 15;
    static constexpr int FloatPrecision = 7;

    // significantDigits <= 0 gives the shortest digits that read back to the same value.
    static NumberBuffer FromDouble(double value, int significantDigits);
    static NumberBuffer FromFloat(float value, int significantDigits);
    static NumberBuffer FromMagnitude(std::uint64_t magnitude, bool negative);

    // "F2" -> 'F', 2; "X" -> 'X', -1. False when the text is a custom format.
    static bool ParseStandard(std::string_view format, char& letter, int& precision);
    // Keeps `pos` digits, rounding half away from zero on the digit that follows.
    static void RoundNumber(NumberBuffer& number, int pos);

    // The letter formats shared by all kinds: F, N, E, P and G. gMaxDigits < 1 lets G keep every digit.
    static std::string FormatStandard(NumberBuffer& number, char letter, int precision, int gMaxDigits,
                                      bool suppressScientific, const NumberFormatInfo& info);
    static std::string FormatCustom(NumberBuffer& number, std::string_view format, const NumberFormatInfo& info);

    static std::string FormatDouble(double value, std::string_view format, const NumberFormatInfo& info);
    static std::string FormatFloat(float value, std::string_view format, const NumberFormatInfo& info);
    // `bits` is the width of the source type; hexadecimal writes negative values in two's complement of it.
    static std::string FormatInteger(std::uint64_t magnitude, bool negative, int bits, std::string_view format,
                                     const NumberFormatInfo& info);
};

}  // namespace Engine
