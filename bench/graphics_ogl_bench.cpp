// The OpenGL renderer in a window (Xvfb in CI): drawing many sprites from
// shared pages beside a minimal immediate-mode loop drawing the same quads,
// tile uploads, and one page flush per compression setting.
#include "graphics/graphics_ogl.h"

#include "bench_window.h"

#include <chrono>
#include <memory>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

// Sprite positions are taken modulo these sizes less 32, so a 32 pixel sprite never crosses the
// window's edge.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 400;

// The callers open the bench window first and skip the benchmark if that fails, so the renderer is
// created only once there is a window to draw in.
std::unique_ptr<TGraphicsOGL> MakeRenderer(bool compression, int32_t quality, int32_t colourDepthMode) {
  auto renderer = std::make_unique<TGraphicsOGL>(nullptr, false, compression, quality, colourDepthMode, 1024, 1, 1024);
  TRect viewport;
  renderer->Initialize(TSize(kWidth, kHeight), TSize(kWidth, kHeight), viewport);
  return renderer;
}

// Gives tightly packed rows of width * bytes with no padding, the row length the uploads pass.
// Values wrap at 256: with seed 3 the bytes run 3, 10, 17, and byte 37 is 262 - 256 = 6.
std::vector<uint8_t> Pixels(int32_t width, int32_t height, int32_t bytes, uint8_t seed) {
  std::vector<uint8_t> pixels(size_t(width) * height * bytes);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint8_t(i * 7 + seed);
  }
  return pixels;
}

// 1,000 sprites of 32 x 32 from 64 pictures sharing two pages, per frame.
void BM_DrawSprites(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  auto renderer = MakeRenderer(false, 0, 0);
  std::vector<TPictureTextures*> pictures(64);
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::vector<uint8_t> pixels = Pixels(32, 32, 4, uint8_t(i));
    // 128 is the row length in bytes, 32 pixels of 4 bytes.
    renderer->UploadPicture(pictures[i], pixels.data(), 32, 32, 4, 128, false);
  }
  struct TSprite {
    const TPictureTextures* textures;
    TRect destination;
  };
  std::vector<TSprite> sprites;
  for (int32_t i = 0; i < 1000; ++i) {
    // Neighbouring sprites use different pictures. Sprite 20 takes picture 20 and lands at x = 740
    // % 608 = 132, y = 460 % 368 = 92.
    sprites.push_back(
        {pictures[size_t(i) % pictures.size()], TRect((i * 37) % (kWidth - 32), (i * 23) % (kHeight - 32), 32, 32)});
  }
  // The same quads for the reference loop: texture, coordinates, vertices.
  struct TQuad {
    GLuint name;
    float s0, t0, s1, t1;
    float x0, y0, x1, y1;
  };
  std::vector<TQuad> quads;
  // Worked out before timing, so the reference loop pays for its GL calls alone.
  for (const TSprite& sprite : sprites) {
    const TTextureRegion& region = sprite.textures->regions[0];
    const TTexturePage& page = *renderer->GetTexturePage(region.pageIndex);
    // The picture's texels start one in from the region's corner. For a region at 0 on a page 1024
    // wide, s runs from 1/1024 to 33/1024.
    const float x = region.pageX + 1.0f, y = region.pageY + 1.0f;
    quads.push_back({page.texture->name, x / page.width, y / page.height, (x + 32) / page.width, (y + 32) / page.height,
                     float(sprite.destination.x), float(sprite.destination.y), float(sprite.destination.x + 32),
                     float(sprite.destination.y + 32)});
  }
  double referenceSeconds = 0.0;
  double rendererSeconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    renderer->BeginFrame();
    for (const TSprite& sprite : sprites) {
      renderer->DrawPicture(sprite.textures, TRect(0, 0, 32, 32), sprite.destination, 1.0f, kColourWhite);
    }
    renderer->EndFrame();
    // Waits until the GL has carried out the renderer's commands; otherwise their cost would run
    // over into the reference time.
    glFinish();
    auto middle = std::chrono::steady_clock::now();
    // The reference sets no matrices, blending or texture enable of its own, so it draws with the
    // state the renderer left and has to come second.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4ub(255, 255, 255, 255);
    for (const TQuad& q : quads) {
      // Binds for every quad, even when the page is the same as before: the reference does no
      // batching.
      glBindTexture(GL_TEXTURE_2D, q.name);
      glBegin(GL_QUADS);
      glTexCoord2f(q.s0, q.t0);
      glVertex2f(q.x0, q.y0);
      glTexCoord2f(q.s1, q.t0);
      glVertex2f(q.x1, q.y0);
      glTexCoord2f(q.s1, q.t1);
      glVertex2f(q.x1, q.y1);
      glTexCoord2f(q.s0, q.t1);
      glVertex2f(q.x0, q.y1);
      glEnd();
    }
    glFinish();
    auto end = std::chrono::steady_clock::now();
    rendererSeconds += std::chrono::duration<double>(middle - start).count();
    referenceSeconds += std::chrono::duration<double>(end - middle).count();
    // Reports the renderer's part alone; the reference shows up only in the counters.
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  state.counters["reference_ms"] = referenceSeconds * 1000.0 / double(state.iterations());
  // Above 1 the renderer is slower than the immediate-mode loop.
  state.counters["ratio"] = rendererSeconds / referenceSeconds;
  for (TPictureTextures* picture : pictures) {
    renderer->FreePictureTextures(picture);
  }
}
BENCHMARK(BM_DrawSprites)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 pictures of 64 x 64 uploaded into pages and drawn once (so every page
// is flushed), then freed.
void BM_TileUploads(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  auto renderer = MakeRenderer(false, 0, 0);
  const std::vector<uint8_t> pixels = Pixels(64, 64, 4, 3);
  std::vector<TPictureTextures*> pictures(100);
  for (auto _ : state) {
    renderer->BeginFrame();
    for (TPictureTextures*& picture : pictures) {
      renderer->UploadPicture(picture, pixels.data(), 64, 64, 4, 256, false);
      // One pixel is enough to put the page to use while keeping the fill cost out of the figure.
      renderer->DrawPicture(picture, TRect(0, 0, 1, 1), TRect(0, 0, 1, 1), 1.0f, kColourWhite);
    }
    renderer->EndFrame();
    glFinish();
    // Freeing lies inside the timed loop, so an iteration covers a picture's whole life from
    // upload to release.
    for (TPictureTextures* picture : pictures) {
      renderer->FreePictureTextures(picture);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pictures.size()));
}
BENCHMARK(BM_TileUploads)->Unit(benchmark::kMillisecond);

// One 256 x 256 RGB page image flushed: plain, DXT5 low / medium / high,
// dithered to 5 and 4 bits.
void BM_PageFlush(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  const int32_t setting = int32_t(state.range(0));
  const bool compression = setting >= 1 && setting <= 3;
  // Setting 0 gives neither, 1 to 3 give compression with quality 0 to 2, and 4 and 5 give colour
  // depth modes 1 and 2 without compression.
  auto renderer = MakeRenderer(compression, compression ? setting - 1 : 0, setting >= 4 ? setting - 3 : 0);
  const std::vector<uint8_t> pixels = Pixels(200, 200, 3, 5);
  TPictureTextures* picture = nullptr;
  renderer->UploadPicture(picture, pixels.data(), 200, 200, 3, 600, false);
  TTexture* texture = renderer->GetTexturePage(picture->regions[0].pageIndex)->texture;
  for (auto _ : state) {
    // Set before each flush so that every iteration sends the same staged image again; the upload
    // itself stays outside the timing.
    texture->stagingBuffer->pending = true;
    renderer->FlushStagingBuffer(*texture->stagingBuffer);
    glFinish();
  }
  renderer->FreePictureTextures(picture);
  state.SetLabel(setting == 0   ? "plain"
                 : setting <= 3 ? "DXT5 quality " + std::to_string(setting - 1)
                                : "dither mode " + std::to_string(setting - 3));
}
// Both ends are included, giving six runs. A further setting also needs its place in the mapping
// and the label above.
BENCHMARK(BM_PageFlush)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
