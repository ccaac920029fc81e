// The action parts that show, skip and remove texts and start and end
// dialogs.
#include <cstdint>

#include <wx/log.h>

#include "data/geometry.h"
#include "schema/field_ids.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"

namespace {

constexpr int32_t kPartStartDialog = 13;
constexpr int32_t kPartEndDialog = 14;
constexpr int32_t kPartCharacterText = 23;
constexpr int32_t kPartText = 71;
constexpr int32_t kPartSkipText = 107;
constexpr int32_t kPartObjectText = 155;
constexpr int32_t kPartRemoveObjectText = 156;

// Text alignments as the game control takes them.
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignRight = 1;
constexpr int32_t kAlignCentre = 2;

bool IsTextCommand(int32_t command) {
  switch (command) {
    case kPartStartDialog:
    case kPartEndDialog:
    case kPartCharacterText:
    case kPartText:
    case kPartSkipText:
    case kPartObjectText:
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
    case kPartObjectText: {
      const wxString name = m_dataAction.GetQualifiedName(3);
      const int32_t dataId = m_dataAction.GetId().objectId;
      int32_t alignment = kAlignLeft;
      switch (int3) {
        case 0:
          alignment = kAlignLeft;
          break;
        case 1:
          alignment = kAlignCentre;
          break;
        case 2:
          alignment = kAlignRight;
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
