#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector4.h"

namespace Engine {

// 4x4 matrix acting on column vectors (p' = M * p); m[row][column].
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 zero();
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Translation * rotation * scale.
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s);

    float operator()(int row, int column) const { return m[row][column]; }
    float& operator()(int row, int column) { return m[row][column]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    bool operator==(const Matrix4x4& o) const;
    bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

    Vector4 GetColumn(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
    Vector4 GetRow(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    // With the projective divide.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine part only (faster; for transforms).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    Matrix4x4 transpose() const;
    // A singular matrix gives the zero matrix.
    Matrix4x4 inverse() const;
    float determinant() const;
};

}  // namespace Engine
