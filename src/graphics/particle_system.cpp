// A particle system's steps, pixel scale and emitters with their pictures.
#include "graphics/particle_system.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "graphics/g_particle_system.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"

#include <algorithm>
#include <utility>

// Builds and steps the emitters of one effect, keeping a picture at the same index for each.
// LoadFromData takes the camera from the container, turns it into a pixel scale and creates one
// emitter per linked record, handing each what the earlier ones left of two shared budgets. Update
// and SetPixelScale then run over that list in order.
TParticleSystem::TParticleSystem() = default;

// Defined here because deleting the pictures needs the complete TPictureIO, which the header only
// forward-declares.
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

void TParticleSystem::AddEmitter(std::unique_ptr<TParticleEmitter> emitter) {
  AddEmitter(std::move(emitter), std::unique_ptr<TPictureIO>());
}

void TParticleSystem::AddEmitter(std::unique_ptr<TParticleEmitter> emitter, std::unique_ptr<TPictureIO>&& picture) {
  // Leaving before either push keeps both lists equally long; the caller's picture is then not
  // moved from.
  if (!emitter) {
    return;
  }
  m_emitters.push_back(std::move(emitter));
  m_pictures.push_back(std::move(picture));
}

float TParticleSystem::ComputePixelScale(float cameraZ, float viewTangent, int32_t gameHeight) {
  // A negative camera z gives a positive scale: z -3 and tangent 2/3 at 768 pixels give 4 / 768,
  // about 0.0052.
  return -2.0f * cameraZ * viewTangent / float(gameHeight > 0 ? gameHeight : kDefaultGameHeight);
}

bool TParticleSystem::LoadFromData(const TNarravelleObject& container) {
  Clear();
  if (container.IsEmpty()) {
    return false;
  }
  m_cameraZ = container.GetFloat(kParticleContainerFieldCameraZ);
  m_viewTangent = container.GetFloat(kParticleContainerFieldViewTangent);
  int32_t gameHeight = kDefaultGameHeight;
  if (const TNarravelle* owner = container.GetOwner()) {
    const int32_t height = owner->GetGameObject().GetPoint(kGameFieldResolution).y;
    if (height >= 1) {
      gameHeight = height;
    }
  }
  // The first step and the pre-warm already emit, so the scale the owner
  // sets afterwards is needed before them.
  const float scale = ComputePixelScale(m_cameraZ, m_viewTangent, gameHeight);

  TObjectList records;
  container.GetSortedLinkedObjects(kParticleContainerFieldParticles, records);
  int64_t particlesLeft = kMaxParticles;
  int64_t prewarmWorkLeft = kMaxPrewarmWork;
  for (const auto& record : records) {
    auto emitter = std::make_unique<TGParticleEmitter>();
    emitter->SetPixelScale(scale);
    emitter->SetLimits(int32_t(std::min<int64_t>(particlesLeft, TGParticleEmitter::kMaxParticles)), prewarmWorkLeft);
    emitter->LoadFromData(*record);
    // Read after loading, so a first emitter with a maximum of 300000 leaves 700000 for the later
    // ones.
    particlesLeft -= emitter->GetMaximum();
    prewarmWorkLeft -= emitter->GetPrewarmWork();
    auto picture = std::make_unique<TPictureIO>();
    // The result is ignored: the picture is added either way, so the indices stay matched.
    picture->LoadWithoutBorder(record->GetPath(kParticleFieldPicture));
    AddEmitter(std::move(emitter), std::move(picture));
  }
  return true;
}
