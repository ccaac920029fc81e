/*
 * Steps particle emitters from a fixed random seed and compares counts, records, states and the
 * random state with values worked out independently. A step ages and moves the living particles,
 * removes those whose life has run out by moving the last one into the gap, and then emits new
 * ones that are not moved until the next step. All emitters draw from one shared generator, so the
 * order and number of draws are part of the expected behaviour. Most tests take a plain emitter
 * from MakeEmitter and change only the settings they are about; the final one drives several
 * through a particle system.
 */
#include "graphics/particle_emitter.h"

#include "graphics/graphics_interface.h"
#include "graphics/particle_system.h"
#include "support/allocation_watch.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The generator state is shared by all emitters, so a test that predicts drawn values has to set
// it right before the step.
constexpr uint32_t kSeed = 0x12345678u;

// Colours and blend bytes are stored as raw bit patterns in float slots. Copying the bytes reads
// them back unchanged, where a numeric conversion would alter them and a pointer cast would break
// the aliasing rules.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The generator as the emitters use it, for computing expected values.
struct TGenerator {
  uint32_t state;
  // The unsigned arithmetic wraps at 32 bits by design. The result is bits 10 to 25 of the new
  // state, a value from 0 to 65535.
  uint32_t NextK() {
    state = state * 214013u + 2531011u;
    return (state >> 10) & 0xFFFF;
  }
  // Lies in [0, 1): the largest value is 65535 / 65536, so an upper bound scaled by it is not
  // reached.
  float NextU() { return float(NextK()) / 65536.0f; }
};

// The stride counts floats and the record layout depends on the kind. Floats 0 to 2 are the
// position, 3 the size and 4 the colour bits; kind 1 goes on with column and row at 5 and 6, kind
// 3 with the blend bytes at 5 and two column and row pairs at 6 to 9.
const float* Record(const TParticleEmitter& emitter, int32_t i) {
  return emitter.GetParticles() + i * emitter.GetStride();
}

// A flat curve gives the same value at every age. Tests that care which entry is read overwrite a
// single one.
std::vector<float> Curve(float value) { return std::vector<float>(TParticleEmitter::kCurveLength, value); }

// A kind-0 emitter at the origin that keeps its particles for a long time.
std::unique_ptr<TParticleEmitter> MakeEmitter(int32_t maximum, int32_t kind = 0) {
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->Init(maximum, kind);
  emitter->SetPointSource({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
  emitter->SetLife(1000, 1000);
  emitter->SetRate(1.0f);
  // Also rewinds the generator for emitters made earlier, so a test that compares draws must not
  // create another emitter in between.
  SetParticleRandomStateForTesting(kSeed);
  return emitter;
}

}  // namespace

TEST(ParticleEmitter, FractionalRateEmitsTwoThenThreeAndTheCarryAdvancesAtTheMaximum) {
  auto emitter = MakeEmitter(100);
  emitter->SetRate(2.5f);
  std::vector<int32_t> counts;
  // The fraction left over is carried: 2.5 emits 2 and keeps 0.5, then 0.5 + 2.5 = 3 emits 3 and
  // keeps 0, which gives the totals 2, 5, 7 and 10.
  for (int step = 0; step < 4; ++step) {
    emitter->Step();
    counts.push_back(emitter->GetCount());
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{2, 5, 7, 10}));

  auto full = MakeEmitter(3);
  full->SetRate(2.5f);
  full->Step();
  // Three are due but only one fits beside the first two. The two that do not fit are dropped, not
  // owed, so the carry is 0 and not 2.
  full->Step();
  ASSERT_EQ(full->GetCount(), 3);
  EXPECT_FLOAT_EQ(full->GetCarry(), 0.0f);
  // A full emitter must not draw, or it would shift the random sequence for the emitters stepped
  // after it.
  const uint32_t state = GetParticleRandomState();
  full->Step();
  EXPECT_EQ(full->GetCount(), 3);
  EXPECT_FLOAT_EQ(full->GetCarry(), 0.5f);
  EXPECT_EQ(GetParticleRandomState(), state);  // nothing emitted, nothing drawn
  full->Step();
  EXPECT_FLOAT_EQ(full->GetCarry(), 0.0f);
}

TEST(ParticleEmitter, FirstParticleFollowsTheGeneratorInItsDrawOrder) {
  TParticleEmitter emitter;
  emitter.Init(10, 1);
  emitter.SetFrameGrid(3, 2);
  emitter.SetPixelScale(0.01f);
  emitter.SetPointSource({120.0f, 80.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, 0.8f, 1.2f);
  emitter.SetSpeed(0.5f, 2.5f);
  emitter.SetStartSize(0.1f, 0.4f);
  emitter.SetStartColour(0x102030, 0xF0E0D0);
  emitter.SetColourCurveCount(1);
  emitter.SetCurveColour(0, 0x00FF00);
  std::vector<float> colourCurve = Curve(0.0f);
  // Only entry 0 differs from the rest of the curve, so the colour expected below can only come
  // from age index 0. The size curve is prepared in the same way.
  colourCurve[0] = 0.25f;
  emitter.SetColourCurve(0, colourCurve.data());
  std::vector<float> sizeCurve = Curve(1.0f);
  sizeCurve[0] = 0.5f;
  emitter.SetSizeCurve(sizeCurve.data());
  emitter.SetLife(10, 50);
  emitter.SetRate(1.0f);
  SetParticleRandomStateForTesting(kSeed);
  emitter.Step();
  ASSERT_EQ(emitter.GetCount(), 1);

  // The draws below must stay in this order and in separate statements, as each one advances the
  // state. Swapping two of them changes all the values that depend on them.
  TGenerator g{kSeed};
  const float a = 0.8f * (g.NextU() - 0.5f);
  const float b = 1.2f * (g.NextU() - 0.5f);
  const float uColour = g.NextU();
  const float speed = 0.5f + 2.0f * g.NextU();
  const float startSize = 0.1f + (0.4f - 0.1f) * g.NextU();
  // Scales 0..65535 to the 3 x 2 = 6 cells: the largest draw gives 6 * 65535 >> 16 = 5, so the
  // index stays inside the grid.
  const int32_t frame = int32_t((6 * int64_t(g.NextK())) >> 16);
  // The upper bound is exclusive: 65535 * 40 >> 16 is 39, so lives run from 10 to 49.
  const int32_t life = 10 + int32_t((int64_t(g.NextK()) * 40) >> 16);
  const uint32_t startColour = LerpColour(0x102030, 0xF0E0D0, uColour);

  const float* p = Record(emitter, 0);
  // Pixels times 0.01, with y negated: 120 gives 1.2 and 80 gives -0.8. The velocity is not in
  // here yet, since a particle is first moved in the step after its emission.
  EXPECT_FLOAT_EQ(p[0], 1.2f);
  EXPECT_FLOAT_EQ(p[1], -0.8f);
  EXPECT_FLOAT_EQ(p[2], 0.05f);
  EXPECT_FLOAT_EQ(p[3], startSize * 0.5f);
  // The first colour is weighted by the factor, so 0.25 mixes a quarter of the curve colour into
  // the start colour.
  EXPECT_EQ(Bits(p[4]), LerpColour(0x00FF00, startColour, 0.25f));
  // Cells are numbered row by row: with 3 columns, frame 4 is column 1 of row 1.
  EXPECT_EQ(p[5], float(frame % 3));
  EXPECT_EQ(p[6], float(frame / 3));
  const TParticleEmitter::TState& s = emitter.GetStates()[0];
  // The source points along z, so the local direction needs no turning. Its squares add up to
  // cos²a (sin²b + cos²b) + sin²a = 1, which leaves the length of the velocity equal to the speed.
  EXPECT_FLOAT_EQ(s.velocityX, -speed * std::cos(a) * std::sin(b));
  EXPECT_FLOAT_EQ(s.velocityY, speed * std::sin(a));
  EXPECT_FLOAT_EQ(s.velocityZ, speed * std::cos(a) * std::cos(b));
  EXPECT_EQ(s.totalLife, life);
  EXPECT_EQ(s.remainingLife, life);
  EXPECT_EQ(s.startColour, startColour);
  EXPECT_FLOAT_EQ(s.startSize, startSize);
  // The state after the last draw is the shared one.
  EXPECT_EQ(GetParticleRandomState(), g.state);
}

TEST(ParticleEmitter, BoxSourceDrawsZThenYThenXOverTheExtentAsPassed) {
  TParticleEmitter emitter;
  emitter.Init(4, 0);
  emitter.SetPixelScale(1.0f);
  // Corners given maximum first: the extent is negative and runs from the
  // minimum corner downward.
  emitter.SetBoxSource({350.0f, 40.0f, 2.0f}, {250.0f, 20.0f, -2.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
  emitter.SetRate(1.0f);
  SetParticleRandomStateForTesting(kSeed);
  emitter.Step();
  TGenerator g{kSeed};
  // The position is drawn after these four values and before size, frame and life, so the draws
  // have to be skipped here to line the generator up.
  for (int i = 0; i < 4; ++i) {
    g.NextK();  // a, b, colour, speed
  }
  const float uz = g.NextU();
  const float uy = g.NextU();
  const float ux = g.NextU();
  const float* p = Record(emitter, 0);
  EXPECT_FLOAT_EQ(p[0], 250.0f + ux * -100.0f);
  // The negation comes after the interpolation: 20 + uy * -20 runs from 20 towards 0, and the
  // stored y from -20 towards 0.
  EXPECT_FLOAT_EQ(p[1], -(20.0f + uy * -20.0f));
  EXPECT_FLOAT_EQ(p[2], -2.0f + uz * -4.0f);
}

TEST(ParticleEmitter, ADeadParticleIsReplacedByTheLastWhichIsUpdatedInTheSameStep) {
  auto emitter = MakeEmitter(20);
  emitter->SetDamping(1.0f);  // velocities stay as emitted
  emitter->SetSpeed(0.5f, 1.5f);
  emitter->SetPointSource({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  // One particle per step; the fourth lives 7 steps and dies in the step
  // after the tenth was emitted.
  for (int step = 0; step < 10; ++step) {
    // Equal bounds leave a range of 0, so the life is exact whatever is drawn. The fourth particle
    // starts with 7, is aged by the six steps that follow in this loop and has 1 left when it
    // ends.
    emitter->SetLife(step == 3 ? 7 : 1000, step == 3 ? 7 : 1000);
    emitter->Step();
  }
  ASSERT_EQ(emitter->GetCount(), 10);
  // Copies, because the next step overwrites the records and states in place.
  std::vector<float> last(Record(*emitter, 9), Record(*emitter, 9) + 5);
  const TParticleEmitter::TState lastState = emitter->GetStates()[9];
  std::vector<float> fifth(Record(*emitter, 4), Record(*emitter, 4) + 3);
  emitter->SetRate(0.0f);
  emitter->Step();
  ASSERT_EQ(emitter->GetCount(), 9);
  const float* slot3 = Record(*emitter, 3);
  // One velocity added means exactly one update. If the removal moved on to slot 4 without looking
  // at slot 3 again, the particle brought in would lag a step behind, and its remaining life would
  // not have dropped by 1.
  EXPECT_FLOAT_EQ(slot3[0], last[0] + lastState.velocityX);
  EXPECT_FLOAT_EQ(slot3[1], last[1] + lastState.velocityY);
  EXPECT_FLOAT_EQ(slot3[2], last[2] + lastState.velocityZ);
  EXPECT_EQ(emitter->GetStates()[3].remainingLife, lastState.remainingLife - 1);
  EXPECT_EQ(emitter->GetStates()[3].totalLife, 1000);
  // The others are updated once, in place.
  EXPECT_FLOAT_EQ(Record(*emitter, 4)[2], fifth[2] + emitter->GetStates()[4].velocityZ);
}

TEST(ParticleEmitter, ALifeOfOneIsRemovedAtTheNextStepWithAgeIndex99) {
  auto emitter = MakeEmitter(5);
  emitter->SetLife(1, 1);
  emitter->SetStartSize(2.0f, 2.0f);
  std::vector<float> sizeCurve = Curve(1.0f);
  // Only the last entry differs, so a size of 2 * 7 = 14 proves that index 99 was read, while the
  // 2 at emission comes from index 0.
  sizeCurve[99] = 7.0f;
  emitter->SetSizeCurve(sizeCurve.data());
  emitter->Step();
  ASSERT_EQ(emitter->GetCount(), 1);
  EXPECT_FLOAT_EQ(Record(*emitter, 0)[3], 2.0f);
  emitter->SetRate(0.0f);
  emitter->Step();
  EXPECT_EQ(emitter->GetCount(), 0);
  // The record of the last particle is left where it was, as updated at its
  // death: size curve index 99.
  EXPECT_FLOAT_EQ(Record(*emitter, 0)[3], 14.0f);
}

TEST(ParticleEmitter, ColourCurvesBlendEachByteFromTheStartColour) {
  struct TCase {
    const char* name;
    int32_t curves;
    float t0, t1;
    uint32_t expected;
  };
  // Start 0x204060; curve colours 0xFF8000 then 0x0000FF.
  const TCase cases[] = {
      {"no curves keep the start colour", 0, 0.5f, 0.5f, 0x204060},
      {"one curve, bytes truncated", 1, 0.5f, 0.9f, 0x8F6030},
      {"two curves chain", 2, 0.5f, 0.5f, 0x473097},
      {"a curve at 0 keeps the colour", 1, 0.0f, 0.0f, 0x204060},
      {"a count above 4 uses four curves", 9, 1.0f, 0.0f, 0xFF8000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto emitter = MakeEmitter(2);
    emitter->SetStartColour(0x204060, 0x204060);
    emitter->SetColourCurveCount(c.curves);
    emitter->SetCurveColour(0, 0xFF8000);
    emitter->SetCurveColour(1, 0x0000FF);
    std::vector<float> first = Curve(c.t0);
    std::vector<float> second = Curve(c.t1);
    emitter->SetColourCurve(0, first.data());
    emitter->SetColourCurve(1, second.data());
    emitter->Step();
    EXPECT_EQ(Bits(Record(*emitter, 0)[4]), c.expected);
    emitter->Step();  // updated once: the curves are flat, the colour stays
    EXPECT_EQ(Bits(Record(*emitter, 0)[4]), c.expected);
  }
}

TEST(ParticleEmitter, KindThreeRepeatsTheBlendByteAndClampsTheNextFrame) {
  struct TCase {
    float curve;
    int32_t lastFrame;
    int32_t current, next;
  };
  // A 2 x 2 grid: frames 0..3, or 0..2 with a last frame of 2.
  const TCase cases[] = {
      {0.7f, -1, 2, 3},
      {1.0f, -1, 3, 3},
      {0.95f, 2, 1, 2},
      {1.0f, 2, 2, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.curve << " last " << c.lastFrame);
    auto emitter = MakeEmitter(2, 3);
    emitter->SetFrameGrid(2, 2);
    emitter->SetLastFrame(c.lastFrame);
    std::vector<float> frames = Curve(c.curve);
    emitter->SetFrameCurve(frames.data());
    emitter->Step();
    // A last frame of -1 stands for the final cell of the grid, 2 * 2 - 1 = 3.
    const float maxFrame = c.lastFrame == -1 ? 3.0f : float(c.lastFrame);
    const float f = c.curve * maxFrame;
    // For 2.1 the fraction 0.1 * 255 is truncated to 25. The multiplication below copies that byte
    // into all four, giving 0x19191919.
    const uint32_t blend = uint32_t(int32_t((f - float(int32_t(f))) * 255.0f));
    const float* p = Record(*emitter, 0);
    EXPECT_EQ(int32_t(f), c.current);
    EXPECT_EQ(Bits(p[5]), blend * 0x01010101u);
    EXPECT_EQ(p[6], float(c.current % 2));
    EXPECT_EQ(p[7], float(c.current / 2));
    EXPECT_EQ(p[8], float(c.next % 2));
    EXPECT_EQ(p[9], float(c.next / 2));
  }
}

TEST(ParticleEmitter, ForceModesChangeTheVelocityOverOneStep) {
  struct TCase {
    const char* name;
    int32_t mode;
    TVector3 position;  // pixels; world y is negated
    TVector3 expected;
  };
  // Damping 0.75, force (0, -2, 4), attractor (1, 0, 0), strength 3.
  const TCase cases[] = {
      {"constant force", 0, {0.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 1.0f}},
      // Distance 2 from the attractor.
      {"force over distance", 1, {3.0f, 0.0f, 0.0f}, {0.0f, -0.25f, 0.5f}},
      // d = (2, 0, 0), r = 2: 0.25 × 3 × d / 4.
      {"attraction", 2, {3.0f, 0.0f, 0.0f}, {0.375f, 0.0f, 0.0f}},
      // d = (0.05, 0, 0), r floored to 0.1: 0.25 × 3 × d / 0.01.
      {"attraction close by", 2, {1.05f, 0.0f, 0.0f}, {3.75f, 0.0f, 0.0f}},
      {"unknown mode acts as constant", 7, {0.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 1.0f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto emitter = MakeEmitter(2);
    emitter->SetPixelScale(1.0f);
    emitter->SetPointSource({c.position.x, -c.position.y, c.position.z}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
    // Without a speed of its own the particle's velocity after one update is the force term alone.
    emitter->SetSpeed(0.0f, 0.0f);
    emitter->SetDamping(0.75f);
    emitter->SetForce(c.mode, {0.0f, -2.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, 3.0f);
    emitter->Step();
    // The first step only emits, and the second applies the force once. Rate 0 keeps it from
    // adding another particle.
    emitter->SetRate(0.0f);
    emitter->Step();
    const TParticleEmitter::TState& s = emitter->GetStates()[0];
    // A tolerance is needed for the close case: 1.05 - 1 is off by about 5e-8 in float, and the
    // factor 0.25 * 3 / 0.01 = 75 raises that to roughly 4e-6.
    EXPECT_NEAR(s.velocityX, c.expected.x, 1e-5f);
    EXPECT_NEAR(s.velocityY, c.expected.y, 1e-5f);
    EXPECT_NEAR(s.velocityZ, c.expected.z, 1e-5f);
  }
}

TEST(ParticleEmitter, OnlyBlendModeZeroSortsByDepth) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    auto emitter = MakeEmitter(50);
    emitter->SetPixelScale(1.0f);
    emitter->SetBoxSource({0.0f, 0.0f, -10.0f}, {10.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
    emitter->SetBlendMode(mode);
    emitter->SetRate(7.0f);
    for (int step = 0; step < 4; ++step) {
      emitter->Step();
    }
    const int32_t count = emitter->GetCount();
    ASSERT_EQ(count, 28);
    const TRadixSorter& sorter = emitter->GetSorter();
    if (mode == 0) {
      ASSERT_EQ(sorter.GetCount(), count);
      for (int32_t i = 1; i < count; ++i) {
        // An entry of the order is the offset of a record's first float, not a particle number, so
        // adding 2 reaches its z without multiplying by the stride.
        EXPECT_LE(emitter->GetParticles()[sorter.GetOrder()[i - 1] + 2],
                  emitter->GetParticles()[sorter.GetOrder()[i] + 2]);
      }
    } else {
      // Has to be checked before GetSortedIndices, which sorts on demand in these modes.
      EXPECT_EQ(sorter.GetCount(), 0);  // never sorted during the steps
    }
    // Asked for the order, every mode gets it sorted.
    const int32_t* sorted = emitter->GetSortedIndices();
    for (int32_t i = 1; i < count; ++i) {
      EXPECT_LE(emitter->GetParticles()[sorted[i - 1] + 2], emitter->GetParticles()[sorted[i] + 2]);
    }
  }
}

TEST(ParticleEmitter, OrientationMapsLocalZOntoTheDirection) {
  // Unit vectors, among them the exact opposite of local z, where a cross product with z vanishes
  // and gives no axis to turn about.
  const TVector3 directions[] = {{0.0f, 1.0f, 0.0f},  {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f},
                                 {0.0f, -1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}, {0.0f, 0.6f, -0.8f}};
  for (const TVector3& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
    TParticleEmitter emitter;
    emitter.SetPointSource({0.0f, 0.0f, 0.0f}, d, 0.0f, 0.0f);
    // Made anew for each direction, because Transform changes the vector in place.
    TVector3 z{0.0f, 0.0f, 1.0f};
    z.Transform(emitter.GetOrientation());
    EXPECT_NEAR(z.x, d.x, 1e-6f);
    EXPECT_NEAR(z.y, d.y, 1e-6f);
    EXPECT_NEAR(z.z, d.z, 1e-6f);
  }
  // A zero direction has no angle: the orientation stays the identity.
  TParticleEmitter emitter;
  emitter.SetPointSource({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(emitter.GetOrientation().m[i], TMatrix3::Identity().m[i]);
  }
}

// Settings a downloaded game may carry: every one steps to a defined state.
TEST(ParticleEmitter, DamagedSettingsGiveDefinedParticles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 3e38f;
  struct TCase {
    const char* name;
    int32_t maximum, kind, lifeMin, lifeMax, columns, rows, sourceType;
    float curveValue;
    float rate;
  };
  // A case passes if each step keeps the count within the maximum, lives at 1 or more, colours
  // within 24 bits and cells inside the grid. Particular values are not compared, since damaged
  // settings only have to give a defined result.
  const TCase cases[] = {
      {"life 0", 10, 3, 0, 0, 2, 2, 1, 0.5f, 1.0f},
      {"maximum below minimum", 10, 1, 20, 5, 2, 2, 1, 0.5f, 1.0f},
      {"extreme lives", 10, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1, 1, 1, 0.5f,
       1.0f},
      {"columns and rows 0", 10, 1, 3, 3, 0, -4, 1, 0.5f, 1.0f},
      {"maximum -5", -5, 3, 3, 3, 2, 2, 1, 0.5f, 1.0f},
      {"NaN curves", 10, 3, 3, 3, 2, 2, 1, nan, 1.0f},
      {"huge curves", 10, 3, 3, 3, 2, 2, 2, huge, 1.0f},
      {"negative huge curves", 10, 3, 3, 3, 2, 2, 2, -huge, 1.0f},
      {"huge grid", 10, 3, 3, 3, std::numeric_limits<int32_t>::max(), 3, 1, 0.9f, 1.0f},
      {"no source", 10, 2, 3, 3, 1, 1, 0, 0.5f, 1.0f},
      {"NaN rate", 10, 0, 3, 3, 1, 1, 1, 0.5f, nan},
      {"infinite rate", 10, 1, 3, 3, 1, 1, 1, 0.5f, std::numeric_limits<float>::infinity()},
      {"negative rate", 10, 0, 3, 3, 1, 1, 1, 0.5f, -2.5f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TParticleEmitter emitter;
    emitter.Init(c.maximum, c.kind);
    if (c.sourceType == 1) {
      emitter.SetPointSource({10.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.5f);
    } else if (c.sourceType == 2) {
      emitter.SetBoxSource({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.5f);
    }
    emitter.SetLife(c.lifeMin, c.lifeMax);
    emitter.SetFrameGrid(c.columns, c.rows);
    emitter.SetRate(c.rate);
    emitter.SetColourCurveCount(4);
    std::vector<float> curve = Curve(c.curveValue);
    for (int j = 0; j < 4; ++j) {
      emitter.SetColourCurve(j, curve.data());
    }
    emitter.SetSizeCurve(curve.data());
    emitter.SetFrameCurve(curve.data());
    SetParticleRandomStateForTesting(kSeed);
    // Enough steps for particles with lives of up to 20 to be emitted, die and have their slots
    // reused several times.
    for (int step = 0; step < 60; ++step) {
      emitter.Step();
      // A negative maximum counts as 0, so the emitter with -5 stays empty.
      ASSERT_LE(emitter.GetCount(), std::max(c.maximum, 0));
      // The product is taken in 64 bits because the huge grid overflows 32. The cap of 2^24 is the
      // point up to which a float holds every whole number exactly.
      const int64_t cells = std::min(int64_t(emitter.GetColumns()) * emitter.GetRows(), int64_t(1) << 24);
      for (int32_t i = 0; i < emitter.GetCount(); ++i) {
        const float* p = Record(emitter, i);
        const TParticleEmitter::TState& s = emitter.GetStates()[i];
        ASSERT_GE(s.totalLife, 1);
        // A particle that reaches 0 is removed in the same step, so none with 0 is left between
        // steps.
        ASSERT_GE(s.remainingLife, 1);
        ASSERT_EQ(Bits(p[4]) >> 24, 0u);
        if (c.sourceType == 0) {
          // From the origin, moved only by the velocity.
          ASSERT_TRUE(std::isfinite(p[0]));
        }
        const int32_t cell = emitter.GetKind() == 1 ? 5 : 6;
        if (emitter.GetKind() == 1 || emitter.GetKind() == 3) {
          // Comparisons with NaN are false, so this also stops the test on a NaN before the
          // conversion to an integer below, which would be undefined for it.
          ASSERT_GE(p[cell], 0.0f);
          ASSERT_LT(p[cell], float(emitter.GetColumns()));
          ASSERT_GE(p[cell + 1], 0.0f);
          ASSERT_LT(int64_t(p[cell + 1]) * emitter.GetColumns() + int64_t(p[cell]), cells);
        }
      }
    }
  }
}

TEST(ParticleEmitter, ZeroLivesDieAtTheNextStep) {
  auto emitter = MakeEmitter(10);
  emitter->SetLife(0, 0);
  for (int step = 0; step < 5; ++step) {
    emitter->Step();
    // A life of 0 is raised to 1, so each step removes the previous particle and then emits one.
    // Emitting before ageing would leave none here.
    EXPECT_EQ(emitter->GetCount(), 1);
  }
}

TEST(ParticleEmitter, AStepAllocatesNothing) {
  if (!TAllocationWatch::IsAvailable()) {
    GTEST_SKIP() << "no sanitizer allocation hooks in this build";
  }
  for (int32_t kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(kind);
    auto emitter = MakeEmitter(500, kind);
    emitter->SetBoxSource({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 100.0f}, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f);
    emitter->SetLife(5, 40);
    // Lives average about 22 steps, so some 30 * 22 = 660 particles would be alive at once. The
    // emitter therefore reaches its maximum of 500 and goes through deaths, moves and dropped
    // emissions while being watched.
    emitter->SetRate(30.0f);
    // Starts after the setup, so the buffers allocated by Init are not counted.
    TAllocationWatch watch;
    for (int step = 0; step < 50; ++step) {
      emitter->Step();
    }
    EXPECT_EQ(watch.GetLargest(), 0u);
  }
}

TEST(ParticleSystem, StepsEveryEmitterAndOwnsThem) {
  TParticleSystem system;
  EXPECT_FLOAT_EQ(system.GetCameraZ(), -3.0f);
  EXPECT_FLOAT_EQ(system.GetViewTangent(), 2.0f / 3.0f);
  // Ownership moves into the system. Adding also gives the emitter the system's pixel scale, 4 /
  // 768 at first.
  system.AddEmitter(MakeEmitter(10));
  system.AddEmitter(MakeEmitter(10, 2));
  EXPECT_FLOAT_EQ(system.GetEmitter(0)->GetPixelScale(), 4.0f / 768.0f);
  system.SetPixelScale(0.5f);
  EXPECT_TRUE(system.Update());
  EXPECT_TRUE(system.Update());
  ASSERT_EQ(system.GetEmitterCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Two updates at rate 1 leave two particles in each emitter.
    EXPECT_EQ(system.GetEmitter(i)->GetCount(), 2);
    EXPECT_FLOAT_EQ(system.GetEmitter(i)->GetPixelScale(), 0.5f);
    EXPECT_EQ(system.GetPicture(i), nullptr);
  }
  // An index past the end gives a null pointer instead of failing.
  EXPECT_EQ(system.GetEmitter(2), nullptr);
  system.Clear();
  EXPECT_EQ(system.GetEmitterCount(), 0u);
  EXPECT_TRUE(system.Update());
}
