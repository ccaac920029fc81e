// The small vectors and matrices of the particle code.
#pragma once

// Small single-precision vector and matrix values of the particle code: world
// directions, the emitter's orientation and the renderer's particle
// projection. Plain values; matrices are row-major and act on column vectors.

struct TMatrix3;

struct TVector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Turns about the x axis: y' = y cos + z sin, z' = z cos - y sin.
  void RotateX(float angle);
  // Turns about the z axis: x' = x cos - y sin, y' = x sin + y cos.
  void RotateZ(float angle);
  void Scale(float s);
  // v = M · v.
  void Transform(const TMatrix3& m);
};

struct TMatrix3 {
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  static TMatrix3 Identity();
  // Rows (1, 0, 0), (0, cos, sin), (0, -sin, cos).
  static TMatrix3 RotationX(float angle);
  // Rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
  static TMatrix3 RotationY(float angle);
  // this · other.
  TMatrix3 Multiply(const TMatrix3& other) const;
  TMatrix3 Transposed() const;
  float At(int row, int column) const { return m[row * 3 + column]; }
};

struct TMatrix4 {
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  static TMatrix4 Identity();
  // this · other.
  TMatrix4 Multiply(const TMatrix4& other) const;
  // Multiplies all sixteen entries.
  void ScaleAll(float s);
  // m00 = m11 = near / t, m22 = far / (far - near), m23 = 1,
  // m32 = -near × far / (far - near), every other entry 0.
  static TMatrix4 Perspective(float nearDistance, float farDistance, float t);
  float At(int row, int column) const { return m[row * 4 + column]; }
};
