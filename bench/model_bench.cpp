// The cost of animating and drawing a 3D model.
//
// Evaluate: 60 channels of 1,000 keys each at steadily rising times (40 ms
// apart at 25 ticks per second, as a playing animation asks) beside the same
// channels with 2 keys each; the key search resumes where it stopped, so the
// counter "ratio" (many keys over few) stays near 1.
//
// RenderToTexture: the demo game's figure drawn into its 1024 x 1024
// picture under Xvfb (skipped without a display).
//
// Import: the demo figure imported through the import process beside the
// same import in this process.
#include "graphics/model.h"

#include "bench_window.h"
#include "common/gltf_writer.h"
#include "graphics/graphics_ogl.h"
#include "graphics/model_animator.h"
#include "graphics/model_scene.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <GL/glew.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

namespace {

constexpr unsigned kChannels = 60;
constexpr double kDuration = 1000.0;

// A root with 60 children, each moved, turned and scaled by its channel.
std::unique_ptr<aiScene> MakeScene(unsigned keys) {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");
  std::vector<aiNode*> children;
  auto* animation = new aiAnimation();
  animation->mDuration = kDuration;
  animation->mTicksPerSecond = 25.0;
  animation->mNumChannels = kChannels;
  animation->mChannels = new aiNodeAnim*[kChannels];
  for (unsigned c = 0; c < kChannels; ++c) {
    const std::string name = "n" + std::to_string(c);
    children.push_back(new aiNode(name));
    auto* channel = new aiNodeAnim();
    channel->mNodeName = aiString(name);
    channel->mNumPositionKeys = channel->mNumRotationKeys = channel->mNumScalingKeys = keys;
    channel->mPositionKeys = new aiVectorKey[keys];
    channel->mRotationKeys = new aiQuatKey[keys];
    channel->mScalingKeys = new aiVectorKey[keys];
    for (unsigned k = 0; k < keys; ++k) {
      const double time = kDuration * k / keys;
      channel->mPositionKeys[k] = aiVectorKey(time, aiVector3D(float(k), 0.0f, float(c)));
      channel->mRotationKeys[k] = aiQuatKey(time, aiQuaternion(aiVector3D(0, 0, 1), float(k) * 0.01f));
      channel->mScalingKeys[k] = aiVectorKey(time, aiVector3D(1.0f, 1.0f, 1.0f));
    }
    animation->mChannels[c] = channel;
  }
  scene->mRootNode->addChildren(kChannels, children.data());
  scene->mNumAnimations = 1;
  scene->mAnimations = new aiAnimation* [1] { animation };
  return scene;
}

double TimeEvaluations(TModelAnimator& animator, double& time, int evaluations) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < evaluations; ++i) {
    time += 40.0;
    animator.Evaluate(time, 25.0);
  }
  benchmark::DoNotOptimize(animator.GetLastTime());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EvaluateManyKeysBesideFewKeys(benchmark::State& state) {
  const auto many = MakeScene(1000);
  const auto few = MakeScene(2);
  TModelAnimator manyAnimator(many.get(), 0);
  TModelAnimator fewAnimator(few.get(), 0);
  double manyTime = 0.0, fewTime = 0.0, manySeconds = 0.0, fewSeconds = 0.0;
  bool manyFirst = true;
  for (auto _ : state) {
    // The two alternate which goes first.
    if (manyFirst) {
      manySeconds += TimeEvaluations(manyAnimator, manyTime, 100);
      fewSeconds += TimeEvaluations(fewAnimator, fewTime, 100);
    } else {
      fewSeconds += TimeEvaluations(fewAnimator, fewTime, 100);
      manySeconds += TimeEvaluations(manyAnimator, manyTime, 100);
    }
    manyFirst = !manyFirst;
  }
  state.counters["ratio"] = fewSeconds > 0.0 ? manySeconds / fewSeconds : 0.0;
  state.counters["many_us"] = manySeconds * 1e6 / (double(state.iterations()) * 100);
  state.counters["few_us"] = fewSeconds * 1e6 / (double(state.iterations()) * 100);
}
BENCHMARK(BM_EvaluateManyKeysBesideFewKeys)->Unit(benchmark::kMillisecond);

void BM_RenderDemoFigure(benchmark::State& state) {
  if (!OpenBenchWindow(640, 400)) {
    state.SkipWithError("no OpenGL window (needs a display)");
    return;
  }
  TGraphicsOGL renderer(nullptr, false, false, 0, 0, 1024, 1, 1024);
  SetGraphicsInterface(&renderer);
  TRect viewport;
  renderer.Initialize(TSize(640, 400), TSize(640, 400), viewport);
  const std::string path = (std::filesystem::temp_directory_path() / "nar_model_bench_figure.gltf").string();
  std::ofstream(path, std::ios::binary) << WriteGltf(DemoFigureModel());
  {
    TNarravelleGame game;
    const TNarravelleObject character = game.CreateObject(kTableCharacters, game.GetGameObject(), kGameFieldCharacters);
    TNarravelleObject outfit = game.CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    outfit.SetPath(kOutfitFieldModelFile, wxFileName(path), kSetModeQuiet);
    outfit.SetInt(kOutfitFieldModelScale, 100, kSetModeQuiet);
    outfit.SetBool(kOutfitFieldToonShading, true, kSetModeQuiet);
    outfit.SetInt(kOutfitFieldToonLevels, 3, kSetModeQuiet);
    TModelCache* cache = GetModelCache();
    TModel* model = cache != nullptr ? cache->LoadModel(outfit, wxFileName(path).GetFullPath()) : nullptr;
    if (model == nullptr) {
      state.SkipWithError("the figure did not load");
    } else {
      double time = 0.0;
      for (auto _ : state) {
        time += 40.0;
        model->RenderToTexture(time, 1000.0);
        glFinish();
      }
    }
    DestroyModelCache();
  }
  std::filesystem::remove(path);
  SetGraphicsInterface(nullptr);
}
BENCHMARK(BM_RenderDemoFigure)->Unit(benchmark::kMillisecond);

// One import of the demo figure through the import process (fork, import,
// scene stream, checked reading) beside the same import in this process;
// "ratio" is the cost of the import process, "child_ms" and "here_ms" the
// times of one import each.
void BM_ImportDemoFigureInItsProcessBesideInPlace(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "nar_model_bench_import.gltf").string();
  std::ofstream(path, std::ios::binary) << WriteGltf(DemoFigureModel());
  const wxString name = wxFileName(path).GetFullPath();
  double childSeconds = 0.0, hereSeconds = 0.0;
  bool childFirst = true;
  bool imported = true;
  // The scene goes to the release, which keeps the import from being left
  // out; no DoNotOptimize on the pointer: GCC's code for its read-write
  // operand stores it where the release does not read it under the
  // sanitizer's fake stack.
  const auto time = [&name, &imported](bool child) {
    const auto start = std::chrono::steady_clock::now();
    const aiScene* scene = child ? ImportModelFile(name) : ImportModelFileInProcess(name);
    imported = imported && scene != nullptr;
    ReleaseModelScene(scene);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    // The two alternate which goes first.
    if (childFirst) {
      childSeconds += time(true);
      hereSeconds += time(false);
    } else {
      hereSeconds += time(false);
      childSeconds += time(true);
    }
    childFirst = !childFirst;
  }
  if (!imported) {
    state.SkipWithError("the figure did not import");
  }
  state.counters["ratio"] = hereSeconds > 0.0 ? childSeconds / hereSeconds : 0.0;
  state.counters["child_ms"] = childSeconds * 1e3 / double(state.iterations());
  state.counters["here_ms"] = hereSeconds * 1e3 / double(state.iterations());
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportDemoFigureInItsProcessBesideInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
