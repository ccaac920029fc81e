// Skeletal animation: key search and interpolation of the channels, node transforms down the tree and bone matrices.
#include "graphics/model_animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <assimp/scene.h>

namespace {

// The key in use at time t: the search starts at start and moves forward
// only, so it must be reset by the caller when time went back.
template <typename Key>
uint32_t FindKey(const Key* keys, uint32_t count, double t, uint32_t start) {
  // A remembered index beyond the end of the keys starts the search over at the first key.
  uint32_t index = start < count ? start : 0;
  // A key is in use from its own time on. With keys at 0, 5 and 10, time 5 gives index 1 and time
  // 12 stays at index 2. Among keys with equal times the last one wins.
  while (index + 1 < count && t >= keys[index + 1].mTime) {
    ++index;
  }
  return index;
}

// The next key after index (wrapping) and the share of the way to it.
template <typename Key>
bool InterpolationStep(const Key* keys, uint32_t count, uint32_t index, double t, double duration, uint32_t& next,
                       float& factor) {
  // After the last key the first one follows, so a looping animation blends back to its start. The
  // count must not be 0 here, which Evaluate checks first.
  next = (index + 1) % count;
  double dt = keys[next].mTime - keys[index].mTime;
  // A negative distance means the step wrapped round. With the last key at 10, the first at 0 and
  // a duration of 12, it becomes 2, and time 11 is halfway.
  if (dt < 0.0) {
    dt += duration;
  }
  // Covers a single key, which is its own successor, and keys with equal times. The caller then
  // keeps the plain key value instead of dividing by zero.
  if (!(dt > 0.0)) {
    return false;
  }
  factor = float((t - keys[index].mTime) / dt);
  return true;
}

// Asks the processor to bring the line at address into its caches. An
// instruction of its own: the compiler's prefetch built-in is dropped from
// this loop.
inline void Prefetch(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}

// Asks for the keys a playing animation will read two evaluations later:
// twice as far past index as this evaluation moved from start (at least one
// key each), and the key after. Keys asked for only one evaluation ahead
// were measured to arrive too late when many channels share the caches.
template <typename Key>
void PrefetchComingKeys(const Key* keys, uint32_t count, uint32_t start, uint32_t index) {
  // A move from key 4 to key 7 gives a step of 3, so keys 13 and 14 are asked for. The sum is made
  // in 64 bits and cannot wrap round to a small index.
  const uint64_t step = index > start ? index - start : 1;
  const uint64_t ahead = index + 2 * step;
  if (ahead < count) {
    Prefetch(&keys[ahead]);
    if (ahead + 1 < count) {
      Prefetch(&keys[ahead + 1]);
    }
  }
}

}  // namespace

TModelAnimator::TModelAnimator(const aiScene* scene, uint32_t animationIndex) : m_scene(scene) {
  if (m_scene != nullptr && m_scene->mRootNode != nullptr) {
    for (uint32_t m = 0; m < m_scene->mNumMeshes; ++m) {
      const aiMesh* mesh = m_scene->mMeshes[m];
      if (mesh == nullptr || mesh->mBones == nullptr) {
        continue;
      }
      for (uint32_t b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        if (bone != nullptr) {
          // Nodes are searched by name once here, so GetBoneMatrices needs only a map lookup for
          // each bone. A bone without a node is stored as null and handled there.
          m_boneNodes[bone] = m_scene->mRootNode->FindNode(bone->mName);
        }
      }
    }
  }
  SetAnimIndex(animationIndex);
}

TModelAnimator::~TModelAnimator() = default;

// Ignores the current index, an index out of range and an empty slot, leaving tree and animation
// as they were. Any other index rebuilds the tree, whose nodes carry the scene's own transforms
// until the next Evaluate.
void TModelAnimator::SetAnimIndex(uint32_t index) {
  if (int64_t(index) == m_animationIndex || m_scene == nullptr || index >= m_scene->mNumAnimations ||
      m_scene->mAnimations[index] == nullptr) {
    return;
  }
  m_root.reset();
  // The map points into the tree that was just destroyed, so both have to be emptied together.
  m_nodes.clear();
  m_animationIndex = index;
  m_animation = m_scene->mAnimations[index];
  CreateNodeTree();
  // The remembered keys belong to the previous animation's channels, so every search starts again
  // at the first key.
  m_lastKeys.assign(m_animation->mNumChannels, {0, 0, 0});
  m_lastTime = 0.0;
}

void TModelAnimator::CreateNodeTree() {
  if (m_scene->mRootNode == nullptr) {
    return;
  }
  // Walked with an explicit stack: a downloaded model may nest deeply.
  struct TStep {
    const aiNode* node;
    TAnimNode* parent;
  };
  std::vector<TStep> steps{{m_scene->mRootNode, nullptr}};
  while (!steps.empty()) {
    const TStep step = steps.back();
    steps.pop_back();
    auto created = std::make_unique<TAnimNode>();
    TAnimNode* node = created.get();
    node->name.assign(step.node->mName.C_Str(), std::min<size_t>(step.node->mName.length, MAXLEN - 1));
    node->parent = step.parent;
    node->localTransform = step.node->mTransformation;
    // The parent was finished before its children were pushed, so its global transform is ready
    // here.
    node->globalTransform =
        step.parent != nullptr ? step.parent->globalTransform * node->localTransform : node->localTransform;
    for (uint32_t c = 0; c < m_animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = m_animation->mChannels[c];
      // Matched by name, and the first matching channel wins if several name the same node.
      if (channel != nullptr && channel->mNodeName == step.node->mName) {
        node->channelIndex = int32_t(c);
        break;
      }
    }
    m_nodes[step.node] = node;
    if (step.parent != nullptr) {
      // Each parent owns its children and m_root owns the top. Moving the owning pointer leaves
      // the node at its address, so the map entry and the children's parent pointers stay valid.
      step.parent->children.push_back(std::move(created));
    } else {
      m_root = std::move(created);
    }
    if (step.node->mChildren != nullptr) {
      // Pushed last child first, so children are appended in scene order.
      for (uint32_t i = step.node->mNumChildren; i > 0; --i) {
        if (step.node->mChildren[i - 1] != nullptr) {
          steps.push_back({step.node->mChildren[i - 1], node});
        }
      }
    }
  }
}

// Works in three stages: the time is folded into the animation, each channel gets a local matrix,
// and UpdateTransforms carries these down the tree. Global transforms and bone matrices reflect
// the most recent call.
void TModelAnimator::Evaluate(double timeMs, double ticksPerSecond) {
  // The negated comparison also rejects a NaN duration, and a duration of 0 would make fmod give
  // NaN.
  if (m_animation == nullptr || !(m_animation->mDuration > 0.0)) {
    return;
  }
  const double duration = m_animation->mDuration;
  const double rate = ticksPerSecond != 0.0 ? ticksPerSecond : 15.0;
  // For example, 2500 ms at 20 ticks per second are 50 ticks, and with a duration of 40 the loop
  // is at tick 10.
  double t = std::fmod(timeMs / 1000.0 * rate, duration);
  if (!std::isfinite(t)) {
    t = 0.0;
  }
  const uint32_t channels = m_animation->mNumChannels;
  if (m_channelTransforms.size() != channels) {
    m_channelTransforms.resize(channels, aiMatrix4x4());
  }
  if (m_lastKeys.size() != channels) {
    m_lastKeys.resize(channels, {0, 0, 0});
  }
  // When the animation loops or the time jumps back, t is smaller than before. FindKey only moves
  // forward, so the searches then start at key 0.
  const bool forward = t >= m_lastTime;
  for (uint32_t c = 0; c < channels; ++c) {
    const aiNodeAnim* channel = m_animation->mChannels[c];
    if (channel == nullptr) {
      continue;
    }
    std::array<uint32_t, 3>& last = m_lastKeys[c];

    aiVector3D position(0.0f, 0.0f, 0.0f);
    if (channel->mNumPositionKeys > 0 && channel->mPositionKeys != nullptr) {
      const aiVectorKey* keys = channel->mPositionKeys;
      const uint32_t start = forward ? last[0] : 0;
      const uint32_t index = FindKey(keys, channel->mNumPositionKeys, t, start);
      PrefetchComingKeys(keys, channel->mNumPositionKeys, start, index);
      uint32_t next = 0;
      float f = 0.0f;
      position = keys[index].mValue;
      if (InterpolationStep(keys, channel->mNumPositionKeys, index, t, duration, next, f)) {
        position += (keys[next].mValue - keys[index].mValue) * f;
      }
      last[0] = index;
    }

    aiQuaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (channel->mNumRotationKeys > 0 && channel->mRotationKeys != nullptr) {
      const aiQuatKey* keys = channel->mRotationKeys;
      const uint32_t start = forward ? last[1] : 0;
      const uint32_t index = FindKey(keys, channel->mNumRotationKeys, t, start);
      PrefetchComingKeys(keys, channel->mNumRotationKeys, start, index);
      uint32_t next = 0;
      float f = 0.0f;
      rotation = keys[index].mValue;
      if (InterpolationStep(keys, channel->mNumRotationKeys, index, t, duration, next, f)) {
        // Rotations are blended as quaternions along the arc between the two keys, so the result
        // remains a rotation, which a blend of matrix elements would not ensure.
        aiQuaternion::Interpolate(rotation, keys[index].mValue, keys[next].mValue, f);
      }
      last[1] = index;
    }

    aiVector3D scaling(1.0f, 1.0f, 1.0f);
    if (channel->mNumScalingKeys > 0 && channel->mScalingKeys != nullptr) {
      const aiVectorKey* keys = channel->mScalingKeys;
      const uint32_t start = forward ? last[2] : 0;
      const uint32_t index = FindKey(keys, channel->mNumScalingKeys, t, start);
      PrefetchComingKeys(keys, channel->mNumScalingKeys, start, index);
      // Scaling is not interpolated: the value of the key in use holds until the next key is
      // reached.
      scaling = keys[index].mValue;
      last[2] = index;
    }

    const aiMatrix3x3 r = rotation.GetMatrix();
    aiMatrix4x4& m = m_channelTransforms[c];
    // Each column of the rotation is multiplied by one scale factor and the position fills the
    // fourth column. A point is thus scaled first, then rotated, then moved.
    m.a1 = r.a1 * scaling.x, m.a2 = r.a2 * scaling.y, m.a3 = r.a3 * scaling.z, m.a4 = position.x;
    m.b1 = r.b1 * scaling.x, m.b2 = r.b2 * scaling.y, m.b3 = r.b3 * scaling.z, m.b4 = position.y;
    m.c1 = r.c1 * scaling.x, m.c2 = r.c2 * scaling.y, m.c3 = r.c3 * scaling.z, m.c4 = position.z;
    m.d1 = 0.0f, m.d2 = 0.0f, m.d3 = 0.0f, m.d4 = 1.0f;
  }
  m_lastTime = t;
  UpdateTransforms();
}

void TModelAnimator::UpdateTransforms() {
  if (m_root == nullptr) {
    return;
  }
  // Parents are updated before their children, so each global transform is
  // its parent's times its local one.
  std::vector<TAnimNode*>& stack = m_updateStack;
  stack.assign(1, m_root.get());
  while (!stack.empty()) {
    TAnimNode* node = stack.back();
    stack.pop_back();
    // A node without a channel keeps the local transform of the scene but still follows its
    // parent.
    if (node->channelIndex >= 0) {
      if (size_t(node->channelIndex) >= m_channelTransforms.size()) {
        // Skips the whole branch, as the children are not pushed either.
        continue;
      }
      node->localTransform = m_channelTransforms[size_t(node->channelIndex)];
    }
    node->globalTransform =
        node->parent != nullptr ? node->parent->globalTransform * node->localTransform : node->localTransform;
    for (auto& child : node->children) {
      stack.push_back(child.get());
    }
  }
}

// A node outside the tree gets the identity. The reference points into the tree, so it ends when
// SetAnimIndex builds a new one.
const aiMatrix4x4& TModelAnimator::GetGlobalTransform(const aiNode* node) const {
  const auto found = m_nodes.find(node);
  return found != m_nodes.end() ? found->second->globalTransform : m_identity;
}

// meshIndex counts within the node's own mesh list: if that list is 4, 7, index 1 means scene mesh
// 7. The result is one shared vector that the next call overwrites, and it is empty when there is
// no such mesh or it has no bones.
const std::vector<aiMatrix4x4>& TModelAnimator::GetBoneMatrices(const aiNode* node, uint32_t meshIndex) {
  m_boneMatrices.clear();
  if (node == nullptr || meshIndex >= node->mNumMeshes || node->mMeshes == nullptr ||
      node->mMeshes[meshIndex] >= m_scene->mNumMeshes) {
    return m_boneMatrices;
  }
  const aiMesh* mesh = m_scene->mMeshes[node->mMeshes[meshIndex]];
  if (mesh == nullptr || mesh->mBones == nullptr) {
    return m_boneMatrices;
  }
  m_boneMatrices.assign(mesh->mNumBones, aiMatrix4x4());
  // Inverse changes the matrix it is called on, so it works on a copy and not on the node's
  // transform.
  const aiMatrix4x4 inverse = aiMatrix4x4(GetGlobalTransform(node)).Inverse();
  for (uint32_t b = 0; b < mesh->mNumBones; ++b) {
    const aiBone* bone = mesh->mBones[b];
    if (bone == nullptr) {
      continue;
    }
    const auto found = m_boneNodes.find(bone);
    const aiNode* boneNode = found != m_boneNodes.end() ? found->second : nullptr;
    const aiMatrix4x4& global = boneNode != nullptr ? GetGlobalTransform(boneNode) : m_identity;
    // Read from right to left: the offset takes a vertex from mesh space to bone space, the bone's
    // global transform places it in the scene, and the inverse brings it back into the space of
    // the node that holds the mesh.
    m_boneMatrices[b] = inverse * global * bone->mOffsetMatrix;
  }
  return m_boneMatrices;
}
