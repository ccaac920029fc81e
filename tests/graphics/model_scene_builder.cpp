/*
 * Builds small Assimp scenes by hand from the leaves up: nodes, meshes with bones and animations
 * with channels come first, then one scene joins them. Everything is allocated with new and new[],
 * because the aiScene destructor frees the tree it holds with the matching deletes. The file also
 * fills the game records a model is loaded from and turns a scene into a string of bytes.
 */
#include "model_scene_builder.h"

#include "graphics/model_scene_stream.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <cmath>
#include <vector>

#include <assimp/scene.h>

aiNode* MakeNode(const std::string& name, std::initializer_list<aiNode*> children) {
  aiNode* node = new aiNode(name);
  if (children.size() > 0) {
    // The elements of an initializer_list are const, while addChildren takes a plain aiNode**
    // array, hence the copy. The call also sets mParent of the children to this node.
    std::vector<aiNode*> list(children);
    node->addChildren(unsigned(list.size()), list.data());
  }
  return node;
}

aiMesh* MakeMesh(std::initializer_list<float> positions, bool normals, bool faces) {
  aiMesh* mesh = new aiMesh();
  const std::vector<float> values(positions);
  // Whole triples only: 9 floats give 3 vertices, and a remainder of one or two floats is dropped.
  mesh->mNumVertices = unsigned(values.size() / 3);
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  if (normals) {
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
  }
  for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
    mesh->mVertices[v] = aiVector3D(values[v * 3], values[v * 3 + 1], values[v * 3 + 2]);
    if (normals) {
      mesh->mNormals[v] = aiVector3D(0.0f, 0.0f, 1.0f);
    }
  }
  if (faces) {
    // Triangles share no vertices: 6 vertices give the faces 0 1 2 and 3 4 5. Vertices left over
    // after the last full triple belong to no face.
    mesh->mNumFaces = mesh->mNumVertices / 3;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f].mIndices = new unsigned[3]{f * 3, f * 3 + 1, f * 3 + 2};
    }
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  return mesh;
}

aiBone* MakeBone(const std::string& name, std::initializer_list<unsigned> vertices, const aiMatrix4x4& offset) {
  aiBone* bone = new aiBone();
  bone->mName = aiString(name);
  bone->mNumWeights = unsigned(vertices.size());
  bone->mWeights = new aiVertexWeight[bone->mNumWeights];
  unsigned i = 0;
  for (unsigned vertex : vertices) {
    // Weights are not normalised: a vertex named by several bones gets 1.0 from each of them.
    bone->mWeights[i++] = aiVertexWeight(vertex, 1.0f);
  }
  bone->mOffsetMatrix = offset;
  return bone;
}

// Sets the bone array rather than extending it, so it is for a mesh that has no bones yet. The
// order given becomes the bone index.
void AddBones(aiMesh* mesh, std::initializer_list<aiBone*> bones) {
  mesh->mNumBones = unsigned(bones.size());
  mesh->mBones = new aiBone*[mesh->mNumBones];
  unsigned i = 0;
  for (aiBone* bone : bones) {
    mesh->mBones[i++] = bone;
  }
}

aiNodeAnim* MakeChannel(const std::string& node, std::initializer_list<std::array<float, 4>> positions,
                        std::initializer_list<std::array<float, 2>> rotations) {
  aiNodeAnim* channel = new aiNodeAnim();
  channel->mNodeName = aiString(node);
  channel->mNumPositionKeys = unsigned(positions.size());
  if (positions.size() > 0) {
    channel->mPositionKeys = new aiVectorKey[positions.size()];
    unsigned i = 0;
    for (const auto& key : positions) {
      channel->mPositionKeys[i++] = aiVectorKey(key[0], aiVector3D(key[1], key[2], key[3]));
    }
  }
  channel->mNumRotationKeys = unsigned(rotations.size());
  if (rotations.size() > 0) {
    channel->mRotationKeys = new aiQuatKey[rotations.size()];
    unsigned i = 0;
    for (const auto& key : rotations) {
      // Assimp's constructor from axis and angle takes radians: 90 degrees becomes about 1.5708.
      const float angle = key[1] * 3.14159265f / 180.0f;
      channel->mRotationKeys[i++] = aiQuatKey(key[0], aiQuaternion(aiVector3D(0.0f, 0.0f, 1.0f), angle));
    }
  }
  return channel;
}

aiAnimation* MakeAnimation(const std::string& name, double duration, double ticksPerSecond,
                           std::initializer_list<aiNodeAnim*> channels) {
  aiAnimation* animation = new aiAnimation();
  animation->mName = aiString(name);
  animation->mDuration = duration;
  animation->mTicksPerSecond = ticksPerSecond;
  animation->mNumChannels = unsigned(channels.size());
  animation->mChannels = new aiNodeAnim*[animation->mNumChannels];
  unsigned i = 0;
  for (aiNodeAnim* channel : channels) {
    animation->mChannels[i++] = channel;
  }
  return animation;
}

aiScene* MakeScene(aiNode* root, std::initializer_list<aiMesh*> meshes, std::initializer_list<aiAnimation*> animations,
                   unsigned materials) {
  aiScene* scene = new aiScene();
  scene->mRootNode = root;
  scene->mNumMeshes = unsigned(meshes.size());
  if (scene->mNumMeshes > 0) {
    scene->mMeshes = new aiMesh*[scene->mNumMeshes];
    root->mNumMeshes = scene->mNumMeshes;
    root->mMeshes = new unsigned[scene->mNumMeshes];
  }
  unsigned i = 0;
  for (aiMesh* mesh : meshes) {
    // Material, root entry and scene slot share one index, so i may advance only in the last of
    // the three statements.
    mesh->mMaterialIndex = i;
    root->mMeshes[i] = i;
    scene->mMeshes[i++] = mesh;
  }
  // At least one material per mesh keeps every mMaterialIndex within the array. A larger request
  // leaves spare ones: 2 meshes with materials = 3 give 3.
  scene->mNumMaterials = std::max(materials, scene->mNumMeshes);
  scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    scene->mMaterials[m] = new aiMaterial();
  }
  scene->mNumAnimations = unsigned(animations.size());
  if (scene->mNumAnimations > 0) {
    scene->mAnimations = new aiAnimation*[scene->mNumAnimations];
    i = 0;
    for (aiAnimation* animation : animations) {
      scene->mAnimations[i++] = animation;
    }
  }
  return scene;
}

TModelOutfit::TModelOutfit(const wxString& modelFile) {
  character = AddRecord(game, kTableCharacters, game.GetGameObject(), kGameFieldCharacters, "Hero");
  outfit = AddRecord(game, kTableOutfits, character, kCharacterFieldOutfits, "Robot");
  outfit.SetPath(kOutfitFieldModelFile, wxFileName(modelFile), kSetModeQuiet);
  outfit.SetInt(kOutfitFieldModelScale, 100, kSetModeQuiet);
  outfit.SetInt(kOutfitFieldCameraPitch, 0, kSetModeQuiet);
  outfit.SetInt(kOutfitFieldCameraHeightOffset, 0, kSetModeQuiet);
}

std::string SceneStream(const aiScene& scene) {
  std::string bytes;
  // The sink appends the pieces in the order they arrive and reports success for each. If the
  // write fails midway, what was collected so far is discarded below, so a caller does not get
  // half a stream.
  const bool written = WriteModelSceneStream(scene, [&bytes](const uint8_t* data, size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  return written ? bytes : std::string();
}
