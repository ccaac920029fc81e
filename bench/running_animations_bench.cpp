// The cost of stepping the running animations: one UpdateRunningAnimations
// over 1,000 running animations of three frames without delay beside a
// hand-written loop that makes the same row reads and writes (the active,
// pause, frame, delay, loop, range and direction fields, the frame rows'
// indices, the new frame). The two alternate which goes first; the counter
// "ratio" is update time over loop time.
#include "world/running_animations.h"

#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_animation.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kAnimations = 1000;

// The reference: the reads and writes of one forward step of every entry.
void StepByHand(const std::vector<TGAnimation*>& animations, const std::vector<TObjectList>& frameRows) {
  for (size_t i = 0; i < animations.size(); ++i) {
    TGAnimation& row = *animations[i];
    const TNarravelleObject& data = row.GetDataAnimation();
    if (!row.GetBool(kActiveAnimationFieldActive) || data.GetBool(kAnimationFieldRandomPauses)) {
      continue;
    }
    const int32_t frame = row.GetInt(kActiveAnimationFieldFrame);
    const int32_t delay = data.GetBool(kAnimationFieldUseFramePauses) ? 0 : data.GetInt(kAnimationFieldFrameDelay);
    if (delay < 0 || row.GetInt(kActiveAnimationFieldLoopsLeft) == 1 || row.GetBool(kActiveAnimationFieldPreloaded)) {
      continue;
    }
    row.GetStopwatch().Restart();
    const int64_t last = row.GetInt(kActiveAnimationFieldLastFrame);
    const int64_t first = std::min<int64_t>(row.GetInt(kActiveAnimationFieldFirstFrame), last);
    int64_t next = data.GetInt(kAnimationFieldReplayMode) == 2   ? first - 1
                   : row.GetBool(kActiveAnimationFieldBackwards) ? frame - 1
                                                                 : frame + 1;
    if (next >= last || next < first - 1) {
      next = first - 1;
    }
    row.SetInt(kActiveAnimationFieldFrame, int32_t(next), kSetModeQuiet);
    for (const auto& frameRow : frameRows[i]) {
      benchmark::DoNotOptimize(frameRow->GetInt(kAnimationFrameFieldIndex) == next);
    }
    benchmark::DoNotOptimize(row.GetBool(kActiveAnimationFieldActive) && row.HasFramePicture());
  }
  for (TGAnimation* row : animations) {
    benchmark::DoNotOptimize(row->GetBool(kActiveAnimationFieldActive) || row->IsPreloaded());
  }
}

void BM_UpdateRunningAnimations(benchmark::State& state) {
  TTestGame game;
  TProjectBuilder build(game.Game(), game.Directory().Path());
  const TNarravelleObject scene = build.Scene("Hall");
  const TNarravelleObject lamp = build.Object(scene, "Lamp");
  std::vector<TGAnimation*> animations;
  std::vector<TObjectList> frameRows(kAnimations);
  // The first animation's frame pictures are written once; the others show
  // the same pictures through frames and frame rows of their own.
  TSpriteList frames;
  for (int32_t i = 0; i < kAnimations; ++i) {
    TNarravelleObject data;
    if (i == 0) {
      data = build.Animation(lamp, kObjectFieldAnimations, "Step", {0xFF, 0xFF00, 0xFF0000}, 1, 1);
      data.GetSpriteList(kAnimationFieldFrames, frames);
    } else {
      data = game.Game().CreateObject(kTableAnimations, lamp, kObjectFieldAnimations);
      data.SetName("Step");
      for (int32_t index = 0; index < int32_t(frames.size()); ++index) {
        game.Game()
            .CreateObject(kTableAnimationFrames, data, kAnimationFieldFrameRecords)
            .SetInt(kAnimationFrameFieldIndex, index, kSetModeChanged);
      }
      data.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
    }
    data.SetInt(kAnimationFieldFrameDelay, 0, kSetModeQuiet);
    data.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    data.GetLinkedObjects(kAnimationFieldFrameRecords, 0, frameRows[size_t(i)]);
    animations.push_back(StartAnimation(data, nullptr, false, 100));
  }
  const auto update = [&] { UpdateRunningAnimations(); };
  const auto byHand = [&] { StepByHand(animations, frameRows); };
  update();
  byHand();
  double updateSeconds = 0.0;
  double loopSeconds = 0.0;
  bool updateFirst = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    updateFirst ? update() : byHand();
    const auto middle = std::chrono::steady_clock::now();
    updateFirst ? byHand() : update();
    const auto end = std::chrono::steady_clock::now();
    const double first = std::chrono::duration<double>(middle - start).count();
    const double second = std::chrono::duration<double>(end - middle).count();
    updateSeconds += updateFirst ? first : second;
    loopSeconds += updateFirst ? second : first;
    state.SetIterationTime(updateFirst ? first : second);
    updateFirst = !updateFirst;
  }
  if (GetRunningAnimations().size() != size_t(kAnimations)) {
    state.SkipWithError("the animations did not keep running");
  }
  state.counters["reference_ms"] = loopSeconds * 1000.0 / double(state.iterations());
  state.counters["ratio"] = updateSeconds / loopSeconds;
  state.SetItemsProcessed(int64_t(state.iterations()) * kAnimations);
}
BENCHMARK(BM_UpdateRunningAnimations)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
