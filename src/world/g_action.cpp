// Running actions: starting, stopping, stepping, suspending and resuming them, their rows in savegames, and the
// console's lookups and listings.
#include "world/g_action.h"

#include "data/trace_flags.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/game_control_interface.h"

#include <algorithm>
#include <cstdint>

#include <wx/log.h>

namespace {

// Never destroyed: an exit() while actions run must not delete them, and
// their rows with them, after the game's libraries have gone.
std::vector<std::unique_ptr<THAction>>& RunningActions() {
  static auto& actions = *new std::vector<std::unique_ptr<THAction>>;
  return actions;
}

bool TracingActions() { return IsTracing(kTraceActions); }

}  // namespace

TGAction::TGAction(const TNarravelleObject& row, const TNarravelleObject& dataAction)
    : TSAction(&row), m_dataAction(&dataAction) {
  // FindRunningActionByName compares the row's name, so this is what lets a running action be
  // found by the name of its data action.
  SetName(m_dataAction.GetName());
}

TGAction::~TGAction() {
  // A savegame load may have removed the row already; the empty handle then
  // deletes nothing.
  Delete();
}

wxString TGAction::DescribeForTrace() const {
  return wxString::Format("\"%s\" (active id: %d, data id: %d)", m_dataAction.GetName(), GetId().objectId,
                          m_dataAction.GetId().objectId);
}

// Only an action that is still suspended gets its wait corrected, so a second call cannot subtract
// the menu time twice.
void TGAction::Resume() {
  if (!m_suspended || m_finished) {
    return;
  }
  m_suspended = false;
  if (TracingActions()) {
    wxLogMessage("%s", DescribeForTrace());
  }
  if (GetBool(kActiveActionFieldWaiting)) {
    // Moving the start forward lowers the elapsed time: a wait that reads 9 with 4 on the menu
    // stopwatch goes on from 5. One that reads 3 against 5 would come out at -2 and starts again
    // from 0 instead.
    m_pauseStopwatch.ShiftStart(MenuStopwatch().GetElapsed());
    if (m_pauseStopwatch.GetElapsed() < 0) {
      m_pauseStopwatch.Restart();
    }
  }
}

void TGAction::PrepareForSave() {
  if (m_finished) {
    // The row may already be gone, removed by a savegame load, and then there is nothing to
    // exclude.
    if (!IsEmpty()) {
      SetExcludedFromSave(true);
    }
    return;
  }
  // Every waiting action stores its elapsed wait, so that a save made by a
  // part of another action stores no stale value from an earlier save.
  if (GetBool(kActiveActionFieldWaiting)) {
    // The menu time is taken off a copy, because Resume shifts the real stopwatch by the whole
    // menu time later; shifting it here too would make the wait longer after each save from a
    // menu.
    TStopwatch wait = m_pauseStopwatch;
    if (m_suspended) {
      wait.ShiftStart(MenuStopwatch().GetElapsed());
    }
    SetInt(kActiveActionFieldElapsed, int32_t(std::clamp<int64_t>(wait.GetElapsed(), INT32_MIN, INT32_MAX)),
           kSetModeChanged);
  }
  // Set for waiting and other unfinished actions alike, so that an exclusion left from before does
  // not keep the row out of this save.
  SetExcludedFromSave(false);
}

THAction::THAction(const TNarravelleObject& row, const TNarravelleObject& dataAction) : TGAction(row, dataAction) {
  RegisterEventHandler(this, 1);
}

// Runs before the base destructor deletes the row, so that deletion no longer reaches a handler
// whose THAction part is already gone.
THAction::~THAction() { UnregisterEventHandler(this); }

void THAction::OnFieldChanged(int32_t, int32_t, TNarravelleObject*) {}

const std::vector<std::unique_ptr<THAction>>& GetRunningActions() { return RunningActions(); }

// The returned pointer is borrowed from the running-actions list and is valid until the entry is
// freed there. Null means that the data action was empty, had no owner, or that its row could not
// be created.
THAction* StartAction(const TNarravelleObject& dataAction) {
  if (dataAction.IsEmpty()) {
    if (TracingActions()) {
      wxLogWarning("Action not added because it is empty: \"%s\" (data id: %d)", dataAction.GetName(),
                   dataAction.GetId().objectId);
    }
    return nullptr;
  }
  for (const auto& action : RunningActions()) {
    // Finished entries stay listed until RemoveStoppedActions and are passed over here, so an
    // action that was stopped and is started again in the same frame gets a new row and a second
    // entry.
    if (!action->IsFinished() && action->GetDataAction() == dataAction) {
      if (TracingActions()) {
        wxLogMessage("Action not added because it is already running: \"%s\" (data id: %d)", dataAction.GetName(),
                     dataAction.GetId().objectId);
      }
      return action.get();
    }
  }
  TNarravelle* container = dataAction.GetOwner();
  if (container == nullptr) {
    return nullptr;
  }
  const TNarravelleObject row = container->CreateSaveGameObject(kTableActiveActions, dataAction);
  if (row.IsEmpty()) {
    wxLogWarning("Action not added because its running state could not be made: \"%s\" (data id: %d)",
                 dataAction.GetName(), dataAction.GetId().objectId);
    return nullptr;
  }
  if (TracingActions()) {
    wxLogMessage("Action added: \"%s\" (active id: %d, data id: %d)", dataAction.GetName(), row.GetId().objectId,
                 dataAction.GetId().objectId);
  }
  // The list holds pointers, so growing it moves no THAction; an action whose part starts another
  // one keeps its address while it runs.
  RunningActions().push_back(std::make_unique<THAction>(row, dataAction));
  return RunningActions().back().get();
}

// Only sets flags and leaves the entry in the list, so a part may stop its own action or another
// one during the walk. Finished entries are skipped, so with a stopped and a restarted entry for
// one data action it is the restarted one that is stopped.
void StopAction(const TNarravelleObject& object, bool byDataAction) {
  const TObjectId id = object.GetId();
  for (const auto& action : RunningActions()) {
    if (action->IsFinished()) {
      continue;
    }
    const TObjectId candidate = byDataAction ? action->GetDataAction().GetId() : action->GetId();
    if (candidate == id) {
      action->SetSuspended(true);
      action->SetFinished(true);
      if (TracingActions()) {
        wxLogMessage("Action stopped: \"%s\" (active id: %d, data id: %d)", action->GetName(), action->GetId().objectId,
                     action->GetDataAction().GetId().objectId);
      }
      return;
    }
  }
  if (TracingActions()) {
    wxLogMessage("Action was not stopped because it is not running: \"%s\" (data id: %d)", object.GetName(),
                 id.objectId);
  }
}

void ProcessRunningActions() {
  // By index: parts may append to the list while it is walked.
  auto& actions = RunningActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    actions[i]->ExecuteActionParts(false, nullptr);
  }
}

void RemoveStoppedActions() {
  auto& actions = RunningActions();
  // An action whose parts are running now, or that a skip is passing through
  // (this was called from one of their parts), goes at a later call, so that its interpreter never runs on freed
  // memory.
  std::vector<std::unique_ptr<THAction>> stopped;
  for (auto it = actions.begin(); it != actions.end();) {
    if ((*it)->IsFinished() && !(*it)->IsExecuting() && !(*it)->IsSkipping()) {
      // The slot holds null until the erase that follows, so nothing that walks the list may run
      // between the two statements.
      stopped.push_back(std::move(*it));
      it = actions.erase(it);
    } else {
      ++it;
    }
  }
  // Freed after the list is consistent again: a row's deletion notifies.
  stopped.clear();
}

// The list is swapped out first, so code that runs while the rows are deleted finds it empty.
// Unlike RemoveStoppedActions this also frees actions that are executing, so it must not be called
// from one of their parts.
void ClearRunningActions() {
  std::vector<std::unique_ptr<THAction>> actions;
  actions.swap(RunningActions());
  actions.clear();
}

void MarkAllActionsFinished() {
  for (const auto& action : RunningActions()) {
    action->SetFinished(true);
  }
}

void SuspendRunningActions() {
  const bool tracing = TracingActions();
  if (tracing) {
    wxLogMessage("The following actions are stopped because changing from scene to a menu:");
  }
  for (const auto& action : RunningActions()) {
    if (!action->IsFinished()) {
      // The wait's stopwatch is not halted and counts on through the menu; Resume, or
      // PrepareForSave for its stored value, takes the menu time off again.
      action->SetSuspended(true);
      if (tracing) {
        wxLogMessage("%s", action->DescribeForTrace());
      }
    }
  }
  if (tracing) {
    wxLogMessage("---end of stopped actions---");
  }
}

void ResumeRunningActions() {
  const bool tracing = TracingActions();
  if (tracing) {
    wxLogMessage("The following actions are continued because changing from menu to a scene:");
  }
  for (size_t i = 0; i < RunningActions().size(); ++i) {
    RunningActions()[i]->Resume();
  }
  if (tracing) {
    wxLogMessage("---end of continued actions---");
  }
}

void PrepareRunningActionsForSave() {
  for (const auto& action : RunningActions()) {
    action->PrepareForSave();
  }
}

void LoadRunningActions() {
  // Comes before the new entries are appended, which would otherwise be marked as well. The old
  // ones are not freed here, since the load may have been called from a part of one of them.
  MarkAllActionsFinished();
  if (g_GameControl == nullptr || g_GameControl->GetGame() == nullptr) {
    return;
  }
  TObjectList rows;
  g_GameControl->GetGame()->GetObjects(kTableActiveActions, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject dataAction = row->GetLinkedObject(kActiveActionFieldAction);
    if (dataAction.IsEmpty()) {
      if (TracingActions()) {
        wxLogWarning("Failed to load action: \"%s\" (active id: %d). Could not find original action.", row->GetName(),
                     row->GetId().objectId);
      }
      continue;
    }
    // Appended directly instead of through StartAction, which would create another row although
    // the loaded one already holds the action's state.
    RunningActions().push_back(std::make_unique<THAction>(*row, dataAction));
    THAction& action = *RunningActions().back();
    action.SetSuspended(false);
    // The restarted stopwatch has its start moved back by the stored wait, so a stored 1500 reads
    // as 1500 at once and only the rest is waited for. The smallest 32-bit value has no positive
    // counterpart, so it is raised by one before the sign changes.
    action.GetPauseStopwatch().Restart();
    // Negated safely whatever a damaged savegame stored.
    action.GetPauseStopwatch().ShiftStart(-std::max(row->GetInt(kActiveActionFieldElapsed), -INT32_MAX));
    action.SetFinished(false);
    if (TracingActions()) {
      wxLogMessage("Action loaded: \"%s\" (active id: %d, data id: %d)", dataAction.GetName(), row->GetId().objectId,
                   dataAction.GetId().objectId);
    }
  }
}

TNarravelleObject FindRunningActionByName(const wxString& name) {
  for (const auto& action : RunningActions()) {
    // An entry can outlive its row, hence the test for empty. Finished actions that are not yet
    // removed are found too, and of several with the same name the one started first wins.
    if (!action->IsEmpty() && action->GetName() == name) {
      return TNarravelleObject(action.get());
    }
  }
  return TNarravelleObject();
}

TNarravelleObject FindRunningActionById(int32_t activeId) {
  for (const auto& action : RunningActions()) {
    if (!action->IsEmpty() && action->GetId().objectId == activeId) {
      return TNarravelleObject(action.get());
    }
  }
  return TNarravelleObject();
}

void ListRunningActions(TObjectList& list) {
  list.Clear();
  for (const auto& action : RunningActions()) {
    // Finished actions that are still waiting for removal are listed as well.
    list.Append(*action);
  }
}

void PrintRunningActions(wxArrayString& lines) {
  if (RunningActions().empty()) {
    lines.Add("No actions running");
    return;
  }
  lines.Add("Running Actions:");
  for (const auto& action : RunningActions()) {
    lines.Add(wxString::Format("Action \"%s\" (active id: %d, data id: %d)", action->GetName(),
                               action->GetId().objectId, action->GetDataAction().GetId().objectId));
    TObjectList parts;
    action->GetDataAction().GetSortedLinkedObjects(kActionFieldParts, parts);
    const int32_t count = int32_t(parts.size());
    const int32_t index = action->GetInt(kActiveActionFieldPartIndex);
    // The stored index counts from 0 and the printed number from 1: index 2 of 5 parts prints 3/5,
    // and -1 prints 0/5. The other branch adds the 1 in 64 bits, because a stored number there may
    // be the largest 32-bit value.
    if (index >= 0 && index < count) {
      const TNarravelleObject& part = parts[size_t(index)];
      lines.Add(wxString::Format("Current action part: \"%s\" (id: %d, nr: %d/%d)", part.GetName(),
                                 part.GetId().objectId, index + 1, count));
    } else {
      // Not started yet (-1), or a stored number past the list.
      lines.Add(wxString::Format("Current action part: none (nr: %lld/%d)", static_cast<long long>(index) + 1, count));
    }
    lines.Add(wxString());
  }
}
