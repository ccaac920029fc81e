// Particle effects of the game: drawing 10 emitters of 250 textured quads
// through the renderer beside a minimal OpenGL loop drawing the same quads
// from one prepared client array per emitter (the ratio is the renderer's
// time over the loop's, same run, same window), and loading an effect with a
// pre-warm of 60 s.
#include "bench_window.h"
#include "data/narravelle_object.h"
#include "graphics/g_particle_system.h"
#include "graphics/graphics_ogl.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <chrono>
#include <memory>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 400;
constexpr int32_t kEmitters = 10;
constexpr int32_t kParticles = 250;

// Interleaved with no gaps: 4 colour bytes and five floats of 4 bytes make 24, the stride given to
// all three array pointers.
struct TVertex {
  uint8_t colour[4];
  float x, y, z, s, t;
};

void BM_DrawParticleEmitters(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  const int32_t blendMode = int32_t(state.range(0));
  TGraphicsOGL renderer(nullptr, false, false, 0, 0, 1024, 1, 1024);
  TRect viewport;
  renderer.Initialize(TSize(kWidth, kHeight), TSize(kWidth, kHeight), viewport);
  std::vector<uint8_t> pixels(64 * 64 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint8_t(i * 13);
  }
  TPictureTextures* sheet = nullptr;
  renderer.UploadPicture(sheet, pixels.data(), 64, 64, 4, 256, true);

  TParticleSystem system;
  for (int32_t e = 0; e < kEmitters; ++e) {
    auto emitter = std::make_unique<TParticleEmitter>();
    emitter->Init(kParticles, 1);
    // Boxes 60 wide set side by side: emitter 0 covers x from 40 to 100, emitter 9 from 580 to
    // 640, the window's right edge.
    emitter->SetBoxSource({40.0f + 60.0f * e, 50.0f, -20.0f}, {100.0f + 60.0f * e, 350.0f, 20.0f}, {0, 1, 0}, 0.5f,
                          0.5f);
    emitter->SetFrameGrid(2, 2);
    emitter->SetStartSize(0.03f, 0.06f);
    // Without speed and with a long life the particles stay as the one Step below leaves them, so
    // the quads copied once can stand for them in every frame.
    emitter->SetSpeed(0.0f, 0.0f);
    emitter->SetLife(100000, 100000);
    emitter->SetRate(float(kParticles));
    emitter->SetBlendMode(blendMode);
    emitter->SetPixelScale(4.0f / kHeight);
    emitter->Step();
    system.AddEmitter(std::move(emitter));
  }
  system.SetCentre(kWidth / 2.0f, -kHeight / 2.0f);

  // The reference: the same quads, built once, one client array and one
  // draw per emitter under the same matrices.
  renderer.BeginFrame();
  // Draws once before the copy, so the arrays take the particles in the order this draw leaves
  // them in, and the costs of a first draw stay out of the time.
  renderer.DrawParticleSystem(&system, 0);
  renderer.EndFrame();
  const float aspect = system.GetEmitter(0)->GetFrameAspect();
  std::vector<std::vector<TVertex>> arrays(kEmitters);
  for (int32_t e = 0; e < kEmitters; ++e) {
    const TParticleEmitter& emitter = *system.GetEmitter(size_t(e));
    for (int32_t i = 0; i < emitter.GetCount(); ++i) {
      const float* p = emitter.GetParticles() + i * emitter.GetStride();
      const float h = p[3] / aspect;
      // p[5] and p[6] are the particle's column and row in the 2 x 2 frame grid: column 1 gives s
      // from 0.5 to 1. p[3] is half the quad's width and, divided by the aspect, half its height.
      const float s0 = p[5] / 2, s1 = (p[5] + 1) / 2, t0 = p[6] / 2, t1 = (p[6] + 1) / 2;
      arrays[size_t(e)].push_back({{255, 255, 255, 255}, p[0] - p[3], p[1] + h, p[2], s0, t0});
      arrays[size_t(e)].push_back({{255, 255, 255, 255}, p[0] + p[3], p[1] + h, p[2], s1, t0});
      arrays[size_t(e)].push_back({{255, 255, 255, 255}, p[0] + p[3], p[1] - h, p[2], s1, t1});
      arrays[size_t(e)].push_back({{255, 255, 255, 255}, p[0] - p[3], p[1] - h, p[2], s0, t1});
    }
  }
  const GLuint texture = GLuint(renderer.GetTextureName(sheet));

  double referenceSeconds = 0.0;
  double rendererSeconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    renderer.BeginFrame();
    renderer.DrawParticleSystem(&system, 0);
    renderer.EndFrame();
    // Waits for the drawing to finish, so that its cost falls before middle and is not charged to
    // the reference loop.
    glFinish();
    auto middle = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.SetProjection(2);
    // At 4 / 400 = 0.01 units a pixel this moves by (-3.2, 2), which brings the system's centre,
    // (320, -200) in pixels, to the origin.
    glTranslatef(-kWidth / 2.0f * 4.0f / kHeight, kHeight / 2.0f * 4.0f / kHeight, 0.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(blendMode == 1 ? GL_ONE : GL_SRC_ALPHA, blendMode == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const std::vector<TVertex>& array : arrays) {
      // OpenGL reads these vectors in place when it draws, so they must not be resized meanwhile,
      // and array[0] needs at least one quad per emitter.
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex), array[0].colour);
      glVertexPointer(3, GL_FLOAT, sizeof(TVertex), &array[0].x);
      glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex), &array[0].s);
      glDrawArrays(GL_QUADS, 0, GLsizei(array.size()));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Puts the projection and texture environment back before the renderer's next frame; coming
    // before end, this counts as the loop's time.
    renderer.SetProjection(1);
    renderer.SetDefaultTextureEnv();
    glFinish();
    auto end = std::chrono::steady_clock::now();
    rendererSeconds += std::chrono::duration<double>(middle - start).count();
    referenceSeconds += std::chrono::duration<double>(end - middle).count();
    // Only the renderer's part is reported as the benchmark's time; the loop shows up in the
    // counters, where 3 ms against 2 ms would give a ratio of 1.5.
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  state.counters["reference_ms"] = referenceSeconds * 1000.0 / double(state.iterations());
  state.counters["ratio"] = rendererSeconds / referenceSeconds;
  state.SetLabel(blendMode == 0 ? "alpha, depth order" : "additive");
  renderer.FreePictureTextures(sheet);
}
BENCHMARK(BM_DrawParticleEmitters)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One emitter of the default record's kind with 250 particles, loaded with a
// pre-warm of 60 s (1 + 2,400 steps).
void BM_LoadWithPrewarmOf60Seconds(benchmark::State& state) {
  TNarravelleGame game;
  TNarravelleObject container =
      game.CreateObject(kTableParticleContainers, game.GetGameObject(), kGameFieldParticleContainers);
  container.SetInt(kParticleContainerFieldPrewarmTime, 60, kSetModeQuiet);
  TNarravelleObject record = game.CreateObject(kTableParticles, container, kParticleContainerFieldParticles);
  record.SetInt(kParticleFieldBlendMode, 0, kSetModeQuiet);
  record.SetFloat(kParticleFieldRate, 5.0f, kSetModeQuiet);
  for (auto _ : state) {
    // A new system for each pass, so that no load builds on the one before; its destruction is
    // timed too.
    TGParticleSystem system;
    system.LoadFromData(container);
    benchmark::DoNotOptimize(system.GetEmitter(0)->GetCount());
  }
  // Worked out from the 60 s set above rather than counted while loading, so the two must be
  // changed together.
  state.counters["steps"] = 1 + 60 * TGParticleEmitter::kStepsPerSecond;
}
BENCHMARK(BM_LoadWithPrewarmOf60Seconds)->Unit(benchmark::kMillisecond);

}  // namespace
