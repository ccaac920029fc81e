#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/particle_emitter.h"

class TPictureIO;

// Pictures are owned through a deleter handed in with them, so that this
// header needs only the picture class's name.
using TParticlePicturePtr = std::unique_ptr<TPictureIO, void (*)(TPictureIO*)>;

// One particle effect of a scene or a scene object: its emitters and, at the
// same index, the picture drawn for each particle of that emitter. Owns both.
// The owner steps it once per 25 ms, sets its centre before each draw and
// hands it to the renderer. Main thread only.
class TParticleSystem {
 public:
  TParticleSystem() = default;
  virtual ~TParticleSystem();
  TParticleSystem(const TParticleSystem&) = delete;
  TParticleSystem& operator=(const TParticleSystem&) = delete;

  // One step of every emitter, in list order.
  bool Update();
  // World units per pixel, for every emitter.
  void SetPixelScale(float scale);
  // Deletes every emitter and picture.
  void Clear();
  // Appends an emitter with its picture (which may be null).
  void AddEmitter(std::unique_ptr<TParticleEmitter> emitter,
                  TParticlePicturePtr picture = TParticlePicturePtr(nullptr, nullptr));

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
  void SetCameraZ(float z) { m_cameraZ = z; }
  float GetCameraZ() const { return m_cameraZ; }
  void SetViewTangent(float t) { m_viewTangent = t; }
  float GetViewTangent() const { return m_viewTangent; }

 private:
  std::vector<std::unique_ptr<TParticleEmitter>> m_emitters;
  std::vector<TParticlePicturePtr> m_pictures;
  float m_centreX = 0.0f;
  float m_centreY = 0.0f;
  float m_cameraZ = -3.0f;
  float m_viewTangent = 2.0f / 3.0f;
};
