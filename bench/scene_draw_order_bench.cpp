// The cost of the scene's per-frame draw order: one UpdateDrawOrder over 500
// scene objects, 10 of them with a marked animation, beside a hand-written
// loop that makes one pass over the objects (the marked test and the key of
// each, appended to a list). The two alternate which goes first; the counter
// "ratio" is draw-order time over loop time, which stays small when the
// unmarked objects are merged rather than sorted.
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "world/g_scene.h"
#include "world/managed_object.h"
#include "world/running_animations.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kObjects = 500;
constexpr int32_t kMarkedEvery = 50;

class TKeyedElement : public TManagedObject {
 public:
  TKeyedElement(const TNarravelleObject& row, int32_t drawOrder) : TManagedObject(row) { m_drawOrder = drawOrder; }
};

void BM_UpdateDrawOrder(benchmark::State& state) {
  TTestGame game;
  TProjectBuilder build(game.Game(), game.Directory().Path());
  const TNarravelleObject hall = build.Scene("Hall");
  const TNarravelleObject lamp = build.Object(hall, "Lamp");
  TNarravelleObject sway = build.Animation(lamp, kObjectFieldAnimations, "Sway", {0xFF}, 1, 1);
  sway.SetBool(kAnimationFieldMarked, true, kSetModeQuiet);
  sway.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
  THScene scene;
  for (int32_t i = 0; i < kObjects; ++i) {
    auto element = std::make_unique<TKeyedElement>(lamp, (i * 7919) % 1000);
    if (i % kMarkedEvery == 0) {
      element->AttachAnimation(StartAnimation(sway, element.get(), false, 100));
    }
    scene.AddObject(std::move(element));
  }
  std::vector<TManagedObject*> reference;
  const auto order = [&] { scene.UpdateDrawOrder(); };
  const auto byHand = [&] {
    reference.clear();
    for (TManagedObject* object : scene.GetObjects()) {
      if (!object->HasMarkedAnimation()) {
        benchmark::DoNotOptimize(object->GetDrawOrder());
        reference.push_back(object);
      }
    }
    benchmark::DoNotOptimize(reference.data());
  };
  order();
  byHand();
  double orderSeconds = 0.0;
  double loopSeconds = 0.0;
  bool orderFirst = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    orderFirst ? order() : byHand();
    const auto middle = std::chrono::steady_clock::now();
    orderFirst ? byHand() : order();
    const auto end = std::chrono::steady_clock::now();
    const double first = std::chrono::duration<double>(middle - start).count();
    const double second = std::chrono::duration<double>(end - middle).count();
    orderSeconds += orderFirst ? first : second;
    loopSeconds += orderFirst ? second : first;
    orderFirst = !orderFirst;
  }
  state.counters["ratio"] = loopSeconds > 0.0 ? orderSeconds / loopSeconds : 0.0;
}
BENCHMARK(BM_UpdateDrawOrder);

}  // namespace
