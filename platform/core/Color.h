/*
 * Two colour types that convert into each other without a cast: a float one for arithmetic and an
 * 8-bit one for compact storage. Going to bytes clamps and rounds, so values outside [0, 1] and
 * fine steps are lost on the way, while going to floats only divides by 255. Float arithmetic
 * never clamps, so sums and products may leave the range until a conversion cuts them back.
 */
#pragma once

#include "platform/core/FloatMath.h"
#include "platform/core/Vector4.h"

#include <cstdint>
#include <iosfwd>

namespace Engine {

struct Color32;

// Linear RGBA in [0, 1] (values outside are kept; HDR colours are allowed).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Color(const Color32& c);

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Green and blue are 235/255 and 4/255, so this is not equal to a plain (1, 1, 0).
    static constexpr Color yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // The operators treat alpha like the other channels: adding two opaque colours gives alpha 2,
    // and halving one gives 0.5.
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    friend constexpr Color operator*(float s, const Color& c) { return c * s; }
    // Equality is whatever Vector4 counts as equal, whereas Color32 compares its bytes exactly.
    bool operator==(const Color& o) const { return Vector4(r, g, b, a) == Vector4(o.r, o.g, o.b, o.a); }
    bool operator!=(const Color& o) const { return !(*this == o); }
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, FloatMath::Clamp01(t)); }
    // With t outside [0, 1] this extrapolates: from 0 to 1 at 1.5 a channel becomes 1.5.
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) { return x + (y - x) * t; }
    // The weights add up to 1, so a gray keeps its own value. Alpha plays no part.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return FloatMath::Max(FloatMath::Max(r, g), b); }
};

// 8-bit RGBA.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    Color32(const Color& c);
    constexpr bool operator==(const Color32&) const = default;
    static Color32 Lerp(const Color32& x, const Color32& y, float t);
};

std::ostream& operator<<(std::ostream& out, const Color& c);

}  // namespace Engine
