/*
 * Draws the shared particle sheet and builds the demo's two particle containers in the game's
 * data. AddDemoParticles creates a container, has AddEmitter put an emitter on the sheet into it,
 * and lets a set-up function fill in that emitter's source, sizes, speeds, lifetimes and colours.
 * The game object owns both containers; the scene and the lamp only link to them. Curves are
 * handed over as sample lists built by Ramp.
 */
#include "demo_particles.h"

#include "data/narravelle_object.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Particle colours keep red in the low byte, as the renderer reads them.
constexpr int32_t Colour(int32_t red, int32_t green, int32_t blue) { return red | (green << 8) | (blue << 16); }

// Samples a straight line at 100 points. Dividing by 99, the last index, makes the first sample
// exactly from and the last exactly to: Ramp(0.5, 1.5) starts at 0.5, has about 1.005 at index 50
// and ends at 1.5. A different sample count needs a different divisor.
TFloatList Ramp(float from, float to) {
  TFloatList curve(100);
  for (size_t i = 0; i < curve.size(); ++i) {
    curve[i] = from + (to - from) * float(i) / 99.0f;
  }
  return curve;
}

// The container is created as a child of the game object, so the scene or the lamp must still be
// linked to it by the caller.
TNarravelleObject AddContainer(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name,
                               int32_t prewarmSeconds) {
  TNarravelleObject container = game.CreateObject(kTableParticleContainers, gameObject, kGameFieldParticleContainers);
  container.SetName(name);
  container.SetInt(kParticleContainerFieldPrewarmTime, prewarmSeconds, kSetModeChanged);
  return container;
}

// A new emitter of the container on the particle sheet, with the values
// every demo emitter shares.
TNarravelleObject AddEmitter(TNarravelleGame& game, TNarravelleObject& container, const wxString& name,
                             const TDemoPathMap& pathOf) {
  TNarravelleObject emitter = game.CreateObject(kTableParticles, container, kParticleContainerFieldParticles);
  emitter.SetName(name);
  emitter.SetPath(kParticleFieldPicture, pathOf(kDemoParticlePath), kSetModeChanged);
  // Columns and rows have to match the 2 x 2 cells that DrawDemoParticleSheet paints; nothing here
  // checks it.
  emitter.SetInt(kParticleFieldFrameColumns, 2, kSetModeChanged);
  emitter.SetInt(kParticleFieldFrameRows, 2, kSetModeChanged);
  return emitter;
}

// Slow warm motes drifting up in a box around the lamp, added to the scene.
void SetUpMotes(TNarravelleObject& motes) {
  motes.SetInt(kParticleFieldKind, 1, kSetModeChanged);
  motes.SetInt(kParticleFieldBlendMode, 1, kSetModeChanged);
  motes.SetInt(kParticleFieldSourceType, 2, kSetModeChanged);
  // All three emitters share x 510, the middle of the table that the background shows from 430 to
  // 590. Moving the table or the lamp means moving these sources too.
  motes.SetInt(kParticleFieldSourceX, 510, kSetModeChanged);
  motes.SetInt(kParticleFieldSourceY, 250, kSetModeChanged);
  motes.SetFloat(kParticleFieldBoxWidth, 140.0f, kSetModeChanged);
  motes.SetFloat(kParticleFieldBoxHeight, 110.0f, kSetModeChanged);
  motes.SetFloat(kParticleFieldBoxDepth, 0.2f, kSetModeChanged);
  motes.SetInt(kParticleFieldMaxParticles, 60, kSetModeChanged);
  motes.SetFloat(kParticleFieldRate, 0.4f, kSetModeChanged);
  motes.SetInt(kParticleFieldSpreadA, 60, kSetModeChanged);
  motes.SetInt(kParticleFieldSpreadB, 60, kSetModeChanged);
  motes.SetFloat(kParticleFieldStartSizeMin, 0.02f, kSetModeChanged);
  motes.SetFloat(kParticleFieldStartSizeMax, 0.05f, kSetModeChanged);
  motes.SetFloat(kParticleFieldSpeedMin, 0.001f, kSetModeChanged);
  motes.SetFloat(kParticleFieldSpeedMax, 0.003f, kSetModeChanged);
  motes.SetInt(kParticleFieldLifeMin, 80, kSetModeChanged);
  motes.SetInt(kParticleFieldLifeMax, 160, kSetModeChanged);
  // The two packed colours bound the start colour channel by channel. Colour(200, 150, 80) gives
  // 0x5096C8: blue 0x50 on top, green 0x96 in the middle, red 0xC8 lowest.
  motes.SetInt(kParticleFieldStartColourMin, Colour(200, 150, 80), kSetModeChanged);
  motes.SetInt(kParticleFieldStartColourMax, Colour(255, 230, 160), kSetModeChanged);
  // Fading to black is fading out when added.
  motes.SetInt(kParticleFieldColourCurveCount, 1, kSetModeChanged);
  // Zero is black in the packed form. The rising ramp on the next line brings it in gradually,
  // which makes the fade.
  motes.SetInt(kParticleFieldCurveColour1, 0, kSetModeChanged);
  motes.SetFloatList(kParticleFieldColourCurve1, Ramp(0.0f, 1.0f), kSetModeChanged);
  motes.SetFloat(kParticleFieldForceStrength, 0.0f, kSetModeChanged);
  motes.SetFloat(kParticleFieldDamping, 1.0f, kSetModeChanged);
}

// Sparks rising from the lamp's top, running through the sheet's cells from
// the largest dot to the smallest while they cool to dark red.
void SetUpSparks(TNarravelleObject& sparks) {
  sparks.SetInt(kParticleFieldKind, 3, kSetModeChanged);
  sparks.SetInt(kParticleFieldBlendMode, 0, kSetModeChanged);
  sparks.SetInt(kParticleFieldSourceType, 1, kSetModeChanged);
  sparks.SetInt(kParticleFieldSourceX, 510, kSetModeChanged);
  sparks.SetInt(kParticleFieldSourceY, 240, kSetModeChanged);
  sparks.SetInt(kParticleFieldMaxParticles, 40, kSetModeChanged);
  sparks.SetFloat(kParticleFieldRate, 0.5f, kSetModeChanged);
  sparks.SetInt(kParticleFieldSpreadA, 40, kSetModeChanged);
  sparks.SetInt(kParticleFieldSpreadB, 40, kSetModeChanged);
  sparks.SetFloat(kParticleFieldStartSizeMin, 0.03f, kSetModeChanged);
  sparks.SetFloat(kParticleFieldStartSizeMax, 0.05f, kSetModeChanged);
  sparks.SetFloat(kParticleFieldSpeedMin, 0.01f, kSetModeChanged);
  sparks.SetFloat(kParticleFieldSpeedMax, 0.02f, kSetModeChanged);
  sparks.SetInt(kParticleFieldLifeMin, 30, kSetModeChanged);
  sparks.SetInt(kParticleFieldLifeMax, 50, kSetModeChanged);
  sparks.SetInt(kParticleFieldStartColourMin, Colour(255, 220, 120), kSetModeChanged);
  sparks.SetInt(kParticleFieldStartColourMax, Colour(255, 250, 210), kSetModeChanged);
  sparks.SetInt(kParticleFieldColourCurveCount, 1, kSetModeChanged);
  sparks.SetInt(kParticleFieldCurveColour1, Colour(120, 20, 0), kSetModeChanged);
  sparks.SetFloatList(kParticleFieldColourCurve1, Ramp(0.0f, 1.0f), kSetModeChanged);
  // The cells are painted from radius 15 down to 6, so a rising frame curve is what makes the dots
  // shrink. Reordering the radii in the sheet would turn this round.
  sparks.SetFloatList(kParticleFieldFrameCurve, Ramp(0.0f, 1.0f), kSetModeChanged);
  // A light pull down: the sparks slow as they rise.
  sparks.SetFloat(kParticleFieldForceStrength, 0.02f, kSetModeChanged);
  sparks.SetFloat(kParticleFieldDamping, 0.97f, kSetModeChanged);
}

// A few soft dots around the lamp's shade.
void SetUpPuff(TNarravelleObject& puff) {
  puff.SetInt(kParticleFieldKind, 1, kSetModeChanged);
  puff.SetInt(kParticleFieldBlendMode, 0, kSetModeChanged);
  puff.SetInt(kParticleFieldSourceType, 1, kSetModeChanged);
  puff.SetInt(kParticleFieldSourceX, 510, kSetModeChanged);
  puff.SetInt(kParticleFieldSourceY, 255, kSetModeChanged);
  puff.SetInt(kParticleFieldMaxParticles, 20, kSetModeChanged);
  puff.SetFloat(kParticleFieldRate, 0.25f, kSetModeChanged);
  puff.SetInt(kParticleFieldSpreadA, 180, kSetModeChanged);
  puff.SetInt(kParticleFieldSpreadB, 180, kSetModeChanged);
  puff.SetFloat(kParticleFieldStartSizeMin, 0.04f, kSetModeChanged);
  puff.SetFloat(kParticleFieldStartSizeMax, 0.08f, kSetModeChanged);
  puff.SetFloat(kParticleFieldSpeedMin, 0.002f, kSetModeChanged);
  puff.SetFloat(kParticleFieldSpeedMax, 0.004f, kSetModeChanged);
  puff.SetInt(kParticleFieldLifeMin, 40, kSetModeChanged);
  puff.SetInt(kParticleFieldLifeMax, 60, kSetModeChanged);
  puff.SetInt(kParticleFieldStartColourMin, Colour(255, 245, 220), kSetModeChanged);
  puff.SetInt(kParticleFieldStartColourMax, Colour(255, 255, 255), kSetModeChanged);
  // No curve colour is set for the puff, hence the count of 0; its change over time comes from the
  // size curve, which rises from a half to one and a half.
  puff.SetInt(kParticleFieldColourCurveCount, 0, kSetModeChanged);
  puff.SetFloatList(kParticleFieldSizeCurve, Ramp(0.5f, 1.5f), kSetModeChanged);
  puff.SetFloat(kParticleFieldForceStrength, 0.0f, kSetModeChanged);
  puff.SetFloat(kParticleFieldDamping, 1.0f, kSetModeChanged);
}

}  // namespace

// Expects a canvas of at least two cells each way, 64 x 64 pixels at the present cell size. Every
// pixel of the four cells is set, the transparent ones included.
void DrawDemoParticleSheet(TDemoCanvas& canvas) {
  // Dots of falling size, white, their alpha falling off toward the rim.
  const float radii[4] = {15.0f, 12.0f, 9.0f, 6.0f};
  for (int32_t cell = 0; cell < 4; ++cell) {
    // Cells run row by row: cell 1 starts at (32, 0), cell 2 at (0, 32) and cell 3 at (32, 32).
    const int32_t left = (cell % 2) * kDemoParticleCell;
    const int32_t top = (cell / 2) * kDemoParticleCell;
    const float centre = float(kDemoParticleCell) / 2.0f;
    for (int32_t y = 0; y < kDemoParticleCell; ++y) {
      for (int32_t x = 0; x < kDemoParticleCell; ++x) {
        // The added half measures from the middle of the pixel. The cell's centre, 16, lies
        // between pixels 15 and 16, which get -0.5 and 0.5, so the dot comes out symmetric.
        const float dx = float(x) + 0.5f - centre;
        const float dy = float(y) + 0.5f - centre;
        // Runs from nearly 1 at the centre to 0 at the rim. The clamp keeps pixels beyond the rim
        // at 0; without it their negative values would turn positive again when squared. Even the
        // largest radius, 15, stays below half a cell, so the outermost pixels are transparent and
        // no dot touches its neighbour.
        const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / radii[cell]);
        // Squaring softens the edge: halfway out the falloff is 0.5 and the alpha 63 instead of
        // 127.
        canvas.SetPixel(left + x, top + y, {255, 255, 255, uint8_t(255.0f * falloff * falloff)});
      }
    }
  }
}

void AddDemoParticles(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& scene,
                      TNarravelleObject& lamp, const TDemoPathMap& pathOf) {
  TNarravelleObject glow = AddContainer(game, gameObject, "Workshop glow", 2);
  TNarravelleObject motes = AddEmitter(game, glow, "Motes", pathOf);
  SetUpMotes(motes);
  TNarravelleObject sparks = AddEmitter(game, glow, "Sparks", pathOf);
  SetUpSparks(sparks);
  // Motes and sparks share one container, so this single link gives the scene both.
  scene.SetLink(kSceneFieldParticleContainer, glow, false);

  TNarravelleObject puffContainer = AddContainer(game, gameObject, "Lamp puff", 1);
  TNarravelleObject puff = AddEmitter(game, puffContainer, "Puff", pathOf);
  SetUpPuff(puff);
  lamp.SetLink(kObjectFieldParticleContainer, puffContainer, false);
}
