// Characters: placing, field reactions, hit tests, drawing, the saved state
// and the game control's character list.
#include "app/character_fixture.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "graphics/picture_mem.h"
#include "support/log_capture.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Sets the scale of a picture without touching its textures or its screen
// rectangle, as a frame may be left after its last drawing.
class TScaleSetter : public TSprite {
 public:
  // Copies the sprite part of the picture, changes the scale in the copy and assigns it back. The
  // qualified calls run TSprite::Assign itself, even where a derived picture class has its own.
  static void Set(TPictureIO& picture, int16_t scale) {
    TScaleSetter sprite;
    sprite.TSprite::Assign(picture);
    sprite.m_scale = scale;
    picture.TSprite::Assign(sprite);
  }
};

// Writes an 8 x 8 picture whose left half is opaque and right half
// transparent.
wxString HalfTransparentPicture(const std::string& directory) {
  std::vector<uint8_t> pixels(8 * 8 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // The index counts bytes, four to a pixel. Byte 16 is pixel 4 in column 4, the first
    // transparent column; columns 0 to 3 are opaque.
    const bool left = (i / 4) % 8 < 4;
    pixels[i] = 0xFF;
    pixels[i + 3] = left ? 0xFF : 0x00;
  }
  TPictureMEM picture;
  // The picture is given a pointer into the vector, so the vector has to live until the file is
  // written. It is declared first and therefore destroyed last.
  picture.AttachPixels(pixels.data(), 8, 8, true, true, false);
  const wxString path = wxString::FromUTF8(directory.c_str()) + "/half.png";
  TPicturePNG writer;
  writer.Write(wxFileName(path), picture, 8, 8, 4, true);
  return path;
}

// Returns copies of the picture draws since the last clearing and then empties the recorder, so a
// second call sees only what was drawn in between.
std::vector<TRenderCall> DrawCalls(TRecordingRenderer& renderer) {
  std::vector<TRenderCall> calls;
  for (const TRenderCall& call : renderer.Calls()) {
    if (call.kind == TRenderCall::eDrawPicture) {
      calls.push_back(call);
    }
  }
  renderer.ClearCalls();
  return calls;
}

// The garden is the shown scene, so placing there starts "stand 90", and 90 is index 1 of the
// standing directions. The second placing passes -1, which keeps 90, and ends the animation
// because the hall is not shown.
TEST_F(CharacterTest, PlacingKeepsOrSetsTheDirectionAndPlaysOnlyInTheShownScene) {
  THCharacter& wanderer = Make(garden, TPoint(30, 40), 90);
  EXPECT_EQ(wanderer.GetInt(kCharacterFieldDirection), 90);
  EXPECT_EQ(wanderer.GetDirectionIndexValue(), 1);
  EXPECT_EQ(wanderer.GetPoint(kCharacterFieldPosition), TPoint(30, 40));
  EXPECT_EQ(wanderer.GetPoint(kCharacterFieldDestination), TPoint(30, 40));
  EXPECT_EQ(Playing(wanderer), "stand 90");

  wanderer.PlaceInScene(hall, TPoint(5, 6), -1);
  EXPECT_EQ(wanderer.GetInt(kCharacterFieldDirection), 90);
  EXPECT_EQ(wanderer.GetLinkedObject(kCharacterFieldScene), hall);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(5, 6));
  EXPECT_EQ(wanderer.GetCurrentAnimation(), nullptr);
  EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationNone);
  EXPECT_EQ(wanderer.GetInt(kCharacterFieldWalkState), TGCharacter::kStateStanding);
}

// Each block writes a field of the record and checks how the character follows. The blocks build
// on each other, so their order matters: the fade, for example, starts from the visibility written
// just before it.
TEST_F(CharacterTest, FieldChangesMoveStopHideAndFadeTheCharacter) {
  THCharacter& wanderer = Make(garden);
  SetWalking(wanderer);
  // Written quietly, so that the destination lies away from the character. The change to standing
  // then has to pull it back to the current position (100, 200).
  row.SetPoint(kCharacterFieldDestination, TPoint(300, 200), kSetModeQuiet);
  row.SetInt(kCharacterFieldWalkState, TGCharacter::kStateStanding, kSetModeChanged);
  EXPECT_FALSE(wanderer.IsWalking());
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(100, 200));

  row.SetPoint(kCharacterFieldPosition, TPoint(120, 210), kSetModeChanged);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(120, 210));
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(120, 210));
  ASSERT_EQ(Control().scrolled.size(), 1u);
  EXPECT_EQ(Control().scrolled[0], row);
  // The standing animation starts again from the new place.
  EXPECT_EQ(Playing(wanderer), "stand 270");

  SetWalking(wanderer);
  wanderer.PlayWalkAnimation();
  row.SetInt(kCharacterFieldDirection, 180, kSetModeChanged);
  EXPECT_FALSE(wanderer.IsWalking());
  EXPECT_EQ(Playing(wanderer), "stand 180");

  row.SetBool(kCharacterFieldActive, false, kSetModeChanged);
  EXPECT_FALSE(wanderer.IsVisible());
  EXPECT_EQ(wanderer.GetCurrentAnimation(), nullptr);

  row.SetInt(kCharacterFieldVisibility, 40, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.4f);
  // The fade time has to be there before the target, because the change of the target is what
  // starts the fade.
  row.SetInt(kCharacterFieldFadeTime, 597, kSetModeQuiet);
  row.SetInt(kCharacterFieldFadeTarget, 90, kSetModeChanged);
  game.Clock().Advance(300);
  wanderer.UpdateFade();
  EXPECT_NEAR(wanderer.GetAlpha(), 0.4f + 0.5f * 300.0f / 597.0f, 1e-5f);
  // After 300 of 597 ms the alpha is 0.4 + 0.5 * 300 / 597 = 0.651, which the field holds as the
  // whole percentage 65. The remaining 297 ms complete the fade at 0.9.
  EXPECT_EQ(row.GetInt(kCharacterFieldVisibility), 65);
  game.Clock().Advance(297);
  wanderer.UpdateFade();
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.9f);

  row.SetInt(kCharacterFieldFollowDistance, 25, kSetModeChanged);
  EXPECT_EQ(wanderer.GetFollowDistance(), 25);
}

TEST_F(CharacterTest, TimeInAMenuDoesNotCountForTheFade) {
  THCharacter& wanderer = Make(garden);
  row.SetInt(kCharacterFieldFadeTime, 1000, kSetModeQuiet);
  row.SetInt(kCharacterFieldFadeTarget, 0, kSetModeChanged);
  game.Clock().Advance(400);
  // The stopwatch marks the start of the menu. Of the 700 ms that pass, the 300 ms after this line
  // are taken off when the game resumes, so 400 of 1000 ms count and the alpha is 0.6. Without
  // that it would be 0.3.
  MenuStopwatch().Restart();
  game.Clock().Advance(300);
  wanderer.ResumeAfterPause();
  wanderer.UpdateFade();
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.6f);
}

TEST_F(CharacterTest, TheCharactersCommandBecomesTheActiveCommandWithNotification) {
  // The returned reference is not needed, but the run-time character must exist: it is the one
  // that passes the command from its record on to the game record.
  Make(garden);
  const TNarravelleObject verbs = build.Interface("Verbs");
  const TNarravelleObject look = build.Button(verbs, "Look");
  TFieldChangeCounter counter(kGameFieldActiveCommand);
  TNarravelleObject record = Game();
  record.RegisterEventHandler(&counter, 1);
  row.SetLink(kCharacterFieldActiveCommand, look, true);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldActiveCommand), look);
  EXPECT_EQ(counter.m_count, 1);
  // Clearing the link has to reach the game record as well, otherwise the old command would stay
  // active after the character gave it up.
  row.ClearLink(kCharacterFieldActiveCommand, true);
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldActiveCommand).IsEmpty());
  EXPECT_EQ(counter.m_count, 2);
  record.UnregisterEventHandler(&counter);
}

// The character listens to the outfit it wears. After the change to the robe, the coat's 90 must
// not reach it, while the robe's 500 must. The 350 in between is the speed the robe already had.
TEST_F(CharacterTest, OnlyTheCurrentOutfitsWalkSpeedReaches) {
  TNarravelleObject robe = Outfit("Robe");
  THCharacter& wanderer = Make(hall);
  TNarravelleObject oldOutfit = coat;
  oldOutfit.SetInt(kOutfitFieldWalkSpeed, 200, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 200.0f);
  row.SetLink(kCharacterFieldOutfit, robe, true);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 350.0f);
  oldOutfit.SetInt(kOutfitFieldWalkSpeed, 90, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 350.0f);
  robe.SetInt(kOutfitFieldWalkSpeed, 500, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 500.0f);
}

// A hit takes three steps: the filter has to allow the character, the point has to lie in the
// drawn rectangle, and the pixel found there has to be opaque. The cases make each step fail by
// itself.
TEST_F(CharacterTest, HitsNeedTheFilterTheRectangleAndAnOpaquePixelInsideThePicture) {
  const TNarravelleObject cape = Outfit("Cape");
  TNarravelleObject standing = build.Animation(cape, kOutfitFieldStandingAnimations, "stand", {0xFF}, 8, 8);
  standing.SetInt(kAnimationFieldDirection, 270, kSetModeQuiet);
  standing.SetSpriteList(kAnimationFieldFrames, {TSprite(wxFileName(HalfTransparentPicture(game.Directory().Path())))},
                         kSetModeQuiet);
  row.SetLink(kCharacterFieldOutfit, cape, false);
  THCharacter& wanderer = Make(garden, TPoint(100, 200));
  // Drawing gives the frame its screen rectangle, which the points below are measured from.
  wanderer.Draw();
  const TRect frame = wanderer.GetFrameRect();
  ASSERT_EQ(frame.GetSize(), TSize(8, 8));
  TPictureIO& picture = *wanderer.GetCurrentAnimation()->GetCurrentPicture();
  const TPoint origin = frame.GetPosition();
  const auto at = [&](int32_t x, int32_t y) { return TPoint(origin.x + x, origin.y + y); };

  struct TCase {
    const char* description;
    TPoint point;
    bool characters;
    bool excluded;
    int16_t scale;  // the picture's scale after it was drawn at 100
    bool hit;
  };
  // At scale 50 an offset is doubled to find the pixel: 1 reads column 2, which is opaque, 2 reads
  // column 4, which is transparent, and 5 would read row 10 of a picture with 8 rows. The offset 8
  // is the first one outside the rectangle. A scale of 0 or less gives no pixel to read and so no
  // hit.
  const TCase cases[] = {
      {"an opaque pixel", at(1, 6), true, false, 100, true},
      {"a transparent pixel", at(5, 1), true, false, 100, false},
      {"an opaque pixel of the excluded character", at(1, 6), true, true, 100, false},
      {"a filter without characters", at(1, 6), false, false, 100, false},
      {"outside the rectangle", at(8, 1), true, false, 100, false},
      {"scale 50: offset 1 reads pixel 2", at(1, 1), true, false, 50, true},
      {"scale 50: offset 2 reads the transparent pixel 4", at(2, 1), true, false, 50, false},
      {"scale 50: offset 5 lies outside the picture", at(1, 5), true, false, 50, false},
      {"scale 0", at(1, 1), true, false, 0, false},
      {"scale below 0", at(1, 1), true, false, -100, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Changes the scale but not the rectangle, which stays at 8 x 8. Points at scale 50 therefore
    // still pass the rectangle test and reach the lookup of the pixel.
    TScaleSetter::Set(picture, c.scale);
    TCommandTargetFilter filter;
    filter.characters = c.characters;
    // Objects stay allowed in every case, so a filter without characters shows that this flag
    // alone does not let a character be hit.
    filter.objects = true;
    if (c.excluded) {
      filter.excludedCharacter = row;
    }
    EXPECT_EQ(wanderer.IsHit(c.point, filter), c.hit);
  }
}

TEST_F(CharacterTest, WithoutAFrameNothingIsHitAndAPictureWithoutPathIsHitEverywhere) {
  TCommandTargetFilter filter;
  filter.characters = true;
  const TNarravelleObject bare = Outfit("Bare");
  row.SetLink(kCharacterFieldOutfit, bare, false);
  THCharacter& wanderer = Make(garden);
  // The outfit has no animations, so there is no frame. The empty rectangle must not count as
  // containing even its own corner (0, 0).
  EXPECT_EQ(wanderer.GetFrameRect(), TRect());
  EXPECT_FALSE(wanderer.IsHit(TPoint(0, 0), filter));

  TNarravelleObject blank = Animation(bare, kOutfitFieldCharacterAnimations, "blank", -1);
  blank.SetSpriteList(kAnimationFieldFrames, {TSprite()}, kSetModeQuiet);
  ASSERT_NE(wanderer.PlayCharacterAnimation(blank, TGCharacter::kAnimationAction, false), nullptr);
  TPictureIO& frame = *wanderer.GetCurrentAnimation()->GetCurrentPicture();
  // Six by four at (10, 20) covers x from 10 to 15 and y from 20 to 23. Both corners in the loop
  // are hit, and 16 is the first x outside.
  frame.SetSize(6, 4);
  frame.SetPosition(TPoint(10, 20), 100);
  TRect source, destination;
  // The character is not drawn in this test, so the rectangle the hit test needs is worked out
  // here. The two results themselves are not used.
  frame.ComputeScreenRect(source, destination);
  for (const TPoint& point : {TPoint(10, 20), TPoint(15, 23)}) {
    EXPECT_TRUE(wanderer.IsHit(point, filter));
  }
  EXPECT_FALSE(wanderer.IsHit(TPoint(16, 23), filter));
}

TEST_F(CharacterTest, AFixedColourWinsOverTheLightOnlyInsideTheColourRange) {
  const struct {
    int32_t fixed;
    // 65280 is 0x00FF00 and 16777215 is 0xFFFFFF, the upper end of the range. 0 is a valid colour,
    // black, and does not mean that none is set. -1 and 16777216 lie just outside, so the light's
    // colour 0xFF203040 is used.
    uint32_t drawn;
  } cases[] = {{65280, 0x00FF00}, {0, 0}, {16777215, 0xFFFFFF}, {-1, 0xFF203040}, {16777216, 0xFF203040}};
  THCharacter& wanderer = Make(garden);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed);
    row.SetInt(kCharacterFieldTintColour, c.fixed, kSetModeQuiet);
    game.Renderer().ClearCalls();
    wanderer.Draw();
    const std::vector<TRenderCall> calls = DrawCalls(game.Renderer());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].colour, c.drawn);
  }
}

TEST_F(CharacterTest, TheSavedStateComesBack) {
  THCharacter& wanderer = Make(garden, TPoint(50, 60), 180);
  // In an outfit of its own, whose animations have no frames.
  THCharacter& guide = Make(garden, TPoint(10, 10), 270, Character("Guide"));
  row.SetLink(kCharacterFieldFollowedCharacter, guide, false);
  row.SetInt(kCharacterFieldFollowDistance, 30, kSetModeChanged);
  // The link to the guide was set without notification, so loading the state from the record is
  // what turns it into a pointer to the run-time character.
  wanderer.LoadState();
  ASSERT_EQ(wanderer.GetFollowedCharacter(), &guide);
  row.SetInt(kCharacterFieldFadeTime, 1000, kSetModeQuiet);
  row.SetInt(kCharacterFieldFadeTarget, 0, kSetModeChanged);
  game.Clock().Advance(250);
  wanderer.UpdateFade();
  ASSERT_NE(wanderer.GetCurrentAnimation(), nullptr);
  // The record is kept and not the animation pointer, because loading may replace the run-time
  // animation.
  const TNarravelleObject standingRow = wanderer.GetCurrentAnimationObject();

  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_EQ(wanderer.GetPosition(), TPoint(50, 60));
  EXPECT_EQ(wanderer.GetFollowedCharacter(), &guide);
  EXPECT_EQ(wanderer.GetFollowDistance(), 30);
  // 250 of 1000 ms from 1 to 0 leave 0.75. The fade then starts anew from there with its full
  // time, so 500 ms more halve it to 0.375; carrying on with the old fade would give 0.25.
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.75f);
  EXPECT_TRUE(wanderer.IsVisible());
  // The fade goes on from the loaded alpha toward its target.
  game.Clock().Advance(500);
  wanderer.UpdateFade();
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.375f);
  // The same outfit takes its running animation back.
  ASSERT_NE(wanderer.GetCurrentAnimation(), nullptr);
  EXPECT_EQ(wanderer.GetCurrentAnimationObject(), standingRow);
  // The character has to hold the entry of the list of running animations and be its owner, not
  // have a second copy of the same animation.
  EXPECT_EQ(wanderer.GetCurrentAnimation(), FindRunningAnimation(standingRow));
  EXPECT_TRUE(wanderer.GetCurrentAnimation()->HasOwner(&wanderer));
  EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationStanding);
}

TEST_F(CharacterTest, ALoadedOutfitOtherThanTheWornOneIsPutOn) {
  const TNarravelleObject robe = Outfit("Robe");
  FillOutfit(robe, "robe ");
  THCharacter& wanderer = Make(garden);
  // Saved while the coat is worn and the character is visible. The robe and the hiding that follow
  // must both be undone by loading.
  const std::string document = game.SaveState();
  row.SetLink(kCharacterFieldOutfit, robe, true);
  ASSERT_EQ(Playing(wanderer), "robe stand 270");
  row.SetBool(kCharacterFieldActive, false, kSetModeChanged);

  ASSERT_TRUE(game.LoadState(document));
  EXPECT_EQ(wanderer.GetOutfit(), coat);
  EXPECT_EQ(Playing(wanderer), "stand 270");
  EXPECT_TRUE(wanderer.IsVisible());
  // The handler follows the loaded outfit.
  TNarravelleObject(&coat).SetInt(kOutfitFieldWalkSpeed, 77, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 77.0f);
  TNarravelleObject(&robe).SetInt(kOutfitFieldWalkSpeed, 99, kSetModeChanged);
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 77.0f);
}

TEST_F(CharacterTest, ALoadedWalkingStateOtherThanStandingOrWalkingStands) {
  struct TCase {
    int32_t state;
    bool walking;
    bool warned;
  };
  const TCase cases[] = {{2, false, false}, {3, true, false}, {7, false, true}, {0, false, true}, {-1, false, true}};
  // Open ground gives the walk to (300, 200) a way, so the loaded state 3 can really start
  // walking.
  OpenGround(garden);
  THCharacter& wanderer = Make(garden);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.state);
    wanderer.SetStanding(false);
    row.SetPoint(kCharacterFieldDestination, TPoint(300, 200), kSetModeQuiet);
    row.SetInt(kCharacterFieldWalkState, c.state, kSetModeQuiet);
    // Created anew in each case and right before the loading, so it holds only the warnings of
    // this one call.
    TLogCapture log;
    wanderer.LoadState();
    EXPECT_EQ(wanderer.IsWalking(), c.walking);
    EXPECT_EQ(row.GetInt(kCharacterFieldWalkState), c.walking ? 3 : 2);
    EXPECT_EQ(!log.Warnings().empty(), c.warned);
  }
}

// Every field gets a value far outside its range. Loading has to limit them, and the calls after
// it must give the stated results without overflowing.
TEST_F(CharacterTest, DamagedSavedValuesGiveADefinedState) {
  THCharacter& wanderer = Make(garden);
  TNarravelleObject nowhere = build.Scene("Nowhere");
  TSprite huge(wxFileName("missing.png"));
  huge.SetSize(100, 2147483647);
  nowhere.SetSprite(kSceneFieldBackground, huge, kSetModeQuiet);
  row.SetLink(kCharacterFieldScene, nowhere, false);
  row.SetInt(kCharacterFieldVisibility, 5000, kSetModeQuiet);
  row.SetInt(kCharacterFieldFadeTarget, -7, kSetModeQuiet);
  row.SetInt(kCharacterFieldFadeTime, -3, kSetModeQuiet);
  row.SetInt(kCharacterFieldDirection, 2147483647, kSetModeQuiet);
  row.SetInt(kCharacterFieldAnimationVariant, 2147483647, kSetModeQuiet);
  wanderer.LoadState();
  // The number of scale rows follows the height of the background, here 2147483647, and is held at
  // the upper limit.
  EXPECT_EQ(wanderer.GetPathFinder().GetScaleRows(), TScaleTable::kMaxRows);
  wanderer.UpdateFade();
  // No time has passed, so a fade time of -3 has to end the fade at once, and the target -7 counts
  // as 0.
  EXPECT_FLOAT_EQ(wanderer.GetAlpha(), 0.0f);
  // The angle is not reduced to a full turn first: 2147483647 leaves 127 when divided by 360,
  // which would be nearest to 90 at index 1. Being past the last direction it goes to the first,
  // and the smallest integer goes to the last.
  EXPECT_EQ(wanderer.GetDirectionIndex(2147483647, TGCharacter::kAnimationWalk), 0);
  EXPECT_EQ(wanderer.GetDirectionIndex(-2147483647 - 1, TGCharacter::kAnimationWalk), 3);
  // From 180 upward the half turn is subtracted, giving 2147483647 - 180. Adding it would
  // overflow.
  EXPECT_EQ(TGCharacter::GetOppositeDirection(2147483647), 2147483467);
}

TEST_F(CharacterTest, TheOppositeDirectionStaysBelow360) {
  // Below 180 the half turn is added, so 179 gives 359 and -1 gives 179. From 180 on it is
  // subtracted, so 180 gives 0 and not 360.
  const std::pair<int32_t, int32_t> cases[] = {{0, 180}, {90, 270}, {179, 359}, {180, 0}, {270, 90}, {-1, 179}};
  for (const auto& [angle, opposite] : cases) {
    EXPECT_EQ(TGCharacter::GetOppositeDirection(angle), opposite) << angle;
  }
}

TEST_F(CharacterTest, TheGameControlFindsCharactersByRow) {
  THCharacter& wanderer = Make(hall);
  THCharacter& guide = Make(hall, TPoint(0, 0), 270, Wearer("Guide"));
  const TNarravelleObject stranger = Character("Stranger");
  Control().SetCurrentCharacter(&guide);
  struct TCase {
    TNarravelleObject row;
    TGCharacter* found;
    TGCharacter* got;
  };
  // FindCharacter gives null for a row that has no run-time character and for an empty row.
  // GetCharacter falls back to the current character, the guide, in both cases.
  const TCase cases[] = {
      {row, &wanderer, &wanderer}, {stranger, nullptr, &guide}, {TNarravelleObject(), nullptr, &guide}};
  for (const TCase& c : cases) {
    EXPECT_EQ(Control().FindCharacter(c.row), c.found);
    EXPECT_EQ(Control().GetCharacter(c.row), c.got);
  }
  EXPECT_EQ(Control().GetCharacters(), (std::vector<TGCharacter*>{&wanderer, &guide}));
  Control().SetCurrentCharacter(nullptr);
}

// The guide stands below the wanderer, at y 300 against 200, so it has to look up, which is 90. A
// character asked to turn toward itself has no direction to take and keeps its 270.
TEST_F(CharacterTest, TurningAnotherCharacterMakesItFaceThisOne) {
  THCharacter& wanderer = Make(garden, TPoint(100, 200));
  THCharacter& guide = Make(garden, TPoint(100, 300), 0, Wearer("Guide"));
  wanderer.TurnCharacterTo(guide);
  EXPECT_EQ(guide.GetInt(kCharacterFieldDirection), 90);
  EXPECT_EQ(Playing(guide), "stand 90");
  wanderer.TurnCharacterTo(wanderer);
  EXPECT_EQ(wanderer.GetInt(kCharacterFieldDirection), 270);
}

TEST_F(CharacterTest, ACharacterThatGoesLeavesItsAnimationPlayingForNobody) {
  TNarravelleObject once = build.Animation(coat, kOutfitFieldCharacterAnimations, "once", {0xFF, 0xFF00}, 8, 8);
  once.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  once.SetInt(kAnimationFieldFrameDelay, 100, kSetModeQuiet);
  // Held by the test and not by the game control, so that the reset below destroys it while its
  // animation is still running.
  auto wanderer = std::make_unique<THCharacter>(row, garden);
  wanderer->ApplyData();
  TGAnimation* playing = wanderer->PlayCharacterAnimation(once, TGCharacter::kAnimationAction, false);
  ASSERT_NE(playing, nullptr);
  wanderer.reset();
  EXPECT_TRUE(IsAnimationRunning(once));
  // The running animation outlives its owner and must have dropped it from its owners, or it would
  // report its end to a destroyed character. It still plays its two pictures to the end and then
  // leaves the list.
  EXPECT_TRUE(playing->GetOwners().empty());
  for (int32_t frame = 0; frame < 4; ++frame) {
    game.RunFrame(100);
  }
  EXPECT_FALSE(IsAnimationRunning(once));
}

}  // namespace
