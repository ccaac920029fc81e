// The action parts that show, skip and remove texts and start and end
// dialogs.
#include <cstdint>

#include <wx/log.h>

#include "data/geometry.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"

namespace {

// Text alignments as the game control takes them.

bool IsTextCommand(int32_t command) {
  switch (command) {
    case kPartStartDialog:
    case kPartEndDialog:
    case kPartCharacterText:
    case kPartText:
    case kPartSkipText:
    case kPartDisplayObjectText:
    case kPartRemoveObjectText:
      return true;
    default:
      return false;
  }
}

}  // namespace

void THAction::ShowPartText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                            const TNarravelleObject& font, const TPoint& position, bool background, TCallState& state) {
  if (background) {
    if (!state.skip) {
      g_GameControl->ShowBackgroundText(text, speaker, alignment, font, position);
    }
    return;
  }
  if (state.skip) {
    // A blocking text of a skipped cutscene goes at once instead of being
    // waited for.
    if (GetBool(kActiveActionFieldPartStarted)) {
      g_GameControl->StopTextOf(text);
      SetBool(kActiveActionFieldPartStarted, false, kSetModeChanged);
    }
    return;
  }
  if (!GetBool(kActiveActionFieldPartStarted)) {
    g_GameControl->ShowText(text, speaker, alignment, font, position);
    SetBool(kActiveActionFieldPartStarted, true, kSetModeChanged);
  }
  WaitWhile(g_GameControl->IsCurrentTextOf(text), state);
}

bool THAction::ExecuteTextPart(int32_t command, const TNarravelleObject& part, TCallState& state) {
  if (!IsTextCommand(command)) {
    return false;
  }
  if (g_GameControl == nullptr) {
    return true;
  }
  const TNarravelleObject game = GetControlGameRecord();
  const TNarravelleObject target = part.GetLinkedObject(kActionPartFieldObject1);
  const TNarravelleObject second = part.GetLinkedObject(kActionPartFieldObject2);
  const int32_t int1 = part.GetInt(kActionPartFieldInt1);
  const int32_t int2 = part.GetInt(kActionPartFieldInt2);
  const int32_t int3 = part.GetInt(kActionPartFieldInt3);
  switch (command) {
    case kPartStartDialog:
      if (!state.dialogEnded) {
        g_GameControl->StartDialog(target);
      }
      break;
    case kPartEndDialog:
      g_GameControl->EndDialog();
      state.dialogEnded = true;
      break;
    case kPartCharacterText:
      ShowPartText(target, g_GameControl->GetCharacter(second), game.GetInt(kGameFieldSpeechTextAlignment),
                   TNarravelleObject(), TPoint(0, 0), int1 != 0, state);
      break;
    case kPartText:
      ShowPartText(target, nullptr, game.GetInt(kGameFieldPlainTextAlignment), second, TPoint(int1, int2), int3 != 0,
                   state);
      break;
    case kPartSkipText:
      g_GameControl->SkipCurrentText();
      break;
    case kPartDisplayObjectText: {
      const wxString name = m_dataAction.GetQualifiedName(3);
      const int32_t dataId = m_dataAction.GetId().objectId;
      int32_t alignment = eAlignLeft;
      switch (int3) {
        case 0:
          alignment = eAlignLeft;
          break;
        case 1:
          alignment = eAlignCentered;
          break;
        case 2:
          alignment = eAlignRight;
          break;
        default:
          wxLogWarning("Invalid alignment for text in 'Display object text' action part of action '%s' (data id: %d).",
                       name, dataId);
          break;
      }
      const TNarravelleObject font = game.GetLinkedObject(kGameFieldObjectTextFont);
      if (font.IsEmpty()) {
        wxLogWarning(
            "No object font set. The text in 'Display object text' action part of action '%s' (data id: %d) will not "
            "be visible.",
            name, dataId);
      }
      g_GameControl->ShowObjectText(target, second, alignment, font, TPoint(int1, int2));
      break;
    }
    case kPartRemoveObjectText:
      g_GameControl->RemoveObjectText(target);
      break;
    default:
      break;
  }
  return true;
}
