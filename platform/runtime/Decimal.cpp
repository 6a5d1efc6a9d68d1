/*
 * Builds, rounds, multiplies, compares and prints base-ten numbers held as a sign, a magnitude of
 * up to 96 bits and a scale of 0 to 28; the value is the magnitude divided by 10^scale. Text,
 * float and double input first become a NumberBuffer of digits, and FromBuffer fits those into the
 * limits or throws OverflowException. ToString goes the other way and hands such a buffer to
 * NumberFormatter. Arithmetic uses 128-bit integers, whose spare bits let a result pass the limit
 * before it is checked; multiplication needs more and works on 32-bit limbs.
 */
#include "platform/runtime/Decimal.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/NumberFormatter.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

using Magnitude = unsigned __int128;

// This is 79228162514264337593543950335, a number of 29 digits, so 28 digits always fit and 29 fit
// just up to this value.
constexpr Magnitude MaxMagnitude = (Magnitude{1} << 96) - 1;

// 10^38 is the largest power that fits in 128 bits; a greater n would wrap around.
Magnitude Pow10(int n) {
    Magnitude p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

std::string ToDigits(Magnitude value) {
    // The loop below writes nothing for zero, so it needs its own answer.
    if (value == 0) return "0";
    std::string digits;
    while (value != 0) {
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Divides by 10^n, rounding the dropped part by `mode`.
Magnitude DivideRounded(Magnitude value, int n, bool negative, MidpointRounding mode) {
    if (n <= 0) return value;
    if (n > 38) return 0;
    const Magnitude divisor = Pow10(n);
    const Magnitude quotient = value / divisor;
    const Magnitude remainder = value % divisor;
    // An exact quotient must leave here, or the two modes that round toward an infinity would
    // still step it by one.
    if (remainder == 0) return quotient;
    const Magnitude half = divisor / 2;
    bool up = false;
    switch (mode) {
        // A tie goes to the even neighbour: 25 by ten stays 2, while 35 becomes 4.
        case MidpointRounding::ToEven: up = remainder > half || (remainder == half && (quotient & 1) != 0); break;
        case MidpointRounding::AwayFromZero: up = remainder >= half; break;
        case MidpointRounding::ToZero: up = false; break;
        // The magnitude has no sign, so going down means a larger magnitude for negatives alone:
        // -2.1 becomes -3 and 2.1 becomes 2.
        case MidpointRounding::ToNegativeInfinity: up = negative; break;
        case MidpointRounding::ToPositiveInfinity: up = !negative; break;
    }
    return quotient + (up ? 1 : 0);
}

}  // namespace

Decimal Decimal::FromInt64(std::int64_t value) {
    const bool negative = value < 0;
    // Negating the lowest int64 would overflow. Inverting the bits gives 2^63 - 1, and the 1 is
    // added in 128 bits to reach 2^63; for -5 the steps are 4 and 5.
    const Magnitude magnitude = negative ? Magnitude(~static_cast<std::uint64_t>(value)) + 1 : Magnitude(value);
    return Decimal(magnitude, 0, negative);
}

Decimal Decimal::FromBuffer(const NumberBuffer& number, bool roundHalfEven) {
    // A zero has no digits, and its negative scale tells how many places to keep: -2 gives 0.00.
    if (number.digits.empty()) return Decimal(0, std::clamp(-number.scale, 0, MaxScale), number.negative);
    // value = digits x 10^(scale - count); keep at most 29 digits and at most 28 fractional places.
    const int count = static_cast<int>(number.digits.size());
    // For 123.45 the digits are 12345 and the scale is 3, which leaves 5 - 3 = 2 fractional
    // places.
    int fractional = count - number.scale;
    // With a non-zero first digit, scale 30 already means at least 10^29, above the limit. The
    // check also bounds the power of ten used further down.
    if (number.scale > 29) throw OverflowException("Value was either too large or too small for a Decimal.");
    int keep = count;
    if (fractional > MaxScale) keep = count - (fractional - MaxScale);
    keep = std::min(keep, 29);
    // Such a value is below 10^-29, less than half of the smallest step, so it is zero. When keep
    // is exactly 0 the first digit still decides: 0.7 x 10^-28 rounds up to 10^-28.
    if (keep < 0) return Decimal(0, 0, number.negative);
    Magnitude magnitude = 0;
    for (int i = 0; i < keep; ++i)
        magnitude = magnitude * 10 + static_cast<Magnitude>(number.digits[static_cast<std::size_t>(i)] - '0');
    fractional -= count - keep;
    if (keep < count) {
        const char next = number.digits[static_cast<std::size_t>(keep)];
        const bool restNonZero =
            std::any_of(number.digits.begin() + keep + 1, number.digits.end(), [](char c) { return c != '0'; });
        // The kept digits go up past a half; on an exact half they go up if roundHalfEven is off
        // or the last kept digit is odd.
        if (next > '5' || (next == '5' && (restNonZero || !roundHalfEven || (magnitude & 1) != 0))) ++magnitude;
    }
    // 29 digits can still be too many: 8.0000000000000000000000000001 gives up its last place,
    // while a number with no places left overflows.
    while (magnitude > MaxMagnitude) {
        if (fractional <= 0) throw OverflowException("Value was either too large or too small for a Decimal.");
        magnitude = DivideRounded(magnitude, 1, number.negative, MidpointRounding::ToEven);
        --fractional;
    }
    if (fractional < 0) {
        // Digits and added zeros together make at most 29 places, so the product stays inside 128
        // bits and can be compared afterwards.
        magnitude *= Pow10(-fractional);
        if (magnitude > MaxMagnitude) throw OverflowException("Value was either too large or too small for a Decimal.");
        fractional = 0;
    }
    return Decimal(magnitude, fractional, number.negative);
}

Decimal Decimal::FromFloat(float value) {
    // NaN compares false with any limit, so isfinite has to catch it.
    if (!std::isfinite(value) || std::fabs(value) >= 7.9228162514264338e28f)
        throw OverflowException("Value was either too large or too small for a Decimal.");
    return FromBuffer(NumberFormatter::FromFloat(value, NumberFormatter::FloatPrecision), true);
}

Decimal Decimal::FromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 7.9228162514264338e28)
        throw OverflowException("Value was either too large or too small for a Decimal.");
    return FromBuffer(NumberFormatter::FromDouble(value, NumberFormatter::DoublePrecision), true);
}

bool Decimal::TryParse(std::string_view text, Decimal& result, NumberStyles styles, const CultureInfo& culture) {
    NumberBuffer number;
    if (!Number::ParseNumberText(text, styles, culture.NumberFormat(), number)) return false;
    try {
        // FromBuffer throws before the assignment takes place, so result keeps its old value on
        // overflow.
        result = FromBuffer(number, true);
    } catch (const OverflowException&) {
        return false;
    }
    return true;
}

Decimal Decimal::Parse(std::string_view text, NumberStyles styles, const CultureInfo& culture) {
    NumberBuffer number;
    if (!Number::ParseNumberText(text, styles, culture.NumberFormat(), number))
        throw FormatException("The input string '" + std::string(text) + "' was not in a correct format.");
    return FromBuffer(number, true);
}

Decimal Decimal::Round(const Decimal& value, int decimals, MidpointRounding mode) {
    if (decimals < 0 || decimals > MaxScale)
        throw ArgumentOutOfRangeException("decimals",
                                          "Decimal can only round to between 0 and 28 digits of precision.");
    // Rounding does not pad: 1.5 rounded to three places stays 1.5.
    if (value.scale_ <= decimals) return value;
    return Decimal(DivideRounded(value.magnitude_, value.scale_ - decimals, value.negative_, mode), decimals,
                   value.negative_);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    // 96-bit magnitudes as three 32-bit limbs; their product needs up to six.
    std::uint32_t x[3], y[3], product[6] = {};
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<std::uint32_t>(a.magnitude_ >> (32 * i));
        y[i] = static_cast<std::uint32_t>(b.magnitude_ >> (32 * i));
    }
    for (int i = 0; i < 3; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < 3; ++j) {
            // The largest possible sum, (2^32 - 1)^2 + 2 x (2^32 - 1), is exactly 2^64 - 1, so it
            // can't overflow.
            const std::uint64_t sum = static_cast<std::uint64_t>(x[i]) * y[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        product[i + 3] = static_cast<std::uint32_t>(carry);
    }
    const auto fits = [](const std::uint32_t(&limbs)[6]) { return limbs[3] == 0 && limbs[4] == 0 && limbs[5] == 0; };
    const auto divideBy10 = [](std::uint32_t(&limbs)[6]) {
        std::uint64_t remainder = 0;
        // Long division from the top limb down; the remainder is at most 9, so each quotient fits
        // in 32 bits.
        for (int i = 5; i >= 0; --i) {
            const std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        return static_cast<int>(remainder);
    };
    const bool negative = a.IsNegative() != b.IsNegative();
    // Scales add up: 1.5 x 0.25 is 15 x 25 = 375 with scale 3, or 0.375.
    int scale = a.scale_ + b.scale_;
    int lastDropped = 0;
    bool restDropped = false;  // a non-zero digit below the last dropped one
    bool dropped = false;
    while (true) {
        while (!fits(product) || scale > Decimal::MaxScale) {
            if (scale == 0) throw OverflowException("Value was either too large or too small for a Decimal.");
            // The digit dropped before must be recorded before it is overwritten, or a value just
            // above a half would pass for an exact tie.
            restDropped = restDropped || lastDropped != 0;
            lastDropped = divideBy10(product);
            dropped = true;
            --scale;
        }
        Magnitude magnitude = Magnitude(product[0]) | Magnitude(product[1]) << 32 | Magnitude(product[2]) << 64;
        // The rounded value goes into magnitude while product stays unrounded, so another pass
        // does not round twice.
        if (dropped && (lastDropped > 5 || (lastDropped == 5 && (restDropped || (magnitude & 1) != 0)))) ++magnitude;
        if (magnitude <= MaxMagnitude) return Decimal(magnitude, scale, negative);
        // Rounding up reached 2^96: one digit more has to go, from the unrounded value.
        if (scale == 0) throw OverflowException("Value was either too large or too small for a Decimal.");
        restDropped = restDropped || lastDropped != 0;
        lastDropped = divideBy10(product);
        --scale;
    }
}

double Decimal::ToDouble() const {
    // The low 64 bits and the high 32 bits are converted apart and the sum divided by the power of ten, as
    // the platform's conversion does; for magnitudes below 2^53 this is the correctly rounded quotient.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                        1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28};
    const auto low = static_cast<std::uint64_t>(magnitude_);
    const auto high = static_cast<std::uint64_t>(magnitude_ >> 64);
    // The factor is 2^64, the weight of the high part. The scale is at most 28, so it indexes the
    // table directly.
    double result = (static_cast<double>(low) + static_cast<double>(high) * 18446744073709551616.0) / powers[scale_];
    return IsNegative() ? -result : result;
}

float Decimal::ToFloat() const { return static_cast<float>(ToDouble()); }

std::string Decimal::ToString(std::string_view format, const CultureInfo& culture) const {
    NumberBuffer number;
    number.kind = NumberKind::Decimal;
    number.negative = IsNegative();
    if (magnitude_ != 0) {
        number.digits = ToDigits(magnitude_);
        // The scale is the position of the point counted from the first digit: 12345 with two
        // places gives 3, and 0.05 gives -1.
        number.scale = static_cast<int>(number.digits.size()) - scale_;
    }
    const NumberFormatInfo& info = culture.NumberFormat();
    char letter = 'G';
    int precision = -1;
    const bool standard = format.empty() || NumberFormatter::ParseStandard(format, letter, precision);
    if (standard && (letter == 'G' || letter == 'g') && precision <= 0) {
        // Every stored digit, trailing zeros included; a zero keeps its places too ("0.00").
        if (magnitude_ == 0) number.scale = -scale_;
        return NumberFormatter::FormatStandard(number, letter, -1, 0, true, info);
    }
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    // The trailing zeros are gone by now without changing the value, since the point is counted
    // from the front: 150 with scale 1 becomes 15 with scale 1.
    if (!standard) return NumberFormatter::FormatCustom(number, format, info);
    if (letter == 'G' || letter == 'g')
        return NumberFormatter::FormatStandard(number, letter, precision, precision, false, info);
    if (letter == 'D' || letter == 'd' || letter == 'X' || letter == 'x' || letter == 'R' || letter == 'r')
        throw FormatException("Format specifier was invalid.");
    return NumberFormatter::FormatStandard(number, letter, precision, 0, false, info);
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
    const bool aNegative = a.IsNegative(), bNegative = b.IsNegative();
    // Zeros are equal whatever their sign or places, so this must come before the sign test.
    if (a.magnitude_ == 0 && b.magnitude_ == 0) return 0;
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    // Bring both to the larger scale; 96-bit magnitudes times 10^28 can pass 128 bits, so compare the
    // integer parts first and the fractions only when those are equal.
    const int scale = std::max(a.scale_, b.scale_);
    // The fraction stays below 10^28 and so fits. For 1.5 and 1.25 the integer parts match and the
    // fractions become 50 and 25, so 1.5 is larger.
    const auto split = [scale](const Decimal& d, Magnitude& integer, Magnitude& fraction) {
        const Magnitude divisor = Pow10(d.scale_);
        integer = d.magnitude_ / divisor;
        fraction = (d.magnitude_ % divisor) * Pow10(scale - d.scale_);
    };
    Magnitude ai, af, bi, bf;
    split(a, ai, af);
    split(b, bi, bf);
    int result = ai != bi ? (ai < bi ? -1 : 1) : af != bf ? (af < bf ? -1 : 1) : 0;
    // The signs are equal here, and between negatives the larger magnitude is the smaller number.
    return aNegative ? -result : result;
}

}  // namespace Engine
