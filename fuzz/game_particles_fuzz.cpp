// libFuzzer target: a ParticleContainers record and one Particles record
// filled from the input, as a downloaded game may carry them (every field,
// curves of any length), loaded into a particle system and stepped headless.
// The maximum and the pre-warm are capped by the harness to keep inputs
// quick; the loader's own bounds are tested elsewhere. The sanitizers catch
// undefined conversions and bad memory use.
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "data/value.h"
#include "graphics/g_particle_system.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>
#include <wx/log.h>

namespace {

// What the loader does with a record does not depend on how many particles
// it asks for beyond a few dozen; every particle costs each of the hundred
// steps (pre-warm and run), so a larger maximum only slows the target. Many
// particles are stepped by particle_emitter_fuzz.
constexpr int32_t kMaxParticles = 100;
constexpr int32_t kMaxPrewarmSeconds = 2;
constexpr int kSteps = 20;

constexpr int32_t kIntFields[] = {
    kParticleFieldBlendMode,      kParticleFieldFrameColumns,
    kParticleFieldFrameRows,      kParticleFieldKind,
    kParticleFieldSourceX,        kParticleFieldSourceY,
    kParticleFieldDirectionTilt,  kParticleFieldDirectionTurn,
    kParticleFieldSourceType,     kParticleFieldSpreadA,
    kParticleFieldSpreadB,        kParticleFieldLifeMin,
    kParticleFieldLifeMax,        kParticleFieldStartColourMin,
    kParticleFieldStartColourMax, kParticleFieldColourCurveCount,
    kParticleFieldCurveColour1,   kParticleFieldCurveColour2,
    kParticleFieldCurveColour3,   kParticleFieldCurveColour4,
    kParticleFieldForceMode,      kParticleFieldForceTilt,
    kParticleFieldForceTurn,      kParticleFieldLastFrame,
};
constexpr int32_t kFloatFields[] = {
    kParticleFieldBoxWidth,      kParticleFieldBoxHeight,    kParticleFieldBoxDepth,   kParticleFieldRate,
    kParticleFieldStartSizeMin,  kParticleFieldStartSizeMax, kParticleFieldSpeedMin,   kParticleFieldSpeedMax,
    kParticleFieldForceStrength, kParticleFieldAttractorX,   kParticleFieldAttractorY, kParticleFieldAttractorZ,
    kParticleFieldDamping,
};
constexpr int32_t kCurveFields[] = {
    kParticleFieldColourCurve1, kParticleFieldColourCurve2, kParticleFieldColourCurve3,
    kParticleFieldColourCurve4, kParticleFieldSizeCurve,    kParticleFieldFrameCurve,
};

// An emitter takes its random start from the stopwatch clock; on a fixed
// clock every input steps its particles the same way each time it runs, so
// that a finding reproduces when its input runs alone.
int64_t FixedClock() { return 0; }

struct TRecords {
  TRecords() {
    wxLog::EnableLogging(false);
    TStopwatch::SetClockForTesting(&FixedClock);
    container = game.CreateObject(kTableParticleContainers, game.GetGameObject(), kGameFieldParticleContainers);
    particles = game.CreateObject(kTableParticles, container, kParticleContainerFieldParticles);
  }
  TNarravelleGame game;
  TNarravelleObject container;
  TNarravelleObject particles;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static TRecords* records = new TRecords();
  FuzzedDataProvider data(bytes, size);
  TNarravelleObject& p = records->particles;
  const int32_t width = data.ConsumeIntegral<int32_t>();
  records->game.GetGameObject().SetPoint(kGameFieldResolution, TPoint(width, data.ConsumeIntegral<int32_t>()),
                                         kSetModeQuiet);
  records->container.SetFloat(kParticleContainerFieldCameraZ, data.ConsumeFloatingPoint<float>(), kSetModeQuiet);
  records->container.SetFloat(kParticleContainerFieldViewTangent, data.ConsumeFloatingPoint<float>(), kSetModeQuiet);
  records->container.SetInt(kParticleContainerFieldPrewarmTime,
                            data.ConsumeIntegralInRange<int32_t>(-1, kMaxPrewarmSeconds), kSetModeQuiet);
  p.SetInt(kParticleFieldMaxParticles, std::min(data.ConsumeIntegral<int32_t>(), kMaxParticles), kSetModeQuiet);
  for (const int32_t field : kIntFields) {
    p.SetInt(field, data.ConsumeIntegral<int32_t>(), kSetModeQuiet);
  }
  for (const int32_t field : kFloatFields) {
    p.SetFloat(field, data.ConsumeFloatingPoint<float>(), kSetModeQuiet);
  }
  for (const int32_t field : kCurveFields) {
    // Mostly the right length, sometimes another; a few values repeated.
    const size_t length =
        data.ConsumeBool() ? size_t(TParticleEmitter::kCurveLength) : data.ConsumeIntegralInRange<size_t>(0, 120);
    const float first = data.ConsumeFloatingPoint<float>();
    const float second = data.ConsumeFloatingPoint<float>();
    TFloatList curve(length);
    for (size_t i = 0; i < length; ++i) {
      curve[i] = i % 3 == 0 ? second : first;
    }
    p.SetFloatList(field, curve, kSetModeQuiet);
  }

  TGParticleSystem system;
  if (!system.LoadFromData(records->container) || system.GetEmitterCount() != 1) {
    std::abort();
  }
  const TParticleEmitter& emitter = *system.GetEmitter(0);
  for (int step = 0; step < kSteps; ++step) {
    system.Update();
    if (emitter.GetCount() < 0 || emitter.GetCount() > std::max(emitter.GetMaximum(), 0) ||
        emitter.GetMaximum() > kMaxParticles) {
      std::abort();
    }
  }
  return 0;
}
