// The demo game's Wanderer built from its project file: shown in the garden
// he is drawn in the light of its brightness map, and in each of his outfits
// he stands, looks around when idle and stands again.
#include "harness/element_test_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_scene.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class DemoCharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
    ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
    ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, row));
    auto character = std::make_unique<THCharacter>(row, garden);
    wanderer = character.get();
    game.Control().AddCharacter(std::move(character));
    wanderer->ApplyData();
  }
  std::vector<TRenderCall> DrawWanderer() {
    game.Renderer().ClearCalls();
    wanderer->Draw();
    std::vector<TRenderCall> drawn;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eDrawPicture) {
        drawn.push_back(call);
      }
    }
    return drawn;
  }
  // The outfit the current animation belongs to and the animation's name.
  std::string Playing() const {
    const TNarravelleObject animation = wanderer->GetCurrentAnimationObject();
    return (animation.GetParent().GetName() + ": " + animation.GetName()).ToStdString();
  }

  TWorkingDirectory inGameDirectory{NAR_DEMO_DIR};
  TElementTestGame game;
  TLogCapture log;
  TNarravelleObject garden, row;
  THCharacter* wanderer = nullptr;
};

TEST_F(DemoCharactersTest, TheWandererIsDrawnInTheGardensLightAndWhiteWithAFixedColour) {
  THScene& scene = game.Control().GetScene();
  scene.ShowSceneWithCharacter(row, garden, false, TPoint(330, 420), 270);
  // As the garden's beginning-of-scene action dims it.
  garden.SetInt(kSceneFieldBrightness, 90, kSetModeChanged);
  struct TCase {
    TPoint position;
    int32_t fixed;  // field 664
    uint32_t drawn;
  };
  // The path's light and the shade under the tree on the left, scaled by the
  // brightness; white is white whatever the light.
  const TCase cases[] = {
      {TPoint(330, 420), -1, 0x00CADCE5u}, {TPoint(85, 300), -1, 0x00554C43u}, {TPoint(85, 300), 0xFFFFFF, 0xFFFFFFu}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fixed);
    row.SetInt(kCharacterFieldTintColour, c.fixed, kSetModeQuiet);
    row.SetPoint(kCharacterFieldPosition, c.position, kSetModeChanged);
    const std::vector<TRenderCall> drawn = DrawWanderer();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour, c.drawn);
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DemoCharactersTest, InEachOutfitTheWandererStandsLooksAroundWhenIdleAndStandsAgain) {
  game.Control().GetScene().ShowSceneWithCharacter(row, garden, false, TPoint(330, 420), 270);
  for (const char* outfit : {"Coat", "Travelling clothes"}) {
    SCOPED_TRACE(outfit);
    TNarravelleObject outfitRow;
    ASSERT_TRUE(row.FindLinkedObject(outfit, kCharacterFieldOutfits, outfitRow));
    row.SetLink(kCharacterFieldOutfit, outfitRow, true);
    EXPECT_EQ(Playing(), std::string(outfit) + ": front");
    ASSERT_EQ(DrawWanderer().size(), 1u);

    game.RunFrame(30001);
    EXPECT_EQ(Playing(), std::string(outfit) + ": Looking around");
    EXPECT_EQ(wanderer->GetInt(kCharacterFieldAnimationKind), TGCharacter::kAnimationRandom);
    for (int32_t frame = 0; frame < 5; ++frame) {
      game.RunFrame(350);
    }
    EXPECT_EQ(Playing(), std::string(outfit) + ": front");
  }
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
