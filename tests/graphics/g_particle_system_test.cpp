/*
 * Checks how the particle records of a game become running emitters. Apart from the last test,
 * which uses a bare TGParticleEmitter, the tests change fields of a TParticleGame, load its
 * container into a TGParticleSystem and read the emitters back. A successful load has already run
 * the first simulation step, so counts, positions and colours can be read without a call to
 * Update. What shapes that step, and a log capture too, therefore has to be in place before
 * LoadFromData.
 */
#include "graphics/g_particle_system.h"

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// A game 600 pixels high with one container holding no emitters yet; the
// default camera gives 4 / 600 world units per pixel.
struct TParticleGame {
  TParticleGame() {
    game.GetGameObject().SetPoint(kGameFieldResolution, TPoint(800, 600), kSetModeQuiet);
    container = AddRecord(game, kTableParticleContainers, game.GetGameObject(), kGameFieldParticleContainers, "Effect");
  }

  // An emitter record whose particles stand still and live long, one born
  // per step from a point source at (300, 200).
  TNarravelleObject AddParticles(const wxString& name) {
    TNarravelleObject record = AddRecord(game, kTableParticles, container, kParticleContainerFieldParticles, name);
    record.SetInt(kParticleFieldSourceType, 1, kSetModeQuiet);
    record.SetInt(kParticleFieldSourceX, 300, kSetModeQuiet);
    record.SetInt(kParticleFieldSourceY, 200, kSetModeQuiet);
    record.SetFloat(kParticleFieldSpeedMin, 0.0f, kSetModeQuiet);
    record.SetFloat(kParticleFieldSpeedMax, 0.0f, kSetModeQuiet);
    record.SetInt(kParticleFieldLifeMin, 10000, kSetModeQuiet);
    record.SetInt(kParticleFieldLifeMax, 10000, kSetModeQuiet);
    record.SetFloat(kParticleFieldRate, 1.0f, kSetModeQuiet);
    record.SetInt(kParticleFieldMaxParticles, 500, kSetModeQuiet);
    return record;
  }

  // Has to stay above container: members are built in this order and destroyed in reverse, so the
  // game outlives the handle to a record inside it.
  TNarravelleGame game;
  TNarravelleObject container;
};

constexpr float kScale = 4.0f / 600.0f;

// The stride counts floats, not bytes, and the colour is packed into the fifth float slot of a
// particle. Its bits are copied with memcpy because converting the slot from float would change
// the value. The index i must be below GetCount.
uint32_t ColourOf(const TParticleEmitter& emitter, int32_t i) {
  uint32_t colour;
  std::memcpy(&colour, emitter.GetParticles() + i * emitter.GetStride() + 4, sizeof colour);
  return colour;
}

}  // namespace

TEST(GameParticles, EmptyHandleClearsAndFailsAnEmptyContainerLoads) {
  TParticleGame data;
  data.AddParticles("A");
  TGParticleSystem system;
  ASSERT_TRUE(system.LoadFromData(data.container));
  EXPECT_EQ(system.GetEmitterCount(), 1u);
  // The emitter of A is still held here, so a count of zero afterwards shows that a failed load
  // drops the old contents instead of keeping them.
  EXPECT_FALSE(system.LoadFromData(TNarravelleObject()));
  EXPECT_EQ(system.GetEmitterCount(), 0u);

  TParticleGame empty;
  EXPECT_TRUE(system.LoadFromData(empty.container));
  EXPECT_EQ(system.GetEmitterCount(), 0u);
}

// The records are added as First, Second, but the sort indices 5 and 1 turn them round. The
// maximum of 7 marks Second, so reading 7 from emitter 0 and the default 500 from emitter 1 proves
// the order.
TEST(GameParticles, EmittersFollowTheSortIndexEachWithItsPicture) {
  TParticleGame data;
  TNarravelleObject first = data.AddParticles("First");
  TNarravelleObject second = data.AddParticles("Second");
  second.SetInt(kParticleFieldMaxParticles, 7, kSetModeQuiet);
  first.SetSortIndex(5);
  second.SetSortIndex(1);
  // A picture that is not there leaves an emitter that still simulates.
  first.SetPath(kParticleFieldPicture, wxFileName("no-such-dir", "missing.png"), kSetModeQuiet);
  TLogCapture log;
  TGParticleSystem system;
  ASSERT_TRUE(system.LoadFromData(data.container));
  ASSERT_EQ(system.GetEmitterCount(), 2u);
  EXPECT_EQ(system.GetEmitter(0)->GetMaximum(), 7);
  EXPECT_EQ(system.GetEmitter(1)->GetMaximum(), 500);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(system.GetPicture(i), nullptr);
    EXPECT_EQ(system.GetPicture(i)->GetTextures(), nullptr);
  }
  TParticleEmitter& missing = *system.GetEmitter(1);
  EXPECT_EQ(missing.GetCount(), 1);
  system.Update();
  EXPECT_EQ(missing.GetCount(), 2);
}

// The first step already emits at the scale of the container's camera and
// the game's height; a game without a resolution counts as 768 high.
TEST(GameParticles, BoxSpansItsWidthAroundTheSourceAtTheCameraScaleFromTheFirstStep) {
  struct TCase {
    TPoint resolution;
    float cameraZ;
    float scale;
  };
  // The scale grows in step with the camera's distance: 3 away gives 4 / 600, 6 away twice that, 8
  // / 600. The last row would divide by a height of 0 without the substitute of 768.
  const TCase cases[] = {
      {TPoint(800, 600), -3.0f, kScale},
      {TPoint(800, 600), -6.0f, 2.0f * kScale},
      {TPoint(0, 0), -3.0f, 4.0f / 768.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cameraZ);
    TParticleGame data;
    data.game.GetGameObject().SetPoint(kGameFieldResolution, c.resolution, kSetModeQuiet);
    data.container.SetFloat(kParticleContainerFieldCameraZ, c.cameraZ, kSetModeQuiet);
    TNarravelleObject record = data.AddParticles("Box");
    record.SetInt(kParticleFieldSourceType, 2, kSetModeQuiet);
    record.SetFloat(kParticleFieldBoxWidth, 100.0f, kSetModeQuiet);
    record.SetFloat(kParticleFieldBoxHeight, 40.0f, kSetModeQuiet);
    record.SetFloat(kParticleFieldBoxDepth, 10.0f, kSetModeQuiet);
    // The 50 particles give the spread check below enough samples: if they fall evenly over the
    // 100 pixels, the chance that none lands in the leftmost 20 is 0.8 to the power of 50, about 1
    // in 70000.
    record.SetFloat(kParticleFieldRate, 50.0f, kSetModeQuiet);
    TGParticleSystem system;
    ASSERT_TRUE(system.LoadFromData(data.container));
    const TParticleEmitter& emitter = *system.GetEmitter(0);
    EXPECT_EQ(emitter.GetSourceType(), 2);
    EXPECT_FLOAT_EQ(emitter.GetPixelScale(), c.scale);
    // The limits stay in pixels and lie half a size to each side of the source: 300 - 50 = 250 and
    // 300 + 50 = 350 across, 200 - 20 = 180 and 200 + 20 = 220 down. The depth is centred on 0.
    EXPECT_FLOAT_EQ(emitter.GetBoxMinimum().x, 250.0f);
    EXPECT_FLOAT_EQ(emitter.GetBoxMaximum().x, 350.0f);
    EXPECT_FLOAT_EQ(emitter.GetBoxMinimum().y, 180.0f);
    EXPECT_FLOAT_EQ(emitter.GetBoxMaximum().y, 220.0f);
    EXPECT_FLOAT_EQ(emitter.GetBoxMinimum().z, -5.0f);
    EXPECT_FLOAT_EQ(emitter.GetBoxMaximum().z, 5.0f);
    ASSERT_EQ(emitter.GetCount(), 50);
    float left = 1e9f, right = -1e9f;
    for (int32_t i = 0; i < emitter.GetCount(); ++i) {
      const float* p = emitter.GetParticles() + i * emitter.GetStride();
      left = std::min(left, p[0] / c.scale);
      right = std::max(right, p[0] / c.scale);
      // World y is the negated pixel y times the scale, so the box edge at 180 is the upper limit
      // and 220 the lower one. The factors 0.999 and 1.001 widen the range to -179.82 and -220.22
      // pixels to allow for float rounding.
      EXPECT_LE(p[1], -180.0f * c.scale * 0.999f);
      EXPECT_GE(p[1], -220.0f * c.scale * 1.001f);
    }
    EXPECT_GE(left, 249.99f);
    EXPECT_LE(right, 350.01f);
    EXPECT_LT(left, 270.0f);  // the particles fill the box, not one spot
    EXPECT_GT(right, 330.0f);
  }
}

TEST(GameParticles, TiltAndTurnRotateTheDirectionAndTheScaledForce) {
  struct TCase {
    int32_t tilt, turn;
    float strength;
    TVector3 direction, force;
  };
  // Without rotation the direction is +y and the force -y. The tilt turns about the x axis, taking
  // +y to -z at 90 degrees; the turn then rotates about the z axis, taking +y to -x. The case of
  // 90 and 90 pins the order: tilted first, the vector lies on the z axis and the turn leaves it
  // alone, while turning first would end at -x.
  const TCase cases[] = {
      {0, 0, 1.0f, {0, 1, 0}, {0, -1, 0}},     {90, 0, 2.0f, {0, 0, -1}, {0, 0, 2}},
      {0, 90, 0.5f, {-1, 0, 0}, {0.5f, 0, 0}}, {90, 90, 1.0f, {0, 0, -1}, {0, 0, 1}},
      {180, 0, 1.0f, {0, -1, 0}, {0, 1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tilt << " " << c.turn);
    TParticleGame data;
    TNarravelleObject record = data.AddParticles("Turned");
    record.SetInt(kParticleFieldDirectionTilt, c.tilt, kSetModeQuiet);
    record.SetInt(kParticleFieldDirectionTurn, c.turn, kSetModeQuiet);
    record.SetInt(kParticleFieldForceTilt, c.tilt, kSetModeQuiet);
    record.SetInt(kParticleFieldForceTurn, c.turn, kSetModeQuiet);
    record.SetFloat(kParticleFieldForceStrength, c.strength, kSetModeQuiet);
    TGParticleSystem system;
    ASSERT_TRUE(system.LoadFromData(data.container));
    const TParticleEmitter& emitter = *system.GetEmitter(0);
    const TVector3& direction = emitter.GetDirection();
    const TVector3& force = emitter.GetForce();
    EXPECT_NEAR(direction.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(direction.y, c.direction.y, 1e-6f);
    EXPECT_NEAR(direction.z, c.direction.z, 1e-6f);
    EXPECT_NEAR(force.x, c.force.x, 1e-6f);
    EXPECT_NEAR(force.y, c.force.y, 1e-6f);
    EXPECT_NEAR(force.z, c.force.z, 1e-6f);
  }
}

// Curves of 100 values are taken; any other length gives zeros for colour
// (the start colour then stays) and ones for size and frame.
TEST(GameParticles, CurvesOfTheWrongLengthGiveZerosOrOnes) {
  for (const size_t length : {size_t(100), size_t(99), size_t(0), size_t(101)}) {
    SCOPED_TRACE(length);
    TParticleGame data;
    TNarravelleObject record = data.AddParticles("Curves");
    record.SetInt(kParticleFieldColourCurveCount, 1, kSetModeQuiet);
    record.SetInt(kParticleFieldCurveColour1, 0x0000FF, kSetModeQuiet);
    // Equal limits leave no random choice, so the start colour is exactly 0x00FF00.
    record.SetInt(kParticleFieldStartColourMin, 0x00FF00, kSetModeQuiet);
    record.SetInt(kParticleFieldStartColourMax, 0x00FF00, kSetModeQuiet);
    record.SetFloatList(kParticleFieldColourCurve1, TFloatList(length, 1.0f), kSetModeQuiet);
    record.SetFloatList(kParticleFieldSizeCurve, TFloatList(length, 0.5f), kSetModeQuiet);
    record.SetFloatList(kParticleFieldFrameCurve, TFloatList(length, 0.25f), kSetModeQuiet);
    TGParticleSystem system;
    ASSERT_TRUE(system.LoadFromData(data.container));
    const TParticleEmitter& emitter = *system.GetEmitter(0);
    const bool taken = length == 100;
    for (int32_t i = 0; i < TParticleEmitter::kCurveLength; ++i) {
      ASSERT_EQ(emitter.GetColourCurve(0)[i], taken ? 1.0f : 0.0f) << i;
      ASSERT_EQ(emitter.GetSizeCurve()[i], taken ? 0.5f : 1.0f) << i;
      ASSERT_EQ(emitter.GetFrameCurve()[i], taken ? 0.25f : 1.0f) << i;
    }
    ASSERT_EQ(emitter.GetCount(), 1);
    // A curve value of 1 replaces the start colour fully with the curve's colour, a value of 0
    // leaves it as it was.
    EXPECT_EQ(ColourOf(emitter, 0), taken ? 0x0000FFu : 0x00FF00u);
  }
}

TEST(GameParticles, PrewarmRunsFortyStepsPerSecondAfterTheFirst) {
  struct TCase {
    int32_t seconds;
    int32_t particles;
  };
  // One particle is born per step and none dies in this time, so the count equals the steps run: 1
  // + 2 * 40 = 81 for two seconds. A negative time counts as none.
  const TCase cases[] = {{0, 1}, {2, 81}, {-5, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    TParticleGame data;
    data.container.SetInt(kParticleContainerFieldPrewarmTime, c.seconds, kSetModeQuiet);
    data.AddParticles("Warm");
    TGParticleSystem system;
    ASSERT_TRUE(system.LoadFromData(data.container));
    EXPECT_EQ(system.GetEmitter(0)->GetCount(), c.particles);
  }
}

// Values outside their ranges load into a defined effect; the bounds that
// protect memory and the scene change name the record in a warning.
TEST(GameParticles, ValuesOutsideTheirRangesAreClampedOrBounded) {
  // One field is set per case, and read picks the value to compare with expected. An empty warning
  // means that the load must log no warning at all; otherwise its %d stands for the record's id.
  struct TCase {
    const char* what;
    int32_t field;
    int32_t value;
    int32_t prewarm;
    std::function<int64_t(const TGParticleEmitter&)> read;
    int64_t expected;
    std::string warning;
  };
  auto curveCount = [](const TGParticleEmitter& e) { return int64_t(e.GetColourCurveCount()); };
  auto blend = [](const TGParticleEmitter& e) { return int64_t(e.GetBlendMode()); };
  auto columns = [](const TGParticleEmitter& e) { return int64_t(e.GetColumns()); };
  auto rows = [](const TGParticleEmitter& e) { return int64_t(e.GetRows()); };
  auto kind = [](const TGParticleEmitter& e) { return int64_t(e.GetKind()); };
  auto forceMode = [](const TGParticleEmitter& e) { return int64_t(e.GetForceMode()); };
  auto source = [](const TGParticleEmitter& e) { return int64_t(e.GetSourceType()); };
  auto maximum = [](const TGParticleEmitter& e) { return int64_t(e.GetMaximum()); };
  auto work = [](const TGParticleEmitter& e) { return e.GetPrewarmWork(); };
  // Two rules are at work. The curve count, the frame grid and the maximum move to the nearest
  // limit, so 7 curves become 4, while modes and kinds outside their range fall back to 0, so
  // blend mode 5 does not become a neighbour. Pre-warm work is steps times particles: 600 s give
  // 600 * 40 * 10 = 240000, but with 100000 particles the 24000 steps are cut to 2000.
  const TCase cases[] = {
      {"curves", kParticleFieldColourCurveCount, 7, 0, curveCount, 4, ""},
      {"curves", kParticleFieldColourCurveCount, -2, 0, curveCount, 0, ""},
      {"blend", kParticleFieldBlendMode, 5, 0, blend, 0, ""},
      {"blend", kParticleFieldBlendMode, 2, 0, blend, 2, ""},
      {"columns", kParticleFieldFrameColumns, 0, 0, columns, 1, ""},
      {"rows", kParticleFieldFrameRows, -3, 0, rows, 1, ""},
      {"kind", kParticleFieldKind, 4, 0, kind, 0, ""},
      {"force", kParticleFieldForceMode, 3, 0, forceMode, 0, ""},
      {"source", kParticleFieldSourceType, 3, 0, source, 0, ""},
      {"maximum", kParticleFieldMaxParticles, -1, 0, maximum, 0, ""},
      {"maximum", kParticleFieldMaxParticles, 2000000000, 0, maximum, 100000,
       "Particles 'P' (id: %d) ask for 2000000000 particles; 100000 are used."},
      {"pre-warm", kParticleFieldMaxParticles, 10, 2000000000, work, 600 * 40 * 10,
       "Particles 'P' (id: %d) ask for a pre-warm of 2000000000 s; 600 s are used."},
      {"pre-warm work", kParticleFieldMaxParticles, 100000, 600, work, 2000 * 100000,
       "Particles 'P' (id: %d): the pre-warm of 100000 particles is cut to 2000 steps."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.value);
    TParticleGame data;
    data.container.SetInt(kParticleContainerFieldPrewarmTime, c.prewarm, kSetModeQuiet);
    TNarravelleObject record = data.AddParticles("P");
    record.SetInt(c.field, c.value, kSetModeQuiet);
    TLogCapture log;
    TGParticleSystem system;
    ASSERT_TRUE(system.LoadFromData(data.container));
    EXPECT_EQ(c.read(static_cast<const TGParticleEmitter&>(*system.GetEmitter(0))), c.expected);
    std::vector<std::string> warnings;
    if (!c.warning.empty()) {
      warnings.push_back(wxString::Format(wxString(c.warning), record.GetId().objectId).ToStdString());
    }
    EXPECT_EQ(log.Warnings(), warnings);
  }
}

// Many large emitters share one budget: the system never holds more than its
// particles, and later emitters get what is left.
TEST(GameParticles, ManyLargeEmittersShareTheSystemsParticles) {
  TParticleGame data;
  // One emitter more than fit at full size. The last one is expected to get 0, which holds only
  // while the system's maximum is a multiple of an emitter's.
  const int32_t emitters = TParticleSystem::kMaxParticles / TGParticleEmitter::kMaxParticles + 1;
  for (int32_t i = 0; i < emitters; ++i) {
    // Each asks for exactly the limit of one emitter, so the single warning expected below comes
    // from the shared budget and not from the clamping of one record.
    data.AddParticles("Big").SetInt(kParticleFieldMaxParticles, TGParticleEmitter::kMaxParticles, kSetModeQuiet);
  }
  TLogCapture log;
  TGParticleSystem system;
  ASSERT_TRUE(system.LoadFromData(data.container));
  ASSERT_EQ(system.GetEmitterCount(), size_t(emitters));
  int64_t total = 0;
  for (size_t i = 0; i < system.GetEmitterCount(); ++i) {
    total += system.GetEmitter(i)->GetMaximum();
  }
  EXPECT_EQ(total, TParticleSystem::kMaxParticles);
  EXPECT_EQ(system.GetEmitter(size_t(emitters) - 1)->GetMaximum(), 0);
  EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST(GameParticles, AnEmptyRecordLeavesTheEmitterAsBuilt) {
  TGParticleEmitter emitter;
  EXPECT_FALSE(emitter.LoadFromData(TNarravelleObject()));
  EXPECT_EQ(emitter.GetMaximum(), 0);
  EXPECT_EQ(emitter.GetParticles(), nullptr);
  // With a maximum of 0 and a null particle buffer, a step still has to report success and add
  // nothing.
  EXPECT_TRUE(emitter.Step());
  EXPECT_EQ(emitter.GetCount(), 0);
}
