// The first scene played end to end: a click on an object of the shown scene
// starts its action, whose blocking text is shown and waited for before its
// animation plays over the object's picture and is waited for in turn.
#include "app/game_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "world/command_request.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_scene.h"
#include "world/managed_object.h"
#include "world/running_animations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kLeftClickAction = 7;
constexpr int32_t kShowText = 71;
constexpr int32_t kPlayAnimation = 19;

// The real game control at the size of the scene, which tests set as loading
// a game does.
class TSizedControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    auto control = std::make_unique<TSizedControl>(std::move(sound));
    control->m_gameWidth = 320;
    control->m_gameHeight = 200;
    return control;
  }
};

// The scene "Hall" (320 x 200) with the lamp, whose 40 x 20 picture lies at
// (100, 60) and whose left-click action says "ab" in the 5 x 10 font "Plain"
// and then plays the lamp's "Glow" (three frames, 100 ms each, once; frame n
// is 6 + 2n wide and lies at (110, 65)) and waits for it.
class FirstSceneTest : public ::testing::Test {
 protected:
  static constexpr TPoint kLampAt{100, 60};
  static constexpr TPoint kGlowAt{110, 65};

  FirstSceneTest()
      : game(&TSizedControl::Make),
        build(game.Game(), game.Directory().Path()),
        hall(build.Scene("Hall")),
        lampRow(build.Object(hall, "Lamp")),
        font(build.BitmapFont("Plain", "ab", 5, 10, 0xFFFFFF)) {
    GameRecord().SetLink(kGameFieldCurrentScene, hall, false);
    hall.SetInt(kSceneFieldBrightness, 100, kSetModeQuiet);
    hall.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Floor", 320, 200, 0x404040))),
                   kSetModeQuiet);
    TNarravelleObject sprite = game.Game().CreateObject(kTableSprites, lampRow, kObjectFieldSprite);
    TSprite picture(wxFileName(build.Picture("Lamp", 40, 20, 0x00FFFF)));
    picture.SetPosition(kLampAt);
    sprite.SetSprite(kSpriteFieldSprite, picture, kSetModeQuiet);
    lampRow.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
    lampRow.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);

    glow = build.Animation(lampRow, kObjectFieldAnimations, "Glow", {0xFF}, 2, 2);
    TSpriteList frames;
    for (int32_t n = 0; n < 3; ++n) {
      TSprite frame(wxFileName(build.Picture(wxString::Format("Glow %d", n), 6 + 2 * n, 4, 0x0080FF)));
      frame.SetPosition(kGlowAt);
      frames.push_back(frame);
    }
    glow.SetSpriteList(kAnimationFieldFrames, frames, kSetModeQuiet);
    glow.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
    glow.SetInt(kAnimationFieldFrameDelay, 100, kSetModeQuiet);

    const TNarravelleObject look = build.Action(lampRow, "Light the lamp", kLeftClickAction);
    line = build.Text(build.Part(look, kShowText, {.object2 = font, .int1 = 20, .int2 = 30}), kActionPartFieldObject1,
                      "ab");
    build.Part(look, kPlayAnimation, {.object1 = glow, .int3 = 1});

    game.LoadFonts();
    Control().GetScene().ShowScene(hall, false);
    // The first frame draws the scene, so that every picture has its texture.
    game.RunFrame(0);
    game.Renderer().ClearCalls();
  }
  ~FirstSceneTest() override { ClearRunningActions(); }

  TGameControl& Control() { return game.Control(); }
  TNarravelleObject GameRecord() { return game.Game().GetGameObject(); }

  // What one frame drew, as the widths of the pictures drawn at the lamp and
  // at the glow's place, in drawing order: "lamp 40", "glow 6", ...
  std::vector<std::string> DrawnAtTheLamp() {
    std::vector<std::string> drawn;
    for (const TRenderCall& call : game.Renderer().LastFrame()) {
      if (call.kind != TRenderCall::eDrawPicture) {
        continue;
      }
      const TPoint at(call.destination.x, call.destination.y);
      if (at == kLampAt) {
        drawn.push_back("lamp " + std::to_string(call.destination.width));
      } else if (at == kGlowAt) {
        drawn.push_back("glow " + std::to_string(call.destination.width));
      }
    }
    game.Renderer().ClearCalls();
    return drawn;
  }
  static int32_t RowCount(TTestGame& testGame, int32_t table) { return testGame.Game().GetObjectCount(table); }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject hall, lampRow, font, glow, line;
};

TEST_F(FirstSceneTest, AClickShowsTheLampsTextThenPlaysItsGlowAndTheActionEndsWithIt) {
  TLogCapture log;
  TManagedObject* lamp = Control().GetScene().FindObject(lampRow);
  ASSERT_NE(lamp, nullptr);
  TCommandState& state = Control().GetCommandState();
  state.SetHoveredObject(lamp);
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldHoveredObject), lampRow);
  state.ApplyCommand(GetClickRequestKind(0));
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Light the lamp"});
  EXPECT_EQ(RowCount(game, kTableActiveActions), 1);

  // In the frame of the click the text is shown and blocks the action.
  game.RunFrame(0);
  const TNarravelleObject blocking = GameRecord().GetLinkedObject(kGameFieldBlockingText);
  ASSERT_FALSE(blocking.IsEmpty());
  EXPECT_TRUE(Control().IsCurrentTextOf(line));
  EXPECT_EQ(RowCount(game, kTableActiveActions), 1);
  EXPECT_EQ(DrawnAtTheLamp(), std::vector<std::string>{"lamp 40"});

  // While the text is shown the glow does not start; in the frame the text
  // ends, it does.
  int32_t textFrames = 0;
  for (; textFrames < 100; ++textFrames) {
    game.RunFrame(20);
    if (GameRecord().GetLinkedObject(kGameFieldBlockingText).IsEmpty()) {
      break;
    }
    EXPECT_FALSE(IsAnimationRunning(glow));
    EXPECT_EQ(DrawnAtTheLamp(), std::vector<std::string>{"lamp 40"});
  }
  ASSERT_LT(textFrames, 100) << "the text never ended";
  EXPECT_GT(textFrames, 1);
  EXPECT_FALSE(Control().IsCurrentTextOf(line));
  ASSERT_TRUE(IsAnimationRunning(glow));
  TGAnimation* running = FindRunningAnimation(glow);
  ASSERT_EQ(lamp->GetAnimations(), std::vector<TGAnimation*>{running});
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Light the lamp"});

  // The glow's frames, 100 ms each, drawn over the lamp's picture: frames of
  // 50 ms see each twice.
  std::vector<std::string> frames;
  const std::vector<std::string> first = DrawnAtTheLamp();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], "lamp 40");
  frames.push_back(first[1]);
  for (int32_t i = 0; i < 5; ++i) {
    game.RunFrame(50);
    const std::vector<std::string> drawn = DrawnAtTheLamp();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "lamp 40");
    frames.push_back(drawn[1]);
    EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Light the lamp"});
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"glow 6", "glow 6", "glow 8", "glow 8", "glow 10", "glow 10"}));

  // At 300 ms the glow ends: it is released, and the action finishes in the
  // same frame and its row goes.
  game.RunFrame(50);
  EXPECT_FALSE(IsAnimationRunning(glow));
  EXPECT_EQ(FindRunningAnimation(glow), nullptr);
  EXPECT_TRUE(lamp->GetAnimations().empty());
  EXPECT_EQ(DrawnAtTheLamp(), std::vector<std::string>{"lamp 40"});
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(RowCount(game, kTableActiveActions), 0);
  EXPECT_EQ(RowCount(game, kTableActiveAnimations), 0);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
