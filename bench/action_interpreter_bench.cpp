// The interpreter's cost per part: one call running 10,000 'Set value' parts
// that each add one to a value, beside the plainest loop that makes the same
// value updates through the data model (read the value, write it plus one).
// The two alternate which goes first; the counter "ratio" is interpreter
// time over loop time.
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "world/g_action.h"

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kParts = 10000;

// The reference: the same updates of the value, with nothing around them.
void RunByHand(TNarravelleObject& value) {
  for (int32_t i = 0; i < kParts; ++i) {
    value.SetInt(kValueFieldValue, value.GetInt(kValueFieldValue) + 1, kSetModeChanged);
  }
}

void BM_SetValueParts(benchmark::State& state) {
  TTestGame game;
  TProjectBuilder build(game.Game(), game.Directory().Path());
  const TNarravelleObject scene = build.Scene("Hall");
  TNarravelleObject value = build.Value(scene, "Count", 0);
  const TNarravelleObject action = build.Action(scene, "Count");
  for (int32_t i = 0; i < kParts; ++i) {
    build.Part(action, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  }
  THAction* running = StartAction(action);
  const auto interpret = [&] {
    running->SetFinished(false);
    running->SetInt(kActiveActionFieldPartIndex, 0, kSetModeChanged);
    running->ExecuteActionParts(false, nullptr);
  };
  const auto byHand = [&] { RunByHand(value); };
  interpret();
  byHand();
  double interpreterSeconds = 0.0;
  double loopSeconds = 0.0;
  bool interpreterFirst = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    interpreterFirst ? interpret() : byHand();
    const auto middle = std::chrono::steady_clock::now();
    interpreterFirst ? byHand() : interpret();
    const auto end = std::chrono::steady_clock::now();
    const double first = std::chrono::duration<double>(middle - start).count();
    const double second = std::chrono::duration<double>(end - middle).count();
    interpreterSeconds += interpreterFirst ? first : second;
    loopSeconds += interpreterFirst ? second : first;
    state.SetIterationTime(interpreterFirst ? first : second);
    interpreterFirst = !interpreterFirst;
  }
  if (value.GetInt(kValueFieldValue) < kParts) {
    state.SkipWithError("the parts did not run");
  }
  state.counters["reference_ms"] = loopSeconds * 1000.0 / double(state.iterations());
  state.counters["ratio"] = interpreterSeconds / loopSeconds;
  state.SetItemsProcessed(int64_t(state.iterations()) * kParts);
}
BENCHMARK(BM_SetValueParts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
