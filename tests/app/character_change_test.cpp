// Changing the controlled character: the interaction state, the interfaces'
// layout, the scene shown and the idle timers.
#include "app/view_fixture.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/m_object.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs character changes through two entrances, a direct call of ChangeCharacter and a notified
// write of the game row's current character, and reads the outcome back from the control, the game
// row, the shown scene and the renderer's recorded calls. Two characters take part: the Wanderer,
// who is current at the start, and the Guide, whose own scene is the Hall. Tests about timers or
// items first place the Guide in the Garden, so that the change involves no other scene.
class CharacterChangeTest : public ViewTest {
 protected:
  CharacterChangeTest() : chest(build.Object(garden, "Chest")) {
    // With an effect and a duration configured, a change that asks for a transition leaves a
    // Transition call in the renderer, so a missing call means that none was asked for.
    Game().SetInt(kGameFieldSceneChangeEffect, 2, kSetModeQuiet);
    Game().SetInt(kGameFieldSceneChangeDuration, 100, kSetModeQuiet);
  }
  // The interaction state a change resets: a target object.
  void Target() { Game().SetLink(kGameFieldTargetObject, chest, false); }
  bool HasTarget() { return !Game().GetLinkedObject(kGameFieldTargetObject).IsEmpty(); }
  // Searches all calls recorded so far; a test that has to judge its own change alone clears them
  // first. Comparing rfind at position 0 with 0 accepts the name at the start of a call and
  // nowhere else.
  bool TransitionRan() {
    const auto calls = game.Renderer().CallTexts();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& call) { return call.rfind("Transition(", 0) == 0; });
  }
  // An outfit with a standing and an idle animation for the character.
  void GiveIdleAnimation(TNarravelleObject row) {
    TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, row, kCharacterFieldOutfits, "Coat");
    // A new outfit brings frameless walk and standing animations. Emptying both lists leaves
    // "stand" as the one standing animation.
    for (const int32_t field : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
      outfit.SetLinkedObjects(field, TObjectList(), false);
    }
    build.Animation(outfit, kOutfitFieldStandingAnimations, "stand", {0xFF}, 8, 8)
        .SetInt(kAnimationFieldDirection, 270, kSetModeQuiet);
    build.Animation(outfit, kOutfitFieldRandomAnimations, "idle", {0xFF00}, 8, 8)
        .SetInt(kAnimationFieldDirection, -1, kSetModeQuiet);
    row.SetLink(kCharacterFieldOutfit, outfit, true);
  }

  TNarravelleObject chest;
};

TEST_F(CharacterChangeTest, ToTheCurrentCharacterNothingIsResetButTheInterfacesAreLaidOutAgain) {
  TGInterface& verbs = Interface("Verbs", 320, 40, 1);
  Control().UpdateInterfaceLayout(false, nullptr);
  // Changed quietly after the layout, so nothing moves until ChangeCharacter lays out again: Verbs
  // then sits at (0, 0) and, being 40 high, pushes the scene down to (0, 40).
  verbs.SetInt(kInterfaceFieldDisplacement, 0, kSetModeQuiet);
  Target();
  // The flag asks for a transition, yet none runs, because the Wanderer is already current.
  Control().ChangeCharacter(wandererRow, true, TNarravelleObject());
  EXPECT_TRUE(HasTarget());
  EXPECT_EQ(Control().GetCurrentCharacter(), wanderer);
  EXPECT_EQ(verbs.GetScreenPosition(), TPoint(0, 0));
  EXPECT_EQ(Scene().GetScreenPosition(), TPoint(0, 40));
  EXPECT_FALSE(TransitionRan());
}

TEST_F(CharacterChangeTest, ToACharacterInAnotherSceneTheSceneChangesWithItsTransition) {
  Target();
  game.Renderer().ClearCalls();
  // The notified write alone has to bring about the whole change, including the followed character
  // and the scene.
  Game().SetLink(kGameFieldCurrentCharacter, guideRow, true);
  EXPECT_EQ(Control().GetCurrentCharacter(), guide);
  EXPECT_EQ(Control().GetFollowedCharacter(), guide);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldFollowedCharacter), guideRow);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldCurrentScene), hall);
  EXPECT_EQ(TNarravelleObject(Scene()), hall);
  EXPECT_TRUE(TransitionRan());
  EXPECT_FALSE(HasTarget());
}

TEST_F(CharacterChangeTest, TheCallersFlagAndSceneDecideWhatIsShown) {
  // Without the flag there is no transition; a given scene wins over the
  // character's own.
  TNarravelleObject cellar = build.Scene("Cellar");
  Background(cellar, 320, 200);
  game.Renderer().ClearCalls();
  Control().ChangeCharacter(guideRow, false, cellar);
  EXPECT_EQ(TNarravelleObject(Scene()), cellar);
  EXPECT_FALSE(TransitionRan());
  // An empty row keeps the current character and shows its scene.
  Control().ChangeCharacter(TNarravelleObject(), false, TNarravelleObject());
  EXPECT_EQ(Control().GetCurrentCharacter(), guide);
  EXPECT_EQ(TNarravelleObject(Scene()), hall);
}

TEST_F(CharacterChangeTest, BothCharactersStartTheirIdleWaitAfresh) {
  Game().SetLink(kGameFieldCurrentScene, garden, false);
  guide->PlaceInScene(garden, TPoint(200, 150), 270);
  GiveIdleAnimation(wandererRow);
  GiveIdleAnimation(guideRow);
  // Shown after the outfits are on, since showing a scene starts the standing animations of its
  // characters.
  Scene().ShowScene(garden, false);
  // Longer than any idle delay.
  game.Clock().Advance(30001);
  // Both waits have already run out here; a character whose timer was not restarted would go idle
  // at the update below.
  Control().ChangeCharacter(guideRow, true, TNarravelleObject());
  for (TGCharacter* character : {wanderer, guide}) {
    character->UpdateRandomAnimation();
    EXPECT_EQ(character->GetInt(kCharacterFieldAnimationKind), TGCharacter::kAnimationStanding) << character->GetName();
  }
  // The counter-check: after a second full wait the Wanderer does go idle, so the standing result
  // above came from the restarted timer and not from an unusable idle animation.
  game.Clock().Advance(30001);
  wanderer->UpdateRandomAnimation();
  EXPECT_EQ(wanderer->GetInt(kCharacterFieldAnimationKind), TGCharacter::kAnimationRandom);
}

TEST_F(CharacterChangeTest, TheNewCharactersInterfacesShowItsItems) {
  // The Guide, in the Garden too, carries a lamp and a rope in its bag.
  guide->PlaceInScene(garden, TPoint(200, 150), 270);
  TGInterface& bag = Interface("Bag", 200, 40, 1);
  guideRow.SetLink(kCharacterFieldInterfaces, bag, false);
  guide->UpdateInterfaces();
  TObjectList items;
  for (const char* name : {"Lamp", "Rope"}) {
    TNarravelleObject item = build.Object(garden, name);
    item.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    items.Append(item);
  }
  // Stored without notification, so the bag stays empty until the change of character fills it.
  guideRow.SetLinkedObjects(kCharacterFieldItems, items, false);
  ASSERT_EQ(bag.GetItemCount(), 0u);
  Control().ChangeCharacter(guideRow, false, TNarravelleObject());
  ASSERT_EQ(bag.GetItemCount(), 2u);
  EXPECT_EQ(TNarravelleObject(*bag.GetItem(1)), items[1]);
}

}  // namespace
