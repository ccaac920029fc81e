// A particle emitter: emission from a point or a box, the fixed steps that move, age, colour and size particles, the
// depth order and the shared random state.
#include "graphics/particle_emitter.h"

#include "data/stopwatch.h"
#include "graphics/graphics_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <wx/log.h>

namespace {

// Shared by every emitter of the process; main thread only.
uint32_t g_randomState = 0;

// Frame grids beyond this many cells have no picture to match; the cap keeps
// every frame number exact in a float.
constexpr int64_t kMaxFrameCells = int64_t(1) << 24;

// A linear congruential generator whose state wraps at 32 bits. The result is bits 10 to 25 of the
// new state, a number from 0 to 65535: state 0 becomes 2531011, which gives 2471.
inline uint32_t NextRandom(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return (state >> 10) & 0xFFFF;
}

// Ranges from 0 up to but not including 1, as the largest draw gives 65535 / 65536.
inline float NextUnit(uint32_t& state) { return float(NextRandom(state)) / 65536.0f; }

// Packed integers travel in the float slots of a record bit for bit.
inline void StoreBits(float* slot, uint32_t value) { std::memcpy(slot, &value, sizeof value); }

void CopyCurve(float* curve, const float* values) {
  // Null leaves the curve as it was; other input must hold kCurveLength values.
  if (values != nullptr) {
    std::copy_n(values, TParticleEmitter::kCurveLength, curve);
  }
}

}  // namespace

// Init sets the state from the clock, so a fixed state has to be set after the last Init to have
// an effect.
void SetParticleRandomStateForTesting(uint32_t state) { g_randomState = state; }

uint32_t GetParticleRandomState() { return g_randomState; }

// With a size curve of 1 throughout, particles keep their start size until another curve is set.
TParticleEmitter::TParticleEmitter() { std::fill_n(m_sizeCurve, kCurveLength, 1.0f); }

TParticleEmitter::~TParticleEmitter() = default;

// Floats per particle record. Slots 0 to 2 hold the position, 3 the size and 4 the packed colour.
// Kind 1 adds the column and row of its frame, kind 2 the previous position, and kind 3 a packed
// blend factor and the cells of two frames. UpdateParticle and EmitParticle write these slots by
// number, so a new layout must change all three.
int32_t TParticleEmitter::GetRecordLength(int32_t kind) {
  switch (kind) {
    case 1:
      return 7;
    case 2:
      return 8;
    case 3:
      return 10;
    default:
      return 5;
  }
}

// Drops all particles and the carry. If the size is too large or memory runs out, the maximum ends
// at 0 and m_particles stays null, which Step and GetSortedIndices test for.
void TParticleEmitter::Init(int32_t maximum, int32_t kind) {
  m_particles.reset();
  m_states.reset();
  m_sorter.Free();
  m_kind = (kind >= 0 && kind <= 3) ? kind : 0;
  m_stride = GetRecordLength(m_kind);
  m_carry = 0.0f;
  m_count = 0;
  m_maximum = std::max(maximum, 0);
  // Record offsets are 32-bit.
  if (int64_t(m_maximum) * m_stride > std::numeric_limits<int32_t>::max()) {
    wxLogError("Too many particles for one emitter: %d", m_maximum);
    m_maximum = 0;
  }
  if (m_maximum > 0) {
    m_particles.reset(new (std::nothrow) float[size_t(m_maximum) * size_t(m_stride)]());
    m_states.reset(new (std::nothrow) TState[size_t(m_maximum)]());
    if (!m_particles || !m_states) {
      wxLogError("Out of memory for %d particles", m_maximum);
      m_particles.reset();
      m_states.reset();
      m_maximum = 0;
    } else {
      // The sorter's buffers are made here so that no step allocates.
      m_sorter.Prepare(m_maximum, 0, m_stride);
    }
  }
  // The state is shared, so this also changes what the other emitters draw from now on.
  g_randomState = uint32_t(TStopwatch::Now());
}

void TParticleEmitter::SetPointSource(const TVector3& position, const TVector3& direction, float spreadA,
                                      float spreadB) {
  m_pointPosition = position;
  m_direction = direction;
  m_spreadA = spreadA;
  m_spreadB = spreadB;
  BuildOrientation(direction);
  m_sourceType = 1;
}

void TParticleEmitter::SetBoxSource(const TVector3& corner1, const TVector3& corner2, const TVector3& direction,
                                    float spreadA, float spreadB) {
  m_boxMinimum = {std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), std::min(corner1.z, corner2.z)};
  m_boxMaximum = {std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), std::max(corner1.z, corner2.z)};
  m_boxExtent = {corner2.x - corner1.x, corner2.y - corner1.y, corner2.z - corner1.z};
  m_direction = direction;
  m_spreadA = spreadA;
  m_spreadB = spreadB;
  BuildOrientation(direction);
  m_sourceType = 2;
}

// Finds the two turns that bring the direction onto the z axis, first about y to remove x, then
// about x to remove y. The transpose of a rotation is its inverse, so the stored matrix turns the
// z axis onto the direction, which is how EmitParticle uses it.
void TParticleEmitter::BuildOrientation(const TVector3& direction) {
  TVector3 d = direction;
  TMatrix3 s;
  const float r = std::sqrt(d.x * d.x + d.z * d.z);
  // A direction along the y axis has no x or z part, so the first turn is skipped; the quotient
  // would be 0 / 0.
  if (r != 0.0f) {
    // Rounding can put the quotient a hair past ±1, where acos has no value.
    float angle = std::acos(std::clamp(d.z / r, -1.0f, 1.0f));
    // acos yields only 0 to pi, so the side of the turn comes from the sign of x.
    if (!(d.x > 0.0f)) {
      angle = -angle;
    }
    s = TMatrix3::RotationY(angle);
    d.Transform(s);
  }
  TMatrix3 t;
  const float q = std::sqrt(d.y * d.y + d.z * d.z);
  if (q != 0.0f) {
    const float angle = std::acos(std::clamp(d.z / q, -1.0f, 1.0f));
    t = TMatrix3::RotationX(d.y > 0.0f ? -angle : angle);
  }
  m_orientation = t.Multiply(s).Transposed();
}

void TParticleEmitter::SetForce(int32_t mode, const TVector3& force, const TVector3& attractor, float strength) {
  m_forceMode = (mode >= 0 && mode <= 2) ? mode : 0;
  m_force = force;
  m_attractor = attractor;
  m_attractorStrength = strength;
}

// The clamp keeps the loop in CurveColour inside its arrays.
void TParticleEmitter::SetColourCurveCount(int32_t count) { m_colourCurveCount = std::clamp(count, 0, kColourCurves); }

void TParticleEmitter::SetCurveColour(int32_t j, uint32_t colour) {
  if (j >= 0 && j < kColourCurves) {
    m_curveColours[j] = colour;
  }
}

void TParticleEmitter::SetColourCurve(int32_t j, const float* values) {
  if (j >= 0 && j < kColourCurves) {
    CopyCurve(m_colourCurves[j], values);
  }
}

void TParticleEmitter::SetSizeCurve(const float* values) { CopyCurve(m_sizeCurve, values); }

void TParticleEmitter::SetFrameCurve(const float* values) { CopyCurve(m_frameCurve, values); }

void TParticleEmitter::SetFrameGrid(int32_t columns, int32_t rows) {
  m_columns = std::max(columns, 1);
  m_rows = std::max(rows, 1);
}

// The highest frame number a particle may show. A 4 by 4 grid gives 15; m_lastFrame 9 lowers that
// to 9, while 20 or -1 leaves it at 15. The product is taken in 64 bits, so large grids cannot
// overflow it.
int32_t TParticleEmitter::GetMaxFrame() const {
  const int64_t cells = std::min(int64_t(m_columns) * int64_t(m_rows), kMaxFrameCells);
  int32_t maxFrame = int32_t(cells - 1);
  if (m_lastFrame != -1 && m_lastFrame <= maxFrame) {
    maxFrame = m_lastFrame;
  }
  return std::max(maxFrame, 0);
}

uint32_t TParticleEmitter::CurveColour(uint32_t startColour, int32_t ageIndex) const {
  uint32_t colour = startColour;
  for (int32_t j = 0; j < m_colourCurveCount; ++j) {
    // Each curve blends with the result of the one before, so the order of the curves matters.
    colour = LerpColour(m_curveColours[j], colour, m_colourCurves[j][ageIndex]);
  }
  return colour;
}

void TParticleEmitter::SetFrameBlend(float* record, int32_t ageIndex, int32_t maxFrame) const {
  const float last = float(maxFrame);
  // With maxFrame 15 and a curve value of 0.5, f is 7.5: frame 7, next frame 8 and a blend of 127,
  // which the multiplication repeats in all four bytes. In a grid of 4 columns the cells are (3,
  // 1) and (0, 2).
  float f = m_frameCurve[ageIndex] * last;
  // Curves from data may hold anything; frames stay within 0..maxFrame.
  if (!(f > 0.0f)) {
    f = 0.0f;
  } else if (f > last) {
    f = last;
  }
  const int32_t frame = int32_t(f);
  const uint32_t blend = uint32_t(int32_t((f - float(frame)) * 255.0f));
  StoreBits(record + 5, blend * 0x01010101u);
  // At the last frame both cells are the same, so nothing past maxFrame is addressed.
  const int32_t next = maxFrame > frame ? frame + 1 : frame;
  record[6] = float(frame % m_columns);
  record[7] = float(frame / m_columns);
  record[8] = float(next % m_columns);
  record[9] = float(next / m_columns);
}

// Moves one particle by its current velocity, then works out the velocity for the next step and
// the looks for its new age. Returns false when its life is used up; Step then removes it.
bool TParticleEmitter::UpdateParticle(int32_t i, int32_t maxFrame) {
  float* p = m_particles.get() + size_t(i) * size_t(m_stride);
  TState& s = m_states[i];
  if (m_kind == 2) {
    // Has to come before the move, since it saves where the particle was.
    p[5] = p[0];
    p[6] = p[1];
    p[7] = p[2];
  }
  p[0] += s.velocityX;
  p[1] += s.velocityY;
  p[2] += s.velocityZ;

  // The new velocity is k parts of the old one and 1 - k parts of the force. With k 0.9, velocity
  // 10 and force 2 it is 9 + 0.2 = 9.2, and over many steps it settles at the force.
  const float k = m_damping;
  const float k1 = 1.0f - k;
  switch (m_forceMode) {
    case 1: {
      // At the attractor itself the force is divided by 0, as the effect
      // was designed; the result is an infinite or undefined float, never UB.
      const float dx = p[0] - m_attractor.x;
      const float dy = p[1] - m_attractor.y;
      const float dz = p[2] - m_attractor.z;
      const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
      s.velocityX = k * s.velocityX + k1 * (m_force.x / r);
      s.velocityY = k * s.velocityY + k1 * (m_force.y / r);
      s.velocityZ = k * s.velocityZ + k1 * (m_force.z / r);
      break;
    }
    case 2: {
      const float dx = p[0] - m_attractor.x;
      const float dy = p[1] - m_attractor.y;
      const float dz = p[2] - m_attractor.z;
      // The lower bound of 0.1 keeps the division finite at the attractor itself. The offsets are
      // not normalised, so beyond that bound the effect falls with 1 / r, not 1 / r squared.
      const float r = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 0.1f);
      const float pull = k1 * m_attractorStrength / (r * r);
      s.velocityX = k * s.velocityX + pull * dx;
      s.velocityY = k * s.velocityY + pull * dy;
      s.velocityZ = k * s.velocityZ + pull * dz;
      break;
    }
    default:
      s.velocityX = k * s.velocityX + k1 * m_force.x;
      s.velocityY = k * s.velocityY + k1 * m_force.y;
      s.velocityZ = k * s.velocityZ + k1 * m_force.z;
      break;
  }

  s.remainingLife -= 1;
  const int64_t total = std::max(s.totalLife, 1);
  // Maps age onto the 100 curve entries. For a life of 10 steps the first update gives 1 * 99 / 10
  // = 9 and the tenth 99; entry 0 is used at emission. The 64-bit type keeps the product from
  // overflowing for long lives.
  const int32_t ageIndex = int32_t(std::clamp<int64_t>((total - s.remainingLife) * 99 / total, 0, 99));
  StoreBits(p + 4, CurveColour(s.startColour, ageIndex));
  p[3] = m_sizeCurve[ageIndex] * s.startSize;
  if (m_kind == 3) {
    SetFrameBlend(p, ageIndex, maxFrame);
  }
  return s.remainingLife > 0;
}

// Fills the slot at m_count and then raises the count, so there must be room; Step limits its
// emission to that.
void TParticleEmitter::EmitParticle(uint32_t& random, int32_t maxFrame) {
  float* p = m_particles.get() + size_t(m_count) * size_t(m_stride);
  TState& s = m_states[m_count];

  // The order of the draws is fixed: it decides what a given seed shows.
  const float a = m_spreadA * (NextUnit(random) - 0.5f);
  // The spread is centred: a value of 1 gives angles from -0.5 up to 0.5 radians.
  const float b = m_spreadB * (NextUnit(random) - 0.5f);
  const float colourFactor = NextUnit(random);
  const float speed = m_speedMin + (m_speedMax - m_speedMin) * NextUnit(random);

  if (m_sourceType == 1) {
    p[0] = m_pointPosition.x * m_pixelScale;
    p[1] = -m_pointPosition.y * m_pixelScale;
    p[2] = m_pointPosition.z * m_pixelScale;
  } else if (m_sourceType == 2) {
    // Drawn in the order z, y, x. Swapping these lines would change the picture for a given seed.
    const float uz = NextUnit(random);
    const float uy = NextUnit(random);
    const float ux = NextUnit(random);
    p[0] = (m_boxMinimum.x + ux * m_boxExtent.x) * m_pixelScale;
    p[1] = -(m_boxMinimum.y + uy * m_boxExtent.y) * m_pixelScale;
    p[2] = (m_boxMinimum.z + uz * m_boxExtent.z) * m_pixelScale;
  } else {
    // Without a source particles start at the origin.
    p[0] = 0.0f;
    p[1] = 0.0f;
    p[2] = 0.0f;
  }

  // The sines and cosines form a vector of length 1, so its length is speed. With both angles 0 it
  // is (0, 0, speed), which the orientation turns into the source's direction.
  TVector3 velocity{-speed * std::cos(a) * std::sin(b), speed * std::sin(a), speed * std::cos(a) * std::cos(b)};
  velocity.Transform(m_orientation);
  s.velocityX = velocity.x;
  s.velocityY = velocity.y;
  s.velocityZ = velocity.z;

  s.startSize = m_sizeMin + (m_sizeMax - m_sizeMin) * NextUnit(random);
  p[3] = s.startSize * m_sizeCurve[0];
  s.startColour = LerpColour(m_colourMin, m_colourMax, colourFactor);
  StoreBits(p + 4, CurveColour(s.startColour, 0));

  if (m_kind == 1) {
    const int64_t frames = int64_t(maxFrame) + 1;
    // Scales a 16-bit draw to 0..maxFrame without a modulo. For 16 frames a draw of 40000 gives
    // 640000 >> 16 = 9, and 65535 gives 15.
    const int32_t frame = int32_t((frames * int64_t(NextRandom(random))) >> 16);
    p[5] = float(frame % m_columns);
    p[6] = float(frame / m_columns);
  } else if (m_kind == 2) {
    // No earlier position exists yet, so the start stands in for it; otherwise the slots would
    // hold values of a particle that used this record before.
    p[5] = p[0];
    p[6] = p[1];
    p[7] = p[2];
  } else if (m_kind == 3) {
    SetFrameBlend(p, 0, maxFrame);
  }

  const int64_t spread = int64_t(m_lifeMax) - int64_t(m_lifeMin);
  // For lives from 20 to 30 a draw of 32768 gives 20 + 5 = 25. The draw stays below 65536, so 30
  // itself is not reached.
  const int64_t life = int64_t(m_lifeMin) + ((int64_t(NextRandom(random)) * spread) >> 16);
  // A particle lives at least one step, so every particle ages and dies.
  s.totalLife = int32_t(std::clamp<int64_t>(life, 1, std::numeric_limits<int32_t>::max()));
  s.remainingLife = s.totalLife;
  ++m_count;
}

// Updates the living particles, emits new ones, then sorts. Emission comes second, so a new
// particle shows its start position and its first curve entries until the next step.
bool TParticleEmitter::Step() {
  if (!m_particles) {
    return true;
  }
  const int32_t maxFrame = GetMaxFrame();

  int32_t i = 0;
  while (i < m_count) {
    if (UpdateParticle(i, maxFrame)) {
      ++i;
      continue;
    }
    // The last particle takes the dead one's slot and is updated there in
    // this same pass.
    --m_count;
    // When the dead particle is the last one, lowering the count is enough, and source and target
    // of the copy would be the same memory.
    if (i != m_count) {
      std::memcpy(m_particles.get() + size_t(i) * size_t(m_stride),
                  m_particles.get() + size_t(m_count) * size_t(m_stride), size_t(m_stride) * sizeof(float));
      m_states[i] = m_states[m_count];
    }
  }

  // The carry saves the fraction that cannot be emitted. A rate of 0.4 gives 0.4, 0.8, then 1.2,
  // which emits one particle and carries 0.2.
  const float value = m_rate + m_carry;
  int32_t emit = 0;
  if (std::isfinite(value)) {
    const float whole = std::trunc(value);
    m_carry = value - whole;
    const int32_t room = m_maximum - m_count;
    if (whole > 0.0f) {
      // Compared as floats before the cast, because a huge rate would not fit an int32_t.
      // Particles beyond the room are dropped, not carried over.
      emit = whole >= float(room) ? room : int32_t(whole);
    }
  } else {
    // A rate of infinity or NaN from data: fill up (infinity) or emit nothing,
    // and carry nothing into the next step.
    m_carry = 0.0f;
    emit = value > 0.0f ? m_maximum - m_count : 0;
  }
  if (emit > 0) {
    uint32_t random = g_randomState;
    for (int32_t n = 0; n < emit; ++n) {
      EmitParticle(random, maxFrame);
    }
    g_randomState = random;
  }

  if (m_blendMode == 0) {
    m_sorter.Prepare(m_maximum, m_count, m_stride);
    // The offset of 2 points at the z slot of the first record, so depth is the sort key.
    m_sorter.Sort(m_particles.get() + 2, m_count);
  }
  return true;
}

const int32_t* TParticleEmitter::GetSortedIndices() {
  if (!m_particles) {
    return nullptr;
  }
  // Sorts only when Prepare returns true. Blend modes other than 0 are not sorted in Step, so for
  // them this is where the order is made.
  if (m_sorter.Prepare(m_maximum, m_count, m_stride)) {
    m_sorter.Sort(m_particles.get() + 2, m_count);
  }
  return m_sorter.GetOrder();
}
