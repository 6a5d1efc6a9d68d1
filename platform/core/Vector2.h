/*
 * Arithmetic on pairs of floats, passed around as plain values. Conversions to and from Vector3
 * are implicit, so either type can stand where the other is expected, at the cost of z. The
 * compound operators are built on the binary ones, and the helpers that depend on length test it
 * before dividing, so zero vectors get a defined result. FloatMath arrives through Vector3.h.
 */
#pragma once

#include "platform/core/Vector3.h"

namespace Engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z.
    constexpr Vector2(const Vector3& v) : x(v.x), y(v.y) {}
    // Fills z with 0, so a round trip from (1, 2, 3) comes back as (1, 2, 0).
    constexpr operator Vector3() const { return {x, y, 0.0f}; }

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 right() { return {1, 0}; }
    static constexpr Vector2 left() { return {-1, 0}; }

    // Any index other than 0 means y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    // The limit applies to the squared distance, about 1e-5 units: (0, 0) equals (0.000005, 0) but
    // not (0.00002, 0).
    bool operator==(const Vector2& o) const { return (*this - o).sqrMagnitude() < 9.99999944e-11f; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // Too short a vector has no reliable direction and becomes zero.
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float x_, float y_) { x = x_, y = y_; }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, FloatMath::Clamp01(t));
    }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        Vector2 d = target - current;
        float sq = d.sqrMagnitude();
        // Returning here avoids a division by zero and stops a long step from overshooting. The
        // sign is checked because squaring would hide it; a negative step moves away from the
        // target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        // From (0, 0) towards (3, 4), a step of 2 gives (1.2, 1.6).
        return current + d / std::sqrt(sq) * maxDistanceDelta;
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sq = v.sqrMagnitude();
        // Comparing squares leaves the square root to vectors that need shortening.
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return {FloatMath::Min(a.x, b.x), FloatMath::Min(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {FloatMath::Max(a.x, b.x), FloatMath::Max(a.y, b.y)};
    }
    static float Angle(const Vector2& from, const Vector2& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine slightly past 1, where acos would return NaN.
        return std::acos(FloatMath::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * FloatMath::Rad2Deg;
    }
    // Positive for a counter-clockwise turn (x towards y).
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        float a = Angle(from, to);
        // The sign is that of the 2D cross product: (1, 0) to (0, 1) gives 90, the reverse -90,
        // and exact opposites 180.
        return from.x * to.y - from.y * to.x < 0.0f ? -a : a;
    }
    // A quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
};

std::ostream& operator<<(std::ostream& out, const Vector2& v);

}  // namespace Engine
