/*
 * Checks the byte stream that carries an imported scene from a writer to a reader. One fixed scene
 * is written, read back and compared with the original part by part, then once more through the
 * model that uses it. After that the same stream is damaged in chosen places, where a null scene
 * and a warning with the exact reason are expected, and cut to every shorter length.
 */
#include "graphics/model_scene_stream.h"

#include "graphics/model.h"
#include "graphics/model_scene.h"
#include "model_scene_builder.h"
#include "support/log_capture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <assimp/scene.h>
#include <gtest/gtest.h>

namespace {

// The written stream; a write that fails gives a failure of the test.
std::string Stream(const aiScene& scene) {
  // EXPECT rather than ASSERT: GoogleTest's fatal form cannot be used in a function that returns a
  // value, so the empty string still goes back to the caller.
  const std::string bytes = SceneStream(scene);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// Holds null when the reader refuses the bytes. The name passed here turns up in the warnings,
// which the damage test compares word for word.
TScenePtr Read(const std::string& bytes) {
  return TScenePtr(ReadModelSceneStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "robot.gltf"));
}

// Two meshes under a root with an arm: the first with colours, texture
// coordinates and a bone, the second plain; one animation moving the arm.
aiScene* RobotScene() {
  aiMesh* body = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
  body->mColors[0] = new aiColor4D[3]{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
  body->mTextureCoords[0] = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0.25f, 0.75f, 0}};
  body->mNumUVComponents[0] = 2;
  aiMatrix4x4 offset;
  aiMatrix4x4::Translation(aiVector3D(0, -2, 0), offset);
  // Weight 0 names vertex 1 and weight 1 names vertex 2, so a mix-up of weight position and vertex
  // number would show.
  AddBones(body, {MakeBone("arm", {1, 2}, offset)});
  aiMesh* head = MakeMesh({0, 2, 0, 1, 2, 0, 0, 3, 0}, true);
  aiNode* arm = MakeNode("arm", {MakeNode("hand")});
  aiMatrix4x4::Translation(aiVector3D(0, 2, 0), arm->mTransformation);
  // Three materials for two meshes: the spare one shows that the material count travels on its own
  // and is not derived from the meshes.
  aiScene* scene =
      MakeScene(MakeNode("root", {arm}), {body, head},
                {MakeAnimation("Wave", 30.0, 25.0, {MakeChannel("arm", {{0, 0, 0, 0}, {10, 1, 2, 3}}, {{5, 90}})})}, 3);
  scene->mAnimations[0]->mChannels[0]->mNumScalingKeys = 1;
  scene->mAnimations[0]->mChannels[0]->mScalingKeys = new aiVectorKey[1]{aiVectorKey(2.0, aiVector3D(2, 2, 2))};
  return scene;
}

}  // namespace

TEST(ModelSceneStream, CarriesEverythingTheModelReads) {
  const TScenePtr original(RobotScene());
  const TScenePtr copy = Read(Stream(*original));
  ASSERT_NE(copy, nullptr);

  EXPECT_EQ(copy->mNumMaterials, 3u);
  ASSERT_EQ(copy->mNumMeshes, 2u);
  for (unsigned m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    const aiMesh& a = *original->mMeshes[m];
    const aiMesh& b = *copy->mMeshes[m];
    EXPECT_EQ(b.mMaterialIndex, a.mMaterialIndex);
    ASSERT_EQ(b.mNumVertices, a.mNumVertices);
    ASSERT_NE(b.mNormals, nullptr);
    // Compared bit by bit, since the floats should arrive unchanged. The ASSERT on the vertex
    // count above keeps both reads within their arrays.
    EXPECT_EQ(std::memcmp(b.mVertices, a.mVertices, a.mNumVertices * sizeof(aiVector3D)), 0);
    EXPECT_EQ(std::memcmp(b.mNormals, a.mNormals, a.mNumVertices * sizeof(aiVector3D)), 0);
    // Here only the presence is compared; the values are checked below on the body, as the head
    // has neither.
    EXPECT_EQ(b.mColors[0] != nullptr, a.mColors[0] != nullptr);
    EXPECT_EQ(b.mTextureCoords[0] != nullptr, a.mTextureCoords[0] != nullptr);
    ASSERT_EQ(b.mNumFaces, a.mNumFaces);
    for (unsigned f = 0; f < a.mNumFaces; ++f) {
      ASSERT_EQ(b.mFaces[f].mNumIndices, 3u);
      EXPECT_EQ(std::memcmp(b.mFaces[f].mIndices, a.mFaces[f].mIndices, 3 * sizeof(unsigned)), 0);
    }
    EXPECT_EQ(b.mNumBones, a.mNumBones);
  }
  const aiMesh& body = *copy->mMeshes[0];
  EXPECT_EQ(body.mColors[0][2], aiColor4D(0, 0, 1, 0.5f));
  EXPECT_EQ(body.mTextureCoords[0][2], aiVector3D(0.25f, 0.75f, 0));
  ASSERT_EQ(body.mNumBones, 1u);
  const aiBone& bone = *body.mBones[0];
  EXPECT_STREQ(bone.mName.C_Str(), "arm");
  EXPECT_EQ(bone.mOffsetMatrix, original->mMeshes[0]->mBones[0]->mOffsetMatrix);
  ASSERT_EQ(bone.mNumWeights, 2u);
  EXPECT_EQ(bone.mWeights[1].mVertexId, 2u);
  EXPECT_EQ(bone.mWeights[1].mWeight, 1.0f);

  const aiNode& root = *copy->mRootNode;
  EXPECT_STREQ(root.mName.C_Str(), "root");
  ASSERT_EQ(root.mNumMeshes, 2u);
  EXPECT_EQ(root.mMeshes[1], 1u);
  ASSERT_EQ(root.mNumChildren, 1u);
  const aiNode& arm = *root.mChildren[0];
  EXPECT_EQ(arm.mParent, &root);
  EXPECT_EQ(arm.mTransformation, original->mRootNode->mChildren[0]->mTransformation);
  ASSERT_EQ(arm.mNumChildren, 1u);
  EXPECT_STREQ(arm.mChildren[0]->mName.C_Str(), "hand");
  EXPECT_EQ(root.FindNode("hand"), arm.mChildren[0]);

  ASSERT_EQ(copy->mNumAnimations, 1u);
  const aiAnimation& wave = *copy->mAnimations[0];
  EXPECT_STREQ(wave.mName.C_Str(), "Wave");
  EXPECT_EQ(wave.mDuration, 30.0);
  EXPECT_EQ(wave.mTicksPerSecond, 25.0);
  ASSERT_EQ(wave.mNumChannels, 1u);
  const aiNodeAnim& channel = *wave.mChannels[0];
  EXPECT_STREQ(channel.mNodeName.C_Str(), "arm");
  ASSERT_EQ(channel.mNumPositionKeys, 2u);
  EXPECT_EQ(channel.mPositionKeys[1].mTime, 10.0);
  EXPECT_EQ(channel.mPositionKeys[1].mValue, aiVector3D(1, 2, 3));
  ASSERT_EQ(channel.mNumRotationKeys, 1u);
  EXPECT_EQ(channel.mRotationKeys[0].mTime, 5.0);
  EXPECT_EQ(channel.mRotationKeys[0].mValue, original->mAnimations[0]->mChannels[0]->mRotationKeys[0].mValue);
  ASSERT_EQ(channel.mNumScalingKeys, 1u);
  EXPECT_EQ(channel.mScalingKeys[0].mValue, aiVector3D(2, 2, 2));

  // The model makes the same meshes of the copy as of the original.
  TModelOutfit game;
  TModel fromOriginal(game.outfit);
  TModel fromCopy(game.outfit);
  // A fresh scene, since the model takes over what it is given while the original still belongs to
  // its TScenePtr. For the copy, release() gives up the pointer so that it is not freed twice.
  ASSERT_TRUE(fromOriginal.TakeScene(RobotScene()));
  ASSERT_TRUE(fromCopy.TakeScene(Read(Stream(*original)).release()));
  ASSERT_EQ(fromCopy.GetMeshes().size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    const TModelMesh& a = *fromOriginal.GetMeshes()[m];
    const TModelMesh& b = *fromCopy.GetMeshes()[m];
    EXPECT_EQ(b.positions, a.positions);
    EXPECT_EQ(b.colours, a.colours);
    EXPECT_EQ(b.texCoords, a.texCoords);
    EXPECT_EQ(b.boneWeights, a.boneWeights);
    EXPECT_EQ(b.boneIndices, a.boneIndices);
    EXPECT_EQ(b.indices, a.indices);
  }
}

TEST(ModelSceneStream, DamagedStreamsGiveTheWarningAndNoScene) {
  const TScenePtr robot(RobotScene());
  const std::string good = Stream(*robot);
  // A chain of nodes one deeper than the reader takes.
  aiNode* deepest = MakeNode("leaf");
  // The loop runs kMaxModelNodeDepth times, so with the leaf the chain has kMaxModelNodeDepth + 1
  // nodes. The writer has to accept this tree, or the reader's limit would not be reached.
  for (uint32_t depth = 1; depth < kMaxModelNodeDepth + 1; ++depth) {
    deepest = MakeNode("n", {deepest});
  }
  const TScenePtr deep(MakeScene(deepest, {}));
  // The offset of the first mesh's vertex count: start, materials, meshes,
  // material index.
  constexpr size_t kVertexCount = 4 + 4 + 4 + 4;
  // Overwrites four bytes in a copy, so the length stays right and just one field is wrong. The
  // fields used lie at 4 (materials), 8 (meshes), 16 (vertex count) and 20 (the parts of the
  // mesh).
  auto patched = [&good](size_t at, uint32_t value) {
    std::string bytes = good;
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
  };
  struct TCase {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // The vertex count 0x40000000 is chosen with care: at 12 bytes a vertex it needs 3 * 2^32 bytes,
  // which wraps to 0 in 32-bit arithmetic and would then seem to fit.
  const TCase cases[] = {
      {"empty", "", "it ends early"},
      {"another format", "glTF" + good.substr(4), "it does not start as a scene"},
      {"cut before its end", good.substr(0, good.size() - 1), "it ends early"},
      {"cut in the first mesh's vertices", good.substr(0, 56), "an array reaches past its end"},
      {"bytes after its end", good + "x", "it does not end where the scene ends"},
      {"more materials than allowed", patched(4, kMaxModelMaterials + 1), "it has too many materials"},
      {"more meshes than bytes", patched(8, 0x10000000), "a count reaches past its end"},
      {"more vertices than bytes", patched(kVertexCount, 0x40000000), "an array reaches past its end"},
      {"vertices without their part", patched(kVertexCount + 4, 0), "a mesh names parts it cannot have"},
      {"unknown mesh parts", patched(kVertexCount + 4, 0xFF), "a mesh names parts it cannot have"},
      {"nested too deeply", Stream(*deep), "its node tree is nested too deeply"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLogCapture log;
    EXPECT_EQ(Read(c.bytes), nullptr);
    // Comparing the whole list also demands that there is exactly one warning.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{std::string("The imported scene of model \"robot.gltf\" is "
                                                                   "damaged: ") +
                                                       c.reason + "."});
  }
  // Every shorter stream fails the same way, and nothing leaks or reads
  // outside the bytes given (checked by the sanitizers).
  for (size_t length = 0; length < good.size(); ++length) {
    // A warning for each length would flood the output, so logging is off within this scope.
    wxLogNull quiet;
    // The copy gives the shortened stream a heap block of its own. Passing good.data() with a
    // smaller length would leave valid bytes behind the end, and a read too far would go
    // unnoticed.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(length));
    EXPECT_EQ(ReadModelSceneStream(cut.data(), cut.size(), "robot.gltf"), nullptr) << length;
  }
}
