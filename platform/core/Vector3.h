/*
 * Arithmetic on triples of floats, passed around as plain values, for positions, directions and
 * scales alike. Methods return new vectors, apart from the compound operators, Normalize() and
 * Set, which change the object. Helpers that depend on length, such as normalized, Angle and
 * Project, check for a vanishing length first and return a fixed result. Lerp clamps its factor
 * and hands over to LerpUnclamped.
 */
#pragma once

#include "platform/core/FloatMath.h"

#include <iosfwd>

namespace Engine {

// Left-handed, Y up: right = +X, up = +Y, forward = +Z.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    // z may be left out, so a pair {x, y} lies in the z = 0 plane.
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // Index 0 is x, 1 is y and any other value is z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Equal when closer than 1e-5, as the engine compares vectors.
    bool operator==(const Vector3& o) const { return (*this - o).sqrMagnitude() < 9.99999944e-11f; }
    // Defined through ==, so it shares the tolerance, and a vector holding NaN is unequal even to
    // itself.
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        // Below this length the division would mostly magnify rounding noise, so the result is
        // zero and callers must allow for a direction that isn't unit length.
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign: right cross up gives (0, 0, 1),
    // which is forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, FloatMath::Clamp01(t));
    }
    // A factor outside 0 to 1 extrapolates: 1.5 between 0 and 10 gives 15.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        Vector3 d = target - current;
        float sq = d.sqrMagnitude();
        // Reaching the target returns it exactly, so repeated calls with a positive step settle
        // there and don't oscillate around it.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d / std::sqrt(sq) * maxDistanceDelta;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sq = v.sqrMagnitude();
        // (3, 4, 0) has squared length 25; with a maximum of 2 it passes 4 and shrinks to (1.2,
        // 1.6, 0).
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {FloatMath::Min(a.x, b.x), FloatMath::Min(a.y, b.y), FloatMath::Min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {FloatMath::Max(a.x, b.x), FloatMath::Max(a.y, b.y), FloatMath::Max(a.z, b.z)};
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sq = onNormal.sqrMagnitude();
        if (sq < FloatMath::Epsilon) return zero();
        // Dividing by the squared length means onNormal needn't be unit length: (3, 4, 0) on (2,
        // 0, 0) gives 6 / 4 = 1.5, hence (3, 0, 0).
        return onNormal * (Dot(v, onNormal) / sq);
    }
    // What is left after the projection is taken away; with a zero normal, v comes back unchanged.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        // The normal must be unit length, as nothing here divides by it. (1, -1, 0) against up has
        // a dot product of -1 and becomes (1, 1, 0).
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    // Unsigned angle in degrees.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // A zero vector has no direction, so the angle counts as 0.
        if (denom < 1e-15f) return 0.0f;
        // The clamp keeps a cosine rounded past 1 from turning acos into NaN.
        return std::acos(FloatMath::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * FloatMath::Rad2Deg;
    }
    // Angle in degrees, positive when the turn from `from` to `to` is clockwise seen along `axis`.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float a = Angle(from, to);
        // The axis decides only the sign, so its length is irrelevant and the angle isn't measured
        // in the plane around it. Forward to right about up gives 90.
        return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
    }
};

std::ostream& operator<<(std::ostream& out, const Vector3& v);

}  // namespace Engine
