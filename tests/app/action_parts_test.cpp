// The action-part interpreter through the test game: control flow, waits,
// jumps, the control commands and 'Set value', each as small programs whose
// probe parts set values.
#include "app/game_control.h"
#include "data/trace_flags.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/managed_object.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One part of a program; objects are named: values A (5) and B (7), probes P1
// to P4 (0), conditions True and False, languages English and German,
// buttons Look and Take.
struct TStep {
  // Steps are written as positional aggregates, so the order of the fields counts: {kPartIfValue,
  // 0, 5, "A"} is int1 = 0, int2 = 5, object1 = "A". Program() copies them into the part's
  // arguments of the same names.
  int32_t command;
  int32_t int1 = 0;
  int32_t int2 = 0;
  // Names are looked up by Object(); null stands for an argument left empty.
  const char* object1 = nullptr;
  const char* object2 = nullptr;
};

// Operation 0 assigns the 1, so a probe reads 1 however often its part runs. Use Count() where a
// repeated run must be noticed.
TStep Probe(const char* probe) { return {kPartSetValue, 0, 1, probe}; }
// Adds 1 to the probe, so that a part run twice shows.
TStep Count(const char* probe) { return {kPartSetValue, 1, 1, probe}; }

// A test game control whose savegames exist in the slots it is given.
class TSlotGameControl : public THGameControl {
 public:
  explicit TSlotGameControl(std::unique_ptr<TSoundInterface> sound) : THGameControl(std::move(sound)) {}
  // IfSavegameAsksTheGameControlForTheSlot relies on exactly these two slots; its expected results
  // change with them.
  bool SavegameExists(int32_t slot) const override { return slot == -2 || slot == 4; }
};

// Each test gets a fresh game, but the cases inside one test share it. Probes must therefore be
// reset for every case, and a changed A or B keeps its value for the cases that follow.
class ActionParts : public ::testing::Test {
 protected:
  // The initializers depend on the order in which the members are declared: build needs the
  // running game, and scene is made by build.
  ActionParts()
      : game([](std::unique_ptr<TSoundInterface> sound) {
          // The factory lets the test game create this control in place of its usual one, so that
          // savegame questions reach the overridden SavegameExists().
          return std::make_unique<TSlotGameControl>(std::move(sound));
        }),
        build(game.Game(), game.Directory().Path()),
        scene(build.Scene("Hall")) {
    objects["A"] = build.Value(scene, "A", 5);
    objects["B"] = build.Value(scene, "B", 7);
    for (const char* probe : {"P1", "P2", "P3", "P4"}) {
      objects[probe] = build.Value(scene, probe, 0);
    }
    objects["True"] = build.Condition(scene, "True", true);
    objects["False"] = build.Condition(scene, "False", false);
    // English is the language that the game record already links to, so that just German has to be
    // added.
    objects["English"] = game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage);
    objects["German"] = AddLanguage(game.Game(), "German");
    const TNarravelleObject interface = build.Interface("Verbs");
    objects["Look"] = build.Button(interface, "Look");
    objects["Take"] = build.Button(interface, "Take");
  }

  // A misspelled name makes at() throw, so it fails the test instead of passing as an empty
  // argument.
  TNarravelleObject Object(const char* name) { return name == nullptr ? TNarravelleObject() : objects.at(name); }

  // Parts are built in the order of the steps, so a step's index in the vector is its part number,
  // counted from 0. The jump tests and the tests that set kActiveActionFieldPartIndex count on
  // this.
  TNarravelleObject Program(const std::vector<TStep>& steps, const wxString& name = "Program") {
    TNarravelleObject action = build.Action(scene, name);
    for (const TStep& step : steps) {
      build.Part(
          action, step.command,
          {.object1 = Object(step.object1), .object2 = Object(step.object2), .int1 = step.int1, .int2 = step.int2});
    }
    return action;
  }
  // Starts the program and runs one frame.
  THAction* Run(const std::vector<TStep>& steps) {
    // The frame lasts 0 ms, so the parts run up to the first pause and no wait can run out in it.
    THAction* action = StartAction(Program(steps));
    game.RunFrame(0);
    return action;
  }
  int32_t Get(const char* name) { return objects.at(name).GetInt(kValueFieldValue); }
  std::vector<int32_t> Probes() { return {Get("P1"), Get("P2"), Get("P3"), Get("P4")}; }
  void ResetProbes() {
    for (const char* probe : {"P1", "P2", "P3", "P4"}) {
      objects.at(probe).SetInt(kValueFieldValue, 0, kSetModeChanged);
    }
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
  std::map<std::string, TNarravelleObject> objects;
};

TEST_F(ActionParts, ControlFlowRunsTheBranchesTheConditionsChoose) {
  TNarravelleObject gameRecord = game.Game().GetGameObject();
  // Look becomes the active command here, so that in the "active command" case the block for Look
  // runs and the one for Take is skipped.
  gameRecord.SetLink(kGameFieldActiveCommand, objects["Look"], false);
  TTText::SetCurrentLanguage(objects["English"]);
  // Mode 0 tests for equality with int2. A stays 5 throughout this test, so aIs5 always takes its
  // block and aIs4 always skips it.
  const TStep aIs5 = {kPartIfValue, 0, 5, "A"};
  const TStep aIs4 = {kPartIfValue, 0, 4, "A"};
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<int32_t> probes;
  };
  // In the skipped nested block the outer condition is false (5 is not 4), so the search for its
  // else has to step over the inner if, else and end-if. Stopping at the inner else would set P2;
  // the right one leads to P4 alone. In the linked case mode 3 means "less than" and B replaces
  // int2: 5 < 7 holds, while 5 < 0 would not.
  const TCase cases[] = {
      {"true if with else", {aIs5, Probe("P1"), {kPartElse}, Probe("P2"), {kPartEndIf}, Probe("P3")}, {1, 0, 1, 0}},
      {"false if with else", {aIs4, Probe("P1"), {kPartElse}, Probe("P2"), {kPartEndIf}, Probe("P3")}, {0, 1, 1, 0}},
      {"false if nested in a true one",
       {aIs5, {kPartIfValue, 0, 4, "A"}, Probe("P1"), {kPartEndIf}, Probe("P2"), {kPartEndIf}, Probe("P3")},
       {0, 1, 1, 0}},
      {"nested block inside a skipped one, with its own else",
       {aIs4,
        aIs5,
        Probe("P1"),
        {kPartElse},
        Probe("P2"),
        {kPartEndIf},
        Probe("P3"),
        {kPartElse},
        Probe("P4"),
        {kPartEndIf}},
       {0, 0, 0, 1}},
      {"value against a linked value", {{kPartIfValue, 3, 0, "A", "B"}, Probe("P1"), {kPartEndIf}}, {1, 0, 0, 0}},
      {"language",
       {{kPartIfLanguage, 0, 0, "English"},
        Probe("P1"),
        {kPartEndIf},
        {kPartIfLanguage, 0, 0, "German"},
        Probe("P2"),
        {kPartEndIf}},
       {1, 0, 0, 0}},
      {"active command",
       {{kPartIfActiveCommand, 0, 0, "Look"},
        Probe("P1"),
        {kPartEndIf},
        {kPartIfActiveCommand, 0, 0, "Take"},
        Probe("P2"),
        {kPartEndIf}},
       {1, 0, 0, 0}},
      {"condition with 242 = 0 and 1",
       {{kPartIfCondition, 0, 0, "True"},
        Probe("P1"),
        {kPartEndIf},
        {kPartIfCondition, 1, 0, "True"},
        Probe("P2"),
        {kPartEndIf},
        {kPartIfCondition, 0, 0, "False"},
        Probe("P3"),
        {kPartEndIf},
        {kPartIfCondition, 1, 0, "False"},
        Probe("P4"),
        {kPartEndIf}},
       {1, 0, 0, 1}},
      {"else and end-if outside a block do nothing", {{kPartEndIf}, Probe("P1")}, {1, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Probes keep their values from case to case, so a 1 left over from the last program would
    // look like a branch that ran.
    ResetProbes();
    Run(c.steps);
    EXPECT_EQ(Probes(), c.probes);
  }
}

TEST_F(ActionParts, IfValueModes) {
  // A is 5; the mode compares it with 291.
  struct TCase {
    int32_t mode;
    int32_t b;
    bool result;
  };
  // With A = 5 the rows pin down the modes: 0 is equal, 1 not equal, 2 at most, 3 less than, 4 at
  // least and 5 greater than. Modes 2 to 5 are tested at the boundary, where b is 5, and one step
  // beside it. The unknown modes 9 and -1 take the block for b = 6.
  const TCase cases[] = {{0, 5, true},  {0, 6, false}, {1, 5, false}, {1, 6, true}, {2, 5, true},
                         {2, 4, false}, {3, 5, false}, {3, 6, true},  {4, 5, true}, {4, 6, false},
                         {5, 4, true},  {5, 5, false}, {9, 6, true},  {-1, 6, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", b " << c.b);
    ResetProbes();
    Run({{kPartIfValue, c.mode, c.b, "A"}, Probe("P1"), {kPartEndIf}});
    EXPECT_EQ(Get("P1"), c.result ? 1 : 0);
  }
}

TEST_F(ActionParts, IfSavegameAsksTheGameControlForTheSlot) {
  // The control has savegames in slots -2 (under the mouse) and 4.
  struct TCase {
    int32_t mode;
    int32_t slot;
    bool result;
  };
  // Mode 3 takes the slot from int2, so 4 succeeds and 5 fails. The unknown mode 7 takes the block
  // although slot 5 holds no savegame.
  const TCase cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {3, 4, true}, {3, 5, false}, {7, 5, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    ResetProbes();
    Run({{kPartIfSavegameExists, c.mode, c.slot}, Probe("P1"), {kPartEndIf}});
    EXPECT_EQ(Get("P1"), c.result ? 1 : 0);
  }
}

TEST_F(ActionParts, IfHoveredAsksWhatKindOfElementIsUnderTheMouse) {
  TNarravelleObject chestRow = build.Object(scene, "Chest");
  TNarravelleObject keyRow = build.Object(scene, "Key");
  // The flag is all that tells the key from the chest: both are object rows, and modes 2 and 3
  // must keep them apart.
  keyRow.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  const TNarravelleObject heroRow = build.Character("Hero");
  TManagedObject chest(chestRow), key(keyRow), hero(heroRow);
  enum THovered { kNothing, kObject, kItem, kCharacter };
  // The order must match THovered and the columns of TCase::results, since one index is used for
  // all three.
  TManagedObject* const elements[] = {nullptr, &chest, &key, &hero};
  struct TCase {
    int32_t mode;
    std::vector<bool> results;  // nothing, object, item, character hovered
  };
  // Mode 0 accepts any element and mode 1 the lack of one. Modes 2, 3 and 4 each accept one kind,
  // so an item does not count as an object in mode 2. The unknown mode 7 takes the block whatever
  // is hovered.
  const TCase cases[] = {
      {0, {false, true, true, true}},   {1, {true, false, false, false}}, {2, {false, true, false, false}},
      {3, {false, false, true, false}}, {4, {false, false, false, true}}, {7, {true, true, true, true}},
  };
  TCommandState& state = game.Control().GetCommandState();
  for (const TCase& c : cases) {
    for (int32_t hovered = kNothing; hovered <= kCharacter; ++hovered) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", hovered " << hovered);
      // Clearing first gives each pass the same starting point, with no element left from the pass
      // before.
      state.ClearHoveredObject();
      state.SetHoveredObject(elements[hovered]);
      ResetProbes();
      Run({{kPartIfHoveredElement, c.mode}, Probe("P1"), {kPartEndIf}});
      EXPECT_EQ(Get("P1"), c.results[size_t(hovered)] ? 1 : 0);
    }
  }
  // The managed objects are locals that are destroyed before the game, so the command state must
  // not go on pointing to one of them.
  state.ClearHoveredObject();
}

TEST_F(ActionParts, WaitsEndOnceTheirTimeIsExceeded) {
  // The linked cases read this 300 and not the 9 in int1, so a wait that ignored the link would
  // end far too early.
  objects["B"].SetInt(kValueFieldValue, 300, kSetModeChanged);
  struct TCase {
    const char* name;
    TStep wait;
    int64_t duration;
  };
  // The second number is the unit: 0 for milliseconds, 1 for seconds, 2 for minutes. A linked
  // value replaces the amount but not the unit, so 300 in B with unit 1 gives 300 * 1000 = 300000
  // ms.
  const TCase cases[] = {
      {"0 ms", {kPartWait, 0, 0}, 0},
      {"milliseconds", {kPartWait, 250, 0}, 250},
      {"seconds", {kPartWait, 2, 1}, 2000},
      {"minutes", {kPartWait, 1, 2}, 60000},
      {"a linked value", {kPartWait, 9, 0, "B"}, 300},
      {"a linked value in seconds", {kPartWait, 9, 1, "B"}, 300000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProbes();
    Run({c.wait, Probe("P1")});
    // The first run starts the wait and pauses.
    EXPECT_EQ(Get("P1"), 0);
    // Exactly the full duration has passed now, which is not enough: the wait ends when the time
    // is exceeded. Even the 0 ms wait therefore holds until the extra millisecond of the next
    // frame.
    game.RunFrame(c.duration);
    EXPECT_EQ(Get("P1"), 0);
    game.RunFrame(1);
    EXPECT_EQ(Get("P1"), 1);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(ActionParts, TheLongestWaitDoesNotOverflow) {
  // INT_MAX minutes are about 1.29e14 ms, which needs 64 bits. Cut to 32 bits, the product would
  // be -60000 and the wait would be over at once.
  Run({{kPartWait, INT_MAX, 2}, Probe("P1")});
  // About 24.8 days pass in this one frame, a tiny part of the wait, so the action must still be
  // running.
  game.RunFrame(int64_t(INT_MAX));
  EXPECT_EQ(Get("P1"), 0);
  EXPECT_EQ(GetRunningActions().size(), 1u);
}

TEST_F(ActionParts, JumpsGoToTheirTargetAndOutsideTheListEndTheAction) {
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<int32_t> probes;
  };
  // With int1 = 1 the target is absolute and counted from 1, so 4 is the part at index 3, which
  // counts P3. With int1 = 0 it is added to the jump's own index: 1 + 2 = 3. The backward case
  // goes from index 4 to 0, counts P1 to 2, then enters the block and leaves the loop by the jump
  // to part 6. Absolute target 0 lies before the first part.
  const TCase cases[] = {
      {"absolute", {{kPartJump, 1, 4}, Count("P1"), Count("P2"), Count("P3")}, {0, 0, 1, 0}},
      {"relative", {Count("P1"), {kPartJump, 0, 2}, Count("P2"), Count("P3")}, {1, 0, 1, 0}},
      {"relative backwards",
       {Count("P1"), {kPartIfValue, 0, 2, "P1"}, {kPartJump, 1, 6}, {kPartEndIf}, {kPartJump, 0, -4}, Count("P2")},
       {2, 1, 0, 0}},
      {"past the end", {Count("P1"), {kPartJump, 0, 5}, Count("P2")}, {1, 0, 0, 0}},
      {"before the start", {Count("P1"), {kPartJump, 1, 0}, Count("P2")}, {1, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProbes();
    Run(c.steps);
    // A finished action is not restarted at its first part.
    game.RunFrame(0);
    EXPECT_EQ(Probes(), c.probes);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(ActionParts, TheGuardStopsAnEndlessLoopAfter10001Parts) {
  TLogCapture log;
  // The relative jump at index 1 leads back to index 0, so counts and jumps alternate, beginning
  // with a count. That is why the odd part out of 10001 is a count.
  const TNarravelleObject program = Program({Count("P1"), {kPartJump, 0, -1}}, "Loop");
  THAction* action = StartAction(program);
  // The id is read before the frame because the guard ends the action in it, and the expected
  // warning needs the id.
  const int32_t activeId = action->GetId().objectId;
  game.RunFrame(0);
  // 5001 counts and 5000 jumps.
  EXPECT_EQ(Get("P1"), 5001);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{
                wxString::Format("Action \"Loop\" (active id: %d, data id: %d) has executed more than 10000 action "
                                 "parts without a pause. Action is probably in an endless loop. Execution of action is "
                                 "stopped.",
                                 activeId, program.GetId().objectId)
                    .ToStdString()});

  log.Clear();
  // A relative jump by 0 leads to itself, so a loop of a single part must trip the guard too. P2
  // shows that the action is ended and does not go on behind the loop.
  Run({{kPartJump, 0, 0}, Probe("P2")});
  EXPECT_EQ(log.Warnings().size(), 1u);
  EXPECT_EQ(Get("P2"), 0);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(ActionParts, StopEndsTheActionWithItsTraceText) {
  // The stop text is looked for with action tracing switched on.
  SetTraceFlags(kTraceActions);
  TLogCapture log;
  const TNarravelleObject program = Program({Probe("P1"), {kPartStopAction}, Probe("P2")}, "Stopping");
  THAction* action = StartAction(program);
  // The text is put together before the frame, as the action has ended afterwards and its active
  // id is part of the text.
  const std::string text = wxString::Format("Current action stopped: \"Stopping\" (active id: %d, data id: %d)",
                                            action->GetId().objectId, program.GetId().objectId)
                               .ToStdString();
  game.RunFrame(0);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0, 0}));
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_TRUE(log.Contains(text));
}

TEST_F(ActionParts, QuitRequestsTheEndAndTheActionNeverRunsAgain) {
  // Count() is used and not Probe(), since a part that ran again in a later frame would raise P1
  // to 2.
  Run({Count("P1"), {kPartQuit}, Count("P2")});
  EXPECT_TRUE(game.Control().IsQuitRequested());
  game.RunFrame(0);
  // A long frame after an empty one shows that the action is not just waiting for time to pass.
  game.RunFrame(1000);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0, 0}));
  // The action stays in the list although it runs no more parts. The check is an assertion because
  // the next line reads the first element.
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_TRUE(GetRunningActions()[0]->IsExecuting());
}

TEST_F(ActionParts, CutscenesHideTheCursorAndInterfacesUntilTheyEnd) {
  const TNarravelleObject gameRecord = game.Game().GetGameObject();
  // The first wait holds the cutscene open so that its effects can be seen. The second keeps the
  // action alive after the end part, so the fields are cleared by that part and not by the end of
  // the action.
  THAction* action = Run({{kPartCutscene, 0}, Probe("P1"), {kPartWait, 1, 1}, {kPartCutscene, 1}, {kPartWait, 1, 1}});
  EXPECT_TRUE(gameRecord.GetBool(kGameFieldCursorHidden));
  EXPECT_TRUE(gameRecord.GetBool(kGameFieldInterfacesHidden));
  EXPECT_EQ(gameRecord.GetLinkedObject(kGameFieldCutsceneAction), *action);
  // 1001 ms exceed the first wait of one second. The end part runs in the same frame, and the
  // action then pauses at the second wait.
  game.RunFrame(1001);
  EXPECT_FALSE(gameRecord.GetBool(kGameFieldCursorHidden));
  EXPECT_FALSE(gameRecord.GetBool(kGameFieldInterfacesHidden));
  EXPECT_TRUE(gameRecord.GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
  EXPECT_EQ(GetRunningActions().size(), 1u);
}

TEST_F(ActionParts, ACutsceneLeftOpenEndsWithItsActionAndIsReported) {
  const TNarravelleObject gameRecord = game.Game().GetGameObject();
  const TNarravelleObject object = build.Object(scene, "Door");
  // The action hangs on an object in the scene, so that the reported name has three levels: "Hall:
  // Door: Open".
  TNarravelleObject action = build.Action(object, "Open");
  build.Part(action, kPartCutscene, {.int1 = 0});
  const std::string text = wxString::Format(
                               "A cutscene was started in action \"Hall: Door: Open\" (data id: %d) but "
                               "was not terminated",
                               action.GetId().objectId)
                               .ToStdString();
  // The same text is expected both ways: without tracing it is read from the plain messages, with
  // kTraceActions from the warnings.
  for (const int32_t flags : {0, kTraceActions}) {
    SCOPED_TRACE(flags);
    SetTraceFlags(flags);
    // A new capture for each pass keeps the text of the first pass out of the second comparison.
    TLogCapture log;
    StartAction(action);
    game.RunFrame(0);
    EXPECT_FALSE(gameRecord.GetBool(kGameFieldCursorHidden));
    EXPECT_FALSE(gameRecord.GetBool(kGameFieldInterfacesHidden));
    EXPECT_TRUE(gameRecord.GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
    EXPECT_EQ(flags == 0 ? log.Messages() : log.Warnings(), std::vector<std::string>{text});
  }
}

TEST_F(ActionParts, IdsWithoutEffectHereArePassedOver) {
  for (const int32_t command : {-1, 0, 1, 4, 7, 61, 129, 157, 1000}) {
    SCOPED_TRACE(command);
    ResetProbes();
    // The arguments would add 1 to A if the part were taken for 'Set value', so A still being 5
    // shows that nothing was done with them. P1 shows that the action went on in the same frame.
    Run({{command, 1, 1, "A"}, Probe("P1")});
    EXPECT_EQ(Get("P1"), 1);
    EXPECT_EQ(Get("A"), 5);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(ActionParts, SetValueComputesInSixtyFourBitsAndStoresTheLowHalf) {
  struct TCase {
    int32_t value;
    int32_t operation;
    int32_t operand;
    bool linkedOperand;
    int32_t result;
  };
  // Operations 0 to 4 assign, add, subtract, multiply and divide; the unknown 7 leaves the value
  // alone. Division truncates towards zero, so -7 / 2 is -3. INT_MIN / -1 is 2147483648, which
  // fits in 64 bits and has INT_MIN as its low half. 65536 * 65536 is 2^32, whose low half is 0.
  const TCase cases[] = {
      {10, 0, 3, false, 3},
      {10, 1, 3, false, 13},
      {10, 2, 3, false, 7},
      {10, 3, 3, false, 30},
      {10, 4, 3, false, 3},
      {10, 7, 3, false, 10},
      {10, 0, 3, true, 3},
      {10, 1, 3, true, 13},
      {10, 2, 3, true, 7},
      {10, 3, 3, true, 30},
      {10, 4, 3, true, 3},
      {10, 7, 3, true, 10},
      {-7, 4, 2, false, -3},
      {INT_MIN, 4, -1, false, INT_MIN},
      {INT_MAX, 1, 1, false, INT_MIN},
      {INT_MIN, 2, 1, false, INT_MAX},
      {65536, 3, 65536, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " op " << c.operation << " " << c.operand
                                    << (c.linkedOperand ? " linked" : ""));
    objects["A"].SetInt(kValueFieldValue, c.value, kSetModeChanged);
    objects["B"].SetInt(kValueFieldValue, c.operand, kSetModeChanged);
    // For a linked operand int2 holds 99, which gives none of the expected results, so using it in
    // place of B would show.
    Run({c.linkedOperand ? TStep{kPartSetValue, c.operation, 99, "A", "B"}
                         : TStep{kPartSetValue, c.operation, c.operand, "A"}});
    EXPECT_EQ(Get("A"), c.result);
  }
}

TEST_F(ActionParts, SetValueReportsDivisionByZeroAndAnEmptyValue) {
  TLogCapture log;
  // The second part names no value to set. Its warning shows that the division by zero before it
  // was reported without ending the action.
  const TNarravelleObject program = Program({{kPartSetValue, 4, 0, "A"}, {kPartSetValue, 1, 1}}, "Divide");
  StartAction(program);
  game.RunFrame(0);
  EXPECT_EQ(Get("A"), 5);
  const int32_t id = program.GetId().objectId;
  EXPECT_EQ(log.Warnings(),
            (std::vector<std::string>{
                wxString::Format("Division by zero in 'Set value' action part of action 'Divide' (data id: %d). The "
                                 "value is not changed.",
                                 id)
                    .ToStdString(),
                wxString::Format("Value '' in 'Set value' action part of action 'Divide' (data id: %d) cannot be set "
                                 "because it is empty",
                                 id)
                    .ToStdString()}));
}

TEST_F(ActionParts, SetConditionSetsAPlainCondition) {
  // Here int1 = 0 sets the condition to true and 1 sets it to false. Each condition starts with
  // the opposite value, so both parts must cause a change.
  Run({{kPartSetCondition, 0, 0, "False"}, {kPartSetCondition, 1, 0, "True"}});
  EXPECT_TRUE(objects["False"].GetBool(kConditionFieldValue));
  EXPECT_FALSE(objects["True"].GetBool(kConditionFieldValue));
}

TEST_F(ActionParts, AStoredPartNumberPastTheListEndsTheActionWithoutReadingAPart) {
  THAction* action = StartAction(Program({Probe("P1")}));
  // The list has one part, at index 0, so the stored 5 points well past its end before the action
  // has run at all.
  action->SetInt(kActiveActionFieldPartIndex, 5, kSetModeChanged);
  game.RunFrame(0);
  EXPECT_EQ(Get("P1"), 0);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(ActionParts, AnActionWithoutPartsEndsInItsFirstFrame) {
  Run({});
  EXPECT_TRUE(GetRunningActions().empty());
}

// A running action keeps its parts in sort order between calls; a part added,
// removed or moved while it runs must show in the order of its next call.
TEST_F(ActionParts, ThePartOrderFollowsChangesWhileTheActionRuns) {
  struct TCase {
    const char* name;
    // Changes the program of parts A, B and C (counting P1, P2 and P3).
    std::function<void(TProjectBuilder&, const TNarravelleObject& action, std::vector<TNarravelleObject>& parts)>
        change;
    // The probes after a call that starts at the third part.
    std::vector<int32_t> probes;
  };
  // The second call starts at index 2 of the new order. A part added in front gives D, A, B, C and
  // so runs B and C. With A removed just B and C remain, and index 2 is past the end. With C moved
  // to the front the order is C, A, B, and B runs. An order kept from the first call would run C
  // alone in every case.
  const TCase cases[] = {
      {"unchanged", [](auto&, const auto&, auto&) {}, {0, 0, 1, 0}},
      {"a part added at the end",
       [this](TProjectBuilder& b, const TNarravelleObject& action, std::vector<TNarravelleObject>&) {
         b.Part(action, kPartSetValue, {.object1 = objects.at("P4"), .int1 = 1, .int2 = 1});
       },
       {0, 0, 1, 1}},
      {"a part added in front",
       [this](TProjectBuilder& b, const TNarravelleObject& action, std::vector<TNarravelleObject>&) {
         // New parts go to the end, so the sort index of -1 is what puts this one before the
         // first.
         b.Part(action, kPartSetValue, {.object1 = objects.at("P4"), .int1 = 1, .int2 = 1}).SetSortIndex(-1);
       },
       {0, 1, 1, 0}},
      {"a part removed",
       [](TProjectBuilder&, const TNarravelleObject&, std::vector<TNarravelleObject>& parts) { parts[0].Delete(); },
       {0, 0, 0, 0}},
      {"a sort index changed",
       [](TProjectBuilder&, const TNarravelleObject&, std::vector<TNarravelleObject>& parts) {
         parts[2].SetSortIndex(parts[0].GetSortIndex() - 1);
       },
       {0, 1, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProbes();
    const TNarravelleObject action = Program({Count("P1"), Count("P2"), Count("P3")});
    TObjectList list;
    // The rows are collected in sort order, so parts[0] to parts[2] are A, B and C for the changes
    // above.
    action.GetSortedLinkedObjects(kActionFieldParts, list);
    std::vector<TNarravelleObject> parts;
    for (const auto& part : list) {
      parts.push_back(*part);
    }
    THAction* running = StartAction(action);
    // The parts are run directly and not by a frame, so the same running action is still at hand
    // for the second call after the change.
    running->ExecuteActionParts(false, nullptr);
    ASSERT_EQ(Probes(), (std::vector<int32_t>{1, 1, 1, 0}));
    ResetProbes();

    c.change(build, action, parts);
    // The first call ran to the end of the list. The finished mark and the part number have to be
    // set back before the action can run again.
    running->SetFinished(false);
    running->SetInt(kActiveActionFieldPartIndex, 2, kSetModeChanged);
    running->ExecuteActionParts(false, nullptr);
    EXPECT_EQ(Probes(), c.probes);
    // No frame clears this action away, so it is stopped and removed here before the next case
    // starts its own.
    StopAction(action, true);
    RemoveStoppedActions();
  }
}

// Records the running action's part number at each change of a field of the
// row it hears.
class TPartNumberWitness : public TEventHandlerInterface {
 public:
  // The action is kept by reference and must outlive the witness.
  TPartNumberWitness(const THAction& action, int32_t fieldId) : m_action(action), m_fieldId(fieldId) {}
  void OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) override {
    // Other fields of the same row can change too; their changes would add entries that the test
    // does not expect.
    if (fieldId == m_fieldId) {
      seen.push_back(m_action.GetInt(kActiveActionFieldPartIndex));
    }
  }
  // There is one entry for each change heard, in the order of the changes.
  std::vector<int32_t> seen;

 private:
  const THAction& m_action;
  int32_t m_fieldId;
};

// Whatever hears a change while an action runs sees the number of the part
// that runs; when the call ends, the row holds the part to go on with.
TEST_F(ActionParts, WhatHearsARunningActionSeesTheNumberOfItsPart) {
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    // The value row the witness hears; null: the running action's row.
    const char* heard;
    std::vector<int32_t> seen;
    int32_t partAfter;
  };
  // Part numbers count from 0, so the third part is seen as 2, and 4 after four parts means that
  // the list is done. The action's own row reports each number as it is written, including the
  // final 3. A wait leaves its own number, 2, so that the next call goes on with it. In the
  // skipped block A is 5 and not 4, so the first value set is that of part 4.
  const TCase cases[] = {
      {"a value that the third part sets", {Count("P1"), Count("P1"), Probe("P2"), Count("P1")}, "P2", {2}, 4},
      {"the running action's row", {Count("P1"), Count("P1"), Count("P1")}, nullptr, {0, 1, 2, 3}, 3},
      {"a wait after parts that set a value nobody hears",
       {Count("P1"), Count("P1"), {kPartWait, 250, 0}, Count("P1")},
       "P3",
       {},
       2},
      {"a skipped block",
       {{kPartIfValue, 0, 4, "A"}, Count("P1"), Count("P1"), {kPartEndIf}, Probe("P2")},
       "P2",
       {4},
       5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProbes();
    const TNarravelleObject action = Program(c.steps);
    THAction* running = StartAction(action);
    ASSERT_NE(running, nullptr);
    TNarravelleObject heard = c.heard != nullptr ? objects.at(c.heard) : TNarravelleObject(*running);
    TPartNumberWitness witness(*running, c.heard != nullptr ? kValueFieldValue : kActiveActionFieldPartIndex);
    // The witness registers after the start, so it hears just the changes made by the call under
    // test.
    heard.RegisterEventHandler(&witness, kEventFieldChanged);
    running->ExecuteActionParts(false, nullptr);
    // The witness is destroyed at the end of this pass while the row lives on, and StopAction()
    // below may change the row again.
    heard.UnregisterEventHandler(&witness);
    EXPECT_EQ(witness.seen, c.seen);
    EXPECT_EQ(running->GetInt(kActiveActionFieldPartIndex), c.partAfter);
    StopAction(action, true);
    RemoveStoppedActions();
  }
}

}  // namespace
