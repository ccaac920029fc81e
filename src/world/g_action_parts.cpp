// The action-part interpreter: control flow, the control and if commands, and
// the dispatch of every command id.
#include "data/data_group.h"
#include "data/field_description.h"
#include "data/narravelle.h"
#include "data/stopwatch.h"
#include "data/table_description.h"
#include "data/trace_flags.h"
#include "mmedialib/sound_interface.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/log.h>

namespace {

// A call that has run this many parts without a pause runs one more and is
// then stopped as an endless loop.
constexpr int32_t kMaxPartsWithoutPause = 10000;

// Skipping a cutscene skips the actions it started, and those skip the ones
// they started, each a level deeper on the stack; a chain of distinct
// actions in a game file is bounded only by its length. Deeper actions are
// started but not skipped: they run on normally.
constexpr int32_t kMaxSkipDepth = 1000;
// The skips in progress, outermost first counted; main thread only.
int32_t g_skipDepth = 0;
// The depth warning of the current outermost skip was logged.
bool g_skipDepthWarned = false;

TNarravelleObject GetGameRecord() {
  if (g_GameControl == nullptr || g_GameControl->GetGame() == nullptr) {
    return TNarravelleObject();
  }
  return g_GameControl->GetGame()->GetGameObject();
}

// Shows or hides the cursor and the interfaces together, as a cutscene does.
void SetCutsceneFlags(TNarravelleObject& game, bool hidden) {
  game.SetBool(kGameFieldCursorHidden, hidden, kSetModeChanged);
  game.SetBool(kGameFieldInterfacesHidden, hidden, kSetModeChanged);
}

}  // namespace

const TNarravelleObject* FindLinkedRow(const TNarravelleObject& part, int32_t linkField) {
  if (part.IsEmpty() || part.GetOwner() == nullptr) {
    return nullptr;
  }
  const TLink& link = GetLinkValue(part.GetValue(linkField, eValueLink));
  return link.IsAny() || link.GetTarget().IsNone() ? nullptr : part.GetOwner()->FindObject(link.GetTarget());
}

// The fields that the walk reads from every part, through their slots, with
// the field descriptions looked up once for the table description that the
// parts share. A field goes through its ordinary getter (with its warnings)
// wherever that would not read the same slot. The row that a link names is
// remembered for the next part that names it again, until Forget: only code
// that runs can remove or add a row.
class TPartReader {
 public:
  enum TField { eCommand, eInt1, eInt2, eObject1, eObject2, eFieldCount };

  // The part that the reads below read, until the next Bind.
  void Bind(const TNarravelleObject& part) {
    m_part = &part;
    m_group = part.GetDataGroup();
    if (m_group != nullptr && m_group->GetTableDescription() != m_description) {
      m_description = m_group->GetTableDescription();
      for (int i = 0; i < eFieldCount; ++i) {
        const TFieldDescription* description = m_description->LookUpField(kIds[i]);
        m_fields[i] = description != nullptr && description->GetValueType() == kTypes[i] ? description : nullptr;
      }
    }
  }
  int32_t GetInt(TField field) const {
    const void* slot = Slot(field);
    return slot != nullptr ? *static_cast<const int32_t*>(slot) : m_part->GetInt(kIds[field]);
  }
  // As FindLinkedRow.
  const TNarravelleObject* GetLinkedRow(TField field) {
    const void* slot = Slot(field);
    if (slot == nullptr) {
      return FindLinkedRow(*m_part, kIds[field]);
    }
    const TLink& link = GetLinkValue(const_cast<void*>(slot));
    const TNarravelle* container = m_part->GetOwner();
    if (link.IsAny() || link.GetTarget().IsNone() || container == nullptr) {
      return nullptr;
    }
    if (m_found == nullptr || m_foundId != link.GetTarget() || m_foundIn != container) {
      m_found = container->FindObject(link.GetTarget());
      m_foundId = link.GetTarget();
      m_foundIn = container;
    }
    return m_found;
  }
  // ValueOrNumber of the part's object2 and int2.
  int32_t GetOperand() {
    const TNarravelleObject* value = GetLinkedRow(eObject2);
    return value == nullptr ? GetInt(eInt2) : value->GetInt(kValueFieldValue);
  }
  // Code ran: it may have removed or added rows, or read another file
  // version, which lays the fields out anew.
  void Forget() {
    m_description = nullptr;
    m_found = nullptr;
  }

 private:
  static constexpr int32_t kIds[eFieldCount] = {kActionPartFieldCommand, kActionPartFieldInt1, kActionPartFieldInt2,
                                                kActionPartFieldObject1, kActionPartFieldObject2};
  static constexpr int32_t kTypes[eFieldCount] = {eValueInt, eValueInt, eValueInt, eValueLink, eValueLink};

  const void* Slot(TField field) const {
    return m_group != nullptr && m_fields[field] != nullptr ? m_group->GetValueAddress(*m_fields[field]) : nullptr;
  }

  const TNarravelleObject* m_part = nullptr;
  const TDataGroup* m_group = nullptr;
  const TTableDescription* m_description = nullptr;
  const TFieldDescription* m_fields[eFieldCount] = {};
  const TNarravelleObject* m_found = nullptr;
  TObjectId m_foundId;
  const TNarravelle* m_foundIn = nullptr;
};

int32_t ValueOrNumber(const TNarravelleObject& part, int32_t linkField, int32_t intField) {
  const TNarravelleObject* value = FindLinkedRow(part, linkField);
  return value == nullptr ? part.GetInt(intField) : value->GetInt(kValueFieldValue);
}

void THAction::ExecuteActionParts(bool skip, TSkipContext* context) {
  if (IsEmpty()) {
    return;
  }
  if (skip) {
    // Parts that start this action again from inside its own skip (itself,
    // or an action that starts it back) find it here and leave it, so that
    // skipping ends.
    if (m_skipping) {
      return;
    }
    if (g_skipDepth >= kMaxSkipDepth) {
      if (!g_skipDepthWarned) {
        g_skipDepthWarned = true;
        wxLogWarning(
            "Action \"%s\" (active id: %d, data id: %d) is not skipped: the cutscene's skip passed %d actions that "
            "start each other. It runs on normally.",
            GetName(), GetId().objectId, m_dataAction.GetId().objectId, kMaxSkipDepth);
      }
      return;
    }
    if (g_skipDepth++ == 0) {
      g_skipDepthWarned = false;
    }
    m_skipping = true;
    const std::shared_ptr<const TSortedParts> sorted = GetSortedParts();
    UndoSkippedParts(sorted->parts, context);
    if (!IsEmpty()) {
      RunParts(sorted->parts, true, context);
    }
    m_skipping = false;
    --g_skipDepth;
    return;
  }
  const std::shared_ptr<const TSortedParts> sorted = GetSortedParts();
  RunParts(sorted->parts, false, nullptr);
}

std::shared_ptr<const THAction::TSortedParts> THAction::GetSortedParts() {
  const TNarravelle* container = m_dataAction.GetOwner();
  const uint64_t generation = container != nullptr ? container->GetLinkGeneration() : 0;
  if (m_sortedParts && m_sortedParts->container == container && m_sortedParts->linkGeneration == generation) {
    return m_sortedParts;
  }
  auto sorted = std::make_shared<TSortedParts>();
  sorted->container = container;
  sorted->linkGeneration = generation;
  void* slot = m_dataAction.IsEmpty() ? nullptr : m_dataAction.GetValue(kActionFieldParts, eValueLinkList);
  if (slot != nullptr && container != nullptr) {
    const TLinkList& links = GetLinkListValue(slot);
    std::vector<const TNarravelleObject*> masters;
    masters.reserve(links.size());
    for (const TLink& link : links) {
      if (const TNarravelleObject* master = container->FindObject(link.GetTarget())) {
        masters.push_back(master);
      }
    }
    std::stable_sort(masters.begin(), masters.end(), [](const TNarravelleObject* a, const TNarravelleObject* b) {
      return a->GetSortIndex() < b->GetSortIndex();
    });
    sorted->parts.reserve(masters.size());
    for (const TNarravelleObject* master : masters) {
      sorted->parts.emplace_back(master);
    }
  }
  m_sortedParts = sorted;
  return sorted;
}

void THAction::UndoSkippedParts(const std::vector<TNarravelleObject>& parts, TSkipContext* context) {
  const int64_t current = GetInt(kActiveActionFieldPartIndex);
  if (current < 0) {
    return;
  }
  // From the cutscene's begin, or from the first part without one.
  size_t start = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].GetInt(kActionPartFieldCommand) == kPartCutscene && parts[i].GetInt(kActionPartFieldInt1) == 0) {
      start = i;
      break;
    }
  }
  const size_t end = size_t(std::min<int64_t>(current, int64_t(parts.size())));
  for (size_t i = start; i < end && !IsEmpty(); ++i) {
    const TNarravelleObject& part = parts[i];
    const TNarravelleObject linked = part.GetLinkedObject(kActionPartFieldObject1);
    switch (part.GetInt(kActionPartFieldCommand)) {
      case kPartPlayAnimation:
        if (part.GetInt(kActionPartFieldInt1) == 0) {
          StopAnimation(linked);
        }
        break;
      case kPartCharacterText:
        if (part.GetInt(kActionPartFieldInt1) == 1 && g_GameControl != nullptr) {
          g_GameControl->StopTextOf(linked);
        }
        break;
      case kPartText:
        if (part.GetInt(kActionPartFieldInt3) == 1 && g_GameControl != nullptr) {
          g_GameControl->StopTextOf(linked);
        }
        break;
      case kPartPlaySound: {
        TSoundInterface* sound = g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr;
        const wxFileName& file = part.GetPath(kActionPartFieldPath);
        if (sound != nullptr && sound->IsPlaying(file)) {
          sound->Stop(file);
        }
        break;
      }
      case kPartStartAction:
        if (part.GetInt(kActionPartFieldInt1) == 0) {
          // Also one that has finished: what it left running goes too.
          for (size_t a = 0; a < GetRunningActions().size(); ++a) {
            THAction* started = GetRunningActions()[a].get();
            if (started->GetDataAction() == linked) {
              started->ExecuteActionParts(true, context);
              break;
            }
          }
        }
        break;
      default:
        break;
    }
  }
}

void THAction::RunParts(const std::vector<TNarravelleObject>& parts, bool skip, TSkipContext* context) {
  if (m_suspended || m_finished || m_executing || IsEmpty()) {
    return;
  }
  m_executing = true;
  const int64_t count = int64_t(parts.size());
  if (GetInt(kActiveActionFieldPartIndex) < 0) {
    SetInt(kActiveActionFieldPartIndex, 0, kSetModeChanged);
  }
  TCallState state;
  state.skip = skip;
  state.context = context;
  state.count = count;
  // A stored number past the list (a savegame of another version of the
  // game) ends the action without reading a part.
  int64_t position = GetInt(kActiveActionFieldPartIndex);
  // The row's part number is what every part, and any code it runs, reads as
  // the current part. While no handler but this action's own (which does
  // nothing) hears the row, the numbers of parts that run no other code (a
  // 'Set value' whose row no handler hears, a part of a skipped if-block) are
  // seen by nobody: the row then gets its number only before a part that may
  // run other code and when the walk ends. rowHolds is what the row holds,
  // current what it holds when each number is written at once.
  int64_t rowHolds = position;
  int64_t current = position;
  const auto writeCurrent = [this, &rowHolds, &current] {
    if (rowHolds != current && !IsEmpty()) {
      SetInt(kActiveActionFieldPartIndex, int32_t(current), kSetModeChanged);
      rowHolds = current;
    }
  };
  // Only a part that runs other code can change the skip depth besides the
  // skipped parts below, so it is read again only after such a part.
  int32_t depth = GetInt(kActiveActionFieldSkipDepth);
  TPartReader reader;
  while (position >= 0 && position < count) {
    const TNarravelleObject& part = parts[size_t(position)];
    reader.Bind(part);
    const int32_t command = reader.GetInt(TPartReader::eCommand);
    const TDataGroup* group = GetDataGroup();
    const bool heardByOthers = group == nullptr || group->HasHandlersBesides(this);
    if (heardByOthers) {
      // What the handlers did on the last writes shows.
      writeCurrent();
      depth = GetInt(kActiveActionFieldSkipDepth);
    }
    state.pause = false;
    state.jumped = false;
    if (depth > 0) {
      // Inside an if-block whose condition was false: only the nesting counts.
      int32_t nested = depth;
      if (TTActionPart::IsIfCommand(command)) {
        // A depth from a damaged savegame stays at its largest value.
        nested = depth < INT32_MAX ? depth + 1 : depth;
      } else if (command == kPartEndIf && depth >= 2) {
        nested = depth - 1;
      } else if ((command == kPartElse || command == kPartEndIf) && depth == 1) {
        nested = 0;
      }
      if (nested != depth) {
        SetInt(kActiveActionFieldSkipDepth, nested, kSetModeChanged);
        depth = nested;
      }
    } else if (heardByOthers || command != kPartSetValue || !SetValueQuietly(reader)) {
      writeCurrent();
      state.position = position;
      ExecutePart(part, command, state);
      if (state.quit) {
        // The game ends; this action never runs again.
        return;
      }
      reader.Forget();
      // The part may have jumped, changed the depth or ended the row.
      rowHolds = current = GetInt(kActiveActionFieldPartIndex);
      depth = GetInt(kActiveActionFieldSkipDepth);
    }
    if (state.executed >= kMaxPartsWithoutPause) {
      wxLogWarning(
          "Action \"%s\" (active id: %d, data id: %d) has executed more than 10000 action parts without a pause. "
          "Action is probably in an endless loop. Execution of action is stopped.",
          GetName(), GetId().objectId, m_dataAction.GetId().objectId);
      m_finished = true;
      break;
    }
    ++state.executed;
    if (state.pause) {
      break;
    }
    if (!state.jumped) {
      current = position + 1;
      if (heardByOthers) {
        writeCurrent();
      }
    }
    if (IsEmpty()) {
      // A part loaded a savegame, which removed this row.
      break;
    }
    position = current;
  }
  writeCurrent();

  if (!IsEmpty()) {
    if (GetInt(kActiveActionFieldPartIndex) >= count) {
      m_finished = true;
    }
    TNarravelleObject game = GetGameRecord();
    if (m_finished && !game.IsEmpty() && game.GetLinkedObject(kGameFieldCutsceneAction) == *this) {
      SetCutsceneFlags(game, false);
      game.ClearLink(kGameFieldCutsceneAction, false);
      const wxString name = m_dataAction.GetQualifiedName(3);
      const int32_t dataId = m_dataAction.GetId().objectId;
      if (IsTracing(kTraceActions)) {
        wxLogWarning("A cutscene was started in action \"%s\" (data id: %d) but was not terminated", name, dataId);
      } else {
        wxLogMessage("A cutscene was started in action \"%s\" (data id: %d) but was not terminated", name, dataId);
      }
    }
  }
  if (state.resumeSounds && g_GameControl != nullptr && g_GameControl->GetSoundInterface() != nullptr) {
    g_GameControl->GetSoundInterface()->ResumeAll();
  }
  m_executing = false;
}

THAction::TPartHandler THAction::FindPartHandler(int32_t command) {
  struct TEntry {
    TActionPartCommand command;
    TPartHandler handler;
  };
  // Which handler, and so which file, runs each command.
  static constexpr TEntry kHandlers[] = {
      {kPartElse, &THAction::ExecuteControlPart},
      {kPartEndIf, &THAction::ExecuteControlPart},
      {kPartChangeScene, &THAction::ExecuteScenePart},
      {kPartChangeCharacter, &THAction::ExecuteCurrentCharacterPart},
      {kPartStartDialog, &THAction::ExecuteTextPart},
      {kPartEndDialog, &THAction::ExecuteTextPart},
      {kPartStopAction, &THAction::ExecuteControlPart},
      {kPartPlayAnimation, &THAction::ExecuteAnimationPart},
      {kPartWaitForAnimation, &THAction::ExecuteAnimationPart},
      {kPartCharacterText, &THAction::ExecuteTextPart},
      {kPartPlaySound, &THAction::ExecuteSoundPart},
      {kPartWait, &THAction::ExecuteControlPart},
      {kPartWalkToObject, &THAction::ExecuteWalkPart},
      {kPartWaitForWalk, &THAction::ExecuteWalkPart},
      {kPartSetActiveCommand, &THAction::ExecuteFieldPart},
      {kPartShowScene, &THAction::ExecuteScenePart},
      {kPartWalkToPoint, &THAction::ExecuteWalkPart},
      {kPartScrollToObject, &THAction::ExecuteFieldPart},
      {kPartScrollToPoint, &THAction::ExecuteFieldPart},
      {kPartPlaceAtObject, &THAction::ExecutePlacePart},
      {kPartChangeOutfit, &THAction::ExecuteOutfitPart},
      {kPartSetCommentSet, &THAction::ExecuteOutfitPart},
      {kPartSetLanguage, &THAction::ExecuteGamePart},
      {kPartShowCharacterScene, &THAction::ExecuteScenePart},
      {kPartQuit, &THAction::ExecuteControlPart},
      {kPartShowHideInterface, &THAction::ExecuteScenePart},
      {kPartSetDirection, &THAction::ExecutePlacePart},
      {kPartSetSceneMusic, &THAction::ExecuteSoundPart},
      {kPartViewFollowsCharacter, &THAction::ExecuteCurrentCharacterPart},
      {kPartPlayVideo, &THAction::ExecuteSoundPart},
      {kPartIfValue, &THAction::ExecuteIfPart},
      {kPartSetValue, &THAction::ExecuteControlPart},
      {kPartText, &THAction::ExecuteTextPart},
      {kPartPlayLoopedSound, &THAction::ExecuteSoundPart},
      {kPartStopSound, &THAction::ExecuteSoundPart},
      {kPartSetSoundVolume, &THAction::ExecuteSoundPart},
      {kPartJump, &THAction::ExecuteControlPart},
      {kPartIfCurrentCharacter, &THAction::ExecuteIfPart},
      {kPartTakeAllItems, &THAction::ExecuteItemPart},
      {kPartGiveAllItems, &THAction::ExecuteItemPart},
      {kPartSetWalkSpeed, &THAction::ExecuteOutfitPart},
      {kPartRandomValue, &THAction::ExecuteObjectValuePart},
      {kPartIfCharacterInScene, &THAction::ExecuteIfPart},
      {kPartFollowCharacter, &THAction::ExecuteCurrentCharacterPart},
      {kPartStopFollowing, &THAction::ExecuteCurrentCharacterPart},
      {kPartStopWalking, &THAction::ExecuteWalkPart},
      {kPartSetWalkSound, &THAction::ExecuteOutfitPart},
      {kPartSetFont, &THAction::ExecuteOutfitPart},
      {kPartReplaceInterface, &THAction::ExecuteScenePart},
      {kPartIfLanguage, &THAction::ExecuteIfPart},
      {kPartSetCursor, &THAction::ExecuteScenePart},
      {kPartIfActiveCommand, &THAction::ExecuteIfPart},
      {kPartWalkToPointAlias, &THAction::ExecuteWalkPart},
      {kPartWalkToObjectAlias, &THAction::ExecuteWalkPart},
      {kPartShowOrHideCharacter, &THAction::ExecutePlacePart},
      {kPartTargetHovered, &THAction::ExecuteFieldPart},
      {kPartApplyToTarget, &THAction::ExecuteFieldPart},
      {kPartIfHoveredElement, &THAction::ExecuteIfPart},
      {kPartSelectButton, &THAction::ExecuteScenePart},
      {kPartClearTarget, &THAction::ExecuteFieldPart},
      {kPartSkipText, &THAction::ExecuteTextPart},
      {kPartSetSceneChangeEffect, &THAction::ExecuteFieldPart},
      {kPartFadeObject, &THAction::ExecuteObjectValuePart},
      {kPartFadeInterface, &THAction::ExecuteScenePart},
      {kPartSetSceneBrightnessMap, &THAction::ExecuteFieldPart},
      {kPartSetSceneBrightness, &THAction::ExecuteFieldPart},
      {kPartFadeCharacter, &THAction::ExecutePlacePart},
      {kPartSetUsedItem, &THAction::ExecuteItemPart},
      {kPartWalkToObjectAndWait, &THAction::ExecuteWalkPart},
      {kPartDeleteSavegame, &THAction::ExecuteSavegamePart},
      {kPartIfSavegameExists, &THAction::ExecuteIfPart},
      {kPartSetAnimationVariant, &THAction::ExecutePlacePart},
      {kPartWaitForSound, &THAction::ExecuteSoundPart},
      {kPartSetHorizontalScrollRange, &THAction::ExecuteFieldPart},
      {kPartSetVerticalScrollRange, &THAction::ExecuteFieldPart},
      {kPartKeepScenesLoaded, &THAction::ExecuteFieldPart},
      {kPartSetSpeechMode, &THAction::ExecuteGamePart},
      {kPartSetPosition, &THAction::ExecutePlacePart},
      {kPartSetWaySystem, &THAction::ExecuteFieldPart},
      {kPartSetFirstFrame, &THAction::ExecuteAnimationPart},
      {kPartSetLastFrame, &THAction::ExecuteAnimationPart},
      {kPartSetTextSpeed, &THAction::ExecuteFieldPart},
      {kPartRunScript, &THAction::ExecuteGamePart},
      {kPartRunLua, &THAction::ExecuteGamePart},
      {kPartSetCondition, &THAction::ExecuteControlPart},
      {kPartIfCondition, &THAction::ExecuteIfPart},
      {kPartHideCursor, &THAction::ExecuteFieldPart},
      {kPartHideInterfaces, &THAction::ExecuteFieldPart},
      {kPartShakeScreen, &THAction::ExecuteFieldPart},
      {kPartCutscene, &THAction::ExecuteControlPart},
      {kPartLoadSaveAutosave, &THAction::ExecuteSavegamePart},
      {kPartLoadSaveGame, &THAction::ExecuteSavegamePart},
      {kPartChangeVolume, &THAction::ExecuteSoundPart},
      {kPartStartAction, &THAction::ExecuteGamePart},
      {kPartPreloadAnimation, &THAction::ExecuteAnimationPart},
      {kPartGiveItem, &THAction::ExecuteItemPart},
      {kPartPageSavegames, &THAction::ExecuteFieldPart},
      {kPartMoveAnimation, &THAction::ExecuteAnimationPart},
      {kPartFadeSceneEffect, &THAction::ExecuteFieldPart},
      {kPartPreloadCharacter, &THAction::ExecuteOutfitPart},
      {kPartDisplayObjectText, &THAction::ExecuteTextPart},
      {kPartRemoveObjectText, &THAction::ExecuteTextPart},
  };
  static constexpr int32_t kLastCommand = kPartRemoveObjectText;
  static constexpr auto kByCommand = [] {
    std::array<TPartHandler, kLastCommand + 1> byCommand{};
    for (const TEntry& entry : kHandlers) {
      byCommand[size_t(entry.command)] = entry.handler;
    }
    return byCommand;
  }();
  // Ids below 5, above 156 and those without effect are passed over.
  return command >= 0 && command <= kLastCommand ? kByCommand[size_t(command)] : nullptr;
}

void THAction::ExecutePart(const TNarravelleObject& part, int32_t command, TCallState& state) {
  const TPartHandler handler = FindPartHandler(command);
  if (handler == nullptr) {
    return;
  }
  const TPartArgs args{part,
                       part.GetLinkedObject(kActionPartFieldObject1),
                       part.GetLinkedObject(kActionPartFieldObject2),
                       part.GetInt(kActionPartFieldInt1),
                       part.GetInt(kActionPartFieldInt2),
                       part.GetInt(kActionPartFieldInt3)};
  (this->*handler)(command, args, state);
}

void THAction::ExecuteIfPart(int32_t command, const TPartArgs& args, TCallState& /*state*/) {
  if (!EvaluateIf(command, args)) {
    SetInt(kActiveActionFieldSkipDepth, GetInt(kActiveActionFieldSkipDepth) + 1, kSetModeChanged);
  }
}

void THAction::ExecuteControlPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartElse:
      // Reached while executing: the if branch ran, so the else branch is skipped.
      SetInt(kActiveActionFieldSkipDepth, GetInt(kActiveActionFieldSkipDepth) + 1, kSetModeChanged);
      break;
    case kPartEndIf:
      break;
    case kPartStopAction:
      m_finished = true;
      state.pause = true;
      if (IsTracing(kTraceActions)) {
        wxLogMessage("Current action stopped: \"%s\" (active id: %d, data id: %d)", GetName(), GetId().objectId,
                     m_dataAction.GetId().objectId);
      }
      break;
    case kPartWait: {
      if (state.skip) {
        break;
      }
      if (!GetBool(kActiveActionFieldWaiting)) {
        SetBool(kActiveActionFieldWaiting, true, kSetModeChanged);
        m_pauseStopwatch.Restart();
        state.pause = true;
        break;
      }
      int64_t duration = ValueOrNumber(args.part, kActionPartFieldObject1, kActionPartFieldInt1);
      if (args.int2 == 1) {
        duration *= 1000;
      } else if (args.int2 == 2) {
        duration *= 60000;
      }
      if (int64_t(m_pauseStopwatch.GetElapsed()) > duration) {
        SetBool(kActiveActionFieldWaiting, false, kSetModeChanged);
      } else {
        state.pause = true;
      }
      break;
    }
    case kPartQuit:
      if (g_GameControl != nullptr) {
        g_GameControl->RequestQuit();
      }
      state.quit = true;
      break;
    case kPartJump: {
      const int64_t number = args.int2;
      // Absolute targets count parts from 1; relative 0 is this part again.
      const int64_t target = args.int1 != 0 ? number - 1 : state.position + number;
      if (target < 0 || target >= state.count) {
        // Finished here, not by the position: -1 would start the action anew.
        SetInt(kActiveActionFieldPartIndex, -1, kSetModeChanged);
        state.pause = true;
        m_finished = true;
      } else {
        SetInt(kActiveActionFieldPartIndex, int32_t(target), kSetModeChanged);
        SetInt(kActiveActionFieldSkipDepth, 0, kSetModeChanged);
        state.jumped = true;
      }
      break;
    }
    case kPartCutscene: {
      TNarravelleObject game = GetGameRecord();
      if (args.int1 == 0) {
        SetCutsceneFlags(game, true);
        game.SetLink(kGameFieldCutsceneAction, *this, false);
        break;
      }
      SetCutsceneFlags(game, false);
      if (state.skip) {
        // The rest of the action runs normally from the next frame.
        const int64_t next = state.position + 1;
        SetInt(kActiveActionFieldPartIndex, int32_t(next), kSetModeChanged);
        state.jumped = true;
        if (next < state.count) {
          state.pause = true;
        }
      }
      game.ClearLink(kGameFieldCutsceneAction, false);
      break;
    }
    case kPartSetValue:
      SetValue(args.part);
      break;
    case kPartSetCondition:
      TTCondition(&args.target).SetValue(args.int1 == 0);
      break;
    default:
      break;
  }
}

bool THAction::EvaluateIf(int32_t command, const TPartArgs& args) {
  const TNarravelleObject& linked = args.target;
  switch (command) {
    case kPartIfValue: {
      const int32_t a = linked.GetInt(kValueFieldValue);
      const int32_t b = ValueOrNumber(args.part, kActionPartFieldObject2, kActionPartFieldInt2);
      switch (args.int1) {
        case 0:
          return a == b;
        case 1:
          return a != b;
        case 2:
          return a <= b;
        case 3:
          return a < b;
        case 4:
          return a >= b;
        case 5:
          return a > b;
        default:
          return true;
      }
    }
    case kPartIfCurrentCharacter: {
      const TGCharacter* current = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
      return current != nullptr && !linked.IsEmpty() && linked == *current;
    }
    case kPartIfCharacterInScene: {
      const TGCharacter* character = g_GameControl != nullptr ? g_GameControl->GetCharacter(linked) : nullptr;
      if (character == nullptr) {
        return false;
      }
      const TNarravelleObject& scene = args.second;
      return character->GetLinkedObject(kCharacterFieldScene) ==
             (scene.IsEmpty() ? GetGameRecord().GetLinkedObject(kGameFieldCurrentScene) : scene);
    }
    case kPartIfLanguage:
      return TTText::GetCurrentLanguageId() == linked.GetId().objectId;
    case kPartIfActiveCommand: {
      const TNarravelleObject game = GetGameRecord();
      return game.GetLinkedObject(kGameFieldActiveCommand) == linked;
    }
    case kPartIfSavegameExists: {
      int32_t slot = 0;
      switch (args.int1) {
        case 0:
          slot = -1;
          break;
        case 1:
          slot = -2;
          break;
        case 2:
          slot = -3;
          break;
        case 3:
          slot = args.int2;
          break;
        default:
          return true;
      }
      return g_GameControl != nullptr && g_GameControl->SavegameExists(slot);
    }
    case kPartIfHoveredElement: {
      const TNarravelleObject hovered =
          g_GameControl != nullptr ? g_GameControl->GetCommandState().GetHoveredObject() : TNarravelleObject();
      const bool isObject = !hovered.IsEmpty() && hovered.GetId().tableId == kTableObjects;
      switch (args.int1) {
        case 0:
          return !hovered.IsEmpty();
        case 1:
          return hovered.IsEmpty();
        case 2:
          return isObject && !hovered.GetBool(kObjectFieldIsItem);
        case 3:
          return isObject && hovered.GetBool(kObjectFieldIsItem);
        case 4:
          return !hovered.IsEmpty() && hovered.GetId().tableId == kTableCharacters;
        default:
          return true;
      }
    }
    case kPartIfCondition:
      return TTCondition(&linked).Evaluate() == (args.int1 == 0);
    default:
      return true;
  }
}

void THAction::SetValue(const TNarravelleObject& part) {
  // The row itself: nothing runs between the reads and the write.
  TNarravelleObject* value = const_cast<TNarravelleObject*>(FindLinkedRow(part, kActionPartFieldObject1));
  if (value == nullptr) {
    wxLogWarning("Value '%s' in 'Set value' action part of action '%s' (data id: %d) cannot be set because it is empty",
                 wxString(), m_dataAction.GetName(), m_dataAction.GetId().objectId);
    return;
  }
  const int64_t operand = ValueOrNumber(part, kActionPartFieldObject2, kActionPartFieldInt2);
  SetValueOf(*value, part.GetInt(kActionPartFieldInt1), operand);
}

bool THAction::SetValueQuietly(TPartReader& reader) {
  TNarravelleObject* value = const_cast<TNarravelleObject*>(reader.GetLinkedRow(TPartReader::eObject1));
  const TDataGroup* group = value != nullptr ? value->GetDataGroup() : nullptr;
  if (group == nullptr || group->HasHandlersBesides(nullptr)) {
    return false;
  }
  const int64_t operand = reader.GetOperand();
  SetValueOf(*value, reader.GetInt(TPartReader::eInt1), operand);
  return true;
}

void THAction::SetValueOf(TNarravelleObject& value, int32_t operation, int64_t operand) {
  // In 64 bits, stored as the low 32 bits: overflow wraps as the value's
  // 32-bit field does, and INT_MIN / -1 gives INT_MIN.
  const int64_t v = value.GetInt(kValueFieldValue);
  int64_t result = 0;
  switch (operation) {
    case 0:
      result = operand;
      break;
    case 1:
      result = v + operand;
      break;
    case 2:
      result = v - operand;
      break;
    case 3:
      result = v * operand;
      break;
    case 4:
      if (operand == 0) {
        wxLogWarning(
            "Division by zero in 'Set value' action part of action '%s' (data id: %d). The value is not changed.",
            m_dataAction.GetName(), m_dataAction.GetId().objectId);
        return;
      }
      result = v / operand;
      break;
    default:
      return;
  }
  value.SetInt(kValueFieldValue, ToStoredInt(result), kSetModeChanged);
}
