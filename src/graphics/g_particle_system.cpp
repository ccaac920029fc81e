// Building particle emitters from the game's Particles records, every value bounded.
#include "graphics/g_particle_system.h"

#include "data/narravelle_object.h"
#include "data/value.h"
#include "schema/field_ids.h"

#include <algorithm>

#include <wx/log.h>

namespace {

// Angles in the data are whole degrees.
float Radians(int32_t degrees) { return float(degrees) * 3.1415927f / 180.0f; }

// A curve of exactly kCurveLength values is taken as it is; any other length
// gives `fallback` everywhere.
const float* ReadCurve(const TNarravelleObject& record, int32_t fieldId, TFloatList& values, float fallback) {
  // The count GetFloatList returns decides: on any mismatch the whole list is overwritten, so the
  // result has exactly kCurveLength values either way.
  if (record.GetFloatList(fieldId, values) != TParticleEmitter::kCurveLength) {
    values.assign(TParticleEmitter::kCurveLength, fallback);
  }
  // Points into the caller's list, so it holds only until that list is refilled by the next call.
  return values.data();
}

}  // namespace

TGParticleEmitter::~TGParticleEmitter() = default;

bool TGParticleEmitter::LoadFromData(const TNarravelleObject& record) {
  // Cleared before the empty check, so a load that returns false reports no work instead of the
  // previous load's.
  m_prewarmWork = 0;
  if (record.IsEmpty()) {
    return false;
  }
  const int32_t blendMode = record.GetInt(kParticleFieldBlendMode);
  // Mode 0 is the only one that sorts; an unknown mode draws as it.
  SetBlendMode(blendMode >= 0 && blendMode <= 2 ? blendMode : 0);
  SetFrameGrid(record.GetInt(kParticleFieldFrameColumns), record.GetInt(kParticleFieldFrameRows));

  // Starts as a unit vector along +y. The tilt about x must come before the turn about z, as the
  // two do not commute: after a tilt of 90 degrees the vector lies on the z axis and the turn no
  // longer changes it.
  TVector3 direction{0.0f, 1.0f, 0.0f};
  direction.RotateX(Radians(record.GetInt(kParticleFieldDirectionTilt)));
  direction.RotateZ(Radians(record.GetInt(kParticleFieldDirectionTurn)));
  const float x = float(record.GetInt(kParticleFieldSourceX));
  const float y = float(record.GetInt(kParticleFieldSourceY));
  const float spreadA = Radians(record.GetInt(kParticleFieldSpreadA));
  const float spreadB = Radians(record.GetInt(kParticleFieldSpreadB));
  // Types other than 1 and 2 set no source here, so the emitter keeps the one it has.
  switch (record.GetInt(kParticleFieldSourceType)) {
    case 1:
      SetPointSource({x, y, 0.0f}, direction, spreadA, spreadB);
      break;
    case 2: {
      // The fields hold full extents and the box is centred on the source: a width of 100 at x =
      // 300 spans 250 to 350. In depth it is centred on 0.
      const float w = record.GetFloat(kParticleFieldBoxWidth) / 2.0f;
      const float h = record.GetFloat(kParticleFieldBoxHeight) / 2.0f;
      const float d = record.GetFloat(kParticleFieldBoxDepth) / 2.0f;
      SetBoxSource({x - w, y - h, -d}, {x + w, y + h, d}, direction, spreadA, spreadB);
      break;
    }
    default:
      break;
  }

  int32_t maximum = record.GetInt(kParticleFieldMaxParticles);
  // A negative limit counts as 0, which cuts any positive maximum to 0.
  const int32_t limit = std::max(m_particleLimit, 0);
  if (maximum > limit) {
    wxLogWarning("Particles '%s' (id: %d) ask for %d particles; %d are used.", record.GetName(),
                 record.GetId().objectId, maximum, limit);
    maximum = limit;
  }
  Init(maximum, record.GetInt(kParticleFieldKind));

  SetRate(record.GetFloat(kParticleFieldRate));
  SetStartSize(record.GetFloat(kParticleFieldStartSizeMin), record.GetFloat(kParticleFieldStartSizeMax));
  SetSpeed(record.GetFloat(kParticleFieldSpeedMin), record.GetFloat(kParticleFieldSpeedMax));
  SetLife(record.GetInt(kParticleFieldLifeMin), record.GetInt(kParticleFieldLifeMax));
  SetStartColour(uint32_t(record.GetInt(kParticleFieldStartColourMin)),
                 uint32_t(record.GetInt(kParticleFieldStartColourMax)));
  SetColourCurveCount(record.GetInt(kParticleFieldColourCurveCount));
  static constexpr int32_t kCurveColourFields[kColourCurves] = {kParticleFieldCurveColour1, kParticleFieldCurveColour2,
                                                                kParticleFieldCurveColour3, kParticleFieldCurveColour4};
  static constexpr int32_t kColourCurveFields[kColourCurves] = {kParticleFieldColourCurve1, kParticleFieldColourCurve2,
                                                                kParticleFieldColourCurve3, kParticleFieldColourCurve4};
  // One buffer serves every curve below, so each ReadCurve call overwrites the values of the one
  // before.
  TFloatList values;
  // All slots are filled, whatever curve count the record gives. A colour curve of the wrong
  // length becomes 0 throughout, while the size and frame curves further down become 1.
  for (int32_t j = 0; j < kColourCurves; ++j) {
    SetCurveColour(j, uint32_t(record.GetInt(kCurveColourFields[j])));
    SetColourCurve(j, ReadCurve(record, kColourCurveFields[j], values, 0.0f));
  }

  const float strength = record.GetFloat(kParticleFieldForceStrength);
  // Starts along -y, opposite to the emission direction: with both angles 0 the force is (0,
  // -strength, 0), and a negative strength reverses it.
  TVector3 force{0.0f, -1.0f, 0.0f};
  force.RotateX(Radians(record.GetInt(kParticleFieldForceTilt)));
  force.RotateZ(Radians(record.GetInt(kParticleFieldForceTurn)));
  force.Scale(strength);
  const TVector3 attractor{record.GetFloat(kParticleFieldAttractorX), record.GetFloat(kParticleFieldAttractorY),
                           record.GetFloat(kParticleFieldAttractorZ)};
  SetForce(record.GetInt(kParticleFieldForceMode), force, attractor, strength);
  SetDamping(record.GetFloat(kParticleFieldDamping));
  SetSizeCurve(ReadCurve(record, kParticleFieldSizeCurve, values, 1.0f));
  SetFrameCurve(ReadCurve(record, kParticleFieldFrameCurve, values, 1.0f));
  SetLastFrame(record.GetInt(kParticleFieldLastFrame));

  // This step runs even without a pre-warm and is not counted in m_prewarmWork.
  Step();

  // The pre-warm is bounded twice: by its time, and by the particle steps it
  // may cost, so that no effect stalls the scene change.
  int32_t seconds = record.GetParent().GetInt(kParticleContainerFieldPrewarmTime);
  if (seconds > kMaxPrewarmSeconds) {
    wxLogWarning("Particles '%s' (id: %d) ask for a pre-warm of %d s; %d s are used.", record.GetName(),
                 record.GetId().objectId, seconds, kMaxPrewarmSeconds);
    seconds = kMaxPrewarmSeconds;
  }
  // Negative times give no steps. The longest time, 600 s at 40 steps per second, gives 24000.
  int64_t steps = std::max(seconds, 0) * int64_t(kStepsPerSecond);
  // At least 1, so that a maximum of 0 cannot cause a division by zero below.
  const int64_t costPerStep = std::max(GetMaximum(), 1);
  // Rounds down to whole steps, keeping the work within the limit: 1000000 particle steps at 30000
  // particles allow 33 steps, which cost 990000.
  const int64_t allowedSteps = std::max<int64_t>(m_prewarmWorkLimit, 0) / costPerStep;
  if (steps > allowedSteps) {
    wxLogWarning("Particles '%s' (id: %d): the pre-warm of %d particles is cut to %d steps.", record.GetName(),
                 record.GetId().objectId, GetMaximum(), int32_t(allowedSteps));
    steps = allowedSteps;
  }
  for (int64_t i = 0; i < steps; ++i) {
    Step();
  }
  // Charges the full maximum for each step, however many particles were alive.
  m_prewarmWork = steps * costPerStep;
  return true;
}

TGParticleSystem::~TGParticleSystem() = default;
