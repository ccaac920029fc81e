// The running-actions list through the test game: starting, stopping,
// suspending and resuming, saving and loading, and the console listing.
#include "app/game_control.h"
#include "data/stopwatch.h"
#include "data/trace_flags.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

// The part command used for waiting; it takes the place that kPartSetValue has in other parts.
constexpr int32_t kWait = 30;

class RunningActions : public ::testing::Test {
 protected:
  RunningActions() : build(game.Game(), game.Directory().Path()), scene(build.Scene("Hall")) {}

  // An action that waits for seconds (none: no pause at all).
  TNarravelleObject WaitingAction(const wxString& name, int32_t seconds) {
    // Most tests use 5 seconds, that is 5000 ms of game clock. The wait still runs at exactly 5000
    // and ends with the next millisecond.
    TNarravelleObject action = build.Action(scene, name);
    build.Part(action, kWait, {.int1 = seconds, .int2 = 1});
    return action;
  }
  // Value := value x 10 + digit, so that the order of runs shows in the digits.
  void AppendDigit(const TNarravelleObject& action, const TNarravelleObject& value, int32_t digit) {
    // In a set-value part int1 selects the operation: 3 multiplies by int2 and 1 adds it. Starting
    // from 0, the digits 1, 3 and 2 give 1, 13 and 132.
    build.Part(action, kPartSetValue, {.object1 = value, .int1 = 3, .int2 = 10});
    build.Part(action, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = digit});
  }
  // Counts the rows of the game's table, which the tests compare with the length of the running
  // list: the two must stay in step.
  int32_t RowCount() { return game.Game().GetObjectCount(kTableActiveActions); }
  std::vector<std::string> Listing() {
    wxArrayString lines;
    PrintRunningActions(lines);
    std::vector<std::string> texts;
    for (const wxString& line : lines) {
      texts.push_back(line.ToStdString());
    }
    return texts;
  }

  // Declaration order matters: build takes the game and its directory, and scene is made through
  // build, so each must be initialised before the next.
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
};

TEST_F(RunningActions, StartingTwiceGivesOneRunningActionAndOneRow) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  THAction* first = StartAction(action);
  ASSERT_NE(first, nullptr);
  // The second start returns the action already running instead of adding another.
  EXPECT_EQ(StartAction(action), first);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(first->GetName(), "Wait");
  // The running action is itself a row, with its own id, that links back to the data action it was
  // started from.
  EXPECT_EQ(first->GetLinkedObject(kActiveActionFieldAction), action);
  // An empty action is refused with null, and the list stays as it was.
  EXPECT_EQ(StartAction(TNarravelleObject()), nullptr);
  EXPECT_EQ(GetRunningActions().size(), 1u);
}

TEST_F(RunningActions, StopThenStartInOneFrameGivesASecondAndTheStoppedOneGoes) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  THAction* first = StartAction(action);
  // With true the object is the data action; with false, as further down, it is the running row.
  // Stopping only marks the action as finished and suspended: entry and row stay until the next
  // frame.
  StopAction(action, true);
  EXPECT_TRUE(first->IsFinished());
  EXPECT_TRUE(first->IsSuspended());
  THAction* second = StartAction(action);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // The finished row does not block a new start, so for the rest of this frame both rows exist.
  EXPECT_EQ(RowCount(), 2);
  // The frame drops the finished action. From here on first is no longer in the list and is not
  // used again.
  game.RunFrame(0);
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions()[0].get(), second);
  EXPECT_EQ(RowCount(), 1);

  // By row: the second one is stopped through its ActiveActions row.
  StopAction(*second, false);
  game.RunFrame(0);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(RunningActions, TraceTextsOnlyUnderTheActionFlag) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  const TNarravelleObject other = WaitingAction("Other", 5);
  // Goes through five outcomes in turn: refused as empty, added, already running, stop of one not
  // running, and stopped. The started action is returned for its ids, which can still be read
  // because no frame has removed it.
  const auto run = [&] {
    StartAction(TNarravelleObject());
    THAction* started = StartAction(action);
    StartAction(action);
    StopAction(other, true);
    StopAction(action, true);
    return started;
  };
  {
    TLogCapture log;
    // With other flags set, even the warning for the empty action must stay away.
    SetTraceFlags(kTraceAnimations | kTracePictures);
    run();
    EXPECT_TRUE(log.GetEntries().empty());
  }
  // Removes the action stopped by the first run, so the second begins with an empty list.
  game.RunFrame(0);
  TLogCapture log;
  SetTraceFlags(kTraceActions);
  THAction* started = run();
  const int32_t activeId = started->GetId().objectId;
  const int32_t dataId = action.GetId().objectId;
  // The empty start is logged as a warning, apart from the messages, and with -1 for its missing
  // id.
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Action not added because it is empty: \"\" (data id: -1)"});
  EXPECT_EQ(
      log.Messages(),
      (std::vector<std::string>{
          wxString::Format("Action added: \"Wait\" (active id: %d, data id: %d)", activeId, dataId).ToStdString(),
          wxString::Format("Action not added because it is already running: \"Wait\" (data id: %d)", dataId)
              .ToStdString(),
          wxString::Format("Action was not stopped because it is not running: \"Other\" (data id: %d)",
                           other.GetId().objectId)
              .ToStdString(),
          wxString::Format("Action stopped: \"Wait\" (active id: %d, data id: %d)", activeId, dataId).ToStdString()}));
}

// A value's change handler that starts an action, as a part that starts an
// action does.
class TStartOnChange : public TEventHandlerInterface {
 public:
  explicit TStartOnChange(const TNarravelleObject& action) : m_action(&action) {}
  void OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) override {
    // Other fields of the value may change as well; without this test they would start the action
    // too.
    if (fieldId == kValueFieldValue) {
      StartAction(m_action);
    }
  }

 private:
  TNarravelleObject m_action;
};

// First turns 0 into 1 and sets the trigger, whose handler starts Started; Listed then gives 13
// and Started 132. Had the new action run at once, the result would be 123, and left for the next
// frame, 13.
TEST_F(RunningActions, AnActionStartedDuringTheWalkRunsInTheSameFrameAfterThoseListed) {
  const TNarravelleObject order = build.Value(scene, "Order", 0);
  TNarravelleObject trigger = build.Value(scene, "Trigger", 0);
  const TNarravelleObject first = build.Action(scene, "First");
  AppendDigit(first, order, 1);
  build.Part(first, kPartSetValue, {.object1 = trigger, .int1 = 0, .int2 = 1});
  const TNarravelleObject listed = build.Action(scene, "Listed");
  AppendDigit(listed, order, 3);
  const TNarravelleObject started = build.Action(scene, "Started");
  AppendDigit(started, order, 2);
  TStartOnChange starter(started);
  trigger.RegisterEventHandler(&starter, 1);

  StartAction(first);
  StartAction(listed);
  game.RunFrame(0);
  // The handler is a local object registered by address, so it is taken off before it goes out of
  // scope while the game lives on.
  trigger.UnregisterEventHandler(&starter);
  EXPECT_EQ(order.GetInt(kValueFieldValue), 132);
  // None of them pauses: all three ended in that frame.
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(RowCount(), 0);
}

// The wait has used 2000 of its 5000 ms when the menu opens. The 60000 ms in the menu do not
// count, so it still runs after 3000 more and ends one millisecond later.
TEST_F(RunningActions, AWaitSuspendedForAMenuLeavesTheMenuTimeOut) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  StartAction(action);
  // A frame of no length lets the wait part begin at the current time; the lengths that follow are
  // measured from there.
  game.RunFrame(0);
  game.RunFrame(2000);
  // The menu stopwatch measures the time to be left out, so it restarts before any menu time
  // passes.
  MenuStopwatch().Restart();
  SuspendRunningActions();
  game.RunFrame(60000);
  ResumeRunningActions();
  game.RunFrame(3000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(RunningActions, SuspendAndResumeListTheirActionsUnderTheFlag) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  THAction* running = StartAction(action);
  const TNarravelleObject stopped = WaitingAction("Stopped", 5);
  StartAction(stopped);
  // This action is finished but still listed, and neither of the two listings below may name it.
  StopAction(stopped, true);
  // The flag and the capture come after the starts and the stop, so their messages do not mix with
  // the expected ones.
  SetTraceFlags(kTraceActions);
  TLogCapture log;
  SuspendRunningActions();
  ResumeRunningActions();
  const std::string line =
      wxString::Format("\"Wait\" (active id: %d, data id: %d)", running->GetId().objectId, action.GetId().objectId)
          .ToStdString();
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "The following actions are stopped because changing from scene to a menu:", line,
                                "---end of stopped actions---",
                                "The following actions are continued because changing from menu to a scene:", line,
                                "---end of continued actions---"}));
  EXPECT_FALSE(running->IsSuspended());
}

TEST_F(RunningActions, ASaveFromAMenuKeepsTheWaitWithoutTheMenuTimeAndLeavesFinishedOnesOut) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  const TNarravelleObject stopped = WaitingAction("Stopped", 5);
  StartAction(action);
  game.RunFrame(0);
  game.RunFrame(2000);
  StartAction(stopped);
  StopAction(stopped, true);
  MenuStopwatch().Restart();
  SuspendRunningActions();
  // The clock moves on without a frame, so the save itself has to leave out the menu time that has
  // passed.
  game.Clock().Advance(60000);

  ASSERT_TRUE(game.SaveAndLoadState());
  // The finished action is gone, although its row still existed when the save began.
  EXPECT_EQ(RowCount(), 1);
  game.RunFrame(0);
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions()[0]->GetDataAction(), action);
  // Saved while suspended, the action nevertheless runs on after the load, without a call to
  // resume it.
  EXPECT_FALSE(GetRunningActions()[0]->IsSuspended());
  game.RunFrame(3000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(RowCount(), 0);
}

// The wait has run 2000 ms at the first save and 3000 at the second. After the load 2000 more
// bring it to exactly 5000, still running, and one more ends it.
TEST_F(RunningActions, AWaitThatRunsThroughASaveContinuesAfterTheLoad) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  StartAction(action);
  game.RunFrame(0);
  game.RunFrame(2000);
  // Saved twice: the second save must not keep the first one's elapsed wait.
  ASSERT_FALSE(game.SaveState().empty());
  game.RunFrame(1000);
  ASSERT_TRUE(game.SaveAndLoadState());
  game.RunFrame(2000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(RunningActions, ARowWithoutItsDataActionIsSkippedOnLoad) {
  const TNarravelleObject kept = WaitingAction("Kept", 5);
  TNarravelleObject lost = WaitingAction("Lost", 5);
  StartAction(kept);
  THAction* lostAction = StartAction(lost);
  // The row's id is read before the load, because the message names the saved row and the pointer
  // is not used afterwards.
  const int32_t lostRow = lostAction->GetId().objectId;
  // Only the data action is deleted. The running row stays, is saved with its name, and then finds
  // nothing to link to on loading.
  lost.Delete();
  SetTraceFlags(kTraceActions);
  TLogCapture log;
  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_TRUE(log.Contains(
      wxString::Format("Failed to load action: \"Lost\" (active id: %d). Could not find original action.", lostRow)
          .ToStdString()));
  game.RunFrame(0);
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions()[0]->GetDataAction(), kept);
}

TEST_F(RunningActions, ListingShowsEachActionsCurrentPart) {
  EXPECT_EQ(Listing(), std::vector<std::string>{"No actions running"});

  const TNarravelleObject value = build.Value(scene, "V", 0);
  const TNarravelleObject action = build.Action(scene, "Three parts");
  build.Part(action, kPartSetValue, {.object1 = value});
  const TNarravelleObject waiting = build.Part(action, kWait, {.int1 = 1, .int2 = 1});
  build.Part(action, kPartSetValue, {.object1 = value});
  THAction* running = StartAction(action);
  const std::string header = wxString::Format("Action \"Three parts\" (active id: %d, data id: %d)",
                                              running->GetId().objectId, action.GetId().objectId)
                                 .ToStdString();
  // Before its first frame the action has not entered a part, hence number 0 and no name.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"Running Actions:", header, "Current action part: none (nr: 0/3)", ""}));
  // One frame finishes the first part and stops in the wait, the second of three.
  game.RunFrame(0);
  EXPECT_EQ(
      Listing(),
      (std::vector<std::string>{
          "Running Actions:", header,
          wxString::Format("Current action part: \"Part 2\" (id: %d, nr: 2/3)", waiting.GetId().objectId).ToStdString(),
          ""}));
  // A stored number past the list.
  running->SetInt(kActiveActionFieldPartIndex, 7, kSetModeChanged);
  // The stored index counts from 0 and the listing from 1, so 7 is shown as 8. An index outside
  // the list gives "none" instead of reading a part that is not there.
  EXPECT_EQ(Listing()[2], "Current action part: none (nr: 8/3)");
}

TEST_F(RunningActions, FindAndListSeeFinishedActionsToo) {
  const TNarravelleObject action = WaitingAction("Wait", 5);
  const TNarravelleObject other = WaitingAction("Other", 5);
  THAction* first = StartAction(action);
  THAction* second = StartAction(other);
  // No frame follows, so the finished action is still listed for the lookups below.
  StopAction(other, true);
  EXPECT_EQ(FindRunningActionByName("Other"), *second);
  // Names are compared with case, and a lookup that finds nothing, by name or by id, gives an
  // empty object.
  EXPECT_TRUE(FindRunningActionByName("other").IsEmpty());
  EXPECT_EQ(FindRunningActionById(first->GetId().objectId), *first);
  EXPECT_TRUE(FindRunningActionById(-5).IsEmpty());
  TObjectList list;
  ListRunningActions(list);
  ASSERT_EQ(list.size(), 2u);
  // The list keeps the order in which the actions were started.
  EXPECT_EQ(list[0], *first);
  EXPECT_EQ(list[1], *second);
}

TEST_F(RunningActions, TheGameControlsUpdateRunsThemAndItsDestructorClearsThem) {
  const TNarravelleObject value = build.Value(scene, "V", 0);
  const TNarravelleObject action = build.Action(scene, "Set");
  // int1 is left out and therefore 0, which assigns the value instead of adding to it.
  build.Part(action, kPartSetValue, {.object1 = value, .int2 = 4});
  build.SetStartAction(action);
  StartAction(WaitingAction("Wait", 5));
  game.Control().StartGameAction();
  // The start action ran before any frame; it goes with the frame's removal.
  EXPECT_EQ(value.GetInt(kValueFieldValue), 4);
  EXPECT_EQ(GetRunningActions().size(), 2u);
  game.RunFrame(0);
  EXPECT_EQ(GetRunningActions().size(), 1u);
}

// Does without the fixture, whose game would live until the end of the test. The inner block ends
// the game first, so the list, which can be reached without a game, can be checked afterwards.
TEST(RunningActionsOfTheGameControl, GoWithTheGameControl) {
  {
    TTestGame game;
    TProjectBuilder build(game.Game(), game.Directory().Path());
    const TNarravelleObject action = build.Action(build.Scene("Hall"), "Wait");
    build.Part(action, kWait, {.int1 = 5, .int2 = 1});
    StartAction(action);
    game.RunFrame(0);
    EXPECT_EQ(GetRunningActions().size(), 1u);
  }
  EXPECT_TRUE(GetRunningActions().empty());
}

}  // namespace
