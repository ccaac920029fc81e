// An outfit animation played by a 3D model, through the test game with a
// real OpenGL renderer (the model draws into its picture with OpenGL): the
// model is loaded with the outfit's textures, the animation's instance plays
// the model animation it names at its speed, and the picture is drawn at the
// model's anchor point.
#include "app/game_control.h"
#include "common/gltf_writer.h"
#include "data/value.h"
#include "graphics/gl_test_window.h"
#include "graphics/graphics_ogl.h"
#include "graphics/model.h"
#include "graphics/model_animator.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/running_animations.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

class ModelAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window all OpenGL tests of the process share: SDL has a single
    // window, and opening it again at another size spoils what later tests
    // draw into it.
    std::string error;
    ASSERT_TRUE(TGLTestWindow::Open(error)) << error;
    m_renderer = std::make_unique<TGraphicsOGL>(nullptr, false, false, 0, 0, 4096, 1, 1024);
    SetGraphicsInterface(m_renderer.get());
    TRect viewport;
    ASSERT_TRUE(m_renderer->Initialize(TSize(320, 200), TSize(320, 200), viewport));

    TNarravelleGame& project = m_game.Game();
    const TNarravelleObject character =
        project.CreateObject(kTableCharacters, project.GetGameObject(), kGameFieldCharacters);
    m_outfit = project.CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    TGltfModel cube;
    cube.boxes.emplace_back();
    cube.skeleton = true;
    cube.animation = true;
    m_modelPath = m_game.Directory().File("cube.gltf");
    std::ofstream(m_modelPath, std::ios::binary) << WriteGltf(cube);
    m_outfit.SetPath(kOutfitFieldModelFile, wxFileName(m_modelPath), kSetModeQuiet);
    m_outfit.SetInt(kOutfitFieldModelScale, 100, kSetModeQuiet);
    const TPathList textures = {wxFileName(m_game.Directory().File("absent.png"))};
    m_outfit.SetValue(kOutfitFieldModelTextures, &textures, eValuePathList, kSetModeQuiet);
    m_animation = project.CreateObject(kTableAnimations, m_outfit, kOutfitFieldCharacterAnimations);
    m_animation.SetInt(kAnimationFieldModelAnimation, 0, kSetModeQuiet);
    m_animation.SetInt(kAnimationFieldTicksPerSecond, 1000, kSetModeQuiet);
  }

  void TearDown() override {
    StopAnimation(m_animation);
    m_game.RunFrame(0);
    DestroyModelCache();
    SetGraphicsInterface(&m_game.Renderer());
    m_renderer.reset();
  }

  TTestGame m_game;
  std::unique_ptr<TGraphicsOGL> m_renderer;
  TNarravelleObject m_outfit;
  TNarravelleObject m_animation;
  std::string m_modelPath;
};

TEST_F(ModelAnimationTest, OutfitAnimationDrawsTheModelPictureAtItsAnchor) {
  TLogCapture log;
  TGAnimation* animation = StartAnimation(m_animation, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  ASSERT_TRUE(animation->IsModelAnimation()) << testing::PrintToString(log.Warnings());
  const wxString name = wxFileName(m_modelPath).GetFullPath();
  // The outfit's texture list was given to the freshly loaded model.
  EXPECT_TRUE(log.Contains("The texture file \"absent\" of model \"" + name.ToStdString() + "\" was not found."));
  TModelInstance* instance = animation->GetModelInstance();
  EXPECT_EQ(instance->GetAnimationName(), "Wave");
  EXPECT_EQ(instance->GetTicksPerSecond(), 1000.0);
  EXPECT_EQ(instance->GetDurationMs(), 1000);
  EXPECT_TRUE(instance->IsActive());
  EXPECT_EQ(animation->GetFrameCount(), 0);
  EXPECT_FALSE(animation->HasFramePicture());

  // No frame stepping: the model is rendered from the stopwatch.
  m_game.Clock().Advance(300);
  animation->Update();
  EXPECT_EQ(animation->GetInt(kActiveAnimationFieldFrame), -1);
  EXPECT_TRUE(animation->GetBool(kActiveAnimationFieldActive));

  animation->SetPositionAndSize(TPoint(600, 400), -1);
  animation->Draw(1.0f, 0xFFFFFFFF, -90);
  ASSERT_EQ(animation->GetCurrentPicture(), instance->GetPicture());
  const TPoint anchor = instance->GetAnchorPoint();
  EXPECT_EQ(animation->GetDrawPosition(), TPoint(600 - anchor.x, 400 - anchor.y));
  EXPECT_EQ(animation->GetCurrentPicture()->GetWidth(), kModelPictureSize);
  // Drawn at the stopwatch's time: 300 ms at 1000 ticks per second.
  const TModelAnimator* animator = instance->GetModel()->GetAnimator();
  ASSERT_NE(animator, nullptr);
  EXPECT_DOUBLE_EQ(animator->GetLastTime(), 300.0);

  // Starting it again while the model plays this animation goes on where it
  // is instead of starting over.
  animation->Start(false, 100);
  m_game.Clock().Advance(100);
  animation->Draw(1.0f, 0xFFFFFFFF, -90);
  EXPECT_DOUBLE_EQ(animator->GetLastTime(), 400.0);

  // The model goes with its last animation.
  StopAnimation(m_animation);
  m_game.RunFrame(0);
  EXPECT_FALSE(GetModelCache()->HasModel(name));
}

TEST_F(ModelAnimationTest, ModelThatCannotLoadLeavesAnAnimationWithoutPicture) {
  std::ofstream(m_modelPath, std::ios::binary) << "not a model";
  TLogCapture log;
  TGAnimation* animation = StartAnimation(m_animation, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  EXPECT_FALSE(animation->IsModelAnimation());
  EXPECT_TRUE(log.Contains("Loading of model \"" + wxFileName(m_modelPath).GetFullPath().ToStdString() + "\" failed."));
  animation->Update();
  animation->Draw(1.0f, 0xFFFFFFFF, -90);
  EXPECT_EQ(animation->GetCurrentPicture(), nullptr);
}

TEST_F(ModelAnimationTest, ModelThatCrashesTheImporterLeavesTheOutfitItsFramePictures) {
  // The importer reads through a null pointer on this file and dies of it.
  const std::string crashing = std::string(NAR_TEST_DATA_DIR) + "/model_importer_crash.gltf";
  m_outfit.SetPath(kOutfitFieldModelFile, wxFileName(crashing), kSetModeQuiet);
  TProjectBuilder build(m_game.Game(), m_game.Directory().Path());
  const wxString frame = build.Picture("frame", 6, 4, 0x0000FF);
  m_animation.SetSpriteList(kAnimationFieldFrames, {TSprite(wxFileName(frame)), TSprite(wxFileName(frame))},
                            kSetModeQuiet);
  TLogCapture log;
  TGAnimation* animation = StartAnimation(m_animation, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  EXPECT_FALSE(animation->IsModelAnimation());
  const std::string name = wxFileName(crashing).GetFullPath().ToStdString();
  EXPECT_TRUE(log.Contains("The import of model \"" + name + "\" crashed (signal 11, " + strsignal(SIGSEGV) + ")."))
      << testing::PrintToString(log.Warnings());
  EXPECT_TRUE(log.Contains("Loading of model \"" + name + "\" failed."));
  EXPECT_FALSE(GetModelCache()->HasModel(name));
  EXPECT_EQ(animation->GetFrameCount(), 2);
  animation->Update();
  EXPECT_TRUE(animation->HasFramePicture());
  animation->Draw(1.0f, 0xFFFFFFFF, -90);
  ASSERT_NE(animation->GetCurrentPicture(), nullptr);
  EXPECT_EQ(animation->GetCurrentPicture()->GetWidth(), 6);
}

TEST_F(ModelAnimationTest, ACharacterPlayingAModelIsFramedByThePartOfItsPictureThatHoldsTheModel) {
  TNarravelleObject row = m_outfit.GetParent();
  ResetCharacterState(row);
  THCharacter character(row, TNarravelleObject());
  character.SetPosition(TPoint(160, 150));
  TGAnimation* animation = character.PlayCharacterAnimation(m_animation, TGCharacter::kAnimationAction, false);
  ASSERT_NE(animation, nullptr);
  ASSERT_TRUE(animation->IsModelAnimation());
  character.Draw();
  ASSERT_EQ(animation->GetCurrentPicture(), animation->GetModelInstance()->GetPicture());
  const TRect picture = animation->GetCurrentPicture()->GetScreenRect();
  ASSERT_EQ(picture.GetSize(), TSize(kModelPictureSize, kModelPictureSize));
  const TRect frame = character.GetFrameRect();
  EXPECT_EQ(frame, animation->GetModelInstance()->GetClipRect(picture));
  // The cube takes only part of the picture's width; its widened bounds do
  // not fit the height, which therefore stays whole.
  EXPECT_LT(frame.width, picture.width);
  EXPECT_TRUE(picture.Contains(frame));
}

// The demo game on the OpenGL renderer. The shown scene, the characters and
// the running animations hold textures of the renderer, so the game goes
// before it (the renderer's end clears the sprite cache those textures live
// in).
class DemoGardenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(TGLTestWindow::Open(error)) << error;
    m_game = std::make_unique<TTestGame>();
    m_renderer = std::make_unique<TGraphicsOGL>(nullptr, false, false, 0, 0, 4096, 1, 1024);
    SetGraphicsInterface(m_renderer.get());
    TRect viewport;
    ASSERT_TRUE(m_renderer->Initialize(TSize(640, 480), TSize(640, 480), viewport));
  }
  void TearDown() override {
    // The game's recording renderer hands the global back to what was there
    // before the test; the cache goes on the renderer its models drew with.
    m_game.reset();
    SetGraphicsInterface(m_renderer.get());
    DestroyModelCache();
    SetGraphicsInterface(m_previous);
    m_renderer.reset();
  }

  TGraphicsInterface* m_previous = GetGraphicsInterface();
  std::unique_ptr<TTestGame> m_game;
  std::unique_ptr<TGraphicsOGL> m_renderer;
};

// The Gardener stands in the workshop in his drawn apron; changed into his
// second outfit, the 3D figure, he stands waving on the model's first
// animation, with the outfit's texture, shadow and contour, framed by the
// figure's part of its picture at his place.
TEST_F(DemoGardenerTest, ChangedIntoHisFigureTheGardenerStandsWavingAtHisPlace) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TLogCapture log;
  ASSERT_TRUE(m_game->LoadProject("demo.ned"));
  TNarravelleObject workshop, row, jacket;
  ASSERT_TRUE(m_game->Game().GetObjectByName("Workshop", kTableScenes, workshop));
  ASSERT_TRUE(m_game->Game().GetObjectByName("Gardener", kTableCharacters, row));
  ASSERT_TRUE(row.FindLinkedObject("Green jacket", kCharacterFieldOutfits, jacket));
  auto character = std::make_unique<THCharacter>(row, workshop);
  THCharacter& gardener = *character;
  m_game->Control().AddCharacter(std::move(character));
  gardener.ApplyData();
  const TNarravelleObject place = row.GetLinkedObject(kCharacterFieldStartObject);
  const TPoint at = place.GetPoint(kObjectFieldPosition);
  m_game->Control().GetScene().ShowSceneWithCharacter(row, workshop, false, at, place.GetInt(kObjectFieldDirection));
  ASSERT_NE(gardener.GetCurrentAnimation(), nullptr);
  EXPECT_FALSE(gardener.GetCurrentAnimation()->IsModelAnimation());
  EXPECT_TRUE(gardener.GetCurrentAnimation()->HasFramePicture());

  row.SetLink(kCharacterFieldOutfit, jacket, true);
  TGAnimation* waving = gardener.GetCurrentAnimation();
  ASSERT_NE(waving, nullptr);
  EXPECT_EQ(gardener.GetCurrentAnimationObject().GetName(), "Waving");
  ASSERT_TRUE(waving->IsModelAnimation()) << testing::PrintToString(log.Warnings());
  const TModelInstance* instance = waving->GetModelInstance();
  EXPECT_EQ(instance->GetAnimationIndex(), 0);
  EXPECT_EQ(instance->GetAnimationName(), "Wave");
  EXPECT_EQ(instance->GetTicksPerSecond(), 1000.0);
  const TModel* model = instance->GetModel();
  EXPECT_NE(model->GetMaterialTexture(0), 0) << "the figure's texture was not loaded";
  EXPECT_FLOAT_EQ(model->GetShadowTranslucency(), 0.4f);
  EXPECT_GT(model->GetContourWidth(), 0.0f);

  // A frame of the game paints the workshop with him waving.
  m_game->RunFrame(250);
  ASSERT_EQ(waving->GetCurrentPicture(), instance->GetPicture());
  const TRect frame = gardener.GetFrameRect();
  const std::string described =
      testing::PrintToString(std::vector<int32_t>{frame.x, frame.y, frame.width, frame.height});
  // A figure of about a person's height in the room, standing at his place.
  EXPECT_GT(frame.height, 60) << described;
  EXPECT_LT(frame.height, 250) << described;
  EXPECT_LT(frame.width, 200) << described;
  EXPECT_TRUE(frame.Contains(TPoint(at.x, frame.y + frame.height / 2))) << described;
  EXPECT_TRUE(frame.Contains(at)) << described;
  EXPECT_TRUE(log.Warnings().empty()) << testing::PrintToString(log.Warnings());
  EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

}  // namespace
