// The animations of a character's outfit: the direction search, loading an
// outfit, turning, and the random animations of an idle character.
#include "app/character_fixture.h"
#include "world/running_animations.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using CharacterOutfitTest = CharacterTest;

// GetDirectionIndex returns a position in the outfit's walk list, so each case gives that list in
// stored order, the character's variant, the angle to look for and the expected position.
TEST_F(CharacterOutfitTest, TheDirectionSearchTakesTheNearestDirectionWithItsTieRules) {
  struct TCase {
    std::vector<int32_t> directions;
    int32_t variant;
    int32_t angle;
    int32_t index;
  };
  // For {0, 180} and 270 both 180 and 360 are 90 away, and index 0 wins. For {90, 270} and 0 the
  // neighbours are 90 and 270 - 360 = -90, and index 1 wins. With pairs and variant 1, 350 wraps
  // to the second 0 at index 1, but 300 gives 6, the first 270. In the unsorted list 100 gives 0,
  // although 90 at index 1 is nearer. An empty list gives -1.
  const TCase cases[] = {
      // Nearest direction; 45 ties to the lower, 360 wraps to 0.
      {{0, 90, 180, 270}, 0, 44, 0},
      {{0, 90, 180, 270}, 0, 46, 1},
      {{0, 90, 180, 270}, 0, 45, 0},
      {{0, 90, 180, 270}, 0, 360, 0},
      // Two animations per direction: the variant picks the second.
      {{0, 0, 90, 90, 180, 180, 270, 270}, 1, 100, 3},
      {{0, 0, 90, 90, 180, 180, 270, 270}, 1, 170, 5},
      {{0, 0, 90, 90, 180, 180, 270, 270}, 1, 350, 1},
      {{0, 0, 90, 90, 180, 180, 270, 270}, 1, 300, 6},
      // A variant beyond the equal directions takes the first of them.
      {{0, 90, 90}, 5, 80, 1},
      // Past the last direction a tie goes to the first one past 360.
      {{0, 180}, 0, 270, 0},
      // Before the first direction a tie goes to the last one below 0.
      {{90, 270}, 0, 0, 1},
      // Between two directions a tie goes to the lower one.
      {{0, 90}, 0, 45, 0},
      // Nothing sorts the list: the search runs on it as stored.
      {{270, 90, 180, 0}, 0, 100, 0},
      {{}, 0, 90, -1},
  };
  TGCharacter& wanderer = Make(hall);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", variant " << c.variant << ", " << c.directions.size()
                                    << " directions");
    // Each case needs an outfit of its own: directions left over from an earlier case would shift
    // the indices, and the last case needs an empty list.
    const TNarravelleObject outfit = Outfit("Compass");
    for (int32_t direction : c.directions) {
      Animation(outfit, kOutfitFieldWalkAnimations, "walk", direction);
    }
    wanderer.SetOutfit(outfit);
    // The variant is written after the outfit was put on, so the search has to read it when it is
    // called and not while the outfit is loaded.
    wanderer.SetInt(kCharacterFieldAnimationVariant, c.variant, kSetModeQuiet);
    EXPECT_EQ(wanderer.GetDirectionIndex(c.angle, TGCharacter::kAnimationWalk), c.index);
  }
}

// Putting on an outfit also writes to its animation records: loops goes from 3 to 0 and the mark
// from false to true, which is why both are first set to the opposite of what loading leaves.
TEST_F(CharacterOutfitTest, AnOutfitLoadsItsListsInSortOrderAsEndlessMarkedAnimations) {
  const TNarravelleObject cloak = Outfit("Cloak");
  TNarravelleObject first = Animation(cloak, kOutfitFieldWalkAnimations, "walk 0", 0);
  TNarravelleObject second = Animation(cloak, kOutfitFieldWalkAnimations, "walk 90", 90);
  Animation(cloak, kOutfitFieldTalkAnimations, "talk 180", 180);
  // The move makes the sort order 90, 0 differ from the order of creation 0, 90. Without it the
  // directions expected below could not tell the two orders apart.
  ASSERT_TRUE(second.Move(kMoveToFront));
  first.SetInt(kAnimationFieldLoops, 3, kSetModeQuiet);
  first.SetBool(kAnimationFieldMarked, false, kSetModeQuiet);
  // The setter cannot be called on the const handle, so a temporary handle to the same record does
  // the writing.
  TNarravelleObject(&cloak).SetInt(kOutfitFieldWalkSpeed, 120, kSetModeQuiet);

  TGCharacter& wanderer = Make(hall);
  wanderer.SetOutfit(cloak);
  EXPECT_EQ(wanderer.GetWalkDirections(), (std::vector<int32_t>{90, 0}));
  ASSERT_EQ(wanderer.GetWalkAnimations().size(), 2u);
  EXPECT_EQ(wanderer.GetWalkAnimations()[0], second);
  EXPECT_EQ(wanderer.GetTalkDirections(), std::vector<int32_t>{180});
  EXPECT_TRUE(wanderer.GetStandingAnimations().empty());
  EXPECT_EQ(first.GetInt(kAnimationFieldLoops), 0);
  EXPECT_TRUE(first.GetBool(kAnimationFieldMarked));
  EXPECT_FLOAT_EQ(wanderer.GetWalkSpeed(), 120.0f);
  // Not in the shown scene: nothing plays.
  EXPECT_EQ(wanderer.GetCurrentAnimation(), nullptr);
}

// The outfit is changed through the character's record alone. The character has to notice the
// link, load the new lists and choose the kind of animation to go on with.
TEST_F(CharacterOutfitTest, ACharacterTalkingInTheShownSceneTalksInTheNewOutfitAtOnce) {
  const TNarravelleObject robe = Outfit("Robe");
  FillOutfit(robe, "robe ");
  THCharacter& wanderer = Make(garden);
  EXPECT_EQ(Playing(wanderer), "stand 270");
  // The character still plays its standing animation here and is only listed as talking. The talk
  // animation after the change therefore comes from asking the control, not from the kind that was
  // playing before.
  Control().talking.push_back(&wanderer);
  row.SetLink(kCharacterFieldOutfit, robe, true);
  EXPECT_EQ(Playing(wanderer), "robe talk 270");
  EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationTalk);
  // The new outfit's animations are loaded ahead, the old ones let go.
  TObjectList newWalks, oldWalks;
  // The walk lists are compared because no walk animation is playing. A running entry for the new
  // outfit's first walk can then only come from loading ahead, and the missing old one shows that
  // the coat was released.
  robe.GetSortedLinkedObjects(kOutfitFieldWalkAnimations, newWalks);
  coat.GetSortedLinkedObjects(kOutfitFieldWalkAnimations, oldWalks);
  EXPECT_NE(FindRunningAnimation(newWalks[0]), nullptr);
  EXPECT_EQ(FindRunningAnimation(oldWalks[0]), nullptr);
}

// The cases differ in what plays before the turn. Walking, talking, standing and random animations
// give way to one for the new direction, while an action and the state without an animation are
// left as they are.
TEST_F(CharacterOutfitTest, TurningRestartsTalkAndStandingAndStopsWalkAndRandomAnimations) {
  enum TSetUp { kNone, kWalk, kTalk, kStand, kAction, kRandom };
  struct TCase {
    const char* description;
    TSetUp setUp;
    int32_t angle;
    int32_t kind;
    const char* playing;
    bool walking;
  };
  // The last case turns to 280, which is 10 away from 270 and 80 away from 360. The direction
  // index stays that of 270, so the standing animation is not started again.
  const TCase cases[] = {
      {"walking stops and stands", kWalk, 90, TGCharacter::kAnimationStanding, "stand 90", false},
      {"talking talks on", kTalk, 90, TGCharacter::kAnimationTalk, "talk 90", false},
      {"standing stands on", kStand, 90, TGCharacter::kAnimationStanding, "stand 90", false},
      {"a random animation ends", kRandom, 90, TGCharacter::kAnimationStanding, "stand 90", false},
      {"an action animation plays on", kAction, 90, TGCharacter::kAnimationAction, "bow", false},
      {"no animation stays none", kNone, 90, TGCharacter::kAnimationNone, "", false},
      {"the same index changes nothing", kStand, 280, TGCharacter::kAnimationStanding, "stand 270", false},
  };
  const TNarravelleObject bow = Animation(coat, kOutfitFieldCharacterAnimations, "bow", -1);
  const TNarravelleObject look = Animation(coat, kOutfitFieldRandomAnimations, "look around", -1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Every case gets its own character row, so a state left by one case cannot leak into the
    // next. They share the coat, and with it the bow and look animations.
    THCharacter& wanderer = Make(garden, TPoint(100, 200), 270, Wearer(c.description));
    switch (c.setUp) {
      case kNone:
        // A character made in the shown scene already stands. Stopping with false leaves it
        // without any animation, whereas true brings the standing animation back.
        wanderer.StopCharacterAnimation(false);
        break;
      case kWalk:
        SetWalking(wanderer);
        wanderer.PlayWalkAnimation();
        break;
      case kTalk:
        wanderer.StopCharacterAnimation(false);
        wanderer.PlayTalkAnimation();
        break;
      case kStand:
        break;
      case kAction:
        wanderer.PlayCharacterAnimation(bow, TGCharacter::kAnimationAction, false);
        break;
      case kRandom:
        wanderer.PlayCharacterAnimation(look, TGCharacter::kAnimationRandom, false);
        break;
    }
    const TGAnimation* before = wanderer.GetCurrentAnimation();
    wanderer.SetInt(kCharacterFieldDirection, c.angle, kSetModeChanged);
    EXPECT_EQ(Kind(wanderer), c.kind);
    EXPECT_EQ(Playing(wanderer), c.playing);
    EXPECT_EQ(wanderer.IsWalking(), c.walking);
    // Comparing names would not notice a restart of "stand 270", so this case compares the
    // animation object itself. In the other cases the object may change.
    if (c.angle == 280) {
      EXPECT_EQ(wanderer.GetCurrentAnimation(), before);
    }
    // In a scene that is not shown the character plays nothing, so it lets go of the shared coat's
    // animations before the next case begins.
    wanderer.PlaceInScene(hall, TPoint(0, 0), 270);
  }
}

// The character faces 270, so "scratch 270" and "look around" with direction -1 both fit, while
// "wave 90" must not turn up under any seed.
TEST_F(CharacterOutfitTest, RandomAnimationsFitTheDirectionAndRestartTheTimer) {
  Animation(coat, kOutfitFieldRandomAnimations, "look around", -1);
  Animation(coat, kOutfitFieldRandomAnimations, "scratch 270", 270);
  Animation(coat, kOutfitFieldRandomAnimations, "wave 90", 90);
  THCharacter& wanderer = Make(garden);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // Seeding before the timer is reset makes the values drawn from std::rand afterwards the same
    // in every run.
    std::srand(seed);
    wanderer.ResetRandomAnimationTimer();
    // Advancing by exactly the drawn delay tests the border: the elapsed time has to be greater
    // than the delay, so one more millisecond is what starts the animation.
    game.Clock().Advance(wanderer.GetRandomDelay());
    wanderer.UpdateRandomAnimation();
    // The delay is not over until it is passed.
    EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationStanding);
    game.Clock().Advance(1);
    wanderer.UpdateRandomAnimation();
    EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationRandom);
    EXPECT_THAT(Playing(wanderer).ToStdString(), testing::AnyOf("look around", "scratch 270"));
    // The argument true returns the character to standing, which the next pass expects while its
    // own delay is still running.
    wanderer.StopCharacterAnimation(true);
  }
}

// An update that finds nothing to play still uses up the delay. The numbers hold for a drawn delay
// from 9999 to 30000 ms: 30001 is past all of these and 9999 is past none.
TEST_F(CharacterOutfitTest, WithoutAFittingRandomAnimationNothingPlaysAndTheTimerStartsAgain) {
  Animation(coat, kOutfitFieldRandomAnimations, "wave 90", 90);
  THCharacter& wanderer = Make(garden);
  game.Clock().Advance(30001);
  wanderer.UpdateRandomAnimation();
  EXPECT_EQ(Playing(wanderer), "stand 270");
  // One that fits now waits for a whole new delay.
  Animation(coat, kOutfitFieldRandomAnimations, "look around", -1);
  game.Clock().Advance(9999);
  wanderer.UpdateRandomAnimation();
  EXPECT_EQ(Playing(wanderer), "stand 270");
  // Together with the 9999 ms before, 30001 ms have now gone by since the timer started again.
  game.Clock().Advance(20002);
  wanderer.UpdateRandomAnimation();
  EXPECT_EQ(Playing(wanderer), "look around");
}

// For each block the clock passes the longest delay, so only the block itself can keep the random
// animation from playing.
TEST_F(CharacterOutfitTest, NoRandomAnimationWhileWalkingSpeakingOrPlayingAnotherAnimation) {
  enum TBlock { kWalking, kText, kAction, kTalking };
  const TBlock blocks[] = {kWalking, kText, kAction, kTalking};
  const TNarravelleObject bow = Animation(coat, kOutfitFieldCharacterAnimations, "bow", -1);
  Animation(coat, kOutfitFieldRandomAnimations, "look around", -1);
  for (TBlock block : blocks) {
    SCOPED_TRACE(int(block));
    THCharacter& wanderer = Make(garden, TPoint(100, 200), 270, Wearer(wxString::Format("Blocked %d", int(block))));
    switch (block) {
      case kWalking:
        SetWalking(wanderer);
        break;
      case kText:
        Control().free = false;
        break;
      case kAction:
        wanderer.PlayCharacterAnimation(bow, TGCharacter::kAnimationAction, false);
        break;
      case kTalking:
        wanderer.PlayTalkAnimation();
        break;
    }
    const wxString playing = Playing(wanderer);
    game.Clock().Advance(30001);
    wanderer.UpdateRandomAnimation();
    EXPECT_EQ(Playing(wanderer), playing);
    if (block == kWalking || block == kText) {
      // The timer started again: lifting the block plays none at once.
      Control().free = true;
      wanderer.SetStanding(false);
      // The clock has not moved since the blocked update. If that update had left the timer alone,
      // the 30001 ms would still count and "look around" would start here.
      wanderer.UpdateRandomAnimation();
      EXPECT_EQ(Playing(wanderer), "stand 270");
    }
    wanderer.PlaceInScene(hall, TPoint(0, 0), 270);
  }
}

TEST_F(CharacterOutfitTest, TheEndOfARandomOrActionAnimationReturnsToStanding) {
  struct TCase {
    int32_t listField;
    int32_t kind;
  };
  const TCase cases[] = {{kOutfitFieldRandomAnimations, TGCharacter::kAnimationRandom},
                         {kOutfitFieldCharacterAnimations, TGCharacter::kAnimationAction}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    TNarravelleObject once = build.Animation(coat, c.listField, "once", {0xFF, 0xFF00}, 8, 8);
    once.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
    once.SetInt(kAnimationFieldFrameDelay, 100, kSetModeQuiet);
    THCharacter& wanderer = Make(garden, TPoint(100, 200), 270, Wearer(wxString::Format("Once %d", c.kind)));
    ASSERT_NE(wanderer.PlayCharacterAnimation(once, c.kind, false), nullptr);
    EXPECT_EQ(Kind(wanderer), c.kind);
    // Two pictures of 100 ms played once last 200 ms, so four frames of 100 ms run past the end
    // and leave room for the return to standing.
    for (int32_t frame = 0; frame < 4; ++frame) {
      game.RunFrame(100);
    }
    EXPECT_FALSE(IsAnimationRunning(once));
    EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationStanding);
    EXPECT_EQ(Playing(wanderer), "stand 270");
    wanderer.PlaceInScene(hall, TPoint(0, 0), 270);
  }
}

// Both characters wear the coat and see the same clock, so the scene is the only difference. The
// update comes from RunFrame here and is not called directly.
TEST_F(CharacterOutfitTest, TheGameControlPlaysRandomAnimationsOnlyInTheShownScene) {
  Animation(coat, kOutfitFieldRandomAnimations, "look around", -1);
  THCharacter& shown = Make(garden);
  TNarravelleObject otherRow = Character("Other");
  otherRow.SetLink(kCharacterFieldOutfit, coat, false);
  auto other = std::make_unique<THCharacter>(otherRow, hall);
  // The reference is taken before the pointer is moved to the control; moving a unique_ptr leaves
  // the character at its address.
  THCharacter& away = *other;
  game.Control().AddCharacter(std::move(other));
  away.ApplyData();
  game.Control().GetScene().ShowScene(garden, false);
  game.RunFrame(30001);
  EXPECT_EQ(Playing(shown), "look around");
  EXPECT_EQ(away.GetCurrentAnimation(), nullptr);
}

}  // namespace
