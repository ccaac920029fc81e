// The particle emitters and systems built from the game's particle records.
#pragma once

#include "graphics/particle_emitter.h"
#include "graphics/particle_system.h"

#include <cstdint>

class TNarravelleObject;

// An emitter built from a Particles record of the game. The record comes
// from a downloaded game, so every value loads into a bounded effect: the
// maximum and the pre-warm are limited (with a warning naming the record),
// settings outside their ranges take defined values. Owned by its system.
class TGParticleEmitter : public TParticleEmitter {
 public:
  static constexpr int32_t kMaxParticles = 100000;
  static constexpr int32_t kMaxPrewarmSeconds = 600;
  // Pre-warm steps per second of pre-warm time.
  static constexpr int32_t kStepsPerSecond = 1000 / 25;

  TGParticleEmitter() = default;
  ~TGParticleEmitter() override;

  // What the next LoadFromData may take: particles, and pre-warm work in
  // particle steps (steps times the maximum). The system hands on what its
  // earlier emitters left.
  void SetLimits(int32_t maxParticles, int64_t prewarmWork) {
    m_particleLimit = maxParticles;
    m_prewarmWorkLimit = prewarmWork;
  }
  // Sets every parameter from the record, steps once and then pre-warms for
  // the pre-warm time of the record's container, so that the effect starts in
  // its running state. Positions are multiplied by the pixel scale set
  // before. An empty record gives false and leaves the emitter as it was.
  bool LoadFromData(const TNarravelleObject& record);
  // The pre-warm work the last load did.
  int64_t GetPrewarmWork() const { return m_prewarmWork; }

 private:
  int32_t m_particleLimit = kMaxParticles;
  int64_t m_prewarmWorkLimit = TParticleSystem::kMaxPrewarmWork;
  int64_t m_prewarmWork = 0;
};

// The particle effect of a scene or a scene object, built from a
// ParticleContainers record with LoadFromData. Owned by the scene or object.
class TGParticleSystem : public TParticleSystem {
 public:
  TGParticleSystem() = default;
  ~TGParticleSystem() override;
};
