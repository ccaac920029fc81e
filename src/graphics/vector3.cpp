// Rotations, scaling and products of the particle code's vectors and matrices.
#include "graphics/vector3.h"

#include <cmath>

// Turns, scales and combines small vectors and matrices. The vector methods change the vector in
// place, while the matrix products and factories return new values; ScaleAll changes its matrix in
// place. Angles are in radians, as std::cos and std::sin expect. Matrices start as the identity,
// which the factories overwrite.
void TVector3::RotateX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Both results are computed before either is stored, because newZ still needs the old y.
  const float newY = y * c + z * s;
  const float newZ = z * c - y * s;
  y = newY;
  z = newZ;
}

void TVector3::RotateZ(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float newX = x * c - y * s;
  const float newY = x * s + y * c;
  x = newX;
  y = newY;
}

void TVector3::Scale(float s) {
  x *= s;
  y *= s;
  z *= s;
}

void TVector3::Transform(const TMatrix3& matrix) {
  const float* m = matrix.m;
  const float newX = m[0] * x + m[1] * y + m[2] * z;
  const float newY = m[3] * x + m[4] * y + m[5] * z;
  const float newZ = m[6] * x + m[7] * y + m[8] * z;
  x = newX;
  y = newY;
  z = newZ;
}

TMatrix3 TMatrix3::Identity() { return TMatrix3(); }

// Gives the same turn as TVector3::RotateX when applied with Transform.
TMatrix3 TMatrix3::RotationX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  TMatrix3 r;
  const float values[9] = {1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c};
  for (int i = 0; i < 9; ++i) {
    r.m[i] = values[i];
  }
  return r;
}

TMatrix3 TMatrix3::RotationY(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  TMatrix3 r;
  const float values[9] = {c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c};
  for (int i = 0; i < 9; ++i) {
    r.m[i] = values[i];
  }
  return r;
}

// Applied to a column vector, the product acts with `other` first and this matrix second.
TMatrix3 TMatrix3::Multiply(const TMatrix3& other) const {
  TMatrix3 r;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) {
        sum += m[row * 3 + k] * other.m[k * 3 + column];
      }
      r.m[row * 3 + column] = sum;
    }
  }
  return r;
}

TMatrix3 TMatrix3::Transposed() const {
  TMatrix3 r;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      r.m[column * 3 + row] = m[row * 3 + column];
    }
  }
  return r;
}

TMatrix4 TMatrix4::Identity() { return TMatrix4(); }

TMatrix4 TMatrix4::Multiply(const TMatrix4& other) const {
  TMatrix4 r;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        sum += m[row * 4 + k] * other.m[k * 4 + column];
      }
      r.m[row * 4 + column] = sum;
    }
  }
  return r;
}

void TMatrix4::ScaleAll(float s) {
  for (float& value : m) {
    value *= s;
  }
}

TMatrix4 TMatrix4::Perspective(float nearDistance, float farDistance, float t) {
  TMatrix4 r;
  // A new matrix is the identity, so its ones must be cleared; m[15] in particular has to end as
  // 0.
  for (float& value : r.m) {
    value = 0.0f;
  }
  // The distances must differ and t must not be 0. With near 1 and far 101, m[10] is 1.01 and
  // m[14] is -1.01.
  const float depth = farDistance - nearDistance;
  r.m[0] = nearDistance / t;
  r.m[5] = nearDistance / t;
  r.m[10] = farDistance / depth;
  r.m[11] = 1.0f;
  r.m[14] = -nearDistance * farDistance / depth;
  return r;
}
