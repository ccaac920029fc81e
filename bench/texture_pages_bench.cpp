// Packing picture tiles into texture pages on the main thread: every upload
// and every freed picture pays this book-keeping before the back end's own
// work. A baseline for the back end's upload benchmarks.
#include "harness/recording_renderer.h"

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct TPictureSize {
  int32_t width, height, bytesPerPixel;
};

// Mostly sprite-sized pictures, some larger than a tile.
std::vector<TPictureSize> PictureSizes(size_t count) {
  std::mt19937 random(42);
  std::vector<TPictureSize> sizes;
  for (size_t i = 0; i < count; ++i) {
    const int32_t limit = random() % 8 == 0 ? 600 : 160;
    sizes.push_back({8 + int32_t(random() % limit), 8 + int32_t(random() % limit), random() % 4 == 0 ? 3 : 4});
  }
  return sizes;
}

// Allocates the regions of every picture, then frees them all in the order
// they came (so freed places merge while others are still in use).
void BM_PackAndReleasePictures(benchmark::State& state) {
  const std::vector<TPictureSize> sizes = PictureSizes(size_t(state.range(0)));
  TRecordingRenderer renderer;
  std::vector<TPictureTextures*> pictures(sizes.size());
  for (auto _ : state) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      pictures[i] = new TPictureTextures(sizes[i].width, sizes[i].height);
      renderer.AllocateRegions(sizes[i].width, sizes[i].height, sizes[i].bytesPerPixel, *pictures[i], false);
    }
    for (TPictureTextures* picture : pictures) {
      renderer.ReleasePictureTextures(picture);
    }
    renderer.ClearCalls();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  state.counters["pages"] = renderer.GetTexturePageCount();
}
BENCHMARK(BM_PackAndReleasePictures)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
