#pragma once

#include "discard_log.h"
#include "graphics/model.h"
#include "graphics/model_animator.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <vector>

#include <assimp/scene.h>
#include <wx/log.h>

// A game whose outfit names the model the model targets take their scenes
// for; messages are formatted and dropped.
struct TModelFuzzGame {
  TModelFuzzGame() {
    wxLog::SetActiveTarget(&log);
    const TNarravelleObject character = game.CreateObject(kTableCharacters, game.GetGameObject(), kGameFieldCharacters);
    outfit = game.CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    outfit.SetPath(kOutfitFieldModelFile, wxFileName("fuzz.gltf"), kSetModeQuiet);
  }
  TDiscardLog log;
  TNarravelleGame game;
  TNarravelleObject outfit;
};

inline void WalkModelNodes(const aiScene& scene, TModelAnimator& animator) {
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

// Takes the scene into a model (which releases it) and uses it as the player
// does before drawing: measured, meshes converted, placed, every animation
// made current and evaluated at a few times.
inline void UseFuzzedModelScene(TModelFuzzGame& game, const aiScene* scene) {
  TModel model(game.outfit);
  if (!model.TakeScene(scene)) {
    return;
  }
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
      WalkModelNodes(*scene, *animator);
    }
  }
}
