/*
 * Draws particle emitters with known settings through the OpenGL renderer and compares the
 * window's pixels and the OpenGL state with worked-out values. StillEmitter builds an emitter
 * whose particles stay at a chosen pixel, Step or Update brings them to life, and the draw call
 * between BeginFrame and EndFrame puts them in the back buffer for reading. ReadState is taken
 * around the draws to show that the matrices, blending and texture settings come back. The later
 * tests mix particles with flat pictures and load the demo game's own effects.
 */
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "gl_test_window.h"
#include "graphics/g_particle_system.h"
#include "graphics/graphics_ogl.h"
#include "graphics/particle_emitter.h"
#include "graphics/particle_system.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/test_environment.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

constexpr int32_t kWidth = TGLTestWindow::kWidth;
constexpr int32_t kHeight = TGLTestWindow::kHeight;
const TSize kWindow(kWidth, kHeight);
// The default camera over the window's height, and the centre the owners
// set: particles at depth 0 land on their pixels.
constexpr float kScale = 4.0f / float(kHeight);
// The middle of the window, (320, -200): y is counted negative downwards here, while the emitters
// below take their y as a positive window row.
constexpr float kCentreX = kWidth / 2.0f;
constexpr float kCentreY = -kHeight / 2.0f;

// Red is the low byte and blue the third, the reverse of the order in TRGB.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kWhite = 0xFFFFFF;
const TRGB kBlackPixel{0, 0, 0};
const TRGB kRedPixel{255, 0, 0};
const TRGB kGreenPixel{0, 255, 0};

// Colours of the 4 x 2 cells of the test sheet, by row and column.
const TRGB kCells[2][4] = {{{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}},
                           {{200, 40, 200}, {40, 200, 200}, {120, 120, 120}, {250, 130, 10}}};

struct TRGBA {
  uint8_t r, g, b, a;
};

// A sheet without borders, as particle pictures are loaded.
TPictureTextures* UploadSheet(TGraphicsOGL& renderer, int32_t width, int32_t height,
                              const std::function<TRGBA(int32_t, int32_t)>& colourAt) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const TRGBA c = colourAt(x, y);
      uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  TPictureTextures* textures = nullptr;
  // EXPECT is used because ASSERT needs a function that returns nothing. The caller owns the
  // textures and gives them back with FreePictureTextures.
  EXPECT_TRUE(renderer.UploadPicture(textures, pixels.data(), width, height, 4, width * 4, true));
  return textures;
}

// 64 x 64 pixels in 4 x 2 opaque cells of 16 x 32: one cell is half as wide
// as it is high.
TPictureTextures* UploadCellSheet(TGraphicsOGL& renderer) {
  return UploadSheet(renderer, 64, 64, [](int32_t x, int32_t y) {
    // Pixel (20, 40) is in row 40 / 32 = 1 and column 20 / 16 = 1, so it gets {40, 200, 200}.
    const TRGB c = kCells[y / 32][x / 16];
    return TRGBA{c.r, c.g, c.b, 255};
  });
}

// Particles born one per step at a pixel, standing still and living long.
std::unique_ptr<TParticleEmitter> StillEmitter(int32_t kind, float x, float y, float size, uint32_t colour,
                                               int32_t blendMode = 0, int32_t maximum = 10) {
  // Kind 1 draws textured particles, 2 lines and 3 particles that blend two frames. Each range
  // gets the same value at both ends, so the result does not depend on random numbers, and a
  // maximum of 0 gives an emitter that stays empty.
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->Init(maximum, kind);
  emitter->SetPointSource({x, y, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
  emitter->SetSpeed(0.0f, 0.0f);
  emitter->SetDamping(1.0f);
  // The size is half the particle's width in world units. With kScale = 4 / 400 = 0.01, a size of
  // 0.1 reaches 10 pixels to each side.
  emitter->SetStartSize(size, size);
  emitter->SetLife(1000, 1000);
  emitter->SetRate(1.0f);
  emitter->SetStartColour(colour, colour);
  // Without colour curves a particle keeps its start colour.
  emitter->SetColourCurveCount(0);
  emitter->SetBlendMode(blendMode);
  emitter->SetPixelScale(kScale);
  return emitter;
}

// A random state whose first particle of a kind-1 point emitter takes frame
// `frame` of `frames`: the frame is the sixth draw of an emission.
uint32_t SeedForFrame(int32_t frame, int32_t frames) {
  // Tries seeds until the sixth draw falls into the wanted frame's share of 0..65535. Frame 5 of 8
  // needs k from 40960 to 49151, as 8 * 40960 >> 16 is 5. The formula and the number of draws must
  // match the emitter's, or the seed gives another frame. `frame` must be from 0 to `frames` - 1;
  // otherwise the search does not end.
  for (uint32_t seed = 1;; ++seed) {
    uint32_t state = seed;
    uint32_t k = 0;
    for (int draw = 0; draw < 6; ++draw) {
      state = state * 214013u + 2531011u;
      k = (state >> 10) & 0xFFFF;
    }
    if (int32_t((int64_t(frames) * k) >> 16) == frame) {
      return seed;
    }
  }
}

bool Near(const TRGB& a, const TRGB& b, int tolerance) {
  // The bytes are widened to int before the subtraction, so a negative difference does not wrap. A
  // difference equal to the tolerance still passes.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// What particle drawing must leave as it found it.
struct TGLState {
  // Matrices are compared exactly, without a tolerance: the state has to be put back, not computed
  // anew with rounding.
  std::array<float, 16> modelview{}, projection{};
  GLint matrixMode = 0, blendSource = 0, blendDestination = 0, activeTexture = 0, envMode = 0, combineRGB = 0,
        combineAlpha = 0, source0 = 0, source1 = 0;
  GLboolean texturing = 0, unit1Texturing = 0;
  bool operator==(const TGLState&) const = default;
};

TGLState ReadState() {
  TGLState s;
  glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
  glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
  // These queries read the texture unit that is active on entry, so they come before the switch to
  // unit 1.
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &s.combineRGB);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &s.combineAlpha);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE0_RGB, &s.source0);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE1_RGB, &s.source1);
  s.texturing = glIsEnabled(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE1);
  s.unit1Texturing = glIsEnabled(GL_TEXTURE_2D);
  // Unit 0 is active afterwards, whichever was active before; the unit found on entry is already
  // stored in activeTexture.
  glActiveTexture(GL_TEXTURE0);
  return s;
}

}  // namespace

TEST_F(GLTest, ParticleProjectionLoadsItsRowsAndTheSameModeKeepsItsMatrices) {
  MakeRenderer(kWindow);
  EXPECT_EQ(m_renderer->GetProjectionMode(), 1);
  const TGLState flat = ReadState();
  m_renderer->SetProjection(2);
  const TGLState particles = ReadState();
  const float w = float(kWidth), h = float(kHeight);
  // About 1.001. At depth 0 the two matrices together give w = 3, so a y of 2 lands at 1.5 * 2 / 3
  // = 1, the window's edge. Four units thus span the 400 rows, which is where kScale comes from.
  // At depth 0.5 w is about 4, and a particle shrinks to three quarters.
  const float k = 1.5f * 1000.0f * 0.6666667f / 999.0f;
  const float modelviewRows[4][4] = {{1.5f * h / w, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, k, 1}, {0, 0, -k, 0}};
  const float projectionRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // OpenGL reports its matrices column by column.
      EXPECT_FLOAT_EQ(particles.modelview[size_t(c * 4 + r)], modelviewRows[r][c]) << r << "," << c;
      EXPECT_FLOAT_EQ(particles.projection[size_t(c * 4 + r)], projectionRows[r][c]) << r << "," << c;
    }
  }
  EXPECT_EQ(particles.matrixMode, GL_MODELVIEW);
  // Asking for the mode already set must change nothing, in particular not multiply the matrices a
  // second time.
  m_renderer->SetProjection(2);
  EXPECT_EQ(ReadState(), particles);
  m_renderer->SetProjection(1);
  EXPECT_EQ(ReadState(), flat);
  m_renderer->SetProjection(1);
  EXPECT_EQ(ReadState(), flat);
}

// Cell (1, 1) of a 4 x 2 sheet of 64 x 64: aspect (64 / 4) / (64 / 2) = 0.5,
// so a particle of half width 10 px is 20 px wide and 40 px high.
TEST_F(GLTest, TexturedParticleTakesItsCellAndTheCellsAspect) {
  MakeRenderer(kWindow);
  // The nearest filter keeps neighbouring cells from mixing in at the edges, so each lit pixel can
  // be compared exactly.
  m_renderer->SetTextureFilter(1, 1);
  TPictureTextures* sheet = UploadCellSheet(*m_renderer);
  auto emitter = StillEmitter(1, 200.0f, 150.0f, 10.0f * kScale, kWhite);
  emitter->SetFrameGrid(4, 2);
  // Set directly before Step, since any draw in between would move the random state on. Frame 5 in
  // rows of four is row 1, column 1.
  SetParticleRandomStateForTesting(SeedForFrame(5, 8));
  emitter->Step();
  ASSERT_EQ(emitter->GetCount(), 1);
  ASSERT_EQ(emitter->GetParticles()[5], 1.0f);
  ASSERT_EQ(emitter->GetParticles()[6], 1.0f);

  m_renderer->BeginFrame();
  EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), sheet, 0, kCentreX, kCentreY));
  m_renderer->EndFrame();
  // Read after drawing, because the aspect depends on the size of the sheet handed to the draw
  // call.
  EXPECT_FLOAT_EQ(emitter->GetFrameAspect(), 0.5f);

  const TRGB cell = kCells[1][1];
  const std::vector<TRGB> window = ReadWindow(0, 0, kWidth, kHeight);
  // The bounds start inside out, so a frame with nothing lit leaves left at 640 and right at -1
  // and fails the checks below.
  int32_t left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const TRGB& pixel = window[size_t(y) * kWidth + x];
      if (pixel == kBlackPixel) {
        continue;
      }
      EXPECT_EQ(pixel, cell) << x << "," << y;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Centre 200 with 10 pixels each way covers columns 190 to 209; centre 150 with 20 covers rows
  // 130 to 169. One pixel is allowed for rounding at the edges.
  EXPECT_NEAR(left, 190, 1);
  EXPECT_NEAR(right, 209, 1);
  EXPECT_NEAR(top, 130, 1);
  EXPECT_NEAR(bottom, 169, 1);
  m_renderer->FreePictureTextures(sheet);
}

// A far particle (z 0.5, magenta) and a near one (z 0, red) over each other,
// both through a half transparent grey texel: alpha blending puts the near one
// on top, additive blending sums them, mode 2 adds each scaled by what is not
// there yet.
TEST_F(GLTest, OverlappingParticlesBlendByTheirMode) {
  struct TCase {
    int32_t mode;
    TRGB centre;
  };
  // The texel turns magenta into (128, 0, 128) and red into (128, 0, 0), both with alpha 128. Mode
  // 0 halves each: 64, then 64 + 32 = 96 red, with 32 blue left. Mode 1 adds 128 + 128 and stops
  // at 255. Mode 2 gives 128 + 128 * (1 - 128 / 255), about 192.
  const TCase cases[] = {{0, {96, 0, 32}}, {1, {255, 0, 128}}, {2, {192, 0, 128}}};
  MakeRenderer(kWindow);
  TPictureTextures* grey = UploadSheet(*m_renderer, 8, 8, [](int32_t, int32_t) { return TRGBA{128, 128, 128, 128}; });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Placed at the window's centre, where perspective does not shift the far particle sideways,
    // so both cover the sampled pixel.
    auto emitter = StillEmitter(1, 320.0f, 200.0f, 0.2f, kRed, c.mode);
    // The emitter points along z, so this speed carries the first particle to depth 0.5 in the
    // second step, while the second is born at 0.
    emitter->SetSpeed(0.5f, 0.5f);
    emitter->SetLife(99, 99);
    // Magenta from the first step of life on, red at birth.
    std::vector<float> curve(TParticleEmitter::kCurveLength, 1.0f);
    // The curve value weighs magenta against the start colour: 0 at birth leaves red, 1 afterwards
    // gives magenta.
    curve[0] = 0.0f;
    emitter->SetColourCurveCount(1);
    emitter->SetCurveColour(0, kMagenta);
    emitter->SetColourCurve(0, curve.data());
    emitter->Step();
    emitter->Step();
    ASSERT_EQ(emitter->GetCount(), 2);
    ASSERT_FLOAT_EQ(emitter->GetParticles()[2], 0.5f);
    // A particle takes seven floats, with its depth in the third, so this is the depth of the
    // second particle.
    ASSERT_FLOAT_EQ(emitter->GetParticles()[7 + 2], 0.0f);

    m_renderer->BeginFrame();
    EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), grey, 0, kCentreX, kCentreY));
    m_renderer->EndFrame();
    const TRGB centre = WindowPixel(320, 200);
    EXPECT_TRUE(Near(centre, c.centre, 2)) << centre;
  }
  m_renderer->FreePictureTextures(grey);
}

TEST_F(GLTest, SystemDrawsEveryEmitterInOrderAnEmptyOneIncluded) {
  MakeRenderer(kWindow);
  TParticleSystem system;
  system.AddEmitter(StillEmitter(1, 100.0f, 100.0f, 0.1f, kRed));
  // A maximum of 0 keeps this emitter empty through Update. The green one behind it shows that
  // drawing goes on past an emitter with no particles.
  system.AddEmitter(StillEmitter(1, 300.0f, 300.0f, 0.1f, kBlue, 0, 0));
  system.AddEmitter(StillEmitter(1, 115.0f, 100.0f, 0.05f, kGreen));
  system.Update();
  ASSERT_EQ(system.GetEmitter(1)->GetCount(), 0);
  system.SetCentre(kCentreX, kCentreY);
  m_renderer->BeginFrame();
  EXPECT_TRUE(m_renderer->DrawParticleSystem(&system, 0));
  m_renderer->EndFrame();
  EXPECT_EQ(WindowPixel(95, 100), kRedPixel);
  EXPECT_EQ(WindowPixel(112, 100), kGreenPixel);  // drawn after the red one
  EXPECT_EQ(WindowPixel(300, 300), kBlackPixel);
}

TEST_F(GLTest, LinesAreDrawnUntexturedEvenWithAPicture) {
  MakeRenderer(kWindow);
  TPictureTextures* blue = UploadSheet(*m_renderer, 8, 8, [](int32_t, int32_t) { return TRGBA{0, 0, 255, 255}; });
  auto emitter = StillEmitter(2, 100.0f, 150.5f, 0.1f, kRed);
  // Replaces the source to point along x, so the first particle moves 0.5 units, 50 pixels, from
  // column 100 to 150. The half in 150.5 runs the line through the middle of pixel row 150.
  emitter->SetPointSource({100.0f, 150.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  emitter->SetSpeed(0.5f, 0.5f);
  emitter->Step();
  emitter->Step();
  m_renderer->BeginFrame();
  EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), blue, 0, kCentreX, kCentreY));
  m_renderer->EndFrame();
  for (int32_t x : {105, 125, 145}) {
    // Pure red shows that the picture took no part: its blue texels multiplied with red would give
    // black.
    EXPECT_EQ(WindowPixel(x, 150), kRedPixel) << x;
  }
  EXPECT_EQ(WindowPixel(125, 160), kBlackPixel);
  m_renderer->FreePictureTextures(blue);
}

// The blend byte of a particle halfway between frames 0 and 1 mixes the next
// frame's cell into the current one's.
TEST_F(GLTest, TwoFrameParticlesBlendTheirCells) {
  MakeRenderer(kWindow);
  TPictureTextures* sheet = UploadCellSheet(*m_renderer);
  auto emitter = StillEmitter(3, 320.0f, 200.0f, 0.1f, kWhite);
  emitter->SetFrameGrid(4, 2);
  // The curve runs from 0 to 1 over the eight frames, so 0.5 / 7 stands halfway between frames 0
  // and 1. The blend byte is then 0.5 * 255, cut to 127.
  const std::vector<float> curve(TParticleEmitter::kCurveLength, 0.5f / 7.0f);
  emitter->SetFrameCurve(curve.data());
  emitter->Step();
  uint32_t blendBits;
  // The slot is declared as a float but carries packed bits, so the bytes are copied rather than
  // converted.
  std::memcpy(&blendBits, emitter->GetParticles() + 5, sizeof blendBits);
  const int32_t blend = int32_t(blendBits & 0xFF);
  ASSERT_EQ(blend, 127);
  m_renderer->BeginFrame();
  EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), sheet, 0, kCentreX, kCentreY));
  m_renderer->EndFrame();
  const TRGB current = kCells[0][0];
  const TRGB next = kCells[0][1];
  // Weighted mean with rounding. Red goes from 200 to 40: (40 * 127 + 200 * 128 + 127) / 255 =
  // 120. The whole expected colour is {120, 120, 40}.
  auto mix = [blend](uint8_t a, uint8_t b) { return uint8_t((b * blend + a * (255 - blend) + 127) / 255); };
  const TRGB expected{mix(current.r, next.r), mix(current.g, next.g), mix(current.b, next.b)};
  const TRGB centre = WindowPixel(320, 200);
  EXPECT_TRUE(Near(centre, expected, 2)) << centre << " expected " << expected;
  m_renderer->FreePictureTextures(sheet);
}

// A two-frame emitter without a picture cannot draw: it stops its system and
// leaves the matrices, the blend function and the texture environment.
TEST_F(GLTest, TwoFrameEmitterWithoutPictureStopsItsSystemAndRestoresTheState) {
  MakeRenderer(kWindow);
  TParticleSystem system;
  system.AddEmitter(StillEmitter(1, 100.0f, 100.0f, 0.1f, kRed));
  system.AddEmitter(StillEmitter(3, 300.0f, 200.0f, 0.1f, kWhite));
  system.AddEmitter(StillEmitter(1, 500.0f, 300.0f, 0.1f, kGreen));
  system.Update();
  system.SetCentre(kCentreX, kCentreY);
  m_renderer->BeginFrame();
  // Moves the matrix away from its usual value, so code that merely loaded a default instead of
  // restoring what it found would be noticed.
  glTranslatef(3.0f, 4.0f, 0.0f);
  const TGLState before = ReadState();
  EXPECT_FALSE(m_renderer->DrawParticleSystem(&system, 0));
  EXPECT_EQ(ReadState(), before);
  // Clears the test's own translation before the frame is finished.
  glLoadIdentity();
  m_renderer->EndFrame();
  // The emitter before the failing one is drawn, and the one after it is not reached.
  EXPECT_EQ(WindowPixel(100, 100), kRedPixel);
  EXPECT_EQ(WindowPixel(300, 200), kBlackPixel);
  EXPECT_EQ(WindowPixel(500, 300), kBlackPixel);
}

TEST_F(GLTest, FlatDrawingLandsInPlaceAfterEveryKindOfEmitter) {
  MakeRenderer(kWindow);
  TPictureTextures* sheet = UploadCellSheet(*m_renderer);
  for (int32_t kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    auto emitter = StillEmitter(kind, 320.0f, 200.0f, 0.1f, kWhite);
    emitter->SetFrameGrid(4, 2);
    emitter->Step();
    // Taken before BeginFrame and compared after the draw, so starting the frame must leave these
    // values alone as well.
    const TGLState before = ReadState();
    m_renderer->BeginFrame();
    EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), sheet, 0, kCentreX, kCentreY));
    EXPECT_EQ(ReadState(), before);
    m_renderer->FillRect(TRect(10, 10, 20, 20), kGreen, 1.0f);
    m_renderer->EndFrame();
    // The rectangle covers pixels 10 to 29 both ways. The checks sit just inside and just outside
    // two opposite corners, so a leftover matrix that shifts or scales it shows.
    EXPECT_EQ(WindowPixel(10, 10), kGreenPixel);
    EXPECT_EQ(WindowPixel(29, 29), kGreenPixel);
    EXPECT_EQ(WindowPixel(30, 30), kBlackPixel);
    EXPECT_EQ(WindowPixel(9, 9), kBlackPixel);
  }
  m_renderer->FreePictureTextures(sheet);
}

// Without multitexturing lines still leave texturing on for the pictures
// drawn after them, and two-frame particles cannot be drawn.
TEST_F(GLTest, WithoutMultitexturingPicturesAfterLinesAreTexturedAndTwoFramesFail) {
  // Apart from the texture size the capabilities keep their defaults, which leaves multitexturing
  // off. They have to be handed to MakeRenderer because it applies them before Initialize.
  TGraphicsCapabilities capabilities;
  capabilities.maxTextureSize = 4096;
  MakeRenderer(kWindow, false, false, 0, 0, &capabilities);
  TPictureTextures* blue = UploadSheet(*m_renderer, 8, 8, [](int32_t, int32_t) { return TRGBA{0, 0, 255, 255}; });
  auto lines = StillEmitter(2, 100.0f, 100.0f, 0.1f, kRed);
  lines->Step();
  auto frames = StillEmitter(3, 100.0f, 100.0f, 0.1f, kRed);
  frames->Step();
  m_renderer->BeginFrame();
  EXPECT_TRUE(m_renderer->DrawParticleEmitter(lines.get(), blue, 0, kCentreX, kCentreY));
  EXPECT_FALSE(m_renderer->DrawParticleEmitter(frames.get(), blue, 0, kCentreX, kCentreY));
  m_renderer->DrawPicture(blue, TRect(0, 0, 8, 8), TRect(200, 200, 8, 8), 1.0f, kColourWhite);
  m_renderer->EndFrame();
  // Blue can come only from the texture: the picture is drawn in white, so with texturing left off
  // the square would be white.
  EXPECT_EQ(WindowPixel(204, 204), (TRGB{0, 0, 255}));
  m_renderer->FreePictureTextures(blue);
}

namespace {

// Non-black pixels in a rectangle of the window.
int32_t LitPixels(const TRect& rect) {
  int32_t lit = 0;
  for (const TRGB& pixel : ReadWindow(rect.x, rect.y, rect.width, rect.height)) {
    lit += pixel == kBlackPixel ? 0 : 1;
  }
  return lit;
}

}  // namespace

// The demo's effects load with their pictures and draw around the lamp. The
// game (640 x 480) is letterboxed into the window at 5/6 of its size.
TEST_F(GLTest, DemoParticleEffectsLoadAndDraw) {
  // The demo's files name their pictures by paths relative to the game, so its directory must be
  // the working one while they load.
  TWorkingDirectory inGame(NAR_DEMO_DIR);
  MakeRenderer(TSize(640, 480));
  SetGraphicsInterface(m_renderer.get());
  {
    // The game, its objects and the particle systems live in this block, so they are gone before
    // the renderer is taken off the global place.
    TNarravelleGame game;
    ASSERT_TRUE(game.LoadProject(wxFileName(NAR_DEMO_DIR, "demo.ned"), "", kLoadFull, false, nullptr, nullptr));
    TNarravelleObject scene;
    ASSERT_TRUE(game.GetObjectByName("Workshop", kTableScenes, scene));
    TNarravelleObject lamp;
    ASSERT_TRUE(game.GetObjectByName("Lamp", kTableObjects, lamp));
    struct TCase {
      TNarravelleObject container;
      size_t emitters;
    };
    const TCase cases[] = {{scene.GetLinkedObject(kSceneFieldParticleContainer), 2},
                           {lamp.GetLinkedObject(kObjectFieldParticleContainer), 1}};
    auto inWindow = [](const TRect& game) {
      // Height 480 becomes 400, and width 640 becomes 533, which leaves (640 - 533) / 2 = 53
      // columns at the left. The lamp's area at (420, 140) thus starts at window pixel (403, 116).
      return TRect(53 + game.x * 5 / 6, game.y * 5 / 6, game.width * 5 / 6, game.height * 5 / 6);
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.container.GetName().ToStdString());
      TGParticleSystem system;
      ASSERT_TRUE(system.LoadFromData(c.container));
      ASSERT_EQ(system.GetEmitterCount(), c.emitters);
      for (size_t i = 0; i < c.emitters; ++i) {
        EXPECT_NE(system.GetPicture(i)->GetTextures(), nullptr);
        // The system has not been updated here, so loading alone must already bring particles to
        // life.
        EXPECT_GT(system.GetEmitter(i)->GetCount(), 0);
      }
      // Half of the game's 640 x 480, not of the window: the centre is given in game pixels.
      system.SetCentre(320.0f, -240.0f);
      m_renderer->BeginFrame();
      EXPECT_TRUE(m_renderer->DrawParticleSystem(&system, 0));
      m_renderer->EndFrame();
      // A low bound, as the number of lit pixels is not fixed. The second check makes sure that
      // nothing strays into the top-left part of the game.
      EXPECT_GT(LitPixels(inWindow(TRect(420, 140, 180, 190))), 20);
      EXPECT_EQ(LitPixels(inWindow(TRect(0, 0, 300, 300))), 0);
    }
  }
  SetGraphicsInterface(nullptr);
}

// The renderer sets the GL colour only when it changes; a picture drawn in
// the colour of the one before must still come out in its colour whatever
// was drawn between them: flat shapes, every kind of particle, a video
// frame, or a colour set outside the renderer between two frames.
TEST_F(GLTest, PicturesKeepTheirColourWhateverWasDrawnBetween) {
  MakeRenderer(kWindow);
  TPictureTextures* white = UploadSheet(*m_renderer, 8, 8, [](int32_t, int32_t) { return TRGBA{255, 255, 255, 255}; });
  TPictureTextures* sheet = UploadCellSheet(*m_renderer);
  const std::vector<uint8_t> video(8 * 8 * 3, 255);
  constexpr uint32_t kOrange = 0x0080FF;
  auto particles = [&](int32_t kind) {
    // `kind` is copied because the parameter is gone when the returned function runs. The rest is
    // taken by reference and outlives the loop over the cases.
    return [&, kind] {
      auto emitter = StillEmitter(kind, 320.0f, 300.0f, 0.1f, kRed);
      emitter->SetFrameGrid(4, 2);
      emitter->Step();
      EXPECT_TRUE(m_renderer->DrawParticleEmitter(emitter.get(), sheet, 0, kCentreX, kCentreY));
    };
  };
  struct TCase {
    const char* between;
    std::function<void()> draw;
  } cases[] = {
      {"nothing", [] {}},
      {"a filled rectangle", [&] { m_renderer->FillRect(TRect(300, 300, 4, 4), kGreen, 0.5f); }},
      {"a line", [&] { m_renderer->DrawLine(TPoint(300, 300), TPoint(310, 300), kMagenta, 1.0f); }},
      {"particles", particles(1)},
      {"particle lines", particles(2)},
      {"two-frame particles", particles(3)},
      {"a video frame",
       [&] {
         m_renderer->CreateVideoTexture(8, 8, false);
         m_renderer->DrawVideoFrame(video.data());
         m_renderer->DeleteVideoTexture();
       }},
      {"a colour set between frames",
       [&] {
         // BeginFrame clears what was drawn so far, so the picture at column 0 may be lost; the
         // checks look only at those drawn afterwards.
         m_renderer->EndFrame();
         // Set directly, so the renderer does not learn of it. If it still took orange as the
         // current colour, the next picture would come out green.
         glColor4ub(0, 255, 0, 255);
         m_renderer->BeginFrame();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.between);
    m_renderer->BeginFrame();
    m_renderer->DrawPicture(white, TRect(0, 0, 8, 8), TRect(0, 0, 8, 8), 1.0f, kOrange);
    c.draw();
    // The same colour as the first picture, so this is the draw where setting the colour could be
    // skipped. The three after it change the colour alone, the opacity alone and the colour at
    // half opacity.
    m_renderer->DrawPicture(white, TRect(0, 0, 8, 8), TRect(20, 0, 8, 8), 1.0f, kOrange);
    m_renderer->DrawPicture(white, TRect(0, 0, 8, 8), TRect(40, 0, 8, 8), 1.0f, kBlue);
    m_renderer->DrawPicture(white, TRect(0, 0, 8, 8), TRect(60, 0, 8, 8), 0.5f, kBlue);
    m_renderer->DrawPicture(white, TRect(0, 0, 8, 8), TRect(80, 0, 8, 8), 0.5f, kWhite);
    m_renderer->EndFrame();
    EXPECT_EQ(WindowPixel(24, 4), (TRGB{255, 128, 0}));
    EXPECT_EQ(WindowPixel(44, 4), (TRGB{0, 0, 255}));
    // Half of 255 over black is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_TRUE(Near(WindowPixel(64, 4), TRGB{0, 0, 127}, 1)) << WindowPixel(64, 4);
    EXPECT_TRUE(Near(WindowPixel(84, 4), TRGB{127, 127, 127}, 1)) << WindowPixel(84, 4);
  }
  m_renderer->FreePictureTextures(sheet);
  m_renderer->FreePictureTextures(white);
}
