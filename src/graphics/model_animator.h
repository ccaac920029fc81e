// The skeletal animation of an imported model (TModelAnimator) and its mirror of the node tree.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <assimp/matrix4x4.h>

struct aiAnimation;
struct aiBone;
struct aiNode;
struct aiScene;

// Mirror of one scene node while an animation plays: the local transform the
// animation gives it and the global transform down from the root.
struct TAnimNode {
  std::string name;
  TAnimNode* parent = nullptr;
  std::vector<std::unique_ptr<TAnimNode>> children;
  aiMatrix4x4 localTransform;
  aiMatrix4x4 globalTransform;
  // Channel of the current animation that moves this node; -1 for none.
  int32_t channelIndex = -1;
};

// Skeletal animation of an imported model: evaluates the channels of the
// current animation at a time, carries the transforms down the node tree and
// gives the bone matrices of each drawn mesh. Owned by the model; the scene is
// borrowed and must outlive it. Key searches resume where the previous
// evaluation stopped, so a playing animation costs per channel, not per key.
class TModelAnimator {
 public:
  TModelAnimator(const aiScene* scene, uint32_t animationIndex);
  ~TModelAnimator();
  TModelAnimator(const TModelAnimator&) = delete;
  TModelAnimator& operator=(const TModelAnimator&) = delete;

  // Callers pass an index below the scene's animation count; others are
  // ignored.
  void SetAnimIndex(uint32_t index);

  // Time in milliseconds; ticks per second 0 means 15. Nothing happens
  // without an animation of positive duration.
  void Evaluate(double timeMs, double ticksPerSecond);

  // The identity for a node the animator does not know.
  const aiMatrix4x4& GetGlobalTransform(const aiNode* node) const;
  // Bone matrices of the node's meshIndex-th mesh; empty when the node has
  // no such mesh.
  const std::vector<aiMatrix4x4>& GetBoneMatrices(const aiNode* node, uint32_t meshIndex);

  double GetLastTime() const { return m_lastTime; }

 private:
  void CreateNodeTree();
  void UpdateTransforms();

  const aiScene* m_scene;
  int64_t m_animationIndex = -1;
  const aiAnimation* m_animation = nullptr;
  std::unique_ptr<TAnimNode> m_root;
  std::map<const aiNode*, TAnimNode*> m_nodes;
  // Each bone's node of the same name; null when no node has its name.
  std::map<const aiBone*, const aiNode*> m_boneNodes;
  std::vector<aiMatrix4x4> m_channelTransforms;
  std::vector<aiMatrix4x4> m_boneMatrices;
  aiMatrix4x4 m_identity;
  double m_lastTime = 0.0;
  // Per channel: the last position, rotation and scaling key used.
  std::vector<std::array<uint32_t, 3>> m_lastKeys;
  // The nodes UpdateTransforms has still to visit; kept so that an
  // evaluation allocates nothing.
  std::vector<TAnimNode*> m_updateStack;
};
