/*
 * Pins down the signs and element order of the vector and matrix code with values small enough to
 * work out by hand.
 */
#include "graphics/vector3.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

// The two rotations differ in sense: about x, y goes to -z, while about z, x goes to y.
TEST(Vector3, RotationsTurnAQuarterAsTheFormulasSay) {
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  struct TCase {
    const char* name;
    bool aboutX;
    TVector3 v, expected;
  };
  const TCase cases[] = {
      // y' = y cos + z sin, z' = z cos - y sin
      {"x: y onto -z", true, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
      {"x: z onto y", true, {5.0f, 0.0f, 1.0f}, {5.0f, 1.0f, 0.0f}},
      // x' = x cos - y sin, y' = x sin + y cos
      {"z: x onto y", false, {1.0f, 0.0f, 3.0f}, {0.0f, 1.0f, 3.0f}},
      {"z: y onto -x", false, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 v = c.v;
    if (c.aboutX) {
      v.RotateX(quarter);
    } else {
      v.RotateZ(quarter);
    }
    // A float can't hold a quarter turn exactly, so its cosine is a tiny non-zero value.
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-6f);
  }
}

TEST(Vector3, MatricesMultiplyRowsByColumns) {
  TMatrix3 a;
  TMatrix3 b;
  for (int i = 0; i < 9; ++i) {
    a.m[i] = float(i + 1);
    b.m[i] = float(9 - i);
  }
  const TMatrix3 product = a.Multiply(b);
  // Row 0 of a (1, 2, 3) by column 0 of b (9, 6, 3).
  EXPECT_EQ(product.At(0, 0), 30.0f);
  EXPECT_EQ(product.At(2, 1), 7.0f * 8.0f + 8.0f * 5.0f + 9.0f * 2.0f);
  EXPECT_EQ(a.Transposed().At(0, 2), 7.0f);
  TVector3 v{1.0f, 0.0f, 0.0f};
  // The vector is multiplied as a column, giving y = 4; as a row it would give 2.
  v.Transform(a);
  EXPECT_EQ(v.y, 4.0f);  // column 0

  // The scale is 1 / (2/3) = 1.5. Depth 1 maps to 0, and depth 1000 to 1000, which becomes 1 after
  // division by w.
  TMatrix4 p = TMatrix4::Perspective(1.0f, 1000.0f, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(p.At(0, 0), 1.5f);
  EXPECT_FLOAT_EQ(p.At(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(p.At(2, 2), 1000.0f / 999.0f);
  EXPECT_FLOAT_EQ(p.At(2, 3), 1.0f);
  EXPECT_FLOAT_EQ(p.At(3, 2), -1000.0f / 999.0f);
  EXPECT_EQ(p.At(3, 3), 0.0f);
  EXPECT_EQ(p.At(0, 1), 0.0f);
  const TMatrix4 same = p.Multiply(TMatrix4::Identity());
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(same.m[i], p.m[i]);
  }
  p.ScaleAll(2.0f);
  EXPECT_FLOAT_EQ(p.At(0, 0), 3.0f);
  EXPECT_FLOAT_EQ(p.At(2, 3), 2.0f);
}
