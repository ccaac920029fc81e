// The sprite cache at 10,000 entries: every picture load looks its key up,
// and the game control purges in every frame in which the entry count changed.
#include "harness/recording_renderer.h"

#include <vector>

#include <benchmark/benchmark.h>
#include <wx/string.h>

namespace {

constexpr int32_t kEntries = 10000;

wxString Key(int32_t i) { return wxString::Format("Pictures/Scene%02d/Frame%05d.png_0_1_16711935_0", i % 40, i); }

// Entries of 4 KB that only the cache uses: 40 MB of unused textures.
void Fill(TRecordingRenderer& renderer, const std::vector<wxString>& keys) {
  for (const wxString& key : keys) {
    auto* textures = new TPictureTextures(32, 32);
    textures->byteSize = 4096;
    renderer.AddCachedSprite(key, textures);
    textures->RemoveUse();
  }
}

std::vector<wxString> Keys() {
  std::vector<wxString> keys;
  for (int32_t i = 0; i < kEntries; ++i) {
    keys.push_back(Key(i));
  }
  return keys;
}

void BM_SpriteCacheFind(benchmark::State& state) {
  const std::vector<wxString> keys = Keys();
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(100);
  Fill(renderer, keys);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.FindCachedSprite(keys[i]));
    i = (i + 7919) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteCacheFind);

// Over the 20 MB limit: the oldest entries go until 18 MB remain (5,392 of them).
void BM_SpriteCachePurge(benchmark::State& state) {
  const std::vector<wxString> keys = Keys();
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(20);
  for (auto _ : state) {
    state.PauseTiming();
    renderer.ClearSpriteCache();
    Fill(renderer, keys);
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer.PurgeSpriteCache());
  }
}
BENCHMARK(BM_SpriteCachePurge)->Unit(benchmark::kMicrosecond);

// Under the limit: the purge only sums the unused bytes.
void BM_SpriteCachePurgeNothing(benchmark::State& state) {
  const std::vector<wxString> keys = Keys();
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(100);
  Fill(renderer, keys);
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.PurgeSpriteCache());
  }
}
BENCHMARK(BM_SpriteCachePurgeNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
