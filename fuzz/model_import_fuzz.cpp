// libFuzzer target: a model file as a downloaded game may carry it, imported
// from memory with the properties and post-processing of every model load,
// then measured, its meshes converted and its animations evaluated as the
// player does before drawing (no OpenGL). The first byte picks the format
// hint; the rest is the file. A crash inside the importer itself is the
// importer's; everything after it must hold on whatever scene it returns.
#include <cstdint>
#include <memory>
#include <vector>

#include <assimp/scene.h>
#include <wx/log.h>

#include "discard_log.h"
#include "graphics/model.h"
#include "graphics/model_animator.h"
#include "graphics/model_scene.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
const char* const kHints[] = {"gltf", "glb", "obj", "ply", "stl", "dae", "x", "md5mesh"};

struct TFuzzGame {
  TFuzzGame() {
    wxLog::SetActiveTarget(&log);
    const TNarravelleObject character = game.CreateObject(kTableCharacters, game.GetGameObject(), kGameFieldCharacters);
    outfit = game.CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    outfit.SetPath(kOutfitFieldModelFile, wxFileName("fuzz.gltf"), kSetModeQuiet);
  }
  TDiscardLog log;
  TNarravelleGame game;
  TNarravelleObject outfit;
};

void WalkNodes(const aiScene& scene, TModelAnimator& animator) {
  std::vector<const aiNode*> stack{scene.mRootNode};
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    if (node == nullptr) {
      continue;
    }
    for (uint32_t i = 0; i <= node->mNumMeshes; ++i) {
      (void)animator.GetBoneMatrices(node, i);
    }
    (void)animator.GetGlobalTransform(node);
    for (uint32_t i = 0; i < node->mNumChildren; ++i) {
      stack.push_back(node->mChildren[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzGame* game = new TFuzzGame();
  if (size < 2 || size > kMaxInput) {
    return 0;
  }
  const char* hint = kHints[data[0] % (sizeof kHints / sizeof kHints[0])];
  const aiScene* scene = ImportModelMemory(data + 1, size - 1, hint);
  if (scene == nullptr) {
    return 0;
  }
  TModel model(game->outfit);
  if (model.TakeScene(scene)) {
    model.SetDirection(-90.0f);
    (void)model.GetAnchorPoint();
    (void)model.GetClipRect(0, 0, 1024, 1024);
    for (uint32_t a = 0; a < scene->mNumAnimations; ++a) {
      TModelInstance* instance = model.CreateInstance(int32_t(a));
      (void)instance->GetDurationMs();
      instance->Activate();
    }
    if (TModelAnimator* animator = model.GetAnimator()) {
      for (double t : {0.0, 40.0, 1000.0, 20.0, 1e9}) {
        animator->Evaluate(t, 0.0);
        WalkNodes(*scene, *animator);
      }
    }
  }
  return 0;
}
