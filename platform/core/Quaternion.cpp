/*
 * Builds, combines and takes apart rotations held as x, y, z, w, with angles in degrees at the
 * interface and radians inside. Constructors such as Euler and LookRotation lead to unit
 * quaternions, and the interpolators normalize their result. Degenerate input, such as a zero axis
 * or direction, gives the identity instead of a division by zero. Because q and -q are the same
 * rotation, comparing and blending code first settles the sign.
 */
#include "platform/core/Quaternion.h"

#include <ostream>

namespace Engine {

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // Applied to a vector, the rightmost factor acts first: z, then x, then y. eulerAngles takes
    // rotations apart in this same order, so the two must change together.
    return AngleAxis(yDegrees, Vector3::up()) * AngleAxis(xDegrees, Vector3::right()) *
           AngleAxis(zDegrees, Vector3::forward());
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion stores half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
    float half = degrees * FloatMath::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {
// Quaternion from an orthonormal basis given as the images of the x, y and z axes.
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Matrix m[row][col] with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is large enough, so s stays away from
    // zero. The identity has trace 3, so s = 4 and w = 1; a half turn about x has trace -1 and m00
    // = 1, so the next branch gives s = 4 and x = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    // Also taken when upwards is zero, as the cross product vanishes then too.
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking straight along the up vector: any right axis will do, keep it stable.
        return FromToRotation(Vector3::forward(), f);
    }
    r.Normalize();
    // Recomputed from f and r, so upwards need not be perpendicular to forward.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite: turn half way round any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // `from` lies along the x axis itself, so the first cross product vanished.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // For an angle A between the directions, the cross product has length sin A and w is 1 + cos
    // A, which stand in the ratio of sin(A/2) to cos(A/2). Normalizing therefore yields the
    // half-angle form without any trigonometry.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n == 0.0f) return identity();
    // Dividing by the squared length makes this a true inverse for non-unit input as well.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float m = std::sqrt(Dot(q, q));
    if (m < FloatMath::Epsilon * 1e6f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion e = b;
    float d = Dot(a, b);
    // A negative dot product means the long way round; negating b keeps its rotation but takes the
    // shorter arc.
    if (d < 0.0f) {
        d = -d;
        e = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa, wb;
    // The sine of so small an angle would make the division below inaccurate, so plain linear
    // weights are used and Normalize restores the length.
    if (d > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(FloatMath::Clamp(d, -1.0f, 1.0f));
        float s = std::sin(theta);
        // From the identity to 90 degrees about y at t = 0.5, theta is 45 degrees and both weights
        // are 0.541, giving w = 0.924, a 45 degree turn. A t outside 0 to 1 extrapolates along the
        // same arc.
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Normalize({a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, FloatMath::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = FloatMath::Clamp01(t);
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    // Blends the components in a straight line, so the turning speed varies slightly with t,
    // unlike Slerp.
    return Normalize({a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                      a.w + (b.w * sign - a.w) * t});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(Dot(Normalize(a), Normalize(b)));
    // Rotations closer than about 0.16 degrees count as equal, which also makes RotateTowards snap
    // to its target.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return std::acos(FloatMath::Min(d, 1.0f)) * 2.0f * FloatMath::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 prevents overshooting, while
    // a negative limit turns away from `to`.
    return SlerpUnclamped(from, to, FloatMath::Min(1.0f, maxDegreesDelta / angle));
}

// Expects a unit quaternion, as nothing is normalized here; another length would distort the
// result.
Vector3 Quaternion::operator*(const Vector3& v) const {
    // v' = v + 2w (q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = Normalize(*this);
    // Rotation matrix entries needed for R = Ry * Rx * Rz.
    float r02 = 2.0f * (q.x * q.z + q.w * q.y);
    float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float r10 = 2.0f * (q.x * q.y + q.w * q.z);
    float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float r20 = 2.0f * (q.x * q.z - q.w * q.y);
    float sx = FloatMath::Clamp(-r12, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near the poles the cosine of the pitch approaches zero and with it both arguments of each
    // atan2 below, leaving yaw and roll undefined.
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Pitch at +-90 degrees: yaw and roll share an axis, put it all into yaw.
        ex = sx > 0 ? FloatMath::PI * 0.5f : -FloatMath::PI * 0.5f;
        ey = std::atan2(-r20, r00);
        ez = 0.0f;
    }
    auto wrap = [](float radians) {
        float d = FloatMath::Repeat(radians * FloatMath::Rad2Deg, 360.0f);
        // Rounding can lift a tiny negative angle to exactly 360, so this keeps results below it;
        // -90 comes out as 270.
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // A non-negative w keeps the reported angle between 0 and 180 degrees.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    degrees = 2.0f * std::acos(FloatMath::Clamp(q.w, -1.0f, 1.0f)) * FloatMath::Rad2Deg;
    float s = std::sqrt(FloatMath::Max(0.0f, 1.0f - q.w * q.w));
    // With almost no rotation the axis is undefined, so a fixed unit axis is returned.
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace Engine
