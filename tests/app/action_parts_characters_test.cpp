// The action parts of characters: walks frame by frame on the manual clock
// and in skip mode, placing, showing, fading and dressing, the current and
// the followed character, and items.
#include "app/character_parts_fixture.h"
#include "app/game_control.h"
#include "data/trace_flags.h"
#include "schema/action_part_commands.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "world/command_state.h"
#include "world/g_animation.h"
#include "world/g_character.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST_F(CharacterParts, WalksThatWaitPauseUntilTheWalkEndsAndGoOnInTheSameCall) {
  struct TCase {
    const char* description;
    int32_t command;
    TPartArguments arguments;
  };
  // Parts that walk to an object take the wait flag in int1. Parts that walk to a point need int1
  // and int2 for the coordinates and take it in int3. No case names a character, so the current
  // one, the Wanderer, walks.
  const TCase cases[] = {
      {"31 with its wait flag", kPartWalkToObject, {.object2 = door, .int1 = 1}},
      {"97 with its wait flag", kPartWalkToObjectAlias, {.object2 = door, .int1 = 1}},
      {"119 always waits", kPartWalkToObjectAndWait, {.object2 = door}},
      {"47 with its wait flag 591", kPartWalkToPoint, {.int1 = kDoorPoint.x, .int2 = kDoorPoint.y, .int3 = 1}},
      {"96 with its wait flag 591", kPartWalkToPointAlias, {.int1 = kDoorPoint.x, .int2 = kDoorPoint.y, .int3 = 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Puts the Wanderer back at the start, because the previous case left him at the door and
    // there would be nothing to walk.
    wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
    ResetProbes();
    THAction* action = Run({{c.command, c.arguments}, Count(1)}, c.description);
    EXPECT_TRUE(wanderer->IsWalking());
    // The flag stays set while the part waits. It marks a walk already begun, and the count after
    // it must not have happened yet.
    EXPECT_TRUE(action->GetBool(kActiveActionFieldPartStarted));
    EXPECT_EQ(Probes()[0], 0);
    RunUntilStanding(*wanderer);
    EXPECT_EQ(wanderer->GetPosition(), kDoorPoint);
    // No further frame is run after the character stands, so an empty list means that the action
    // finished in the call that ended the walk.
    EXPECT_TRUE(RunningActionNames().empty());
  }
}

TEST_F(CharacterParts, WalksWithoutWaitGoOnAtOnceAndThePartsForWalkingWaitOrStop) {
  wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
  Run({{kPartWalkToObject, {.object1 = *wanderer, .object2 = door}}, Count(1)}, "no wait");
  EXPECT_TRUE(wanderer->IsWalking());
  // The count has happened although the character is still on his way, so the part did not hold
  // the action.
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0}));
  RunUntilStanding(*wanderer, false);

  // 32 waits for a walk another part started.
  wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
  ResetProbes();
  // The walk itself has no wait flag here. Only the separate wait part can be what holds back the
  // count.
  Run({{kPartWalkToPoint, {.int1 = 300, .int2 = 200}}, {kPartWaitForWalk}, Count(1)}, "wait for it");
  EXPECT_EQ(Probes()[0], 0);
  RunUntilStanding(*wanderer);

  // 87 ends a walk where the character is.
  wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
  Run({{kPartWalkToPoint, {.int1 = 300, .int2 = 200}}}, "walk");
  // Runs part of the walk, so that stopping is tested on a character under way. The position noted
  // next must stay as it is, with no jump on to (300, 200).
  game.RunFrame(100);
  ASSERT_TRUE(wanderer->IsWalking());
  const TPoint reached = wanderer->GetPosition();
  Run({{kPartStopWalking, {.object1 = *wanderer}}}, "stop");
  EXPECT_FALSE(wanderer->IsWalking());
  EXPECT_EQ(wanderer->GetPosition(), reached);
}

TEST_F(CharacterParts, SkippedWalksPutTheCharacterThereAtOnceAndNeverWait) {
  struct TCase {
    const char* description;
    std::vector<TStep> steps;
    TPoint expected;
  };
  const TCase cases[] = {
      {"31 with wait", {{kPartWalkToObject, {.object2 = door, .int1 = 1}}, Count(1)}, kDoorPoint},
      {"119", {{kPartWalkToObjectAndWait, {.object2 = door}}, Count(1)}, kDoorPoint},
      {"47 with wait", {{kPartWalkToPoint, {.int1 = 250, .int2 = 260, .int3 = 1}}, Count(1)}, TPoint(250, 260)},
      {"32 after a walk without wait",
       {{kPartWalkToPoint, {.int1 = 50, .int2 = 60}}, {kPartWaitForWalk}, Count(1)},
       TPoint(50, 60)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
    ResetProbes();
    // Watching begins after the character is put back, so the changes made by PlaceInScene are not
    // counted.
    TChangedFields changes(*wanderer);
    TSkipContext context;
    THAction* action = Skip(c.steps, context);
    EXPECT_FALSE(wanderer->IsWalking());
    EXPECT_EQ(wanderer->GetPosition(), c.expected);
    EXPECT_EQ(wanderer->GetPoint(kCharacterFieldPosition), c.expected);
    // Skipping must not go through a walk. The destination is never written, and the position is
    // written once, straight to its final value.
    EXPECT_EQ(std::count(changes.fields.begin(), changes.fields.end(), kCharacterFieldDestination), 0);
    EXPECT_EQ(std::count(changes.fields.begin(), changes.fields.end(), kCharacterFieldPosition), 1);
    EXPECT_EQ(Probes()[0], 1);
    // A part left marked as started would look like one still waiting. In skip mode the action has
    // to be finished when the call returns.
    EXPECT_FALSE(action->GetBool(kActiveActionFieldPartStarted));
    EXPECT_TRUE(action->IsFinished());
  }
}

TEST_F(CharacterParts, PartsThatSetCharacterFields) {
  const TNarravelleObject strength = build.Value(scene, "Strength", 40);
  const TNarravelleObject font = build.Font("Big");
  const TNarravelleObject comments =
      AddRecord(game.Game(), kTableCommentSets, *gardener, kCharacterFieldCommentSets, "Grumbles");
  struct TCase {
    const char* description;
    TStep step;
    TGCharacter* character;
    int32_t field;
    int32_t expected;  // an int or bool field
  };
  // The cases run in order on the same characters. Showing with 2 is tried on a Gardener hidden by
  // the case before, so the value must really change. Only 1 hides. A fade target taken from a
  // linked value wins over the number: 40 from Strength, not 30.
  const TCase cases[] = {
      {"98 with 0 shows",
       {kPartShowOrHideCharacter, {.object1 = *gardener, .int1 = 0}},
       gardener,
       kCharacterFieldActive,
       1},
      {"98 with 1 hides",
       {kPartShowOrHideCharacter, {.object1 = *gardener, .int1 = 1}},
       gardener,
       kCharacterFieldActive,
       0},
      {"98 with 2 shows",
       {kPartShowOrHideCharacter, {.object1 = *gardener, .int1 = 2}},
       gardener,
       kCharacterFieldActive,
       1},
      {"98 on the current character", {kPartShowOrHideCharacter, {.int1 = 1}}, wanderer, kCharacterFieldActive, 0},
      {"58 turns a standing character",
       {kPartSetDirection, {.object1 = *gardener, .int1 = 90}},
       gardener,
       kCharacterFieldDirection,
       90},
      {"124",
       {kPartSetAnimationVariant, {.object1 = *gardener, .int1 = 3}},
       gardener,
       kCharacterFieldAnimationVariant,
       3},
      {"116 by number",
       {kPartFadeCharacter, {.object1 = *gardener, .int1 = 30, .int2 = 500}},
       gardener,
       kCharacterFieldFadeTarget,
       30},
      {"116 by value",
       {kPartFadeCharacter, {.object1 = *gardener, .object2 = strength, .int1 = 30, .int2 = 500}},
       gardener,
       kCharacterFieldFadeTarget,
       40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    Run({c.step}, c.description);
    // The active field is a bool and the others are ints, so it is read with its own getter and
    // converted to share one expected column.
    const int32_t value =
        c.field == kCharacterFieldActive ? int32_t(c.character->GetBool(c.field)) : c.character->GetInt(c.field);
    EXPECT_EQ(value, c.expected);
  }

  // The steps run as one program, in order. The last one has no comment set and comes after the
  // one that sets Grumbles, so it would show if an empty link cleared the field.
  Run({{kPartSetWalkSound, {.object1 = *gardener, .path = "sounds/steps.wav"}},
       {kPartSetFont, {.object1 = font, .object2 = *gardener}},
       {kPartSetCommentSet, {.object1 = comments, .object2 = *gardener}},
       {kPartSetCommentSet, {.object2 = *gardener}}},
      "links and paths");
  // Both sides are expanded to full paths, so the comparison does not depend on whether the stored
  // path is relative.
  EXPECT_EQ(gardener->GetPath(kCharacterFieldWalkSound).GetFullPath(), wxFileName("sounds/steps.wav").GetFullPath());
  EXPECT_EQ(gardener->GetLinkedObject(kCharacterFieldFont), font);
  // An empty comment set leaves the one set.
  EXPECT_EQ(gardener->GetLinkedObject(kCharacterFieldCommentSet), comments);
}

TEST_F(CharacterParts, DirectionChangesOnlyAStandingCharacter) {
  Run({{kPartWalkToPoint, {.int1 = 300, .int2 = 200}}});
  ASSERT_TRUE(wanderer->IsWalking());
  // The direction is read during the walk and used as the expected value, so the test does not
  // depend on which way the walk happens to face.
  const int32_t walking = wanderer->GetInt(kCharacterFieldDirection);
  Run({{kPartSetDirection, {.int1 = 90}}});
  EXPECT_EQ(wanderer->GetInt(kCharacterFieldDirection), walking);
}

TEST_F(CharacterParts, FadeTimeIsWrittenQuietlyBeforeTheTargetSoTheFadeTakesIt) {
  // The time the character's fade starts with, seen when the target changes.
  struct TFadeWatch : TEventHandlerInterface {
    // The watcher registers itself on construction and unregisters on destruction, so the row does
    // not keep a handler that no longer exists when the test ends.
    explicit TFadeWatch(TNarravelleObject watched) : row(std::move(watched)) { row.RegisterEventHandler(this, 1); }
    ~TFadeWatch() override { row.UnregisterEventHandler(this); }
    void OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) override {
      fields.push_back(fieldId);
      // The time is read inside the notification, at the moment a fade would start. Reading it
      // after the part would not show which of the two fields was written first.
      if (fieldId == kCharacterFieldFadeTarget) {
        timeAtTarget = row.GetInt(kCharacterFieldFadeTime);
      }
    }
    TNarravelleObject row;
    std::vector<int32_t> fields;
    // Stays -1 if the target never changes, which cannot be mistaken for the 750 expected.
    int32_t timeAtTarget = -1;
  } watch(*gardener);
  Run({{kPartFadeCharacter, {.object1 = *gardener, .int1 = 0, .int2 = 750}}});
  // Only the target is reported. A time written with notification would appear in this list as
  // well.
  EXPECT_EQ(watch.fields, std::vector<int32_t>{kCharacterFieldFadeTarget});
  EXPECT_EQ(watch.timeAtTarget, 750);
}

TEST_F(CharacterParts, PlacingTakesTheDirectionAndTheScene) {
  struct TCase {
    const char* description;
    TStep step;
    TPoint position;
    int32_t direction;
    TNarravelleObject scene;
  };
  // Direction -1 takes the one of the door, which is 90. Setting a position has no direction
  // argument and keeps 270. When it names no scene, the character is brought into the current one,
  // so the Gardener leaves the garden.
  const TCase cases[] = {
      {"50 with a direction",
       {kPartPlaceAtObject, {.object1 = *gardener, .object2 = door, .int1 = 180}},
       kDoorPoint,
       180,
       scene},
      {"50 with the object's direction", {kPartPlaceAtObject, {.object2 = door, .int1 = -1}}, kDoorPoint, 90, scene},
      {"132 in its own scene",
       {kPartSetPosition, {.object1 = *gardener, .object2 = garden, .int1 = 20, .int2 = 30}},
       TPoint(20, 30),
       270,
       garden},
      {"132 into the current scene",
       {kPartSetPosition, {.object1 = *gardener, .int1 = 40, .int2 = 50}},
       TPoint(40, 50),
       270,
       scene},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Both characters return to their own scene and to direction 270, because a case may move
    // either of them into the other scene.
    gardener->PlaceInScene(garden, TPoint(500, 300), 270);
    wanderer->PlaceInScene(scene, TPoint(100, 200), 270);
    // An empty object1 stands for the current character, so in that case the Wanderer is the one
    // to check.
    const TNarravelleObject& placedRow = c.step.arguments.object1.IsEmpty() ? *wanderer : c.step.arguments.object1;
    TGCharacter* placed = Control().FindCharacter(placedRow);
    Run({c.step}, c.description);
    EXPECT_EQ(placed->GetPosition(), c.position);
    EXPECT_EQ(placed->GetInt(kCharacterFieldDirection), c.direction);
    EXPECT_EQ(placed->GetLinkedObject(kCharacterFieldScene), c.scene);
  }
}

TEST_F(CharacterParts, TheViewFollowsAndCharactersFollowEachOther) {
  // Here 0 turns following on and 1 turns it off. The followed character is stored either way, and
  // without object1 it is the current one.
  Run({{kPartViewFollowsCharacter, {.object1 = *gardener, .int1 = 0}}});
  EXPECT_TRUE(GameRecord().GetBool(kGameFieldScrollFollowsCharacter));
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldFollowedCharacter), *gardener);
  Run({{kPartViewFollowsCharacter, {.int1 = 1}}});
  EXPECT_FALSE(GameRecord().GetBool(kGameFieldScrollFollowsCharacter));
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldFollowedCharacter), *wanderer);

  const TNarravelleObject greet = build.Action(scene, "Greet");
  struct TCase {
    int32_t direction;
    TGCharacter* follower;
    TGCharacter* leader;
  };
  // The number decides who follows whom. With 0 the named Gardener follows the current character,
  // with 1 the current character follows the Gardener.
  for (const TCase& c : {TCase{0, gardener, wanderer}, TCase{1, wanderer, gardener}}) {
    SCOPED_TRACE(c.direction);
    Run({{kPartFollowCharacter, {.object1 = *gardener, .object2 = greet, .int1 = c.direction, .int2 = 70}}});
    EXPECT_EQ(c.follower->GetLinkedObject(kCharacterFieldFollowedCharacter), *c.leader);
    EXPECT_EQ(c.follower->GetLinkedObject(kCharacterFieldReachedAction), greet);
    EXPECT_EQ(c.follower->GetInt(kCharacterFieldFollowDistance), 70);
    EXPECT_EQ(c.follower->GetFollowDistance(), 70);
    // The link goes one way only. In the second round the leader is the follower of the first, so
    // this also depends on the stop part having cleared that link.
    EXPECT_TRUE(c.leader->GetLinkedObject(kCharacterFieldFollowedCharacter).IsEmpty());
    Run({{kPartStopFollowing, {.object1 = *c.follower}}});
    EXPECT_TRUE(c.follower->GetLinkedObject(kCharacterFieldFollowedCharacter).IsEmpty());
  }
}

TEST_F(CharacterParts, ChangingTheOutfitKeepsTheOldAnimationsLoadedOnlyWhenAsked) {
  const TNarravelleObject coat = Outfit(*wanderer, "Coat");
  const TNarravelleObject robe = Outfit(*wanderer, "Robe");
  // The link is written through a plain object for the character's row, with notification. The
  // assertion after it confirms that the character reacted and loaded the coat before the change
  // is tested.
  TNarravelleObject(*wanderer).SetLink(kCharacterFieldOutfit, coat, true);
  ASSERT_TRUE(IsLoaded(coat));
  // With the flag set, the outfit taken off stays loaded beside the new one. The next change comes
  // without the flag and must release the robe.
  Run({{kPartChangeOutfit, {.object1 = robe, .int1 = 1}}});
  EXPECT_EQ(wanderer->GetOutfit(), robe);
  EXPECT_TRUE(IsLoaded(coat));
  EXPECT_TRUE(IsLoaded(robe));
  // The flag holds for that change only.
  Run({{kPartChangeOutfit, {.object1 = coat}}});
  EXPECT_FALSE(IsLoaded(robe));
}

TEST_F(CharacterParts, WalkSpeedIsTheCurrentOutfitsSpeed) {
  const TNarravelleObject coat = Outfit(*gardener, "Coat");
  TNarravelleObject(*gardener).SetLink(kCharacterFieldOutfit, coat, true);
  Run({{kPartSetWalkSpeed, {.object1 = *gardener, .int1 = 120}}});
  // The speed is stored in the outfit's row and not in the character's, and the character reads it
  // back from there. Another outfit would bring its own speed.
  EXPECT_EQ(coat.GetInt(kOutfitFieldWalkSpeed), 120);
  EXPECT_FLOAT_EQ(gardener->GetWalkSpeed(), 120.0f);
}

TEST_F(CharacterParts, PreloadingACharacterOfTheShownSceneOnlyTellsTheTrace) {
  const TNarravelleObject coat = Outfit(*wanderer, "Coat");
  TNarravelleObject(*wanderer).SetLink(kCharacterFieldOutfit, coat, true);
  const TNarravelleObject boots = Outfit(*gardener, "Boots");
  TNarravelleObject(*gardener).SetLink(kCharacterFieldOutfit, boots, true);
  // Both outfits are linked in the same way, yet only the coat is loaded, because the Wanderer is
  // in the shown scene and the Gardener is not.
  ASSERT_TRUE(IsLoaded(coat));
  ASSERT_FALSE(IsLoaded(boots));

  // The flag is set only around this one action, so the parts tried further down run without
  // tracing.
  SetTraceFlags(kTraceActions);
  TLogCapture log;
  // The program is built and started by hand, because the expected message contains the action's
  // id.
  const TNarravelleObject action = Program({{kPartPreloadCharacter, {.object1 = *wanderer, .int1 = 1}}}, "Unload");
  StartAction(action);
  game.RunFrame(0);
  SetTraceFlags(0);
  EXPECT_TRUE(log.Contains(std::string(wxString::Format(
      "'Preload/Unload character' action part of action 'Unload' (data id: %d) was not executed because "
      "character 'Wanderer' (id: %d) is on current scene.",
      action.GetId().objectId, wanderer->GetId().objectId))));
  // The refusal is a trace message and not a warning, and the coat has to be loaded still.
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_TRUE(IsLoaded(coat));

  // Elsewhere: preloaded in normal mode only, unloaded in both.
  TSkipContext context;
  // A preload in skip mode does nothing. The normal run after it gives the skipped unload
  // something to release.
  Skip({{kPartPreloadCharacter, {.object1 = *gardener, .int1 = 0}}}, context);
  EXPECT_FALSE(IsLoaded(boots));
  Run({{kPartPreloadCharacter, {.object1 = *gardener, .int1 = 0}}});
  EXPECT_TRUE(IsLoaded(boots));
  Skip({{kPartPreloadCharacter, {.object1 = *gardener, .int1 = 1}}}, context);
  EXPECT_FALSE(IsLoaded(boots));
  // Loads the boots again, so that the unload in normal mode is tested on an outfit that really is
  // loaded.
  Run({{kPartPreloadCharacter, {.object1 = *gardener, .int1 = 0}}});
  Run({{kPartPreloadCharacter, {.object1 = *gardener, .int1 = 1}}});
  EXPECT_FALSE(IsLoaded(boots));
}

TEST_F(CharacterParts, ChangingTheCharacter) {
  // During a scene set-up: the trace warning and nothing else.
  TSettingUpScene settingUp;
  // The control keeps a pointer to a local object. It is set back to null after the frame, because
  // the later parts of this test need a control that is not setting up a scene.
  Control().settingUpScene = &settingUp;
  SetTraceFlags(kTraceActions);
  TLogCapture log;
  const TNarravelleObject action = Program({{kPartChangeCharacter, {.object1 = *gardener}}, Count(1)}, "Swap");
  StartAction(action);
  game.RunFrame(0);
  SetTraceFlags(0);
  Control().settingUpScene = nullptr;
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{std::string(wxString::Format(
                                "'Change character' action part of action 'Swap' (data id: %d) was not executed "
                                "because scene is currently faded.",
                                action.GetId().objectId))});
  EXPECT_TRUE(Control().characterChanges.empty());
  // The refused part does not hold up the action: the count after it has run.
  EXPECT_EQ(Probes()[0], 1);

  // A blocking text or a dialog passes the part over without waiting.
  Control().free = false;
  Run({{kPartChangeCharacter, {.object1 = *gardener}}, Count(2)});
  Control().free = true;
  EXPECT_TRUE(Control().characterChanges.empty());
  EXPECT_EQ(Probes()[1], 1);

  Run({{kPartChangeCharacter, {.object1 = *gardener, .int1 = 1}}});
  using TChange = TRecordingControl::TCharacterChange;
  // The control of the test records the request instead of changing the character. The flag in
  // int1 arrives as true, and the third member stays empty because the part names nothing for it.
  EXPECT_EQ(Control().characterChanges, (std::vector<TChange>{{*gardener, true, TNarravelleObject()}}));

  // Skipping fills the context with the character and its scene.
  TSkipContext context;
  // The context starts out with the Wanderer and the current scene, so the values found afterwards
  // can only come from the part.
  context.character = *wanderer;
  context.scene = scene;
  Skip({{kPartChangeCharacter, {.object1 = *gardener}}}, context);
  EXPECT_EQ(context.character, *gardener);
  EXPECT_EQ(context.scene, garden);
  // The one entry is from the normal run above. A skipped change stays in the context and does not
  // reach the control.
  EXPECT_EQ(Control().characterChanges.size(), 1u);
}

TEST_F(CharacterParts, ItemsAreGivenTakenAndUsed) {
  const TNarravelleObject key = build.Object(scene, "Key");
  const TNarravelleObject map = build.Object(scene, "Map");
  const TNarravelleObject coin = build.Object(scene, "Coin");
  // Each item is copied into the loop variable, but the copy refers to the same record, so setting
  // the flag takes effect on the item itself.
  for (TNarravelleObject item : {key, map, coin}) {
    item.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  }
  // Reads the names in stored order, which is the order the character holds the items in.
  auto items = [](const TNarravelleObject& character) {
    TObjectList list;
    character.GetLinkedObjects(kCharacterFieldItems, kSortStored, list);
    std::vector<wxString> names;
    for (const auto& item : list) {
      names.push_back(item->GetName());
    }
    return names;
  };
  // Given to the current character, and to another.
  Run({{kPartGiveItem, {.object1 = key}}, {kPartGiveItem, {.object1 = map, .object2 = *gardener, .int2 = 1}}});
  EXPECT_EQ(items(*wanderer), std::vector<wxString>{"Key"});
  EXPECT_EQ(items(*gardener), std::vector<wxString>{"Map"});

  // Taking drops the item first when it is the used one.
  TCommandState& state = Control().GetCommandState();
  // Makes the key the item in use before it is taken. Without this step the empty link checked
  // below would prove nothing.
  state.SetUsedItem(key, false);
  Run({{kPartGiveItem, {.object1 = key, .int1 = 1}}});
  EXPECT_TRUE(items(*wanderer).empty());
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldItemInUse).IsEmpty());

  // 117 sets the used item, dragged with 1.
  Run({{kPartSetUsedItem, {.object1 = coin, .int1 = 1}}});
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldItemInUse), coin);
  EXPECT_TRUE(GameRecord().GetBool(kGameFieldItemDragged));

  // 80 drops the used item and empties the list.
  Run({{kPartGiveItem, {.object1 = coin}}, {kPartTakeAllItems}});
  EXPECT_TRUE(items(*wanderer).empty());
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
}

TEST_F(CharacterParts, GivingAllItemsMovesThemInSortOrderAndNeverToTheGiver) {
  // Sort order Coin, Key, Map; the Gardener holds them in another order and
  // the Wanderer already has the Key.
  std::vector<TNarravelleObject> objects;
  for (const char* name : {"Coin", "Key", "Map"}) {
    TNarravelleObject item = build.Object(scene, name);
    item.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    // The index comes from the number of items made so far: Coin gets 1, Key 2 and Map 3.
    item.SetSortIndex(int32_t(objects.size()) + 1);
    objects.push_back(item);
  }
  // Replaces the whole list and does not add to it, so calling it for both characters fully resets
  // each case.
  auto give = [](TGCharacter& character, std::vector<TNarravelleObject> list) {
    TObjectList items;
    for (const auto& item : list) {
      items.Append(item);
    }
    character.SetLinkedObjects(kCharacterFieldItems, items, false);
  };
  auto items = [](const TNarravelleObject& character) {
    TObjectList list;
    character.GetLinkedObjects(kCharacterFieldItems, kSortStored, list);
    std::string names;
    for (const auto& item : list) {
      // A space follows each name, the last one too, which is why the expected strings end in one.
      names += item->GetName().ToStdString() + " ";
    }
    return names;
  };
  struct TCase {
    THCharacter* giver;  // null: the link is empty, the current character
    THCharacter* taker;
    std::string wanderer;
    std::string gardener;
  };
  // The Wanderer starts with the Key and the Gardener with Map, Coin, Key. When the Gardener
  // gives, the Key already held stays first and is not doubled, and Coin and Map follow by sort
  // index: "Key Coin Map ". When the Wanderer gives his Key, the Gardener has it already, so his
  // list keeps its order and the Wanderer's becomes empty.
  const TCase cases[] = {
      {gardener, wanderer, "Key Coin Map ", ""},
      {gardener, nullptr, "Key Coin Map ", ""},
      {nullptr, gardener, "", "Map Coin Key "},
      // Giving to oneself keeps everything.
      {nullptr, nullptr, "Key ", "Map Coin Key "},
      {gardener, gardener, "Key ", "Map Coin Key "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.giver != nullptr) << (c.taker != nullptr));
    give(*wanderer, {objects[1]});
    give(*gardener, {objects[2], objects[0], objects[1]});
    TPartArguments arguments;
    // A null pointer leaves the link empty, which the part takes as the current character. Both
    // null therefore means that the Wanderer gives to himself, and nothing may be lost.
    if (c.giver != nullptr) {
      arguments.object1 = *c.giver;
    }
    if (c.taker != nullptr) {
      arguments.object2 = *c.taker;
    }
    Run({{kPartGiveAllItems, arguments}});
    EXPECT_EQ(items(*wanderer), c.wanderer);
    EXPECT_EQ(items(*gardener), c.gardener);
  }
}

}  // namespace
