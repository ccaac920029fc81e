// Scene action areas: their border and tests, whom they concern, the map of
// the scenes' areas, and the actions characters start by entering and
// leaving them.
#include "world/scene_action_area.h"

#include "app/character_fixture.h"
#include "app/game_control.h"
#include "harness/test_game.h"
#include "support/log_capture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The numbers go unchanged into the action's execution type: in the tests below, an action of type
// 29 starts when a character enters the area and one of type 30 when it leaves.
constexpr int32_t kEnter = 29;
constexpr int32_t kLeave = 30;

// Four corners from the top left round to the bottom left; the first is not repeated to close the
// outline. The corners are pixels of the box themselves, so Box(10, 0, 20, 10) has bounds 11
// pixels wide and high.
TPointList Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

class SceneActionAreaTest : public CharacterTest {
 protected:
  // The map of areas is reached through free functions rather than through the fixture's game, so
  // it is emptied here before the next test begins.
  ~SceneActionAreaTest() override { ClearSceneActionAreas(); }

  // Writes just the row below the scene. The map knows nothing of it until CreateSceneActionAreas
  // runs, so tests that move characters add their areas first and build the map afterwards.
  TNarravelleObject Area(const TNarravelleObject& scene, const wxString& name, const TPointList& border) {
    TNarravelleObject area = AddRecord(game.Game(), kTableActionAreas, scene, kSceneFieldActionAreas, name);
    area.SetPointList(kActionAreaFieldOutline, border, kSetModeQuiet);
    return area;
  }
  enum TFor { kAnyone, kNobodyNamed, kCharacter };
  // An area action starting a new action of the execution type, for any
  // character (the new record's default), for no character named, or for
  // the character row.
  TNarravelleObject AreaAction(const TNarravelleObject& area, const wxString& actionName, int32_t type,
                               TFor who = kAnyone, const TNarravelleObject& character = TNarravelleObject(),
                               bool offScreen = false) {
    TNarravelleObject areaAction =
        AddRecord(game.Game(), kTableAreaActions, area, kActionAreaFieldAreaActions, actionName);
    // kAnyone falls through both branches and leaves the link as the new record came, which is a
    // different state from the link cleared for kNobodyNamed.
    if (who == kNobodyNamed) {
      areaAction.ClearLink(kAreaActionFieldCharacter, false);
    } else if (who == kCharacter) {
      areaAction.SetLink(kAreaActionFieldCharacter, character, false);
    }
    areaAction.SetBool(kAreaActionFieldWorksOffScreen, offScreen, kSetModeQuiet);
    // The new area action already links to an action of its own, so that one is named and typed
    // instead of adding another. The name is what RunningActionNames reports later.
    TNarravelleObject action = areaAction.GetLinkedObject(kAreaActionFieldAction);
    action.SetName(actionName);
    action.SetInt(kActionFieldExecutionType, type, kSetModeQuiet);
    return action;
  }
  // Drives the walk by hand in steps of 500 ms, at most 100 of them, so a character that never
  // arrives ends the loop after 50 s of game time. The assertion at the end leaves just this
  // helper; the calling test goes on.
  void Walk(TGCharacter& character, const TPoint& to) {
    character.WalkTo(to, false);
    for (int i = 0; i < 100 && character.IsWalking(); ++i) {
      game.Clock().Advance(500);
      Control().UpdateCharacters();
    }
    ASSERT_EQ(character.GetPosition(), to);
  }
};

TEST_F(SceneActionAreaTest, AShortPolygonIsLoggedOnceAndTheRestOfTheBorderStillCounts) {
  // The dividing point splits the outline into a triangle of three points and a second polygon
  // with the single point (200, 200), which is too short to enclose anything.
  const TNarravelleObject mat = Area(garden, "Mat", {{0, 0}, {100, 0}, {100, 100}, kDividingPoint, {200, 200}});
  TLogCapture log;
  const TSceneActionArea area(mat);
  EXPECT_EQ(log.Warnings(),
            (std::vector<std::string>{
                wxString::Format("Illegal polygon border for action area 'Garden: Mat' (id: %d)", mat.GetId().objectId)
                    .ToStdString()}));
  // The short polygon stays in the list beside the triangle; being illegal costs it a warning, not
  // its place.
  EXPECT_EQ(area.GetPolygons().GetCount(), 2u);
  // The triangle covers the half of the square where y is at most x, so (50, 20) lies in it and
  // the mirrored (20, 50) does not, although both are within its bounds.
  EXPECT_TRUE(area.ContainsPoint(TPoint(50, 20)));
  EXPECT_FALSE(area.ContainsPoint(TPoint(20, 50)));
}

TEST_F(SceneActionAreaTest, TheBoundsCountPixelsInclusivelyAndEndBeforeTheirRightAndBottom) {
  const TSceneActionArea narrow(Area(garden, "Narrow", Box(10, 0, 20, 10)));
  // Both edge pixels count: 20 - 10 + 1 = 11 wide and 10 - 0 + 1 = 11 high. The right end is
  // therefore 21, the first column outside, which is why (21, 5) and (15, 11) are expected to
  // miss.
  EXPECT_EQ(narrow.GetBounds(), TRect(10, 0, 11, 11));
  const TSceneActionArea empty(Area(garden, "Empty", {}));
  // An outline without points gives an empty rectangle, so even (0, 0), its own corner, is
  // outside.
  EXPECT_EQ(empty.GetBounds(), TRect(0, 0, 0, 0));
  const struct {
    const TSceneActionArea& area;
    TPoint point;
    bool inside;
  } cases[] = {
      {narrow, TPoint(15, 5), true},   {narrow, TPoint(11, 5), true}, {narrow, TPoint(21, 5), false},
      {narrow, TPoint(15, 11), false}, {narrow, TPoint(9, 5), false}, {empty, TPoint(0, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.area.ContainsPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;
  }
}

TEST_F(SceneActionAreaTest, AnAreaConcernsTheCharactersOfItsActionsAndOffScreenOnlyWhenOneSaysSo) {
  // A second character beside the fixture's row, so that an action linked to one of them can be
  // seen to leave the other out.
  const TNarravelleObject b = Character("B");
  const TNarravelleObject forA = Area(garden, "For A", Box(0, 0, 10, 10));
  AreaAction(forA, "a steps on", kEnter, kCharacter, row);
  const TNarravelleObject forNobodyNamed = Area(garden, "For nobody named", Box(0, 0, 10, 10));
  AreaAction(forNobodyNamed, "someone steps on", kEnter, kNobodyNamed);
  const TNarravelleObject forAnyone = Area(garden, "For anyone", Box(0, 0, 10, 10));
  AreaAction(forAnyone, "anyone steps on", kEnter, kAnyone);
  const TNarravelleObject hidden = Area(hall, "Hidden", Box(0, 0, 10, 10));
  AreaAction(hidden, "anyone steps on unseen", kEnter, kAnyone);
  // Only the action for B works off-screen, and still the one for A counts.
  const TNarravelleObject offScreen = Area(hall, "Off-screen", Box(0, 0, 10, 10));
  AreaAction(offScreen, "a steps on unseen", kEnter, kCharacter, row);
  AreaAction(offScreen, "b steps on unseen", kEnter, kCharacter, b, true);

  struct TCase {
    const TNarravelleObject& area;
    const TNarravelleObject& character;
    const TNarravelleObject& scene;
    bool applies;
  };
  // The case of forA with row in the hall differs from the first one in the scene alone: an area
  // concerns nobody who is in another scene. For offScreen, the flag on B's action lets the area
  // apply to row as well, since the flag and the character are looked for across the actions and
  // need not meet in one.
  const TCase cases[] = {
      {forA, row, garden, true},         {forA, b, garden, false},       {forNobodyNamed, row, garden, true},
      {forNobodyNamed, b, garden, true}, {forAnyone, row, garden, true}, {forAnyone, b, garden, true},
      {forA, row, hall, false},          {hidden, row, hall, false},     {offScreen, row, hall, true},
      {offScreen, b, hall, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.GetName() << " / " << c.character.GetName() << " in "
                                    << c.scene.GetName());
    // The case holds constant references, so the link is set through a temporary copy that stands
    // for the same row; AppliesTo then finds the character in the scene of the case.
    TNarravelleObject(c.character).SetLink(kCharacterFieldScene, c.scene, false);
    EXPECT_EQ(TSceneActionArea(c.area).AppliesTo(c.character), c.applies);
  }
}

TEST_F(SceneActionAreaTest, TheMapHoldsTheAreasOfEachSceneInOrderUntilCleared) {
  Area(garden, "Mat", Box(0, 0, 10, 10));
  Area(garden, "Path", Box(20, 0, 30, 10));
  // Rows alone do not fill the map, so there is no list before the first build.
  ASSERT_EQ(GetSceneActionAreas(garden), nullptr);
  CreateSceneActionAreas(game.Game());
  const TSceneActionAreaList* areas = GetSceneActionAreas(garden);
  ASSERT_NE(areas, nullptr);
  ASSERT_EQ(areas->size(), 2u);
  EXPECT_EQ((*areas)[0]->GetName(), "Mat");
  EXPECT_EQ((*areas)[1]->GetName(), "Path");
  // A scene without areas has no list at all instead of an empty one, so callers must expect null.
  EXPECT_EQ(GetSceneActionAreas(hall), nullptr);
  // Built again, nothing is there twice.
  CreateSceneActionAreas(game.Game());
  EXPECT_EQ(GetSceneActionAreas(garden)->size(), 2u);
  ClearSceneActionAreas();
  EXPECT_EQ(GetSceneActionAreas(garden), nullptr);
}

TEST_F(SceneActionAreaTest, StepsStartLeaveActionsBeforeEnterActionsForTheirCharacter) {
  OpenGround(garden);
  const TNarravelleObject b = Character("B");
  const TNarravelleObject first = Area(garden, "First", Box(0, 0, 100, 100));
  AreaAction(first, "first entered", kEnter);
  AreaAction(first, "first left", kLeave);
  // Linked to B, so it must be missing from the lists below when the wanderer leaves the same
  // area.
  AreaAction(first, "first left by B", kLeave, kCharacter, b);
  // Shares the columns 90 to 100 with the first area. A step ending at x = 95 would be inside both
  // and enter the second before leaving the first, so the order checked below needs a step that
  // jumps from one to the other.
  const TNarravelleObject second = Area(garden, "Second", Box(90, 0, 200, 100));
  AreaAction(second, "second entered", kEnter);
  AreaAction(second, "second left", kLeave);
  const TNarravelleObject ground = Area(garden, "Ground", Box(0, 0, 1000, 1000));
  AreaAction(ground, "ground entered", kEnter);
  AreaAction(ground, "ground left", kLeave);
  CreateSceneActionAreas(game.Game());

  // Placing enters the areas at the point, in their order, and leaves none.
  THCharacter& wanderer = Make(garden, TPoint(50, 50), 0);
  // The second area starts at x = 90 and is skipped at x = 50; the other two follow in the order
  // of their rows.
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"first entered", "ground entered"}));
  ASSERT_EQ(wanderer.GetAreasInside().size(), 2u);

  // One step from the first area into the second, both overlapping.
  Walk(wanderer, TPoint(150, 50));
  EXPECT_EQ(RunningActionNames(),
            (std::vector<std::string>{"first entered", "ground entered", "first left", "second entered"}));
  ASSERT_EQ(wanderer.GetAreasInside().size(), 2u);
  // An area that is still occupied keeps its place and a newly entered one is appended, so Ground
  // precedes Second although its row was added later.
  EXPECT_EQ(wanderer.GetAreasInside()[0]->GetName(), "Ground");
  EXPECT_EQ(wanderer.GetAreasInside()[1]->GetName(), "Second");
}

TEST_F(SceneActionAreaTest, AreasBuiltAnewAreKnownByTheirRows) {
  OpenGround(garden);
  TNarravelleObject mat = Area(garden, "Mat", Box(0, 0, 100, 100));
  AreaAction(mat, "mat entered", kEnter);
  AreaAction(mat, "mat left", kLeave);
  CreateSceneActionAreas(game.Game());
  THCharacter& wanderer = Make(garden, TPoint(50, 50), 0);
  // Drops "mat entered", which the placing started, so that the next list shows just what the walk
  // starts.
  ClearRunningActions();
  // The mat built anew from its row is the mat the character stands on:
  // stepping off it leaves it, stepping on again enters it.
  CreateSceneActionAreas(game.Game());
  ASSERT_EQ(wanderer.GetAreasInside().size(), 1u);
  // Compares addresses: the character's list must point at the area object of the new build and
  // not at the one it was first placed on.
  EXPECT_EQ(wanderer.GetAreasInside()[0], GetSceneActionAreas(garden)->front().get());
  Walk(wanderer, TPoint(300, 50));
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"mat left"}));
  ClearRunningActions();
  Walk(wanderer, TPoint(60, 50));
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"mat entered"}));
  ClearRunningActions();

  // An area whose row is gone when the areas are built anew is forgotten
  // without its leave actions.
  ASSERT_TRUE(mat.Delete());
  // The wanderer still stands at (60, 50), inside the deleted mat's outline. The rebuild takes the
  // mat off its list, so the walk away finds nothing to leave.
  CreateSceneActionAreas(game.Game());
  Walk(wanderer, TPoint(300, 50));
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_TRUE(wanderer.GetAreasInside().empty());
}

TEST_F(SceneActionAreaTest, AfterALoadOnlyTheAreasAtTheLoadedPositionCountAsEntered) {
  OpenGround(garden);
  const TNarravelleObject mat = Area(garden, "Mat", Box(0, 0, 100, 100));
  AreaAction(mat, "mat entered", kEnter);
  AreaAction(mat, "mat left", kLeave);
  CreateSceneActionAreas(game.Game());
  THCharacter& wanderer = Make(garden, TPoint(300, 300), 0);
  // Saved while the wanderer is off the mat; it is placed on the mat afterwards, so the load has
  // an entered area and a running action to undo.
  const std::string saved = game.SaveState();
  ASSERT_FALSE(saved.empty());
  wanderer.PlaceInScene(garden, TPoint(50, 50), -1);
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"mat entered"}));

  ASSERT_TRUE(game.LoadState(saved));
  EXPECT_TRUE(wanderer.GetAreasInside().empty());
  // Stays off the mat from start to end. Were the mat still counted as entered after the load,
  // this walk would start "mat left".
  Walk(wanderer, TPoint(400, 300));
  EXPECT_TRUE(RunningActionNames().empty());
}

}  // namespace
