// One particle effect source (TParticleEmitter) and the random state all emitters share.
#pragma once

#include "graphics/radix_sorter.h"
#include "graphics/vector3.h"

#include <cstdint>
#include <memory>

// One particle effect source: emits particles at a fractional rate from a
// point or a box, moves, ages, colours and sizes them in fixed steps of 25 ms
// and keeps their draw order sorted by depth. Owned by its particle system.
// The arrays get their fixed size in Init and a step never allocates; the live
// particles are always the first `count` records (a dead one is replaced by
// the last). The parameters usually come from a downloaded game, so every
// value gives a defined result.
class TParticleEmitter {
 public:
  static constexpr int32_t kCurveLength = 100;
  static constexpr int32_t kColourCurves = 4;
  static constexpr int32_t kStateLength = 7;

  // Per-particle simulation state, beside the particle record of the same
  // index.
  struct TState {
    float velocityX;
    float velocityY;
    float velocityZ;
    int32_t remainingLife;  // steps
    int32_t totalLife;      // steps
    uint32_t startColour;   // 0xRRGGBB
    float startSize;
  };
  static_assert(sizeof(TState) == kStateLength * sizeof(float));

  TParticleEmitter();
  virtual ~TParticleEmitter();
  TParticleEmitter(const TParticleEmitter&) = delete;
  TParticleEmitter& operator=(const TParticleEmitter&) = delete;

  // Discards all particles and gives the emitter arrays for `maximum`
  // particles of `kind` 0 to 3 (another kind is taken as 0, a maximum below 0
  // as 0); seeds the shared random state from the millisecond clock. Arrays
  // that cannot be had are logged and leave a maximum of 0.
  void Init(int32_t maximum, int32_t kind);
  // Positions are in pixels; spread angles in radians.
  void SetPointSource(const TVector3& position, const TVector3& direction, float spreadA, float spreadB);
  // The extent is corner2 - corner1 per axis, so it may be negative.
  void SetBoxSource(const TVector3& corner1, const TVector3& corner2, const TVector3& direction, float spreadA,
                    float spreadB);
  // Moves and ages every particle, emits new ones and, in blend mode 0, sorts
  // the draw order by z.
  bool Step();
  // Record offsets (in floats) in ascending z; re-sorted first when capacity,
  // stride or count changed since the last sort. Null without particles
  // arrays.
  const int32_t* GetSortedIndices();

  // --- Parameters ---

  void SetRate(float particlesPerStep) { m_rate = particlesPerStep; }
  void SetSpeed(float minimum, float maximum) {
    m_speedMin = minimum;
    m_speedMax = maximum;
  }
  void SetDamping(float damping) { m_damping = damping; }
  // Mode 0 constant force, 1 force divided by the distance to the attractor,
  // 2 attraction toward the attractor with the strength; another mode acts as 0.
  void SetForce(int32_t mode, const TVector3& force, const TVector3& attractor, float strength);
  void SetStartSize(float minimum, float maximum) {
    m_sizeMin = minimum;
    m_sizeMax = maximum;
  }
  // Steps; a particle lives at least one step.
  void SetLife(int32_t minimum, int32_t maximum) {
    m_lifeMin = minimum;
    m_lifeMax = maximum;
  }
  // Colours 0xRRGGBB.
  void SetStartColour(uint32_t minimum, uint32_t maximum) {
    m_colourMin = minimum;
    m_colourMax = maximum;
  }
  // Clamped to 0..4.
  void SetColourCurveCount(int32_t count);
  // j is 0 to 3; `values` holds kCurveLength floats. Others are ignored.
  void SetCurveColour(int32_t j, uint32_t colour);
  void SetColourCurve(int32_t j, const float* values);
  void SetSizeCurve(const float* values);
  void SetFrameCurve(const float* values);
  // Columns and rows of 0 or below count as 1.
  void SetFrameGrid(int32_t columns, int32_t rows);
  // -1: all frames.
  void SetLastFrame(int32_t lastFrame) { m_lastFrame = lastFrame; }
  // 0 alpha blending (the only mode that sorts), 1 additive, 2 one minus
  // destination colour.
  void SetBlendMode(int32_t mode) { m_blendMode = mode; }
  // World units per pixel of the source positions.
  void SetPixelScale(float scale) { m_pixelScale = scale; }
  // Width-to-height ratio of one frame; the renderer stores it.
  void SetFrameAspect(float aspect) { m_frameAspect = aspect; }

  // --- What the renderer reads ---

  // The records of the live particles: x, y, z, size, colour (bits of an int
  // 0xRRGGBB), then by kind: 1 frame column and row; 2 the previous x, y, z;
  // 3 the frame blend byte repeated four times (bits of an int), column and
  // row of the current frame, column and row of the next frame.
  const float* GetParticles() const { return m_particles.get(); }
  const TState* GetStates() const { return m_states.get(); }
  int32_t GetCount() const { return m_count; }
  int32_t GetMaximum() const { return m_maximum; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetStride() const { return m_stride; }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetRows() const { return m_rows; }
  int32_t GetBlendMode() const { return m_blendMode; }
  float GetPixelScale() const { return m_pixelScale; }
  float GetFrameAspect() const { return m_frameAspect; }
  float GetCarry() const { return m_carry; }
  int32_t GetSourceType() const { return m_sourceType; }
  const TMatrix3& GetOrientation() const { return m_orientation; }
  const TVector3& GetDirection() const { return m_direction; }
  const TVector3& GetBoxMinimum() const { return m_boxMinimum; }
  const TVector3& GetBoxMaximum() const { return m_boxMaximum; }
  int32_t GetForceMode() const { return m_forceMode; }
  const TVector3& GetForce() const { return m_force; }
  int32_t GetColourCurveCount() const { return m_colourCurveCount; }
  // kCurveLength values each; j is 0 to 3.
  const float* GetColourCurve(int32_t j) const { return m_colourCurves[j]; }
  const float* GetSizeCurve() const { return m_sizeCurve; }
  const float* GetFrameCurve() const { return m_frameCurve; }
  // The draw order as the last sort left it, without sorting.
  const TRadixSorter& GetSorter() const { return m_sorter; }

  // The record length in floats of a kind (0 to 3).
  static int32_t GetRecordLength(int32_t kind);

 private:
  // Moves, ages and colours particle i; false when it died.
  bool UpdateParticle(int32_t i, int32_t maxFrame);
  void EmitParticle(uint32_t& random, int32_t maxFrame);
  // Colour of the first n curves at an age index, from a start colour.
  uint32_t CurveColour(uint32_t startColour, int32_t ageIndex) const;
  // Frame blend and the current and next frame cells of kind 3 at an age index.
  void SetFrameBlend(float* record, int32_t ageIndex, int32_t maxFrame) const;
  int32_t GetMaxFrame() const;
  void BuildOrientation(const TVector3& direction);

  // Emission
  float m_rate = 10.0f;
  float m_carry = 0.0f;
  int32_t m_maximum = 0;
  int32_t m_count = 0;
  int32_t m_kind = 0;
  int32_t m_stride = 5;
  std::unique_ptr<float[]> m_particles;
  std::unique_ptr<TState[]> m_states;

  // Source
  int32_t m_sourceType = 0;
  TVector3 m_pointPosition{99999.9f, 0.0f, 0.0f};
  TVector3 m_boxMinimum;
  TVector3 m_boxMaximum;
  TVector3 m_boxExtent;
  TVector3 m_direction{0.0f, 1.0f, 0.0f};
  float m_spreadA = 0.0f;
  float m_spreadB = 0.0f;
  TMatrix3 m_orientation;

  // Motion
  float m_speedMin = 1.0f;
  float m_speedMax = 1.0f;
  float m_damping = 0.999f;
  int32_t m_forceMode = 0;
  TVector3 m_force{0.0f, -1.0f, 0.0f};
  TVector3 m_attractor;
  float m_attractorStrength = 0.0f;

  // Size
  float m_sizeMin = 0.03f;
  float m_sizeMax = 0.3f;
  float m_sizeCurve[kCurveLength];

  // Life
  int32_t m_lifeMin = 0;
  int32_t m_lifeMax = 0;

  // Colour
  uint32_t m_colourMin = 0xFFFFFF;
  uint32_t m_colourMax = 0xFFFFFF;
  int32_t m_colourCurveCount = 1;
  uint32_t m_curveColours[kColourCurves] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  float m_colourCurves[kColourCurves][kCurveLength] = {};

  // Frames
  int32_t m_columns = 1;
  int32_t m_rows = 1;
  int32_t m_lastFrame = -1;
  float m_frameCurve[kCurveLength] = {};
  float m_frameAspect = 1.0f;

  int32_t m_blendMode = 0;
  // The default camera's world units per pixel for a game 768 pixels high,
  // until the owner sets the scale of its own camera and height.
  float m_pixelScale = 4.0f / 768.0f;

  TRadixSorter m_sorter;
};

// The random state shared by all emitters; tests fix it to make emission
// repeatable.
void SetParticleRandomStateForTesting(uint32_t state);
uint32_t GetParticleRandomState();
