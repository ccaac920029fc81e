// One running action (TGAction, THAction), the running-actions list and what skipping a cutscene collects.
#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class TGCharacter;
class TObjectList;
struct TPoint;

// What skipping a cutscene collects instead of showing it: the character and
// scene that are current when the skip ends, and the scenes whose music was
// set silently on the way.
struct TSkipContext {
  TNarravelleObject character;
  TNarravelleObject scene;
  std::vector<TNarravelleObject> musicScenes;
};

// One running action: a handle on its ActiveActions row (which it deletes
// when it goes) with the run-time flags and the stopwatch of a running wait.
// The row holds what a savegame must keep: the current part, the skip depth,
// the part-started and waiting flags and the elapsed wait.
class TGAction : public TSAction {
 public:
  // Renames the row after the data action and starts the pause stopwatch.
  TGAction(const TNarravelleObject& row, const TNarravelleObject& dataAction);
  ~TGAction() override;
  TGAction(const TGAction&) = delete;
  TGAction& operator=(const TGAction&) = delete;

  // Back from a menu scene: a waiting action's wait leaves the menu time out.
  void Resume();
  // Before a savegame is written: a finished action is left out; a waiting
  // one stores its elapsed wait (without the menu time while suspended).
  void PrepareForSave();

  bool IsSuspended() const { return m_suspended; }
  bool IsFinished() const { return m_finished; }
  bool IsExecuting() const { return m_executing; }
  void SetSuspended(bool suspended) { m_suspended = suspended; }
  void SetFinished(bool finished) { m_finished = finished; }
  const TNarravelleObject& GetDataAction() const { return m_dataAction; }
  TStopwatch& GetPauseStopwatch() { return m_pauseStopwatch; }

  // The trace line of the suspend and resume listings.
  wxString DescribeForTrace() const;

 protected:
  bool m_suspended = false;
  bool m_finished = false;
  // The interpreter runs this action now; a nested call does nothing.
  bool m_executing = false;
  TStopwatch m_pauseStopwatch;
  TNarravelleObject m_dataAction;
};

// The element of the running-actions list: a running action that is told of
// its row's field changes and runs its parts frame by frame.
class TPartReader;

class THAction : public TGAction, public TEventHandlerInterface {
 public:
  THAction(const TNarravelleObject& row, const TNarravelleObject& dataAction);
  ~THAction() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;

  // Runs the action's parts from the current one until a part pauses, the
  // action ends or the guard stops an endless loop. skip: the fast run of a
  // skipped cutscene, collecting into context (null in normal mode).
  void ExecuteActionParts(bool skip, TSkipContext* context);
  // Inside a skip call, its undo step included.
  bool IsSkipping() const { return m_skipping; }

 private:
  // What one call of ExecuteActionParts keeps while it walks the parts.
  struct TCallState {
    bool skip = false;
    TSkipContext* context = nullptr;
    int32_t executed = 0;
    bool pause = false;
    bool jumped = false;
    bool quit = false;
    // Set by the part that ends a dialog; a dialog start later in the call does nothing.
    bool dialogEnded = false;
    // Set by a video part: the paused sounds resume at the end of the call.
    bool resumeSounds = false;
    // The number of the part being executed and the number of parts.
    int64_t position = 0;
    int64_t count = 0;
  };
  // The arguments of the part being executed, read once before its handler
  // runs: the links object1 (180) and object2 (290) and the ints int1 (242),
  // int2 (291) and int3 (591). The path, the string and the value-or-number
  // reads go through the part.
  struct TPartArgs {
    const TNarravelleObject& part;
    TNarravelleObject target;
    TNarravelleObject second;
    int32_t int1 = 0;
    int32_t int2 = 0;
    int32_t int3 = 0;
  };
  // Runs the commands of one group; any other command id does nothing.
  using TPartHandler = void (THAction::*)(int32_t command, const TPartArgs& args, TCallState& state);
  // The handler of a command id; null for the ids that do nothing.
  static TPartHandler FindPartHandler(int32_t command);
  // The skip's first step: what the parts from the cutscene's begin up to the
  // current part started (animations, background texts, sounds, actions) is
  // stopped or skipped as well.
  void UndoSkippedParts(const std::vector<TNarravelleObject>& parts, TSkipContext* context);
  // Runs the parts from the current one, unless the action is suspended,
  // finished or running already.
  void RunParts(const std::vector<TNarravelleObject>& parts, bool skip, TSkipContext* context);
  // Executes one part (depth 0) whose command the caller has read, by the
  // handler of its command; sets the call state's flags.
  void ExecutePart(const TNarravelleObject& part, int32_t command, TCallState& state);

  // The handlers, by file. g_action_parts.cpp: control flow, 'Set value'
  // and conditions; the if commands.
  void ExecuteControlPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteIfPart(int32_t command, const TPartArgs& args, TCallState& state);
  // g_action_parts_play.cpp: animations; object fades and random values;
  // sounds, music, volumes and videos; savegames; the language, the speech
  // mode, scripts and other actions.
  void ExecuteAnimationPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteObjectValuePart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteSoundPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteSavegamePart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteGamePart(int32_t command, const TPartArgs& args, TCallState& state);
  // g_action_parts_fields.cpp: scene and game fields, scrolling and the
  // target.
  void ExecuteFieldPart(int32_t command, const TPartArgs& args, TCallState& state);
  // g_action_parts_texts.cpp: texts and dialogs.
  void ExecuteTextPart(int32_t command, const TPartArgs& args, TCallState& state);
  // g_action_parts_characters.cpp: walks; placing, turning, showing and
  // fading; the current and the followed character; outfits, fonts, sounds,
  // comment sets and preloading; items.
  void ExecuteWalkPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecutePlacePart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteCurrentCharacterPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteOutfitPart(int32_t command, const TPartArgs& args, TCallState& state);
  void ExecuteItemPart(int32_t command, const TPartArgs& args, TCallState& state);
  // g_action_parts_scenes.cpp: scene changes, interfaces, buttons and the
  // cursor.
  void ExecuteScenePart(int32_t command, const TPartArgs& args, TCallState& state);
  // A walk part: normal mode sets the destination (the character walks),
  // skip mode the position (it is there at once). With wait the part pauses
  // while the character walks and goes on in the call in which it stops.
  void WalkCharacter(TGCharacter* character, const TPoint& point, bool wait, TCallState& state);
  void ChangeCurrentCharacter(const TNarravelleObject& character, bool sceneChange, TCallState& state);
  // Nothing for a character of the shown scene; skipping never preloads.
  void PreloadCharacter(TGCharacter* character, bool unload, TCallState& state);
  // While a scene is set up a scene change is refused (with the part's trace
  // warning, named by partName).
  bool IsSceneChangeRefused(const char* partName) const;
  // Mode 0 shows, 1 hides, 2 toggles the current character's first
  // interface of the class.
  void ShowOrHideInterface(const TNarravelleObject& interfaceClass, int32_t mode);
  // The current character's interfaces of the replacement's class give way
  // to it, at the end of its list.
  void ReplaceInterface(const TNarravelleObject& replacement);
  // The cursor row's cursor; an empty row: the menu scene's cursor, or the
  // active command's.
  void SelectPartCursor(const TNarravelleObject& cursor);
  // A text part's text: a background text is shown in normal mode only; a
  // blocking one is shown on the part's first run and waited for, and a
  // skipped one is stopped.
  void ShowPartText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                    const TNarravelleObject& font, const TPoint& position, bool background, TCallState& state);
  // The end of a part that waits for what it started on its first run (488
  // set): it pauses while busy; once not, 488 is cleared and the action goes
  // on in the same call.
  void WaitWhile(bool busy, TCallState& state);
  // The save of a load or save part: the row is saved behind the save part
  // (continued) or left out (not continued); see the parts' commands.
  void SaveAtPart(int32_t slot, bool continued, int64_t count);
  // Runs Lua code with "currentAction" naming this action's row meanwhile.
  void RunScript(wxString code);
  // The condition of an if command that is decided here; true for ids that
  // are not (yet) decided, so that their block runs.
  bool EvaluateIf(int32_t command, const TPartArgs& args);
  void SetValue(const TNarravelleObject& part);
  // 'Set value' of the part bound to reader on the row it names; false,
  // with nothing done, when that would run other code: the row is missing
  // (a warning) or a handler hears its changes.
  bool SetValueQuietly(TPartReader& reader);
  // The arithmetic (operation, the part's field int1) and write of
  // 'Set value' on its row.
  void SetValueOf(TNarravelleObject& value, int32_t operation, int64_t operand);

  // The data action's parts by sort index, as handles, so that a part
  // deleted while a call walks them reads as empty.
  struct TSortedParts {
    const TNarravelle* container = nullptr;
    uint64_t linkGeneration = 0;
    std::vector<TNarravelleObject> parts;
  };
  // The sorted parts, built anew only when the container's link generation
  // has moved on since they were built (a part added or removed, a sort
  // index changed). A call keeps its own reference for its whole walk, so a
  // nested call that builds them anew leaves the walked list alone.
  std::shared_ptr<const TSortedParts> GetSortedParts();

  // The action is inside a skip (its undo step or its parts); a skip that
  // reaches it again leaves it alone.
  bool m_skipping = false;
  std::shared_ptr<const TSortedParts> m_sortedParts;
};

// The row that the part's link field linkField names, without a handle: for
// reads and writes that run no other code while the pointer is used. Null
// for an empty part, an empty link, an any-link and a missing row.
const TNarravelleObject* FindLinkedRow(const TNarravelleObject& part, int32_t linkField);
// The int field 328 of the Values row that the part's linkField names when
// it is set; the part's own intField otherwise.
int32_t ValueOrNumber(const TNarravelleObject& part, int32_t linkField, int32_t intField);
// A part argument computed in 64 bits, stored as a 32-bit field stores it:
// the low 32 bits, so that no value in a game file overflows.
inline int32_t ToStoredInt(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

// The running-actions list, in start order. It owns its entries; they are
// freed only by RemoveStoppedActions and ClearRunningActions, so a part may
// start, stop and load actions while the list is walked.
const std::vector<std::unique_ptr<THAction>>& GetRunningActions();

// Starts the action, or returns the running (not finished) one; null for an
// empty handle. The parts run at the next ProcessRunningActions.
THAction* StartAction(const TNarravelleObject& dataAction);
// Stops the first running action whose data action (byDataAction) or row is
// object: it is suspended and finished, and goes at RemoveStoppedActions.
void StopAction(const TNarravelleObject& object, bool byDataAction);
// Every running action runs its parts for this frame; actions started during
// the walk run in the same walk.
void ProcessRunningActions();
void RemoveStoppedActions();
void ClearRunningActions();
void MarkAllActionsFinished();
void SuspendRunningActions();
void ResumeRunningActions();
void PrepareRunningActionsForSave();
// After a savegame was read: the old actions are marked finished and one
// running action is made per ActiveActions row, its wait continuing.
void LoadRunningActions();
TNarravelleObject FindRunningActionByName(const wxString& name);
TNarravelleObject FindRunningActionById(int32_t activeId);
void ListRunningActions(TObjectList& list);
// The console listing: "No actions running", or a header and three lines per
// action.
void PrintRunningActions(wxArrayString& lines);
