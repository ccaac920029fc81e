// The action parts that set game and scene fields, scroll, keep scene
// pictures loaded, fade the scene effect and target elements.
#include "app/action_parts_fixture.h"
#include "app/game_control.h"
#include "schema/action_part_commands.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/command_state.h"
#include "world/managed_object.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using FieldParts = ActionPartsFixture;

TEST_F(FieldParts, GameFieldsAreSetWithTheirNotifications) {
  TNarravelleObject record = GameRecord();
  const TNarravelleObject look = build.Button(build.Interface("Verbs"), "Look");
  TNarravelleObject door = build.Object(scene, "Door");
  door.SetPoint(kObjectFieldPosition, TPoint(500, 301), kSetModeQuiet);
  TNarravelleObject far = build.Object(scene, "Far");
  far.SetPoint(kObjectFieldPosition, TPoint(INT_MIN, INT_MAX), kSetModeQuiet);
  game.Control().GetScene().SetVisibleSize(641, 481);
  const TNarravelleObject speed = build.Value(scene, "Speed", 150);
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    std::function<bool()> holds;
    std::vector<int32_t> notified;  // game fields, in order
  };
  const TCase cases[] = {
      {"active command, set once",
       {{kPartSetActiveCommand, {.object1 = look}}, {kPartSetActiveCommand, {.object1 = look}}},
       [&] { return record.GetLinkedObject(kGameFieldActiveCommand) == look; },
       {kGameFieldActiveCommand}},
      {"scroll to a point, notified even when unchanged",
       {{kPartScrollToPoint, {.int1 = 30, .int2 = 40}}, {kPartScrollToPoint, {.int1 = 30, .int2 = 40}}},
       [&] { return record.GetPoint(kGameFieldScrollTarget) == TPoint(30, 40); },
       {kGameFieldScrollTarget, kGameFieldScrollTarget}},
      {"scroll to an object: its point less half the view, halves rounded down",
       {{kPartScrollToObject, {.object1 = door}}, {kPartScrollToObject, {.object1 = door}}},
       [&] { return record.GetPoint(kGameFieldScrollTarget) == TPoint(180, 61); },
       {kGameFieldScrollTarget, kGameFieldScrollTarget}},
      {"scroll to an object at the edge of the numbers",
       {{kPartScrollToObject, {.object1 = far}}},
       [&] { return record.GetPoint(kGameFieldScrollTarget) == TPoint(INT_MAX - 319, INT_MAX - 240); },
       {kGameFieldScrollTarget}},
      {"scene-change effect",
       {{kPartSetSceneChangeEffect, {.int1 = 5, .int2 = 750}}},
       [&] {
         return record.GetInt(kGameFieldSceneChangeEffect) == 5 && record.GetInt(kGameFieldSceneChangeDuration) == 750;
       },
       {kGameFieldSceneChangeEffect, kGameFieldSceneChangeDuration}},
      {"text speed from a value",
       {{kPartSetTextSpeed, {.object1 = speed, .int1 = 80}}},
       [&] { return record.GetInt(kGameFieldTextSpeed) == 150; },
       {kGameFieldTextSpeed}},
      {"text speed from its number",
       {{kPartSetTextSpeed, {.int1 = 80}}},
       [&] { return record.GetInt(kGameFieldTextSpeed) == 80; },
       {kGameFieldTextSpeed}},
      {"cursor and interfaces hidden by 1",
       {{kPartHideCursor, {.int1 = 1}}, {kPartHideInterfaces, {.int1 = 1}}},
       [&] { return record.GetBool(kGameFieldCursorHidden) && record.GetBool(kGameFieldInterfacesHidden); },
       {kGameFieldCursorHidden, kGameFieldInterfacesHidden}},
      {"and shown by any other value",
       {{kPartHideCursor, {.int1 = 2}}, {kPartHideInterfaces, {.int1 = 0}}},
       [&] { return !record.GetBool(kGameFieldCursorHidden) && !record.GetBool(kGameFieldInterfacesHidden); },
       {kGameFieldCursorHidden, kGameFieldInterfacesHidden}},
      {"shake with an amplitude below 1 does nothing",
       {{kPartShakeScreen, {.int1 = 0, .int2 = 0, .int3 = 50}}},
       [&] { return !record.GetBool(kGameFieldScreenShake); },
       {}},
      {"shake: amplitude and period quietly, then on",
       {{kPartShakeScreen, {.int1 = 0, .int2 = 7, .int3 = 120}}},
       [&] {
         return record.GetBool(kGameFieldScreenShake) && record.GetInt(kGameFieldShakeAmplitude) == 7 &&
                record.GetInt(kGameFieldShakePeriod) == 120;
       },
       {kGameFieldScreenShake}},
      {"shake off, notified even when off",
       {{kPartShakeScreen, {.int1 = 1}}, {kPartShakeScreen, {.int1 = 1}}},
       [&] { return !record.GetBool(kGameFieldScreenShake); },
       {kGameFieldScreenShake, kGameFieldScreenShake}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TChangedFields changes(record);
    Run(c.steps);
    EXPECT_TRUE(c.holds());
    EXPECT_EQ(changes.fields, c.notified);
  }
}

TEST_F(FieldParts, SceneFieldsGoToTheNamedSceneOrTheCurrentOne) {
  TNarravelleObject garden = build.Scene("Garden");
  garden.SetRect(kSceneFieldScrollArea, TRect(1, 2, 3, 4), kSetModeQuiet);
  scene.SetRect(kSceneFieldScrollArea, TRect(1, 2, 3, 4), kSetModeQuiet);
  struct TCase {
    const char* name;
    TStep step;
    TNarravelleObject changed;
    std::function<bool(const TNarravelleObject&)> holds;
  };
  const TCase cases[] = {
      {"brightness map",
       {kPartSetSceneBrightnessMap, {.object1 = garden, .path = "maps/garden.png"}},
       garden,
       [](const TNarravelleObject& s) { return s.GetPath(kSceneFieldBrightnessMap) == wxFileName("maps/garden.png"); }},
      {"brightness map of the current scene",
       {kPartSetSceneBrightnessMap, {.path = "maps/hall.png"}},
       scene,
       [](const TNarravelleObject& s) { return s.GetPath(kSceneFieldBrightnessMap) == wxFileName("maps/hall.png"); }},
      {"brightness",
       {kPartSetSceneBrightness, {.object1 = garden, .int1 = 40}},
       garden,
       [](const TNarravelleObject& s) { return s.GetInt(kSceneFieldBrightness) == 40; }},
      {"brightness of the current scene",
       {kPartSetSceneBrightness, {.int1 = 60}},
       scene,
       [](const TNarravelleObject& s) { return s.GetInt(kSceneFieldBrightness) == 60; }},
      {"horizontal range",
       {kPartSetHorizontalScrollRange, {.object1 = garden, .int1 = 10, .int2 = 309}},
       garden,
       [](const TNarravelleObject& s) { return s.GetRect(kSceneFieldScrollArea) == TRect(10, 2, 300, 4); }},
      {"horizontal range 100 to 99",
       {kPartSetHorizontalScrollRange, {.int1 = 100, .int2 = 99}},
       scene,
       [](const TNarravelleObject& s) { return s.GetRect(kSceneFieldScrollArea) == TRect(100, 2, 0, 4); }},
      {"vertical range",
       {kPartSetVerticalScrollRange, {.object1 = garden, .int1 = 20, .int2 = 219}},
       garden,
       [](const TNarravelleObject& s) { return s.GetRect(kSceneFieldScrollArea) == TRect(10, 20, 300, 200); }},
      {"vertical range over all numbers",
       {kPartSetVerticalScrollRange, {.int1 = INT_MIN, .int2 = INT_MAX}},
       scene,
       [](const TNarravelleObject& s) { return s.GetRect(kSceneFieldScrollArea) == TRect(100, INT_MIN, 0, 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TChangedFields changes(c.changed);
    Run({c.step});
    EXPECT_TRUE(c.holds(c.changed));
    EXPECT_EQ(changes.fields.size(), 1u);
  }
}

TEST_F(FieldParts, AWaySystemBecomesItsScenesWaySystem) {
  TNarravelleObject garden = build.Scene("Garden");
  const TNarravelleObject paths = AddRecord(game.Game(), kTableWaySystems, garden, kSceneFieldWaySystems, "Paths");
  Run({{kPartSetWaySystem, {.object1 = paths}}});
  EXPECT_EQ(garden.GetLinkedObject(kSceneFieldWaySystem), paths);
  // A row that is no way system changes no scene.
  const TNarravelleObject before = scene.GetLinkedObject(kSceneFieldWaySystem);
  Run({{kPartSetWaySystem, {.object1 = build.Object(scene, "Stone")}}, {kPartSetWaySystem}});
  EXPECT_EQ(scene.GetLinkedObject(kSceneFieldWaySystem), before);
}

TEST_F(FieldParts, KeepingScenePicturesLoadedCountsTheNextSetUp) {
  build.Object(scene, "Chair");
  THScene& shown = game.Control().GetScene();
  shown.ShowScene(scene, false);
  ASSERT_EQ(shown.GetObjects().size(), 1u);
  struct TCase {
    int32_t kind;
    int32_t count;
    int32_t countdown;
  };
  const TCase cases[] = {{1, 2, 3}, {0, 0, 1}, {2, 5, 1}, {1, -1, 0}, {1, INT_MAX, INT_MIN}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", count " << c.count);
    Run({{kPartKeepScenesLoaded, {.int1 = c.kind, .int2 = c.count}}});
    EXPECT_EQ(shown.GetObjects()[0]->GetUnloadCountdown(), c.countdown);
    EXPECT_EQ(shown.GetKeptObjects().size(), c.countdown > 0 ? 1u : 0u);
  }
}

TEST_F(FieldParts, TheSceneEffectFadeIsUpdatedInEveryCase) {
  THScene& shown = game.Control().GetScene();
  struct TCase {
    const char* name;
    int32_t out;
    int32_t ms;
    bool skip;
    int32_t stateBefore;  // reached by a fade in (2) or not (0)
    int32_t stateAfter;
    float value;
  };
  const TCase cases[] = {
      {"in, at once", 0, 0, false, 0, 2, 1.0f}, {"in, over time", 0, 200, false, 0, 1, 0.0f},
      {"in, skipped", 0, 0, true, 0, 0, 0.0f},  {"out, at once", 1, 0, false, 2, 0, 0.0f},
      {"out, skipped", 1, 0, true, 2, 0, 0.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stateBefore == 2) {
      shown.StartEffectFade(true, 0);
      shown.UpdateEffectFade();
    }
    ASSERT_EQ(shown.GetEffectFadeState(), c.stateBefore);
    // Run outside a frame: the frame's own update would hide a missing one.
    THAction* action = StartAction(Program({{kPartFadeSceneEffect, {.int1 = c.out, .int2 = c.ms}}}));
    TSkipContext context;
    action->ExecuteActionParts(c.skip, c.skip ? &context : nullptr);
    EXPECT_EQ(shown.GetEffectFadeState(), c.stateAfter);
    EXPECT_FLOAT_EQ(shown.GetEffectFadeValue(), c.value);
    game.RunFrame(1000);
    if (shown.GetEffectFadeState() == 2) {
      shown.StartEffectFade(false, 0);
      shown.UpdateEffectFade();
    }
  }
}

TEST_F(FieldParts, TheTargetIsTakenFromTheHoveredElementAppliedAndCleared) {
  const TNarravelleObject chestRow = build.Object(scene, "Chest");
  const TNarravelleObject doorRow = build.Object(scene, "Door");
  TManagedObject chest(chestRow), door(doorRow);
  TCommandState& state = game.Control().GetCommandState();
  TNarravelleObject record = GameRecord();
  state.SetHoveredObject(&chest);
  {
    TChangedFields changes(record);
    Run({{kPartTargetHovered}});
    EXPECT_EQ(record.GetLinkedObject(kGameFieldTargetObject), chestRow);
    EXPECT_TRUE(changes.fields.empty());
  }
  state.SetHoveredObject(&door);
  Run({{kPartApplyToTarget}});
  EXPECT_EQ(state.GetHoveredObject(), chestRow);
  {
    TChangedFields changes(record);
    Run({{kPartClearTarget}});
    EXPECT_TRUE(record.GetLinkedObject(kGameFieldTargetObject).IsEmpty());
    EXPECT_EQ(changes.fields, std::vector<int32_t>{kGameFieldTargetObject});
  }
  state.ClearHoveredObject();
  state.UpdateTargetObject();
}

}  // namespace
