#pragma once

namespace Engine {

enum class MidpointRounding { ToEven, AwayFromZero, ToZero, ToNegativeInfinity, ToPositiveInfinity };

// Rounding to a number of fractional digits as the platform's Math.Round does it: the value is scaled by
// a power of ten in binary arithmetic, rounded to an integer, and scaled back. So Round(6.125, 2) is 6.12
// (612.5 is a tie, ties go to even), and Round(2.675, 2) is 2.68: the double just below 2.675 times 100
// rounds to exactly 267.5, which goes to even. Round(1.005, 2) stays 1 (100.49999999999999).
class Math {
public:
    static double Round(double value, MidpointRounding mode = MidpointRounding::ToEven);
    // digits 0..15; throws ArgumentOutOfRangeException otherwise.
    static double Round(double value, int digits, MidpointRounding mode = MidpointRounding::ToEven);
    static float Round(float value, MidpointRounding mode = MidpointRounding::ToEven);
    // digits 0..6, computed in single precision.
    static float Round(float value, int digits, MidpointRounding mode = MidpointRounding::ToEven);
};

}  // namespace Engine
