// One particle effect of a scene or a scene object (TParticleSystem): its emitters and their pictures.
#pragma once

#include "graphics/particle_emitter.h"

#include <cstdint>
#include <memory>
#include <vector>

class TNarravelleObject;
class TPictureIO;

// One particle effect of a scene or a scene object: its emitters and, at the
// same index, the picture drawn for each particle of that emitter. Owns both.
// The owner steps it once per 25 ms, sets its centre before each draw and
// hands it to the renderer. Main thread only.
class TParticleSystem {
 public:
  // A game without a resolution is taken as this many pixels high.
  static constexpr int32_t kDefaultGameHeight = 768;
  // What one effect built from game data may hold: particles over all its
  // emitters, and particle steps of pre-warming (steps times each emitter's
  // maximum) over all its emitters.
  static constexpr int32_t kMaxParticles = 1000000;
  static constexpr int64_t kMaxPrewarmWork = 200000000;

  TParticleSystem();
  virtual ~TParticleSystem();
  TParticleSystem(const TParticleSystem&) = delete;
  TParticleSystem& operator=(const TParticleSystem&) = delete;

  // One step of every emitter, in list order.
  bool Update();
  // World units per pixel, for every emitter.
  void SetPixelScale(float scale);
  // Deletes every emitter and picture.
  void Clear();
  // Appends an emitter without a picture, or with one (which may be null).
  void AddEmitter(std::unique_ptr<TParticleEmitter> emitter);
  void AddEmitter(std::unique_ptr<TParticleEmitter> emitter, std::unique_ptr<TPictureIO>&& picture);
  // Rebuilds the system from a ParticleContainers record: its camera, then
  // one emitter per Particles record by sort index, each with its picture
  // (also when the record cannot be loaded). The emitters get the pixel scale
  // of the container's camera and the game's height before their first step.
  // An empty handle leaves the system empty and gives false.
  bool LoadFromData(const TNarravelleObject& container);
  // World units per pixel of a camera for a game `gameHeight` pixels high.
  static float ComputePixelScale(float cameraZ, float viewTangent, int32_t gameHeight);

  size_t GetEmitterCount() const { return m_emitters.size(); }
  TParticleEmitter* GetEmitter(size_t i) const { return i < m_emitters.size() ? m_emitters[i].get() : nullptr; }
  TPictureIO* GetPicture(size_t i) const { return i < m_pictures.size() ? m_pictures[i].get() : nullptr; }

  // Pixels; the renderer translates by them.
  void SetCentre(float x, float y) {
    m_centreX = x;
    m_centreY = y;
  }
  float GetCentreX() const { return m_centreX; }
  float GetCentreY() const { return m_centreY; }
  float GetCameraZ() const { return m_cameraZ; }
  float GetViewTangent() const { return m_viewTangent; }

 private:
  std::vector<std::unique_ptr<TParticleEmitter>> m_emitters;
  std::vector<std::unique_ptr<TPictureIO>> m_pictures;
  float m_centreX = 0.0f;
  float m_centreY = 0.0f;
  float m_cameraZ = -3.0f;
  float m_viewTangent = 2.0f / 3.0f;
};
