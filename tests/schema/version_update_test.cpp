/*
 * Checks how UpdateVersion repairs a game's records and how SortOutfitAnimations renumbers
 * animations. The tests build a small game, seed fields with values the expected outcome cannot
 * produce, run the call and then read the same record handles again. Handles taken before the call
 * show which records survived, because one whose record was deleted reports IsEmpty. The second
 * argument of UpdateVersion skips the final steps, which include the first character check and the
 * rebuilding of mirrored animations. A TLogCapture is created before the call whose messages are
 * compared.
 */
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// The new record goes into the list that field names on parent, so the same table can serve
// several lists, as the walk, talk and standing animations do.
TNarravelleObject CreateNamed(TNarravelleGame& game, int32_t tableId, TNarravelleObject parent, int32_t field,
                              const wxString& name) {
  TNarravelleObject record = game.CreateObject(tableId, parent, field);
  record.SetName(name);
  return record;
}

// The bare file name is what the mirror test reads back through GetPathRef to tell one frame from
// another.
TSprite Picture(const char* path) { return TSprite(wxFileName(path)); }

// A scene whose current way system has the points, a character that is the
// first character, and the resolution.
struct TSmallProject {
  // Declared before the handles, so it is constructed first and destroyed last; the handles below
  // refer to records of this game.
  TNarravelleGame game;
  TNarravelleObject scene;
  TNarravelleObject character;

  // The first default point, (10, 20), is where tests expect unplaced scene objects to land. An
  // empty vector still creates and links a way system, just one without points.
  explicit TSmallProject(const std::vector<TPoint>& wayPoints = {{10, 20}, {30, 40}}) {
    TNarravelleObject gameObject = game.GetGameObject();
    scene = CreateNamed(game, kTableScenes, gameObject, kGameFieldScenes, "Hall");
    TNarravelleObject waySystem = game.CreateObject(kTableWaySystems, scene, kSceneFieldWaySystems);
    for (const TPoint& position : wayPoints) {
      game.CreateObject(kTablePoints, waySystem, kWaySystemFieldPoints)
          .SetPoint(kPointFieldPosition, position, kSetModeQuiet);
    }
    // Creation only put the way system in the scene's list. This separate link makes it the
    // current one, from which object positions are taken.
    scene.SetLink(kSceneFieldWaySystem, waySystem, false);
    character = CreateNamed(game, kTableCharacters, gameObject, kGameFieldCharacters, "Hero");
    // The fixture always has a scene, so without this link an UpdateVersion call that runs the
    // final steps returns false.
    gameObject.SetLink(kGameFieldFirstCharacter, character, false);
    gameObject.SetPoint(kGameFieldResolution, TPoint(640, 480), kSetModeQuiet);
  }

  // A position of (-1, -1) stands for "not placed yet". The parent and field decide whether the
  // object belongs to a scene or directly to the game, and the item flag decides whether a scene
  // object may be given a position.
  TNarravelleObject AddObject(TNarravelleObject parent, int32_t field, const TPoint& position, bool item) {
    TNarravelleObject object = game.CreateObject(kTableObjects, parent, field);
    object.SetPoint(kObjectFieldPosition, position, kSetModeQuiet);
    object.SetBool(kObjectFieldIsItem, item, kSetModeQuiet);
    return object;
  }

  // An outfit of the character with nothing in its animation lists.
  TNarravelleObject AddEmptyOutfit(const wxString& name) {
    TNarravelleObject outfit = CreateNamed(game, kTableOutfits, character, kCharacterFieldOutfits, name);
    // Clearing all three lists leaves only the animations a test adds itself, so exact comparisons
    // of a list's ids and sort indices hold.
    for (int32_t field : {kOutfitFieldWalkAnimations, kOutfitFieldTalkAnimations, kOutfitFieldStandingAnimations}) {
      outfit.SetLinkedObjects(field, TObjectList(), false);
    }
    return outfit;
  }
};

// The list argument is one of the outfit's three animation fields. Direction and sortIndex are the
// two keys SortOutfitAnimations orders by, so tests set both explicitly.
TNarravelleObject AddAnimation(TNarravelleGame& game, TNarravelleObject outfit, int32_t list, const wxString& name,
                               int32_t direction, int32_t sortIndex) {
  TNarravelleObject animation = CreateNamed(game, kTableAnimations, outfit, list, name);
  animation.SetInt(kAnimationFieldDirection, direction, kSetModeQuiet);
  animation.SetSortIndex(sortIndex);
  return animation;
}

// The indices come back in the order of the list passed in, not sorted, so a result such as {2, 0,
// 1} shows the stored order and the numbering at once.
std::vector<int32_t> SortIndices(const TObjectList& list) {
  std::vector<int32_t> indices;
  for (const auto& object : list) {
    indices.push_back(object->GetSortIndex());
  }
  return indices;
}

// Comparing ids checks both which records a list holds and their order.
std::vector<TObjectId> Ids(const TObjectList& list) {
  std::vector<TObjectId> ids;
  for (const auto& object : list) {
    ids.push_back(object->GetId());
  }
  return ids;
}

TEST(VersionUpdate, RemovesEmptySpriteRecordsAndPlacesObjectsOnTheFirstWayPoint) {
  TSmallProject project;
  TNarravelleObject gameObject = project.game.GetGameObject();
  // The create callback gives every object an empty Sprites record.
  TNarravelleObject unplaced = project.AddObject(project.scene, kSceneFieldObjects, TPoint(-1, -1), false);
  TNarravelleObject item = project.AddObject(project.scene, kSceneFieldObjects, TPoint(-1, -1), true);
  TNarravelleObject placed = project.AddObject(project.scene, kSceneFieldObjects, TPoint(5, 6), false);
  // Giving the record a picture makes it the only one of the four that is not empty, so it must
  // survive the update.
  placed.GetLinkedObject(kObjectFieldSprite).SetSprite(kSpriteFieldSprite, Picture("lamp.png"), kSetModeQuiet);
  // Its parent is the game object, not the scene, which is the only difference from unplaced.
  TNarravelleObject heldByGame = project.AddObject(gameObject, kGameFieldObjects, TPoint(-1, -1), false);
  const TNarravelleObject keptSprite = placed.GetLinkedObject(kObjectFieldSprite);
  ASSERT_EQ(project.game.GetObjectCount(kTableSprites), 4);

  TLogCapture log;
  EXPECT_TRUE(project.game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));

  EXPECT_EQ(project.game.GetObjectCount(kTableSprites), 1);
  EXPECT_EQ(placed.GetLinkedObject(kObjectFieldSprite), keptSprite);
  for (const TNarravelleObject& object : {unplaced, item, heldByGame}) {
    EXPECT_TRUE(object.GetLinkedObject(kObjectFieldSprite).IsEmpty());
  }
  EXPECT_EQ(unplaced.GetPoint(kObjectFieldPosition), TPoint(10, 20));
  EXPECT_EQ(item.GetPoint(kObjectFieldPosition), TPoint(-1, -1));
  EXPECT_EQ(placed.GetPoint(kObjectFieldPosition), TPoint(5, 6));
  // Outside a scene there is no way system to take a point from.
  EXPECT_EQ(heldByGame.GetPoint(kObjectFieldPosition), TPoint(-1, -1));
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_TRUE(log.Errors().empty());
}

// The scene does have a current way system here, but its point list is empty, so there is no first
// point to copy and the update still succeeds.
TEST(VersionUpdate, ObjectsKeepNoPositionWithoutWayPoints) {
  TSmallProject project(std::vector<TPoint>{});
  TNarravelleObject object = project.AddObject(project.scene, kSceneFieldObjects, TPoint(-1, -1), false);
  EXPECT_TRUE(project.game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));
  EXPECT_EQ(object.GetPoint(kObjectFieldPosition), TPoint(-1, -1));
}

TEST(VersionUpdate, ScrollMarginsFollowTheResolution) {
  struct Case {
    TPoint resolution;
    int32_t marginX;
    int32_t marginY;
  };
  // The margins are width / 6 and height / 16 in integer division: 1024 / 6 gives 170 and 768 / 16
  // gives 48. 17 x 47 shows that the fraction is dropped, since 2.83 and 2.94 both become 2. A
  // zero in either dimension switches to 100 and 30: 640 x 0 expects 100, although 640 / 6 would
  // be 106.
  const Case cases[] = {
      {{1024, 768}, 170, 48}, {{0, 0}, 100, 30}, {{640, 0}, 100, 30}, {{0, 480}, 100, 30}, {{17, 47}, 2, 2},
  };
  TSmallProject project;
  TNarravelleObject gameObject = project.game.GetGameObject();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resolution.x << " x " << c.resolution.y);
    gameObject.SetPoint(kGameFieldResolution, c.resolution, kSetModeQuiet);
    // The game is reused between cases, and three of them expect the same 100 and 30. Resetting to
    // -7 keeps a result of the previous case from passing for a new one.
    gameObject.SetInt(kGameFieldScrollMarginX, -7, kSetModeQuiet);
    gameObject.SetInt(kGameFieldScrollMarginY, -7, kSetModeQuiet);
    EXPECT_TRUE(project.game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));
    EXPECT_EQ(gameObject.GetInt(kGameFieldScrollMarginX), c.marginX);
    EXPECT_EQ(gameObject.GetInt(kGameFieldScrollMarginY), c.marginY);
  }
}

TEST(VersionUpdate, RandomStartValuesAreDrawnWithinTheirRange) {
  TSmallProject project;
  TNarravelleObject fixed = project.game.CreateObject(kTableValues, project.scene, kSceneFieldValues);
  // 42 lies outside the range 0 to 1, so drawing or clamping a value that is not marked random
  // would show.
  fixed.SetInt(kValueFieldValue, 42, kSetModeQuiet);
  fixed.SetInt(kValueFieldMin, 0, kSetModeQuiet);
  fixed.SetInt(kValueFieldMax, 1, kSetModeQuiet);
  std::vector<TNarravelleObject> random;
  for (int i = 0; i < 20; ++i) {
    TNarravelleObject value = project.game.CreateObject(kTableValues, project.scene, kSceneFieldValues);
    value.SetBool(kValueFieldRandom, true, kSetModeQuiet);
    // -100 is below both ranges used here, so a value that was never drawn fails the lower bound
    // check.
    value.SetInt(kValueFieldValue, -100, kSetModeQuiet);
    // Even rows draw from 3 to 5, with both ends allowed. Odd rows have the range 7 to 7, which
    // must work and leaves 7 as the only result.
    value.SetInt(kValueFieldMin, i % 2 == 0 ? 3 : 7, kSetModeQuiet);
    value.SetInt(kValueFieldMax, i % 2 == 0 ? 5 : 7, kSetModeQuiet);
    random.push_back(value);
  }

  EXPECT_TRUE(project.game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));

  EXPECT_EQ(fixed.GetInt(kValueFieldValue), 42);
  for (const TNarravelleObject& value : random) {
    const int32_t drawn = value.GetInt(kValueFieldValue);
    EXPECT_GE(drawn, value.GetInt(kValueFieldMin));
    EXPECT_LE(drawn, value.GetInt(kValueFieldMax));
  }
}

TEST(VersionUpdate, MirroredAnimationIsRebuiltFromTheAnimationItMirrors) {
  TSmallProject project;
  TNarravelleGame& game = project.game;
  TNarravelleObject outfit = project.AddEmptyOutfit("Clothes");
  TNarravelleObject right = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "right", 0, 0);
  right.SetInt(kAnimationFieldFrameDelay, 99, kSetModeQuiet);
  right.SetPoint(kAnimationFieldOffset, TPoint(3, 4), kSetModeQuiet);
  right.SetSpriteList(kAnimationFieldFrames, {Picture("walk1.png"), Picture("walk2.png")}, kSetModeQuiet);
  // Created before firstFrame but given the higher sort index, so creation order and sort order
  // differ. The mirror's links must come out as firstFrame, secondFrame.
  TNarravelleObject secondFrame = game.CreateObject(kTableAnimationFrames, right, kAnimationFieldFrameRecords);
  TNarravelleObject firstFrame = game.CreateObject(kTableAnimationFrames, right, kAnimationFieldFrameRecords);
  secondFrame.SetSortIndex(1);
  firstFrame.SetSortIndex(0);
  TNarravelleObject left = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "left", 180, 1);
  left.SetLink(kAnimationFieldMirrorOf, right, false);
  // A record the mirror owns before the update. The rebuild must delete it, not append the linked
  // frames to it.
  TNarravelleObject ownFrame = game.CreateObject(kTableAnimationFrames, left, kAnimationFieldFrameRecords);

  TLogCapture log;
  EXPECT_TRUE(game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));

  // Name and direction remain the mirror's own, while frame delay, offset and pictures are taken
  // from the animation it mirrors.
  EXPECT_EQ(left.GetName(), "left");
  EXPECT_EQ(left.GetInt(kAnimationFieldDirection), 180);
  EXPECT_EQ(left.GetInt(kAnimationFieldFrameDelay), 99);
  EXPECT_EQ(left.GetPoint(kAnimationFieldOffset), TPoint(3, 4));
  TSpriteList frames;
  // ASSERT stops the test on a wrong count, since the lines below index into frames.
  ASSERT_EQ(left.GetSpriteList(kAnimationFieldFrames, frames), 2);
  EXPECT_EQ(frames[0].GetPathRef().GetFullPath(), "walk1.png");
  EXPECT_EQ(frames[1].GetPathRef().GetFullPath(), "walk2.png");
  EXPECT_TRUE(frames[0].IsMirrored());
  EXPECT_TRUE(frames[1].IsMirrored());
  // The frame records stay the mirrored animation's; the mirror links to them
  // in their order, and its own records are gone.
  TObjectList frameRecords;
  left.GetLinkedObjects(kAnimationFieldFrameRecords, kSortStored, frameRecords);
  EXPECT_EQ(Ids(frameRecords), (std::vector<TObjectId>{firstFrame.GetId(), secondFrame.GetId()}));
  EXPECT_EQ(firstFrame.GetParent(), right);
  EXPECT_TRUE(ownFrame.IsEmpty());
  // The mirrored flag must be set on the mirror's sprites only; the source animation keeps its
  // pictures unflipped and still has both frame records.
  TSpriteList originals;
  right.GetSpriteList(kAnimationFieldFrames, originals);
  EXPECT_FALSE(originals[0].IsMirrored());
  EXPECT_EQ(right.GetListCount(kAnimationFieldFrameRecords), 2);
  EXPECT_TRUE(log.Warnings().empty());
}

TEST(VersionUpdate, AnimationMirroringItselfKeepsItsFramesWithAWarning) {
  TSmallProject project;
  TNarravelleGame& game = project.game;
  TNarravelleObject outfit = project.AddEmptyOutfit("Clothes");
  TNarravelleObject spin = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "Spin", 90, 0);
  spin.SetSpriteList(kAnimationFieldFrames, {Picture("spin.png")}, kSetModeQuiet);
  TNarravelleObject frame = game.CreateObject(kTableAnimationFrames, spin, kAnimationFieldFrameRecords);
  // Source and target are the same record here. A normal rebuild removes the target's own frame
  // records, which would be the very ones to link to, so this case must be left alone apart from
  // the warning.
  spin.SetLink(kAnimationFieldMirrorOf, spin, false);

  TLogCapture log;
  EXPECT_TRUE(game.UpdateVersion(TNarravelleGame::kCurrentVersion, false));

  // The warning names the animation by its path of character, outfit and animation, followed by
  // its object id.
  const std::string expected =
      "The animation 'Hero: Clothes: Spin' (id: " + std::to_string(spin.GetId().objectId) + ") mirrors itself.";
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{expected});
  EXPECT_FALSE(frame.IsEmpty());
  TSpriteList frames;
  ASSERT_EQ(spin.GetSpriteList(kAnimationFieldFrames, frames), 1);
  EXPECT_FALSE(frames[0].IsMirrored());
}

TEST(VersionUpdate, FirstCharacterIsRequiredOnlyWhenTheGameHasScenes) {
  // The result field is the expected return value; a false one also means exactly one error in the
  // log.
  struct Case {
    const char* name;
    bool scene;
    bool firstCharacter;
    bool skipFinalSteps;
    bool result;
  };
  const Case cases[] = {
      {"scene and first character", true, true, false, true},
      {"scene without first character", true, false, false, false},
      {"no scene, no first character", false, false, false, true},
      {"final steps skipped", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNarravelleGame game;
    TNarravelleObject gameObject = game.GetGameObject();
    if (c.scene) {
      game.CreateObject(kTableScenes, gameObject, kGameFieldScenes);
    }
    // A character exists in every case, so the second case fails because of the missing link and
    // not for lack of a character.
    TNarravelleObject character = game.CreateObject(kTableCharacters, gameObject, kGameFieldCharacters);
    if (c.firstCharacter) {
      gameObject.SetLink(kGameFieldFirstCharacter, character, false);
    }
    gameObject.SetPoint(kGameFieldResolution, TPoint(1024, 768), kSetModeQuiet);

    TLogCapture log;
    EXPECT_EQ(game.UpdateVersion(TNarravelleGame::kCurrentVersion, c.skipFinalSteps), c.result);
    std::vector<std::string> errors;
    if (!c.result) {
      errors.push_back("The game must have one character activated as first character in the game settings");
    }
    EXPECT_EQ(log.Errors(), errors);
    // The steps before the check have run in every case.
    EXPECT_EQ(gameObject.GetInt(kGameFieldScrollMarginX), 170);
  }
}

TEST(VersionUpdate, SkippingTheFinalStepsLeavesMirroredAnimations) {
  TSmallProject project;
  TNarravelleObject outfit = project.AddEmptyOutfit("Clothes");
  TNarravelleObject right = AddAnimation(project.game, outfit, kOutfitFieldWalkAnimations, "right", 0, 0);
  right.SetInt(kAnimationFieldFrameDelay, 99, kSetModeQuiet);
  TNarravelleObject left = AddAnimation(project.game, outfit, kOutfitFieldWalkAnimations, "left", 180, 1);
  left.SetLink(kAnimationFieldMirrorOf, right, false);

  EXPECT_TRUE(project.game.UpdateVersion(TNarravelleGame::kCurrentVersion, true));
  // The delay a new animation starts with differs from 99, so a 99 here would mean the rebuild had
  // run.
  EXPECT_NE(left.GetInt(kAnimationFieldFrameDelay), 99);
  EXPECT_EQ(left.GetLinkedObject(kAnimationFieldMirrorOf), right);
}

TEST(VersionUpdate, Version98IsRefusedAndNothingChanges) {
  TSmallProject project;
  TNarravelleObject gameObject = project.game.GetGameObject();
  // With a scene and no first character, the final check would log its own error if it were
  // reached. The log below must hold the version error alone.
  gameObject.ClearLink(kGameFieldFirstCharacter, false);
  TNarravelleObject object = project.AddObject(project.scene, kSceneFieldObjects, TPoint(-1, -1), false);
  gameObject.SetInt(kGameFieldScrollMarginX, -7, kSetModeQuiet);
  // Called after all the setup, so that the last expectation sees only changes made by
  // UpdateVersion.
  project.game.SetModified(false);

  TLogCapture log;
  EXPECT_FALSE(project.game.UpdateVersion(98, false));

  EXPECT_EQ(log.Errors(), std::vector<std::string>{"only games in Version >= 99 are supported... (please convert your "
                                                   "game from 2.x to 3.0 with the converter tool)"});
  // The empty sprite record that came with the object is still there, so the cleanup did not run
  // either.
  EXPECT_EQ(project.game.GetObjectCount(kTableSprites), 1);
  EXPECT_EQ(object.GetPoint(kObjectFieldPosition), TPoint(-1, -1));
  EXPECT_EQ(gameObject.GetInt(kGameFieldScrollMarginX), -7);
  EXPECT_FALSE(project.game.IsModified());
}

TEST(VersionUpdate, OlderVersionRunsTheStepsOfEveryLoadToo) {
  TSmallProject project;
  TNarravelleObject object = project.AddObject(project.scene, kSceneFieldObjects, TPoint(-1, -1), false);

  TLogCapture log;
  // 120 is above the lower limit of 99, so the update is accepted, and the unplaced object moves
  // to the first way point as with the current version.
  EXPECT_TRUE(project.game.UpdateVersion(120, false));
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_EQ(object.GetPoint(kObjectFieldPosition), TPoint(10, 20));
}

TEST(SortOutfitAnimations, OrdersEachListByDirectionThenSortIndex) {
  TSmallProject project;
  TNarravelleGame& game = project.game;
  TNarravelleObject outfit = project.AddEmptyOutfit("Clothes");
  // Direction outranks the old index: zero had the highest, 7, yet comes first with direction 0.
  // The two at 90 degrees follow by old index, early (2) before late (5). The new numbers are 0, 1
  // and 2.
  TNarravelleObject late = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "late", 90, 5);
  TNarravelleObject zero = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "zero", 0, 7);
  TNarravelleObject early = AddAnimation(game, outfit, kOutfitFieldWalkAnimations, "early", 90, 2);
  TNarravelleObject talkBack = AddAnimation(game, outfit, kOutfitFieldTalkAnimations, "back", 90, 0);
  TNarravelleObject talkRight = AddAnimation(game, outfit, kOutfitFieldTalkAnimations, "right", 0, 1);
  TNarravelleObject standFront = AddAnimation(game, outfit, kOutfitFieldStandingAnimations, "front", 270, 4);
  TNarravelleObject standLeft = AddAnimation(game, outfit, kOutfitFieldStandingAnimations, "left", 180, 9);

  EXPECT_TRUE(game.SortOutfitAnimations());

  EXPECT_EQ(zero.GetSortIndex(), 0);
  EXPECT_EQ(early.GetSortIndex(), 1);
  EXPECT_EQ(late.GetSortIndex(), 2);
  // Numbering starts again at 0 in each list. In the talk and standing lists the old indices gave
  // the opposite order, so only direction explains these results.
  EXPECT_EQ(talkRight.GetSortIndex(), 0);
  EXPECT_EQ(talkBack.GetSortIndex(), 1);
  EXPECT_EQ(standLeft.GetSortIndex(), 0);
  EXPECT_EQ(standFront.GetSortIndex(), 1);
  // Only the sort indices change: the lists keep their stored order.
  TObjectList walk;
  outfit.GetLinkedObjects(kOutfitFieldWalkAnimations, kSortStored, walk);
  EXPECT_EQ(Ids(walk), (std::vector<TObjectId>{late.GetId(), zero.GetId(), early.GetId()}));
  EXPECT_EQ(SortIndices(walk), (std::vector<int32_t>{2, 0, 1}));
}

}  // namespace
