// The interpreter's cost per part: one call running 10,000 'Set value' parts
// beside a hand-written loop that makes the same data-model reads and writes
// (the part list, each part's command and arguments, the row's skip depth and
// part number, the value read and written). The two alternate which goes
// first; the counter "ratio" is interpreter time over loop time.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "world/g_action.h"

namespace {

constexpr int32_t kParts = 10000;
constexpr int32_t kSetValue = 70;

// The reference: what the interpreter reads and writes for each 'Set value'
// part, with nothing else around it.
void RunByHand(THAction& row, const TNarravelleObject& dataAction) {
  TObjectList parts;
  dataAction.GetSortedLinkedObjects(kActionFieldParts, parts);
  row.SetInt(kActiveActionFieldPartIndex, 0, kSetModeChanged);
  int64_t position = row.GetInt(kActiveActionFieldPartIndex);
  while (position < int64_t(parts.size())) {
    const TNarravelleObject& part = parts[size_t(position)];
    if (part.GetInt(kActionPartFieldCommand) == kSetValue && row.GetInt(kActiveActionFieldSkipDepth) == 0) {
      TNarravelleObject value = part.GetLinkedObject(kActionPartFieldObject1);
      const TNarravelleObject linked = part.GetLinkedObject(kActionPartFieldObject2);
      const int64_t operand = linked.IsEmpty() ? part.GetInt(kActionPartFieldInt2) : linked.GetInt(kValueFieldValue);
      if (part.GetInt(kActionPartFieldInt1) == 1) {
        value.SetInt(kValueFieldValue, int32_t(value.GetInt(kValueFieldValue) + operand), kSetModeChanged);
      }
    }
    row.SetInt(kActiveActionFieldPartIndex, int32_t(position + 1), kSetModeChanged);
    position = row.GetInt(kActiveActionFieldPartIndex);
  }
}

void BM_SetValueParts(benchmark::State& state) {
  TTestGame game;
  TProjectBuilder build(game.Game(), game.Directory().Path());
  const TNarravelleObject scene = build.Scene("Hall");
  const TNarravelleObject value = build.Value(scene, "Count", 0);
  const TNarravelleObject action = build.Action(scene, "Count");
  for (int32_t i = 0; i < kParts; ++i) {
    build.Part(action, kSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  }
  THAction* running = StartAction(action);
  const auto interpret = [&] {
    running->SetFinished(false);
    running->SetInt(kActiveActionFieldPartIndex, 0, kSetModeChanged);
    running->ExecuteActionParts(false, nullptr);
  };
  const auto byHand = [&] { RunByHand(*running, action); };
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
