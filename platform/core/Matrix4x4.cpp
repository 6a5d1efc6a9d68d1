/*
 * Builds, combines, applies and inverts 4x4 float matrices. A default-constructed matrix is the
 * identity, so the factories write only the cells that differ from it, with translation in the
 * last column. TRS, the products and the point and vector transforms keep that layout. determinant
 * and inverse copy the floats into doubles and eliminate there, picking the largest pivot in each
 * column to limit rounding error.
 */
#include "platform/core/Matrix4x4.h"

#include <cmath>
#include <utility>

namespace Engine {

Matrix4x4 Matrix4x4::zero() {
    Matrix4x4 r;
    for (auto& row : r.m)
        for (float& v : row) v = 0;
    return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    Matrix4x4 r;
    r.m[0][3] = t.x, r.m[1][3] = t.y, r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& qIn) {
    // The formulas below hold only for a unit quaternion; another length would mix scale or skew
    // into the rotation.
    Quaternion q = Quaternion::Normalize(qIn);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // A quarter turn about z has z = w = 0.7071, so zz = wz = 0.5. Row 0 becomes (0, -1, 0) and
    // row 1 (1, 0, 0), which takes +x to +y.
    r.m[0][0] = 1 - 2 * (yy + zz), r.m[0][1] = 2 * (xy - wz), r.m[0][2] = 2 * (xz + wy);
    r.m[1][0] = 2 * (xy + wz), r.m[1][1] = 1 - 2 * (xx + zz), r.m[1][2] = 2 * (yz - wx);
    r.m[2][0] = 2 * (xz - wy), r.m[2][1] = 2 * (yz + wx), r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r.m[0][0] = s.x, r.m[1][1] = s.y, r.m[2][2] = s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns of the rotation equals multiplying by a scale matrix on the right,
        // without a full product.
        r.m[row][0] *= s.x, r.m[row][1] *= s.y, r.m[row][2] *= s.z;
    }
    r.m[0][3] = t.x, r.m[1][3] = t.y, r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    // The loop accumulates with +=, so it must start from zeros; the default identity would add 1
    // along the diagonal.
    Matrix4x4 r = zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
    return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    Vector4 r;
    for (int i = 0; i < 4; ++i) r[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w;
    return r;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 4; ++i)
        if (GetRow(i) != o.GetRow(i)) return false;
    return true;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4(p, 1.0f);
    // With w at zero there is nothing to divide by, so the undivided coordinates are returned.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    // Ignores the bottom row, so it agrees with MultiplyPoint only when that row is (0, 0, 0, 1).
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    // Leaves out the last column, so translation does not move a direction.
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

float Matrix4x4::determinant() const {
    // Elimination with partial pivoting; the product of the pivots, with a sign per row swap.
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
    double det = 1.0;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (a[pivot][c] == 0.0) return 0.0f;
        if (pivot != c) {
            for (int j = 0; j < 4; ++j) std::swap(a[c][j], a[pivot][j]);
            det = -det;
        }
        det *= a[c][c];
        for (int r = c + 1; r < 4; ++r) {
            // The pivot is the largest entry left in its column, so f stays within -1 to 1.
            double f = a[r][c] / a[c][c];
            for (int j = c; j < 4; ++j) a[r][j] -= f * a[c][j];
        }
    }
    return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan on [M | I] in double precision.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // The limit is a tiny threshold here but exact zero in determinant: a scale of (1e-31, 1,
        // 1) has a nonzero determinant yet inverts to the zero matrix.
        if (std::fabs(a[pivot][c]) < 1e-30) return zero();
        if (pivot != c)
            for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
        double p = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
}

}  // namespace Engine
