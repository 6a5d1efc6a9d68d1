/*
 * Rounds floating-point values to whole numbers or to a number of decimal digits under five
 * midpoint modes. The digit versions scale by a power of ten, use the same integer rounding, and
 * scale back; each path restores the input's sign on a zero result.
 */
#include "platform/runtime/Math.h"

#include "platform/runtime/Exceptions.h"

#include <cmath>

namespace Engine {

namespace {

template <class T>
T RoundToInteger(T value, MidpointRounding mode) {
    switch (mode) {
        case MidpointRounding::ToEven: {
            const T floor = std::floor(value);
            const T fraction = value - floor;
            if (fraction > T(0.5)) return floor + 1;
            if (fraction < T(0.5)) return floor;
            // On a tie the even neighbour wins: 2.5 has floor 2 and stays 2, 3.5 has floor 3 and
            // becomes 4, -2.5 has floor -3 and becomes -2.
            return std::fmod(floor, T(2)) == 0 ? floor : floor + 1;
        }
        case MidpointRounding::AwayFromZero: {
            const T truncated = std::trunc(value);
            // Truncation moves toward zero, so a tie steps one further out: -2.5 gives -2 and then
            // -3.
            return std::fabs(value - truncated) >= T(0.5) ? truncated + std::copysign(T(1), value) : truncated;
        }
        case MidpointRounding::ToZero: return std::trunc(value);
        case MidpointRounding::ToNegativeInfinity: return std::floor(value);
        case MidpointRounding::ToPositiveInfinity: return std::ceil(value);
    }
    return value;
}

template <class T>
T RoundDigits(T value, int digits, int maxDigits, T limit, MidpointRounding mode) {
    if (digits < 0 || digits > maxDigits)
        throw ArgumentOutOfRangeException("digits",
                                          "Rounding digits must be between 0 and " + std::to_string(maxDigits) + ".");
    // Written as a negated comparison so that NaN, which compares false, is returned here too.
    if (!(std::fabs(value) < limit)) return value;  // already integral at this magnitude, or not finite
    T power = 1;
    for (int i = 0; i < digits; ++i) power *= 10;
    T scaled = value * power;
    scaled = RoundToInteger(scaled, mode);
    const T result = scaled / power;
    // Rounding can lose the sign of zero: -0.001 to two digits reaches +0 through floor(-0.1) + 1,
    // and copysign makes it -0.
    return result == 0 ? std::copysign(T(0), value) : result;
}

}  // namespace

double Math::Round(double value, MidpointRounding mode) {
    if (!std::isfinite(value)) return value;
    return std::copysign(RoundToInteger(value, mode), value);
}

float Math::Round(float value, MidpointRounding mode) {
    if (!std::isfinite(value)) return value;
    return std::copysign(RoundToInteger(value, mode), value);
}

double Math::Round(double value, int digits, MidpointRounding mode) {
    return RoundDigits(value, digits, 15, 1e16, mode);
}

float Math::Round(float value, int digits, MidpointRounding mode) { return RoundDigits(value, digits, 6, 1e8f, mode); }

}  // namespace Engine
