// libFuzzer target: an emitter built from arbitrary settings, as a downloaded
// game may carry them, stepped a while. Aborts when a particle leaves what the
// renderer relies on (count, lives, colour bytes, frame cells, the depth
// order); the sanitizers catch undefined conversions.
#include "graphics/particle_emitter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Keeps each input quick (40 steps of 2,000 particles took some 30 ms); the
// arrays' size is not what is being fuzzed: no path of the emitter or its
// sorter depends on a capacity above a few particles. Not a power of two:
// 32 particles emitted in each of the 40 steps ran an edge 1,280 times, which
// wraps libFuzzer's 8-bit edge counter to zero and hid the emission.
constexpr int32_t kMaxParticles = 30;
constexpr int kSteps = 40;

TVector3 ConsumeVector(FuzzedDataProvider& data) {
  TVector3 v;
  v.x = data.ConsumeFloatingPoint<float>();
  v.y = data.ConsumeFloatingPoint<float>();
  v.z = data.ConsumeFloatingPoint<float>();
  return v;
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The depth order lists the offset of every particle once. Marked off in a
// table rather than sorted: a sort of the order took over a third of each
// input's time.
void CheckEveryParticleOnce(const int32_t* order, int32_t count, int32_t stride, std::vector<uint8_t>& seen) {
  seen.assign(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t offset = order[i];
    if (stride == 0) {
      Check(offset == 0);
      continue;
    }
    const int32_t particle = offset / stride;
    Check(offset >= 0 && particle < count && particle * stride == offset && seen[size_t(particle)] == 0);
    seen[size_t(particle)] = 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  TParticleEmitter emitter;
  const int32_t maximum = std::min(data.ConsumeIntegral<int32_t>(), kMaxParticles);
  emitter.Init(maximum, data.ConsumeIntegral<int32_t>());
  SetParticleRandomStateForTesting(data.ConsumeIntegral<uint32_t>());
  const int sourceType = data.ConsumeIntegralInRange<int>(0, 2);
  const TVector3 a = ConsumeVector(data);
  const TVector3 b = ConsumeVector(data);
  const TVector3 direction = ConsumeVector(data);
  const float spreadA = data.ConsumeFloatingPoint<float>();
  const float spreadB = data.ConsumeFloatingPoint<float>();
  if (sourceType == 1) {
    emitter.SetPointSource(a, direction, spreadA, spreadB);
  } else if (sourceType == 2) {
    emitter.SetBoxSource(a, b, direction, spreadA, spreadB);
  }
  emitter.SetRate(data.ConsumeFloatingPoint<float>());
  const float speedMin = data.ConsumeFloatingPoint<float>();
  emitter.SetSpeed(speedMin, data.ConsumeFloatingPoint<float>());
  emitter.SetDamping(data.ConsumeFloatingPoint<float>());
  const int32_t forceMode = data.ConsumeIntegral<int32_t>();
  const TVector3 force = ConsumeVector(data);
  const TVector3 attractor = ConsumeVector(data);
  emitter.SetForce(forceMode, force, attractor, data.ConsumeFloatingPoint<float>());
  const float sizeMin = data.ConsumeFloatingPoint<float>();
  emitter.SetStartSize(sizeMin, data.ConsumeFloatingPoint<float>());
  const int32_t lifeMin = data.ConsumeIntegral<int32_t>();
  emitter.SetLife(lifeMin, data.ConsumeIntegral<int32_t>());
  const uint32_t colourMin = data.ConsumeIntegral<uint32_t>();
  emitter.SetStartColour(colourMin, data.ConsumeIntegral<uint32_t>());
  emitter.SetColourCurveCount(data.ConsumeIntegral<int32_t>());
  const int32_t columns = data.ConsumeIntegral<int32_t>();
  emitter.SetFrameGrid(columns, data.ConsumeIntegral<int32_t>());
  emitter.SetLastFrame(data.ConsumeIntegral<int32_t>());
  emitter.SetBlendMode(data.ConsumeIntegralInRange<int32_t>(-1, 3));
  emitter.SetPixelScale(data.ConsumeFloatingPoint<float>());
  // Curves: a few values each, repeated over the curve's length.
  std::vector<float> curve(TParticleEmitter::kCurveLength);
  auto fillCurve = [&] {
    const float first = data.ConsumeFloatingPoint<float>();
    const float second = data.ConsumeFloatingPoint<float>();
    for (int32_t i = 0; i < TParticleEmitter::kCurveLength; ++i) {
      curve[i] = (i % 3 == 0) ? second : first;
    }
  };
  for (int32_t j = 0; j < TParticleEmitter::kColourCurves; ++j) {
    emitter.SetCurveColour(j, data.ConsumeIntegral<uint32_t>());
    fillCurve();
    emitter.SetColourCurve(j, curve.data());
  }
  fillCurve();
  emitter.SetSizeCurve(curve.data());
  fillCurve();
  emitter.SetFrameCurve(curve.data());

  std::vector<uint8_t> seen;
  const int64_t cells = std::min(int64_t(emitter.GetColumns()) * emitter.GetRows(), int64_t(1) << 24);
  for (int step = 0; step < kSteps; ++step) {
    emitter.Step();
    const int32_t count = emitter.GetCount();
    Check(count >= 0 && count <= std::max(maximum, 0));
    const int32_t stride = emitter.GetStride();
    for (int32_t i = 0; i < count; ++i) {
      const float* p = emitter.GetParticles() + i * stride;
      const TParticleEmitter::TState& s = emitter.GetStates()[i];
      Check(s.totalLife >= 1 && s.remainingLife >= 1 && s.remainingLife <= s.totalLife);
      uint32_t colour;
      std::memcpy(&colour, p + 4, sizeof colour);
      Check((colour >> 24) == 0);
      const int kind = emitter.GetKind();
      if (kind == 1 || kind == 3) {
        const int cell = kind == 1 ? 5 : 6;
        for (int k = cell; k < (kind == 1 ? 7 : 10); k += 2) {
          Check(p[k] >= 0.0f && p[k] < float(emitter.GetColumns()));
          Check(p[k + 1] >= 0.0f && int64_t(p[k + 1]) * emitter.GetColumns() + int64_t(p[k]) < cells);
        }
      }
    }
    const int32_t* order = emitter.GetSortedIndices();
    if (count > 0) {
      Check(order != nullptr);
      CheckEveryParticleOnce(order, count, stride, seen);
    }
  }
  return 0;
}
