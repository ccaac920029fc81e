#include "graphics/particle_system.h"

#include <utility>

TParticleSystem::~TParticleSystem() { Clear(); }

bool TParticleSystem::Update() {
  for (const std::unique_ptr<TParticleEmitter>& emitter : m_emitters) {
    emitter->Step();
  }
  return true;
}

void TParticleSystem::SetPixelScale(float scale) {
  for (const std::unique_ptr<TParticleEmitter>& emitter : m_emitters) {
    emitter->SetPixelScale(scale);
  }
}

void TParticleSystem::Clear() {
  m_emitters.clear();
  m_pictures.clear();
}

void TParticleSystem::AddEmitter(std::unique_ptr<TParticleEmitter> emitter, TParticlePicturePtr picture) {
  if (!emitter) {
    return;
  }
  m_emitters.push_back(std::move(emitter));
  m_pictures.push_back(std::move(picture));
}
