/*
 * Tests the animation, loading and placement of models on scenes built in code, without reading a
 * model file. The animator tests evaluate a time and read the resulting node and bone matrices.
 * The loading tests hand a scene to TakeScene and check the converted meshes, the warnings and the
 * instances made from it. The placement tests set a direction and compare matrices, camera and
 * clip rectangle with numbers worked out by hand. Warnings are matched word for word, so a new
 * wording needs a change here too.
 */
#include "graphics/model.h"

#include "graphics/model_animator.h"
#include "graphics/model_render.h"
#include "graphics/model_scene.h"
#include "model_scene_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"

#include <cmath>
#include <string>
#include <vector>

#include <assimp/scene.h>
#include <gtest/gtest.h>

namespace {

using TModelGame = TModelOutfit;

// Made through wxFileName, as the outfit's path is, so that both spell the name alike in the
// expected messages.
const std::string kModelName = wxFileName("robot.gltf").GetFullPath().ToStdString();

// Assimp multiplies a matrix by a column vector, so the translation sits in the fourth column: a4,
// b4 and c4 are x, y and z.
aiVector3D Apply(const aiMatrix4x4& m, const aiVector3D& v) { return m * v; }

}  // namespace

// ---- the animator ----

TEST(ModelAnimator, PositionKeysInterpolateAndWrapToTheFirstKey) {
  struct TCase {
    const char* what;
    double timeMs;
    float expectedX;
  };
  // At 1000 ticks per second one millisecond is one tick, and the animation lasts 20. Time 5 is
  // halfway from x = 0 to x = 10. Time 45 is 5 after two full loops, so it gives the same value.
  const TCase cases[] = {
      {"between the keys", 5.0, 5.0f},
      // Past the last key the way leads back to key 0 over the rest of the
      // duration: T = 15 is halfway from key 1 back to key 0.
      {"after the last key", 15.0, 5.0f},
      {"on the last key", 10.0, 10.0f},
      {"on a later loop", 45.0, 5.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Scene and animator are made anew for each case, so no key position found in an earlier case
    // can help or harm a later one.
    std::unique_ptr<aiScene> scene(
        MakeScene(MakeNode("root", {MakeNode("bone")}), {},
                  {MakeAnimation("Move", 20.0, 1000.0, {MakeChannel("bone", {{0, 0, 0, 0}, {10, 10, 0, 0}})})}));
    // The animator works on the scene through a raw pointer. It is declared after the scene and
    // therefore destroyed before it.
    TModelAnimator animator(scene.get(), 0);
    animator.Evaluate(c.timeMs, 1000.0);
    const aiNode* bone = scene->mRootNode->mChildren[0];
    EXPECT_FLOAT_EQ(animator.GetGlobalTransform(bone).a4, c.expectedX);
  }
}

TEST(ModelAnimator, SearchesAgainFromTheFirstKeyWhenTimeGoesBack) {
  // The time passed in grows from 25 to 35, but the time within the 30 tick loop falls from 25 to
  // 5. A search that only went forward from the key at 20 would miss the pair 0 and 10. The last
  // two keys share x = 20, so any time between them gives exactly 20.
  std::unique_ptr<aiScene> scene(MakeScene(
      MakeNode("root", {MakeNode("bone")}), {},
      {MakeAnimation("Steps", 30.0, 1000.0,
                     {MakeChannel("bone", {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 20, 0, 0}, {29, 20, 0, 0}})})}));
  TModelAnimator animator(scene.get(), 0);
  const aiNode* bone = scene->mRootNode->mChildren[0];
  animator.Evaluate(25.0, 1000.0);
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(bone).a4, 20.0f);
  animator.Evaluate(35.0, 1000.0);  // T = 5 on the next loop
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(bone).a4, 5.0f);
}

TEST(ModelAnimator, OneKeyGivesItsValueAndTimeScalesWithTheRate) {
  // The animation's own rate of 25 must not be used: 2500 ms would then be 62.5 ticks and wrap to
  // 2.5. The rate given to Evaluate counts instead. The single key lies at 4, away from the times
  // tested, and still gives its value.
  std::unique_ptr<aiScene> scene(MakeScene(MakeNode("root", {MakeNode("bone")}), {},
                                           {MakeAnimation("Hold", 30.0, 25.0, {MakeChannel("bone", {{4, 3, 4, 5}})})}));
  TModelAnimator animator(scene.get(), 0);
  // 2500 ms at 0 ticks per second counts 15: fmod(37.5, 30).
  animator.Evaluate(2500.0, 0.0);
  EXPECT_DOUBLE_EQ(animator.GetLastTime(), 7.5);
  const aiMatrix4x4& m = animator.GetGlobalTransform(scene->mRootNode->mChildren[0]);
  EXPECT_FLOAT_EQ(m.a4, 3.0f);
  EXPECT_FLOAT_EQ(m.b4, 4.0f);
  EXPECT_FLOAT_EQ(m.c4, 5.0f);
  // At 10 ticks per second 2500 ms are 25 ticks, still below the duration of 30, so nothing wraps.
  animator.Evaluate(2500.0, 10.0);
  EXPECT_DOUBLE_EQ(animator.GetLastTime(), 25.0);
}

TEST(ModelAnimator, ChannelPastTheTransformsStopsItsSubtree) {
  aiNode* tip = MakeNode("tip");
  aiNode* bone = MakeNode("bone", {tip});
  bone->mTransformation = aiMatrix4x4::Translation(aiVector3D(0, 1, 0), bone->mTransformation);
  // The channel values differ from the rest pose so that a wrong update shows: if the bone were
  // evaluated too, it and the tip would stand at x = 7 and y = 2. Left alone, the tip keeps y = 1
  // from the bone's own transformation.
  std::unique_ptr<aiScene> scene(
      MakeScene(MakeNode("root", {bone}), {},
                {MakeAnimation("Move", 10.0, 1000.0,
                               {MakeChannel("root", {{0, 7, 0, 0}}), MakeChannel("bone", {{0, 0, 2, 0}})})}));
  TModelAnimator animator(scene.get(), 0);
  // The animation now has fewer channels than the tree was made for.
  scene->mAnimations[0]->mNumChannels = 1;
  animator.Evaluate(1.0, 1000.0);
  // The count goes back to 2 before the scene is destroyed, because the aiAnimation destructor
  // frees only as many channels as the count says.
  scene->mAnimations[0]->mNumChannels = 2;
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(scene->mRootNode).a4, 7.0f);
  // Neither the bone nor its child moved with the root.
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(bone).a4, 0.0f);
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(tip).a4, 0.0f);
  EXPECT_FLOAT_EQ(animator.GetGlobalTransform(tip).b4, 1.0f);
}

TEST(ModelAnimator, TwoBoneChainTurnedSkinsTheVertex) {
  aiNode* upper = MakeNode("Upper");
  aiNode* lower = MakeNode("Lower", {upper});
  upper->mTransformation = aiMatrix4x4::Translation(aiVector3D(0, 1, 0), upper->mTransformation);
  aiMesh* mesh = MakeMesh({0, 0, 0, 0, 2, 0, 1, 0, 0});
  aiMatrix4x4 upperBind;
  // The offset takes a vertex from mesh space to bone space. Upper rests at y = 1, so the vertex
  // (0, 2, 0) becomes (0, 1, 0); Upper's translation brings it back to (0, 2, 0), and only then
  // does the turn of Lower apply.
  aiMatrix4x4::Translation(aiVector3D(0, -1, 0), upperBind);
  AddBones(mesh, {MakeBone("Lower", {0, 2}), MakeBone("Upper", {1}, upperBind), MakeBone("Ghost", {})});
  aiMatrix4x4 ghostOffset;
  aiMatrix4x4::Translation(aiVector3D(2, 0, 0), ghostOffset);
  // Index 2 is Ghost, as AddBones keeps the order of its list. It has no weights and no node, only
  // this offset.
  mesh->mBones[2]->mOffsetMatrix = ghostOffset;
  std::unique_ptr<aiScene> scene(
      MakeScene(MakeNode("root", {lower}), {mesh},
                {MakeAnimation("Turn", 10.0, 1000.0,
                               {MakeChannel("Lower", {}, {{0, 90}}), MakeChannel("Upper", {{0, 0, 1, 0}})})}));
  TModelAnimator animator(scene.get(), 0);
  animator.Evaluate(0.0, 1000.0);
  // The matrices come in the order of the mesh's bones, not of the nodes: 0 is Lower, 1 is Upper,
  // 2 is Ghost.
  const std::vector<aiMatrix4x4> bones = animator.GetBoneMatrices(scene->mRootNode, 0);
  ASSERT_EQ(bones.size(), 3u);
  // The chain turned 90 degrees about z at its base: the top vertex (0, 2, 0)
  // swings to (-2, 0, 0).
  const aiVector3D top = Apply(bones[1], aiVector3D(0, 2, 0));
  EXPECT_NEAR(top.x, -2.0f, 1e-5f);
  EXPECT_NEAR(top.y, 0.0f, 1e-5f);
  const aiVector3D side = Apply(bones[0], aiVector3D(1, 0, 0));
  EXPECT_NEAR(side.x, 0.0f, 1e-5f);
  EXPECT_NEAR(side.y, 1.0f, 1e-5f);
  // A bone no node is named after stands still: only its offset applies.
  const aiVector3D ghost = Apply(bones[2], aiVector3D(0, 0, 0));
  EXPECT_FLOAT_EQ(ghost.x, 2.0f);
  // The scene has one mesh, so index 1 is out of range and gives an empty list.
  EXPECT_TRUE(animator.GetBoneMatrices(scene->mRootNode, 1).empty());
}

// ---- loading the scene ----

TEST(Model, SkipsUnusableMeshesAndKeepsTheOthers) {
  TModelGame game;
  TLogCapture log;
  TModel model(game.outfit);
  ASSERT_TRUE(model.TakeScene(
      MakeScene(MakeNode("root"), {MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}), MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, false),
                                   MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, true, false)})));
  const std::vector<std::string> expected = {
      "Mesh 1 of model \"" + kModelName + "\" has no normals and is not loaded.",
      "Mesh 2 of model \"" + kModelName + "\" has no polygon faces and is not loaded."};
  EXPECT_EQ(log.Warnings(), expected);
  // Skipped meshes leave a null in their place, so an index into GetMeshes still matches the
  // scene's mesh index. Whoever walks the list must check for null.
  ASSERT_EQ(model.GetMeshes().size(), 3u);
  ASSERT_NE(model.GetMeshes()[0], nullptr);
  EXPECT_EQ(model.GetMeshes()[1], nullptr);
  EXPECT_EQ(model.GetMeshes()[2], nullptr);
  const TModelMesh& mesh = *model.GetMeshes()[0];
  EXPECT_EQ(mesh.vertexCount, 3u);
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
  // Without colours the mesh is grey; without coordinates they are 0.
  EXPECT_EQ(std::vector<float>(mesh.colours.begin(), mesh.colours.begin() + 4),
            (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(model.GetBounds().max[0], 1.0f);
  EXPECT_EQ(model.GetBounds().min[1], 0.0f);
  EXPECT_TRUE(log.Contains("Model \"" + kModelName + "\" loaded successfully."));
}

TEST(Model, RefusesBadBoneWeightsAndFaces) {
  struct TCase {
    const char* what;
    bool accepted;
    std::string warning;
  };
  // The two kinds of damage differ in reach: bad weights refuse the whole scene, while a bad face
  // costs just its mesh. The last case is therefore accepted and warns all the same.
  const TCase cases[] = {
      {"four bones on a vertex", true, ""},
      {"five bones on a vertex", false, "Model \"" + kModelName + "\" has invalid bone weights and is not loaded."},
      {"a weight for a vertex the mesh lacks", false,
       "Model \"" + kModelName + "\" has invalid bone weights and is not loaded."},
      {"a face index past the vertices", true,
       "Mesh 0 of model \"" + kModelName + "\" has invalid faces and is not loaded."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TModelGame game;
    TLogCapture log;
    aiMesh* mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
    const std::string what = c.what;
    if (what == "four bones on a vertex") {
      // Vertex 0 carries four bones, the most that is accepted. The second weight of d lies on
      // vertex 1 and does not count against vertex 0.
      AddBones(mesh, {MakeBone("a", {0}), MakeBone("b", {0}), MakeBone("c", {0}), MakeBone("d", {0, 1})});
    } else if (what == "five bones on a vertex") {
      AddBones(mesh,
               {MakeBone("a", {0}), MakeBone("b", {0}), MakeBone("c", {0}), MakeBone("d", {0}), MakeBone("e", {0})});
    } else if (what == "a weight for a vertex the mesh lacks") {
      // The mesh has the vertices 0 to 2, so 3 is the first number that is out of range. The face
      // case below uses the same edge.
      AddBones(mesh, {MakeBone("a", {3})});
    } else {
      mesh->mFaces[0].mIndices[2] = 3;
    }
    TModel model(game.outfit);
    EXPECT_EQ(model.TakeScene(MakeScene(MakeNode("root"), {mesh})), c.accepted);
    EXPECT_EQ(log.Warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

TEST(Model, BonesPastTheShaderArrayWeighNothing) {
  TModelGame game;
  aiMesh* mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
  // AddBones takes a list written out in the code, so the 62 bones are put in by hand. They start
  // without weights; the three that matter are then replaced, each deleted first since the array
  // owns them.
  mesh->mNumBones = 62;
  mesh->mBones = new aiBone*[62];
  for (unsigned b = 0; b < 62; ++b) {
    mesh->mBones[b] = MakeBone("b" + std::to_string(b), {});
  }
  // Vertex 0 hangs on bones 0 and 61, vertex 1 on bone 60 alone.
  delete mesh->mBones[0];
  mesh->mBones[0] = MakeBone("b0", {0});
  delete mesh->mBones[61];
  mesh->mBones[61] = MakeBone("b61", {0});
  delete mesh->mBones[60];
  mesh->mBones[60] = MakeBone("b60", {1});
  TModel model(game.outfit);
  ASSERT_TRUE(model.TakeScene(MakeScene(MakeNode("root"), {mesh})));
  const TModelMesh& converted = *model.GetMeshes()[0];
  // Four slots per vertex. Bone 0 keeps its weight of 1 on vertex 0, while bone 61 adds nothing
  // there. Vertex 1 hung on bone 60 alone and ends with four zero weights. The indices of the
  // dropped bones become 0 as well, so none points past the 60 matrices.
  EXPECT_EQ(std::vector<float>(converted.boneWeights.begin(), converted.boneWeights.begin() + 8),
            (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(converted.boneIndices.begin(), converted.boneIndices.begin() + 8),
            (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  // The count still tells how many bones the mesh has, including those that lost their weights.
  EXPECT_EQ(converted.boneCount, 62u);
}

TEST(Model, InstancesTakeTheirAnimationOrNone) {
  TModelGame game;
  TModel model(game.outfit);
  ASSERT_TRUE(model.TakeScene(MakeScene(MakeNode("root"), {MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0})},
                                        {MakeAnimation("Walk", 30.0, 25.0, {MakeChannel("root", {{0, 0, 0, 0}})})})));
  TModelInstance* walk = model.CreateInstance(0);
  EXPECT_EQ(walk->GetAnimationIndex(), 0);
  EXPECT_EQ(walk->GetAnimationName(), "Walk");
  // 30 ticks at 25 per second are 1.2 seconds. A rate of 0 counts as 15 ticks per second, which
  // makes the same 30 ticks last 2 seconds.
  EXPECT_EQ(walk->GetDurationMs(), 1200);
  walk->SetTicksPerSecond(0.0);
  EXPECT_EQ(walk->GetDurationMs(), 2000);
  // The only animation has index 0. An index past the end still gives an instance, one without
  // animation and with the duration 0, just as -1 does.
  TModelInstance* missing = model.CreateInstance(1);
  EXPECT_EQ(missing->GetAnimationIndex(), -1);
  EXPECT_EQ(missing->GetDurationMs(), 0);
  EXPECT_EQ(missing->GetPicture(), nullptr);
  EXPECT_EQ(missing->GetModelName(), model.GetName());
  EXPECT_EQ(model.CreateInstance(-1)->GetAnimationIndex(), -1);
  EXPECT_EQ(model.GetInstanceCount(), 3);
  // The result is the number of instances left. A second call with the same pointer finds nothing
  // to remove, so the number stays at 2.
  EXPECT_EQ(model.RemoveInstance(walk), 2);
  EXPECT_EQ(model.RemoveInstance(walk), 2);
}

TEST(Model, MoreTexturesThanMaterialsLoadNone) {
  TModelGame game;
  TLogCapture log;
  TModel model(game.outfit);
  ASSERT_TRUE(model.TakeScene(MakeScene(MakeNode("root"), {MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0})}, {}, 3)));
  // Four textures meet three materials. The first three could be matched, yet none is assigned: a
  // mismatch in number drops the whole list.
  model.SetTextures({wxFileName("a.png"), wxFileName("b.png"), wxFileName("c.png"), wxFileName("d.png")});
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{"The number of textures in the NED file and the model file \"" +
                                                     kModelName + "\" differ."});
  for (size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(model.GetMaterialTexture(m), -1);
  }
}

// ---- placing the model ----

TEST(ModelRender, ToonTableHasEvenLevels) {
  struct TCase {
    int32_t levels;
    std::vector<std::pair<int, float>> texels;  // texel, grey
  };
  // The levels climb within the first 64 texels and the rest repeat the last one. Three levels
  // take 64 / 3 = 21 texels each: 0 to 20 are black, 21 to 41 grey 0.5, and from 42 on it is
  // white. One level or none gives plain white.
  const TCase cases[] = {
      {3, {{0, 0.0f}, {20, 0.0f}, {21, 0.5f}, {41, 0.5f}, {42, 1.0f}, {127, 1.0f}}},
      {1, {{0, 1.0f}, {63, 1.0f}, {127, 1.0f}}},
      {0, {{0, 1.0f}, {127, 1.0f}}},
      // More levels than texels per level: 64 levels of one texel each.
      {100, {{0, 0.0f}, {1, 1.0f / 63.0f}, {63, 1.0f}, {64, 1.0f}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.levels);
    const std::vector<float> table = BuildToonTable(c.levels);
    ASSERT_EQ(table.size(), 128u * 3);
    for (const auto& [texel, grey] : c.texels) {
      // Three floats per texel; the first and the last are compared, which also catches a wrong
      // stride.
      EXPECT_FLOAT_EQ(table[size_t(texel) * 3], grey) << "texel " << texel;
      EXPECT_FLOAT_EQ(table[size_t(texel) * 3 + 2], grey) << "texel " << texel;
    }
  }
}

TEST(ModelRender, CameraPitchStaysBelowTheVertical) {
  // The limit applies at 90 itself, not only beyond it, and alike on the negative side. Pitches
  // within the range pass unchanged.
  const std::pair<float, float> cases[] = {{95, 89}, {90, 89}, {-120, -89}, {-90, -89}, {30, 30}, {0, 0}};
  for (const auto& [pitch, used] : cases) {
    EXPECT_EQ(LimitCameraPitch(pitch), used) << pitch;
  }
}

TEST(ModelRender, DirectionPlacesTheModelAndTheCamera) {
  TModelGame game;
  // The fields are set before the model is made from the outfit. The contour width is kept in
  // tenths, so 20 reads as 2.0, and the scale of 200 percent is the factor 2 in the numbers below.
  game.outfit.SetInt(kOutfitFieldCameraPitch, 30, kSetModeQuiet);
  game.outfit.SetInt(kOutfitFieldModelScale, 200, kSetModeQuiet);
  game.outfit.SetInt(kOutfitFieldContourWidth, 20, kSetModeQuiet);
  TModel model(game.outfit);
  EXPECT_FLOAT_EQ(model.GetContourWidth(), 2.0f);
  // A box from (-1, 0, -1) to (1, 2, 1): ex = ez = sqrt(2), ey = 2.
  ASSERT_TRUE(model.TakeScene(MakeScene(MakeNode("root"), {MakeMesh({-1, 0, -1, 1, 2, 1, 1, 0, 1})})));
  model.SetDirection(-90.0f);
  const float* m = model.GetModelMatrix();
  // One over the length of (ex, ey, ez): 1 / sqrt(8), about 0.3536. With the scale of 2 an axis
  // gets the length 0.7071.
  const float k = 1.0f / std::sqrt(2.0f + 4.0f + 2.0f);
  // No turn: the axes are only scaled (y mirrored), then lowered by half the
  // scaled height.
  EXPECT_NEAR(m[0], k * 2, 1e-6f);
  EXPECT_NEAR(m[2], 0.0f, 1e-6f);
  EXPECT_NEAR(m[8], 0.0f, 1e-6f);
  EXPECT_NEAR(m[5], -k * 2, 1e-6f);
  // Element 13 is the y translation of a matrix stored by columns. The product comes to 4 * k,
  // about 1.4142.
  EXPECT_NEAR(m[13], -k * 2 * (-2.0f * 2 * 0.5f), 1e-5f);
  model.SetDirection(0.0f);
  // Direction 0 is a quarter turn away from -90, so the x axis now points along negative z with
  // its full scaled length.
  EXPECT_NEAR(model.GetModelMatrix()[2], -k * 2, 1e-6f);
  // The eye looks down from 30 degrees at distance 2.
  EXPECT_NEAR(model.GetCamera().eye[1], -2.0f * std::sin(30.0f * 3.14159265f / 180.0f), 1e-5f);
  // With a pitch of 30 degrees and distance 2 the eye stands at y = -1 and z = 1.7321.
  EXPECT_NEAR(model.GetCamera().eye[2], 2.0f * std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f);
}

TEST(ModelRender, ClipRectNarrowsOnlyWhenTheWidenedBoundsFit) {
  TModelGame game;
  TModel model(game.outfit);
  ASSERT_TRUE(model.TakeScene(MakeScene(MakeNode("root"), {MakeMesh({-1, 0, -1, 1, 2, 1, 1, 0, 1})})));
  model.SetDirection(-90.0f);
  // Read in the order min x, max x, min y, max y, as fractions of the picture. The two ASSERTs
  // make sure there is an area to narrow to.
  const float* bounds = model.GetProjectedBounds();
  ASSERT_LT(bounds[0], bounds[1]);
  ASSERT_LT(bounds[2], bounds[3]);
  // An origin other than 0 shows whether the result is moved along with the picture and stays
  // inside it.
  const TRect picture(100, 50, 1024, 1024);
  const TRect narrowed = model.GetClipRect(picture.x, picture.y, picture.width, picture.height);
  // The projected size is rounded to whole pixels by adding 0.5 before the cut to an integer; then
  // come fixed margins of 50 in width and 75 in height.
  EXPECT_EQ(narrowed.width, int32_t((bounds[1] - bounds[0]) * 1024 + 0.5f) + 50);
  EXPECT_EQ(narrowed.height, int32_t((bounds[3] - bounds[2]) * 1024 + 0.5f) + 75);
  EXPECT_GE(narrowed.x, picture.x);
  EXPECT_LE(narrowed.x + narrowed.width, picture.x + picture.width);
  const TRect unchanged[] = {
      TRect(0, 0, 60, 80),      // the margins alone exceed it
      TRect(0, 0, 4000, 4000),  // the model would cover more than 1024
  };
  for (const TRect& rect : unchanged) {
    const TRect result = model.GetClipRect(rect.x, rect.y, rect.width, rect.height);
    EXPECT_EQ(result, rect);
  }
}

TEST(ModelRender, SixtyBoneMatricesReachTheShaderTransposed) {
  std::vector<aiMatrix4x4> bones(70);
  for (size_t b = 0; b < bones.size(); ++b) {
    bones[b].a4 = float(b);  // translation x
  }
  // Filled with -1, a value that none of the expected matrices holds, so a slot left unwritten
  // would show.
  std::vector<float> uniform(60 * 16, -1.0f);
  EXPECT_EQ(PrepareBoneMatrices(&bones, uniform.data()), 60);
  // Assimp stores matrices by rows, with the x translation at element 3. Transposed it lies at
  // element 12, and element 3 holds 0. Of the 70 matrices the last one written is number 59.
  EXPECT_EQ(uniform[59 * 16 + 12], 59.0f);
  EXPECT_EQ(uniform[59 * 16 + 3], 0.0f);
  const std::vector<aiMatrix4x4> few(2);
  // The second call uses the same buffer, where slot 59 still holds the translation of 59. The
  // checks below show that old matrices are overwritten when a mesh has fewer bones.
  EXPECT_EQ(PrepareBoneMatrices(&few, uniform.data()), 2);
  // The slots after the mesh's bones are identities.
  EXPECT_EQ(uniform[59 * 16 + 12], 0.0f);
  EXPECT_EQ(uniform[59 * 16 + 15], 1.0f);
  // A null list is allowed and counts as no bones.
  EXPECT_EQ(PrepareBoneMatrices(nullptr, uniform.data()), 0);
}
