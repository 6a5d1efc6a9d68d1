#pragma once

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Number.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// A base-10 number of up to 28-29 significant digits: a 96-bit magnitude, a sign and a scale of 0..28
// fractional digits, as the platform's decimal type. It exists for the conversion path the game uses for
// money: float -> decimal keeps 7 significant digits (a double keeps 15), rounding in decimal is exact,
// and the result goes back to float. So (decimal)0.00025f is exactly 0.00025 and rounds half to even to
// 0.0002, while the float itself (0.000250000012...) would round to 0.0003.
class Decimal {
public:
    static constexpr int MaxScale = 28;

    constexpr Decimal() = default;

    static Decimal FromInt64(std::int64_t value);
    // Throws OverflowException for NaN, infinities and magnitudes of 2^96 and more.
    static Decimal FromFloat(float value);
    static Decimal FromDouble(double value);
    // Reads a number text; default style NumberStyles::Number, invariant culture. More than 29 significant
    // digits are rounded half to even; a fraction beyond 28 places likewise.
    static bool TryParse(std::string_view text, Decimal& result, NumberStyles styles = NumberStyles::Number,
                         const CultureInfo& culture = CultureInfo::InvariantCulture());
    static Decimal Parse(std::string_view text, NumberStyles styles = NumberStyles::Number,
                         const CultureInfo& culture = CultureInfo::InvariantCulture());

    // Keeps `decimals` (0..28) fractional digits; fewer digits than that are left as they are.
    static Decimal Round(const Decimal& value, int decimals = 0, MidpointRounding mode = MidpointRounding::ToEven);

    // The exact product, its scale the sum of both scales; beyond 28 fractional places or 96 bits it
    // is rounded half to even. Throws OverflowException when the integer part does not fit.
    friend Decimal operator*(const Decimal& a, const Decimal& b);

    double ToDouble() const;
    float ToFloat() const;
    int Scale() const { return scale_; }
    bool IsNegative() const { return negative_ && magnitude_ != 0; }

    // The default keeps every stored digit, trailing zeros included ("1.50"); formats as for Number, for
    // which a decimal's digits are exact (no cut to 15 or 7 digits).
    std::string ToString(std::string_view format = {},
                         const CultureInfo& culture = CultureInfo::InvariantCulture()) const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return Compare(a, b) <=> 0; }

private:
    using Magnitude = unsigned __int128;

    Decimal(Magnitude magnitude, int scale, bool negative)
        : magnitude_(magnitude), scale_(scale), negative_(negative) {}
    static Decimal FromBuffer(const NumberBuffer& number, bool roundHalfEven);
    static int Compare(const Decimal& a, const Decimal& b);

    Magnitude magnitude_ = 0;
    int scale_ = 0;
    bool negative_ = false;
};

}  // namespace Engine
