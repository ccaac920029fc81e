// Depth sorting against std::stable_sort of the same offsets by key (the
// reference of the same run), and the cost of one emitter step by particle
// count, kind and blend mode (0 sorts, 1 does not).
#include "graphics/particle_emitter.h"
#include "graphics/radix_sorter.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kSortCount = 5000;
constexpr int32_t kStride = 7;

std::vector<float> ShuffledRecords() {
  std::vector<float> records(size_t(kSortCount) * kStride, 0.0f);
  std::mt19937 random(28);
  std::uniform_real_distribution<float> depth(-3.0f, 3.0f);
  for (int32_t i = 0; i < kSortCount; ++i) {
    records[size_t(i) * kStride + 2] = depth(random);
  }
  return records;
}

void BM_StableSortReference(benchmark::State& state) {
  const std::vector<float> records = ShuffledRecords();
  const float* keys = records.data() + 2;
  std::vector<int32_t> order(kSortCount);
  for (auto _ : state) {
    for (int32_t i = 0; i < kSortCount; ++i) {
      order[i] = i * kStride;
    }
    std::stable_sort(order.begin(), order.end(), [keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_StableSortReference);

// From record order each time, as after a count change.
void BM_RadixSortShuffled(benchmark::State& state) {
  const std::vector<float> records = ShuffledRecords();
  TRadixSorter sorter;
  sorter.Prepare(kSortCount, kSortCount, kStride);
  for (auto _ : state) {
    sorter.ResetIndices(kSortCount);
    benchmark::DoNotOptimize(sorter.Sort(records.data() + 2, kSortCount));
  }
}
BENCHMARK(BM_RadixSortShuffled);

// The order of the last sort is still right: one checking pass.
void BM_RadixSortAlreadySorted(benchmark::State& state) {
  const std::vector<float> records = ShuffledRecords();
  TRadixSorter sorter;
  sorter.Prepare(kSortCount, kSortCount, kStride);
  sorter.Sort(records.data() + 2, kSortCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sorter.Sort(records.data() + 2, kSortCount));
  }
}
BENCHMARK(BM_RadixSortAlreadySorted);

// An emitter held at `count` live particles: lives of 40 steps and a rate
// that replaces the dying ones, run until it is full before timing.
void BM_EmitterStep(benchmark::State& state) {
  const int32_t count = int32_t(state.range(0));
  const int32_t kind = int32_t(state.range(1));
  const int32_t blendMode = int32_t(state.range(2));
  TParticleEmitter emitter;
  emitter.Init(count, kind);
  emitter.SetBoxSource({0.0f, 0.0f, -100.0f}, {800.0f, 600.0f, 100.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.5f);
  emitter.SetFrameGrid(4, 2);
  emitter.SetLife(40, 40);
  emitter.SetRate(float(count) / 40.0f);
  emitter.SetColourCurveCount(2);
  emitter.SetSpeed(0.001f, 0.01f);
  emitter.SetBlendMode(blendMode);
  SetParticleRandomStateForTesting(28);
  for (int step = 0; step < 80; ++step) {
    emitter.Step();
  }
  for (auto _ : state) {
    emitter.Step();
  }
  state.SetItemsProcessed(state.iterations() * emitter.GetCount());
}
BENCHMARK(BM_EmitterStep)
    ->ArgNames({"particles", "kind", "blend"})
    ->ArgsProduct({{250, 1000, 5000}, {0, 1, 2, 3}, {0, 1}});

}  // namespace
